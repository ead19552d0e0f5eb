// Loopers and the application: messages reach their handlers on the
// looper's thread, in order, and quitting ends the loop.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "kits/app/application.h"

namespace {

class RecordingLooper : public BLooper {
public:
	explicit RecordingLooper(std::promise<std::vector<uint32>>* done) : fDone(done) {}
	~RecordingLooper() override { fDone->set_value(fSeen); }

	void MessageReceived(BMessage* message) override
	{
		EXPECT_TRUE(IsLooperThread());
		EXPECT_TRUE(IsLocked());
		fSeen.push_back(message->what);
	}
	// Refuses the first request, agrees to the next.
	bool QuitRequested() override { return fAsked++ > 0; }

private:
	std::promise<std::vector<uint32>>* fDone;
	std::vector<uint32> fSeen;
	int fAsked = 0;
};

}  // namespace

TEST(Looper, DeliversInOrderAndQuitsWhenAllowed)
{
	std::promise<std::vector<uint32>> done;
	std::future<std::vector<uint32>> seen = done.get_future();
	auto* looper = new RecordingLooper(&done);
	for (uint32 what : {1u, 2u, 3u})
		ASSERT_EQ(looper->PostMessage(what), B_OK);  // queued before it runs
	looper->Run();
	EXPECT_FALSE(looper->IsLocked());  // held by its own thread, if at all
	looper->PostMessage(B_QUIT_REQUESTED);  // refused: the looper goes on
	looper->PostMessage(4u);
	looper->PostMessage(B_QUIT_REQUESTED);
	EXPECT_EQ(seen.get(), (std::vector<uint32>{1, 2, 3, 4}));
}

TEST(Application, RunEndsWhenQuitIsRequestedAndEndsItsLoopers)
{
	std::promise<std::vector<uint32>> done;
	std::future<std::vector<uint32>> seen = done.get_future();
	{
		BApplication app("application/x-vnd.test");
		EXPECT_EQ(be_app, &app);
		auto* looper = new RecordingLooper(&done);
		looper->Run();
		looper->PostMessage(7u);
		looper->PostMessage(B_QUIT_REQUESTED);  // refused
		std::thread asker([] { be_app->PostMessage(B_QUIT_REQUESTED); });
		app.Run();
		asker.join();
		// The looper did not agree to quit, yet it has ended with the
		// application.
		EXPECT_EQ(seen.wait_for(std::chrono::seconds(0)), std::future_status::ready);
	}
	EXPECT_EQ(be_app, nullptr);
	EXPECT_EQ(seen.get(), std::vector<uint32>{7});
}

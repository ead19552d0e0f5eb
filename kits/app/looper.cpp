#include "looper.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <poll.h>
#include <map>
#include <unistd.h>

namespace {

// Sent by Quit() from another thread: ends the loop without asking.
constexpr uint32 kQuitNow = 0x5F515554;  // '_QUT'

// The loopers that run threads of their own, so that the application can
// end them all before it goes. A looper whose loop has ended is marked as
// closing while it deletes itself: nothing may be posted to it any more,
// but it is waited for until it is gone.
struct RunningLoopers {
	std::mutex lock;
	std::condition_variable changed;
	std::map<BLooper*, bool> loopers;  // looper, closing
};

RunningLoopers& running()
{
	static RunningLoopers* registry = new RunningLoopers;
	return *registry;
}

void mark_closing(BLooper* looper)
{
	RunningLoopers& registry = running();
	std::lock_guard guard(registry.lock);
	registry.loopers[looper] = true;
}

void forget_running(BLooper* looper)
{
	RunningLoopers& registry = running();
	std::lock_guard guard(registry.lock);
	registry.loopers.erase(looper);
	registry.changed.notify_all();
}

// Asks a looper to end unless it is ending already, then waits for it.
void quit_and_wait(BLooper* looper)
{
	RunningLoopers& registry = running();
	std::unique_lock guard(registry.lock);
	auto found = registry.loopers.find(looper);
	if (found != registry.loopers.end() && !found->second)
		looper->PostMessage(kQuitNow);
	registry.changed.wait(guard, [&] { return registry.loopers.count(looper) == 0; });
}

}  // namespace

void quit_running_loopers()
{
	RunningLoopers& registry = running();
	std::unique_lock guard(registry.lock);
	for (auto [looper, closing] : registry.loopers) {
		if (!closing)
			looper->PostMessage(kQuitNow);
	}
	registry.changed.wait(guard, [&] { return registry.loopers.empty(); });
}

BLooper::BLooper(const char* name) : BHandler(name)
{
	if (pipe2(fWakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
		fWakeFds[0] = fWakeFds[1] = -1;
	AddHandler(this);
}

BLooper::~BLooper()
{
	for (BHandler* handler : fHandlers)
		handler->fLooper = nullptr;
	std::lock_guard guard(fQueueLock);
	for (int fd : fWakeFds) {
		if (fd >= 0)
			close(fd);
	}
}

thread_id BLooper::Run()
{
	if (fRunning)
		return B_NOT_ALLOWED;
	fRunning = true;
	{
		RunningLoopers& registry = running();
		std::lock_guard guard(registry.lock);
		registry.loopers[this] = false;
	}
	std::lock_guard guard(fQueueLock);
	std::thread thread(&BLooper::ThreadMain, this);
	fThreadId = thread.get_id();
	thread.detach();
	return 1;
}

void BLooper::ThreadMain()
{
	{
		std::lock_guard guard(*this);
		LoopStarted();
	}
	Loop();
	mark_closing(this);
	LoopEnded();
	delete this;
	forget_running(this);
}

void BLooper::Quit()
{
	if (!fRunning) {
		delete this;
		return;
	}
	if (IsLooperThread()) {
		fQuitting = true;
		return;
	}
	quit_and_wait(this);
}

bool BLooper::QuitRequested() { return true; }

status_t BLooper::PostMessage(uint32 what)
{
	BMessage message(what);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(const BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (handler != nullptr && handler->Looper() != this)
		return B_BAD_VALUE;
	// The wake-up is written under the queue's lock, so that a looper that
	// ends on this very message cannot go before the poster is done with it.
	std::lock_guard guard(fQueueLock);
	fQueue.push_back(Envelope{*message, handler ? handler : this});
	WakeUpLocked();
	return B_OK;
}

void BLooper::WakeUp()
{
	std::lock_guard guard(fQueueLock);
	WakeUpLocked();
}

void BLooper::WakeUpLocked()
{
	if (fWakeFds[1] >= 0) {
		char byte = 1;
		// A full pipe already holds a wake-up, so a failed write loses nothing.
		[[maybe_unused]] ssize_t written = write(fWakeFds[1], &byte, 1);
	}
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->fLooper == this)
		return;
	if (handler->fLooper != nullptr)
		handler->fLooper->RemoveHandler(handler);
	handler->fLooper = this;
	fHandlers.push_back(handler);
}

void BLooper::RemoveHandler(BHandler* handler)
{
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (it == fHandlers.end())
		return;
	fHandlers.erase(it);
	handler->fLooper = nullptr;
	// A message already queued for it must not reach it any more.
	std::lock_guard guard(fQueueLock);
	for (Envelope& envelope : fQueue) {
		if (envelope.handler == handler)
			envelope.handler = nullptr;
	}
}

bool BLooper::Lock()
{
	fLock.lock();
	if (fLockCount++ == 0)
		fLockOwner = std::this_thread::get_id();
	return true;
}

void BLooper::Unlock()
{
	if (--fLockCount == 0)
		fLockOwner = std::thread::id();
	fLock.unlock();
}

bool BLooper::IsLocked() const { return fLockOwner.load() == std::this_thread::get_id(); }

bool BLooper::IsRunning() const { return fRunning; }

bool BLooper::IsLooperThread() const
{
	std::lock_guard guard(fQueueLock);
	return fRunning && fThreadId == std::this_thread::get_id();
}

bool BLooper::NextMessage(Envelope* envelope)
{
	std::lock_guard guard(fQueueLock);
	if (fQueue.empty())
		return false;
	*envelope = std::move(fQueue.front());
	fQueue.pop_front();
	return true;
}

void BLooper::Loop()
{
	{
		std::lock_guard guard(fQueueLock);
		fThreadId = std::this_thread::get_id();
		fRunning = true;
	}
	while (!fQuitting) {
		Envelope envelope;
		if (NextMessage(&envelope)) {
			if (envelope.message.what == kQuitNow && envelope.handler == this) {
				fQuitting = true;
				break;
			}
			std::lock_guard guard(*this);
			if (envelope.handler != nullptr)
				DispatchMessage(&envelope.message, envelope.handler);
			continue;
		}
		if (PendingEvents()) {
			std::lock_guard guard(*this);
			DescriptorReady();
			continue;
		}
		pollfd fds[2] = {{fWakeFds[0], POLLIN, 0}, {EventDescriptor(), POLLIN, 0}};
		int count = fds[1].fd >= 0 ? 2 : 1;
		if (poll(fds, nfds_t(count), -1) < 0 && errno != EINTR)
			break;
		if (fds[0].revents & POLLIN) {
			char drain[64];
			while (read(fWakeFds[0], drain, sizeof drain) > 0) {
			}
		}
		if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
			std::lock_guard guard(*this);
			DescriptorReady();
		}
	}
}

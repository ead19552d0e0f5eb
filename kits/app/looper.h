// A looper: a thread with a message queue that delivers each message to
// its target handler, one at a time, with the looper locked.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app_defs.h"
#include "handler.h"

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr);
	~BLooper() override;

	// Starts the looper's thread. A looper runs once.
	virtual thread_id Run();
	// Ends the loop. Called on the looper's own thread, the loop stops
	// after the current message; called from elsewhere, it asks the
	// thread to stop and waits for it. A looper that never ran is deleted
	// at once; one that ran deletes itself when its thread ends.
	virtual void Quit();
	// The answer to B_QUIT_REQUESTED; the default agrees.
	virtual bool QuitRequested();

	// Queues a message for the looper itself or for one of its handlers.
	// The message is copied; it may be posted from any thread, and waits
	// in the queue until the looper runs.
	status_t PostMessage(uint32 what);
	status_t PostMessage(const BMessage* message, BHandler* handler = nullptr);

	// Delivers one message to its handler; the default sends
	// B_QUIT_REQUESTED through QuitRequested() and everything else to
	// the handler's MessageReceived().
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	void AddHandler(BHandler* handler);
	void RemoveHandler(BHandler* handler);

	// The looper's thread holds the lock while it handles a message;
	// other threads take it before they touch the looper's handlers.
	bool Lock();
	void Unlock();
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	// So that std::lock_guard can hold a looper.
	void lock() { Lock(); }
	void unlock() { Unlock(); }
	bool IsRunning() const;
	// True on the looper's own thread.
	bool IsLooperThread() const;

protected:
	// Runs the loop on the calling thread until Quit(); the application
	// uses the main thread this way.
	void Loop();
	// A looper can watch one more source of events, such as a display
	// connection: while it waits for messages it also waits for this
	// descriptor to become readable and then calls DescriptorReady().
	// PendingEvents() says whether events are already waiting there.
	virtual int EventDescriptor() { return -1; }
	virtual bool PendingEvents() { return false; }
	virtual void DescriptorReady() {}
	// Called on the looper's own thread before its loop starts.
	virtual void LoopStarted() {}
	// Called on the looper's thread once the loop has ended, before the
	// looper deletes itself.
	virtual void LoopEnded() {}
	void WakeUp();

private:
	struct Envelope {
		BMessage message;
		BHandler* handler;
	};
	bool NextMessage(Envelope* envelope);
	void WakeUpLocked();
	void ThreadMain();

	std::recursive_mutex fLock;
	int fLockCount = 0;  // guarded by fLock
	std::atomic<std::thread::id> fLockOwner;
	mutable std::mutex fQueueLock;
	std::deque<Envelope> fQueue;
	int fWakeFds[2] = {-1, -1};
	std::vector<BHandler*> fHandlers;
	std::thread::id fThreadId;
	std::atomic<bool> fRunning = false;
	bool fQuitting = false;
};

// Asks every looper that runs a thread of its own to quit and waits until
// all of them have ended; the application does this when its loop ends,
// so that no window outlives it.
void quit_running_loopers();

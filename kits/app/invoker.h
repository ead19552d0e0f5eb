// An invoker: something that sends a message of its own to a target
// handler when it is used, as a control does when it is clicked.
#pragma once

#include <memory>

#include "handler.h"

class BInvoker {
public:
	BInvoker() = default;
	BInvoker(BMessage* message, BHandler* target);
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// The invoker owns its message.
	void SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage.get(); }
	void SetTarget(BHandler* target) { fTarget = target; }
	BHandler* Target() const { return fTarget; }

	// Sends a copy of the message (or of the given one) to the target.
	// A target in a running looper gets it through the looper's queue, on
	// the looper's thread. A target in no running looper (a view built
	// without a display, or in a window not shown yet) gets it at once,
	// on the calling thread.
	virtual status_t Invoke(const BMessage* message = nullptr);

private:
	std::unique_ptr<BMessage> fMessage;
	BHandler* fTarget = nullptr;
};

/*
 * Sends a message through the target's looper when that is running, and directly otherwise.
 */
#include "invoker.h"

#include "looper.h"

BInvoker::BInvoker(BMessage* message, BHandler* target) : fMessage(message), fTarget(target) {}

BInvoker::~BInvoker() = default;

void BInvoker::SetMessage(BMessage* message) { fMessage.reset(message); }

status_t BInvoker::Invoke(const BMessage* message)
{
	if (message == nullptr)
		message = fMessage.get();
	if (message == nullptr || fTarget == nullptr)
		return B_BAD_VALUE;
	BLooper* looper = fTarget->Looper();
	if (looper != nullptr && looper->IsRunning())
		return looper->PostMessage(message, fTarget);
	// The receiver may change its copy without altering the invoker's message. Using
	// DispatchMessage() keeps a looper's override in effect here too.
	BMessage copy(*message);
	if (looper != nullptr)
		looper->DispatchMessage(&copy, fTarget);
	else
		fTarget->MessageReceived(&copy);
	return B_OK;
}

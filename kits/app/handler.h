// A handler: an object that messages are delivered to.
//
// A message reaches a handler through its looper's thread (see
// looper.h), or, for a handler that belongs to no running looper, by a
// plain call of MessageReceived() on the caller's own thread. A host
// without a display drives a settings view that way:
//     BMessage message('rmod');
//     message.AddInt8("aspect_mode", 0);
//     view->MessageReceived(&message);
#pragma once

#include <string>

#include "message.h"

class BLooper;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// The default takes no action: a message nobody understands is dropped.
	virtual void MessageReceived(BMessage* message);

	const char* Name() const { return fName.c_str(); }
	void SetName(const char* name) { fName = name ? name : ""; }
	// The looper whose thread delivers this handler's messages, if any.
	BLooper* Looper() const { return fLooper; }

private:
	friend class BLooper;
	std::string fName;
	BLooper* fLooper = nullptr;
};

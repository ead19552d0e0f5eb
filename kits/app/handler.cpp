/*
 * Takes a dying handler off its looper, which also clears its queued messages.
 */
#include "handler.h"

#include "looper.h"

BHandler::BHandler(const char* name) : fName(name ? name : "") {}

BHandler::~BHandler()
{
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage*) {}

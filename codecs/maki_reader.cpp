#include "maki_reader.h"

status_t ReadMAKI(BPositionIO* /*in*/, BPositionIO* /*out*/, BMessage* /*ioExtension*/)
{
	return B_NO_TRANSLATOR;
}

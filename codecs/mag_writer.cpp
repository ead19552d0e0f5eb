#include "mag_writer.h"

status_t WriteMAKI(BPositionIO* /*in*/, BPositionIO* /*out*/, BMessage* /*ioExtension*/)
{
	return B_NO_TRANSLATOR;
}

#include "host/pipeline/route.h"

#include "kits/translation/translation_defs.h"

namespace {

Plan through_bitmap(const RouteQuestion& q, bool reduce)
{
	Plan plan;
	plan.decode = q.inputType != B_TRANSLATOR_BITMAP;
	plan.describe = q.describe;
	plan.shrink = q.fit != 0;
	plan.enlarge = q.scale > 1;
	plan.reduce = reduce;
	plan.hold = q.outputType != B_TRANSLATOR_BITMAP && !reduce && q.recordSet && !q.storedRecord;
	return plan;
}

}  // namespace

Route choose_route(const RouteQuestion& q)
{
	const bool resized = q.fit != 0 || q.scale > 1;
	const bool fromBitmap = q.inputType == B_TRANSLATOR_BITMAP;
	const bool toBitmap = q.outputType == B_TRANSLATOR_BITMAP;
	Route route;

	// A file converted into its own type is copied as it is, with all it
	// holds that a bitmap stream has no room for, unless the conversion
	// asks for another file: one resized, or a palette file of more colours
	// than asked for (a 256-colour MAG file with --colors 16), or one with
	// a record set by hand.
	const bool moreColours = q.palette && q.storedColours && *q.storedColours > q.colours;
	if (q.inputType == q.outputType && !resized && !moreColours && !q.recordSet) {
		const bool levels = q.palette && q.channelBits < 8;
		// A bitmap stream has been checked against its header; its pixels
		// are read only to be described.
		if (!toBitmap || q.describe)
			route.check = levels ? Check::kDecodeAndLevels : Check::kDecode;
		route.plan = q.oneStep ? Plan{Way::kCopy} : through_bitmap(q, false);
		if (levels)
			route.offLevels = through_bitmap(q, true);
		return route;
	}

	// One step is enough when either end is the bitmap stream and nothing
	// is to be changed or described; a picture on its way to a palette
	// format is reduced in the bitmap stream first.
	const bool unchanged = !resized && !q.describe;
	if (unchanged && toBitmap && !fromBitmap)
		route.plan = Plan{Way::kDecode};
	else if (unchanged && !q.palette && fromBitmap && q.oneStep)
		route.plan = Plan{Way::kOneStep};
	else
		route.plan = through_bitmap(q, q.palette);
	return route;
}

#include "mag_record.h"

#include "mag_format.h"
#include "shift_jis_text.h"

MAGRecord mag_record_from_utf8(std::string_view userName, std::string_view comment, bool lines200,
	MAGRecordLosses* losses)
{
	MAGRecordLosses lost;
	MAGRecord record;
	record.lines200 = lines200;
	if (!userName.empty()) {
		ShiftJISText name = shift_jis_from_utf8(userName);
		const size_t kept = shift_jis_prefix_length(name.bytes, kMAGUserNameSize);
		lost.userNameCut = kept < name.bytes.size();
		lost.replaced = name.replaced;
		name.bytes.resize(kept);
		record.userName = name.bytes;
	}
	const ShiftJISText text = shift_jis_from_utf8(comment);
	lost.replaced |= text.replaced;
	record.comment = text.bytes;
	if (losses != nullptr)
		*losses = lost;
	return record;
}

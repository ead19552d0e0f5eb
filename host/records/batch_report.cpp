#include "host/records/batch_report.h"

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/files/input_source.h"
#include "host/files/standard_output.h"

namespace {

using json = nlohmann::ordered_json;

bool valid_utf8(const std::string& text)
{
	try {
		json(text).dump();
		return true;
	} catch (const json::type_error&) {
		return false;
	}
}

// A path's bytes as two lowercase hexadecimal digits each.
std::string hex_of(const std::string& bytes)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string hex;
	for (unsigned char byte : bytes) {
		hex += kDigits[byte >> 4];
		hex += kDigits[byte & 0x0F];
	}
	return hex;
}

// A path is shown as text, with U+FFFD for bytes that are not UTF-8; the
// bytes themselves then follow in a field of their own.
void add_path(json* line, const char* key, const std::string& path)
{
	(*line)[key] = path;
	if (!valid_utf8(path))
		(*line)[std::string(key) + "_bytes"] = hex_of(path);
}

std::string report_line(const ReportEntry& entry)
{
	const std::optional<PictureFacts>& picture = entry.picture;
	json line;
	add_path(&line, "input", entry.input);
	add_path(&line, "output", entry.output);
	line.update(json{
		{"status", entry.status},
		{"reason", entry.reason ? json(*entry.reason) : json(nullptr)},
		{"width", picture ? json(picture->width) : json(nullptr)},
		{"height", picture ? json(picture->height) : json(nullptr)},
		{"colours", picture ? json(picture->colours) : json(nullptr)},
		{"milliseconds", std::round(entry.milliseconds * 1000) / 1000},
	});
	return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

BatchReport::~BatchReport()
{
	Close();
}

std::optional<std::string> BatchReport::Open(const std::string& path, bool append)
{
	fPath = path == "-" ? "standard output" : path;
	fFile = path == "-" ? stdout : std::fopen(path.c_str(), append ? "a+e" : "we");
	if (fFile == nullptr)
		return "cannot create the report " + path + ": " + error_text(errno);
	// A run cut short may have left half a line: the next starts afresh.
	if (append && fFile != stdout && std::fseek(fFile, -1, SEEK_END) == 0
		&& std::fgetc(fFile) != '\n')
		std::fputc('\n', fFile);
	return std::nullopt;
}

bool BatchReport::Write(const ReportEntry& entry)
{
	const std::string line = report_line(entry);
	std::lock_guard<std::mutex> lock(fLock);
	if (fFile == nullptr || fError != 0)
		return false;
	// Each line is complete on disk before the next input is reported.
	if (std::fwrite(line.data(), 1, line.size(), fFile) != line.size() || std::fflush(fFile) != 0)
		fError = errno != 0 ? errno : EIO;
	return fError == 0;
}

std::optional<std::string> BatchReport::Close()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fFile == nullptr)
		return std::nullopt;
	if (fFile != stdout ? std::fclose(fFile) != 0 : std::fflush(fFile) != 0)
		fError = fError != 0 ? fError : errno;
	const bool toStandardOutput = fFile == stdout;
	fFile = nullptr;
	// Standard output is checked, and its loss told, once at the end.
	if (fError != 0 && toStandardOutput)
		note_standard_output_error(fError);
	else if (fError != 0)
		return "cannot write the report " + fPath + ": " + error_text(fError);
	return std::nullopt;
}

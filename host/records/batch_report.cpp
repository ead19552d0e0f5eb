#include "host/records/batch_report.h"

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/files/input_source.h"
#include "host/files/standard_output.h"

namespace {

std::string report_line(const ReportEntry& entry)
{
	using json = nlohmann::ordered_json;
	const std::optional<PictureFacts>& picture = entry.picture;
	json line = {
		{"input", entry.input},
		{"output", entry.output},
		{"status", entry.status},
		{"reason", entry.reason ? json(*entry.reason) : json(nullptr)},
		{"width", picture ? json(picture->width) : json(nullptr)},
		{"height", picture ? json(picture->height) : json(nullptr)},
		{"colours", picture ? json(picture->colours) : json(nullptr)},
		{"milliseconds", std::round(entry.milliseconds * 1000) / 1000},
	};
	return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

BatchReport::~BatchReport()
{
	Close();
}

std::optional<std::string> BatchReport::Open(const std::string& path)
{
	fPath = path == "-" ? "standard output" : path;
	fFile = path == "-" ? stdout : std::fopen(path.c_str(), "we");
	if (fFile == nullptr)
		return "cannot create the report " + path + ": " + error_text(errno);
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

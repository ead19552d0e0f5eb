// --report FILE: one JSON object a line for every input, written as each
// one finishes, so that the report of an interrupted batch holds every
// input dealt with so far:
//   {"input": "a.mag", "output": "out/a.png", "status": "converted",
//    "reason": null, "width": 640, "height": 400, "colours": 16,
//    "milliseconds": 3.2}
// status is "converted", "failed" or "skipped" (the output existed);
// reason says why for the latter two, and for a converted one what was
// lost on the way (colours reduced), null when nothing was. width, height
// and colours (the number of different colours) describe the picture as
// it was read, under the read setting and before --fit or --scale; they
// are null when it could not be read. A path that is not UTF-8 has its
// stray bytes replaced by U+FFFD, and its bytes as they are follow in
// "input_bytes" or "output_bytes", two hexadecimal digits a byte.
#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "host/pipeline/picture_facts.h"

struct ReportEntry {
	std::string input;
	std::string output;
	const char* status;
	std::optional<std::string> reason;
	std::optional<PictureFacts> picture;
	double milliseconds = 0;
};

class BatchReport {
public:
	BatchReport() = default;
	~BatchReport();
	BatchReport(const BatchReport&) = delete;
	BatchReport& operator=(const BatchReport&) = delete;

	// Creates (or empties) the file, or with append adds to it; "-" is
	// standard output. On failure, the reason a person reads.
	std::optional<std::string> Open(const std::string& path, bool append = false);
	bool IsOpen() const { return fFile != nullptr; }

	// Adds a line; safe from any thread. Returns false once writing failed.
	bool Write(const ReportEntry& entry);
	// Finishes the file; the reason when any line could not be written.
	std::optional<std::string> Close();

private:
	std::mutex fLock;
	std::FILE* fFile = nullptr;
	std::string fPath;
	int fError = 0;
};

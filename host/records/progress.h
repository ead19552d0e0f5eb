// The progress bar of a batch on standard error, drawn only when that is
// a terminal, and the lines that report failures in between. When the
// number of files is not known beforehand (a list read as it goes), only
// the count is shown.
#pragma once

#include <mutex>
#include <optional>
#include <string>

class Progress {
public:
	// Without wanted, only the lines are printed.
	Progress(std::optional<size_t> total, bool wanted);
	~Progress();

	// Counts one more finished file and redraws the bar.
	void Finished();
	// Prints a line of its own on standard error, above the bar.
	void Report(const std::string& line);
	// Takes the bar away for good.
	void Clear();

private:
	void Draw();
	void Erase();

	std::mutex fLock;
	std::optional<size_t> fTotal;
	size_t fDone = 0;
	bool fShown;
	int fColumns = 80;
};

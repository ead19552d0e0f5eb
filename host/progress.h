// The progress bar of a batch on standard error, drawn only when that is
// a terminal, and the lines that report failures in between.
#pragma once

#include <mutex>
#include <string>

class Progress {
public:
	explicit Progress(size_t total);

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
	size_t fTotal;
	size_t fDone = 0;
	bool fShown;
	int fColumns = 80;
};

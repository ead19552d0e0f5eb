/*
 * Keeps a bar or a count on the terminal's current line while reports scroll by above it. The
 * public calls take the lock and then use Draw and Erase, which do not lock and rely on their
 * caller for it. Once Clear has unset fShown, reports are still printed but nothing is drawn.
 */
#include "host/records/progress.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/records/terminal_text.h"

Progress::Progress(std::optional<size_t> total, bool wanted)
	: fTotal(total), fShown(wanted && ::isatty(STDERR_FILENO) == 1)
{
	winsize size{};
	// A width that is unknown or at most 20 leaves the default of 80.
	if (fShown && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
		fColumns = size.ws_col;
	std::lock_guard<std::mutex> lock(fLock);
	Draw();
}

Progress::~Progress()
{
	Clear();
}

void Progress::Finished()
{
	std::lock_guard<std::mutex> lock(fLock);
	fDone++;
	Draw();
}

void Progress::Report(const std::string& line)
{
	std::lock_guard<std::mutex> lock(fLock);
	Erase();
	std::fprintf(stderr, "%s\n", shown(line).c_str());
	Draw();
}

void Progress::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	Erase();
	fShown = false;
}

void Progress::Draw()
{
	if (!fShown)
		return;
	char count[64];
	if (!fTotal) {
		std::snprintf(count, sizeof count, "\r%zu done", fDone);
		std::fputs(count, stderr);
		std::fflush(stderr);
		return;
	}
	int countWidth = std::snprintf(count, sizeof count, " %zu/%zu", fDone, *fTotal);
	// The 3 covers two brackets and a spare column: at 80 columns " 5/20" leaves a bar of 72, of
	// which 18 are filled.
	const int barWidth = std::max(10, fColumns - countWidth - 3);
	// A batch of no files shows a full bar instead of dividing by zero.
	const int filled = *fTotal == 0 ? barWidth : int(size_t(barWidth) * fDone / *fTotal);
	std::string bar = "\r[";
	bar.append(size_t(filled), '#');
	bar.append(size_t(barWidth - filled), '-');
	bar += "]";
	bar += count;
	std::fputs(bar.c_str(), stderr);
	std::fflush(stderr);
}

void Progress::Erase()
{
	if (fShown)
		std::fputs("\r\033[K", stderr);
}

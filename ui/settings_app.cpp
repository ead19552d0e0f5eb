// The settings application: the add-on's settings view in a window of
// its own, until the window is closed.
//
// The settings live in the add-on file, so the application loads the
// add-on that lies next to it and shows the view the add-on makes.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "../kits/app/application.h"
#include "../kits/translation/translator_roster.h"
#include "maki_window.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.Vindle-Halvorengraphe";
constexpr const char* kAddonFile = "Halvorengraphe.so";

std::string addon_path()
{
	char self[4096];
	ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
	if (length <= 0)
		return kAddonFile;
	std::string path(self, size_t(length));
	return path.substr(0, path.find_last_of('/') + 1) + kAddonFile;
}

}  // namespace

int main()
{
	BApplication app(kSignature);
	if (app.InitCheck() != B_OK) {
		std::fprintf(stderr, "Halvorengraphe: cannot show the settings window: %s\n",
			app.InitError());
		return 1;
	}

	TranslatorRoster roster;
	std::string path = addon_path();
	std::string error;
	if (roster.AddTranslator(path, &error) != B_OK || !roster.TranslatorAt(0).makeConfig) {
		std::fprintf(stderr, "Halvorengraphe: cannot load the add-on %s: %s\n", path.c_str(),
			error.empty() ? "it offers no settings" : error.c_str());
		return 1;
	}

	auto* window = new MAKIWindow(BRect(100, 100, 400, 300), "MAKI Settings", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	BView* view = nullptr;
	BRect extent(0, 0, -1, -1);
	roster.TranslatorAt(0).makeConfig(nullptr, &view, &extent);
	window->ResizeTo(extent.Width(), extent.Height());
	window->AddChild(view);
	window->Show();

	app.Run();
	return 0;
}

// Texts of the settings menu that several tests compare whole: the banner
// and the display of the default settings.
#pragma once

#include <string>

// The banner, shown once before the settings.
std::string BannerText();
// What the settings menu shows for the default settings (a run of the first
// kind), from the line end before the first item to the end of the last.
std::string DefaultSettingsShown();

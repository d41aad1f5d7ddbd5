// Texts of the settings menu that several tests compare whole: the banner,
// the display of the default settings and the warning about one file in two
// roles.
#pragma once

#include <string>

// The banner, shown once before the settings.
std::string BannerText();
// What the settings menu shows for the default settings (a run of the first
// kind), from the line end before the first item to the end of the last.
std::string DefaultSettingsShown();
// The warning about two roles of the run on one file (first and second name
// it), after which the menu comes back.
std::string SameFile(const std::string& first, const std::string& second);

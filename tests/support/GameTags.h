// Tag values read back from the games the program wrote.
#pragma once

#include <string>
#include <vector>

// The values of the tags named key in games, in order.
std::vector<std::string> TagValues(const std::string& games, const std::string& key);
// Per game (each begins with its Event tag), "white/black" Elo as written; "-"
// for a player given none.
std::vector<std::string> EloPairs(const std::string& games);

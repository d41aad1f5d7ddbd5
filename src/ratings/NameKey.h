// Player name keys: the normalized form on which every name comparison rests,
// and the comparison keys of the rating file's names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Console;
struct RatingTable;

// The matcher's layout of the keys, its own business (PrepareKeyLanes).
struct KeyLanes;

// The comparison keys of the rating lines, built once per run; keys[i - 1] is
// the key of rating line i.
struct RatingKeys {
    std::vector<std::string> keys;
    // The exact lookup: key indexes ordered by key, equal keys in line order.
    std::vector<int32_t> exactOrder;
    // How many keys the lookup was built for; -1 before.
    int32_t indexedCount = -1;
    // Kept here for the matcher, which makes it; copies share it.
    std::shared_ptr<const KeyLanes> lanes;
};

// The name key of a name of nothing but separators and remarks.
inline const char* const NoNameKey = "*no_name*";

// ",", ".", "_", "-" become blanks, blanks are squeezed, a trailing "(...)" and
// then a trailing "[...]" are dropped; an empty result becomes "*no_name*".
void NameKey(std::string& name);

// Player names as the games' resolution takes them: 63 characters.
constexpr size_t MaxPlayerNameLength = 63;

// The name key under which a player's name from a game is looked up and
// scored: the name cut to MaxPlayerNameLength, then keyed.
std::string PlayerNameKey(const std::string& player);

// The comparison keys of every line of the table ("Logic 5398" for a line
// shorter than four characters), with the exact lookup.
void BuildRatingKeys(Console& con, const RatingTable& table, RatingKeys& keys);
// BuildRatingKeys for lines of at least four characters each, which need no
// console to report a line too short.
void BuildLineKeys(const std::vector<std::string>& lines, RatingKeys& keys);

// The comparison key of one rating line (at least four characters), as
// BuildRatingKeys makes it: the rating blanked, the rest keyed and upper-cased.
std::string LineComparisonKey(const std::string& line);

// True when the exact lookup describes the current keys.
bool IsIndexed(const RatingKeys& keys);

// The 1-based index of the first rating line whose comparison key equals the
// upper-cased nameKey, or 0 when there is none.
int FindExactRating(const std::string& nameKey, const RatingKeys& keys);
// FindExactRating for a comparison key (a name key already upper-cased).
int FindComparisonKey(const std::string& comparisonKey, const RatingKeys& keys);
// The 1-based lines whose comparison key is comparisonKey, in line order.
std::vector<int> LinesOfComparisonKey(const RatingKeys& keys, const std::string& comparisonKey);
// The 1-based lines whose comparison key starts with prefix, in key order.
std::vector<int> LinesOfKeyPrefix(const RatingKeys& keys, const std::string& prefix);

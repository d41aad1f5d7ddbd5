// Player name keys: the normalized form on which every name comparison rests,
// and the comparison keys of the rating file's names.
#pragma once

#include <string>
#include <vector>

struct Console;
struct RatingTable;

// The comparison keys of the rating lines, built once per run; keys[i - 1] is
// the key of rating line i. The matcher may keep precomputed data of its own
// here, built together with the keys and never changed afterwards.
struct RatingKeys {
    std::vector<std::string> keys;
};

// ",", ".", "_", "-" become blanks, blanks are squeezed, a trailing "(...)" and
// then a trailing "[...]" are dropped; an empty result becomes "*no_name*".
void NameKey(std::string& name);

// The comparison keys of every line of the table ("Logic 5398" for a line
// shorter than four characters).
void BuildRatingKeys(Console& con, const RatingTable& table, RatingKeys& keys);

// The 1-based index of the first rating line whose comparison key equals the
// upper-cased nameKey, or 0 when there is none.
int FindExactRating(const std::string& nameKey, const RatingKeys& keys);

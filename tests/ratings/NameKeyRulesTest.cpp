// Name keys against their rule read literally: the separators are replaced
// one after the other and the key squeezed afterwards, where the program
// does it all in one pass. Seeded random names put every separator, blank
// and bracket at every place.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "MiscUnit/Text.h"
#include "ratings/NameKey.h"

namespace {

void DropTrailingGroupByTheRule(std::string& name, char open, char close) {
    if (name.empty() || name.back() != close)
        return;
    size_t start = name.find(open);
    if (start == std::string::npos)
        return;
    name.erase(start);
    Squeeze(name);
}

std::string NameKeyByTheRule(std::string name) {
    for (char separator : {',', '.', '_', '-'})
        std::replace(name.begin(), name.end(), separator, ' ');
    Squeeze(name);
    DropTrailingGroupByTheRule(name, '(', ')');
    DropTrailingGroupByTheRule(name, '[', ']');
    if (name.empty())
        name = "*no_name*";
    return name;
}

} // namespace

TEST(NameKey, IsTheKeyTheRuleGives) {
    std::mt19937 random(31);
    static const char Alphabet[] = {',', '.', '_', '-', ' ', ' ',    '\t', 'a',
                                    'B', '(', ')', '[', ']', '\xe9', '1'};
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        const size_t length = random() % 24;
        for (size_t i = 0; i < length; ++i)
            name += Alphabet[random() % sizeof Alphabet];
        SCOPED_TRACE(name);
        std::string key = name;
        NameKey(key);
        ASSERT_EQ(key, NameKeyByTheRule(name));
    }
}

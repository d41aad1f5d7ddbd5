// Name keys against a plain rendering of how a key is made, written apart
// from the program's one pass: the separators become blanks one kind after
// the other, the text is squeezed by taking its words apart and joining them
// with single blanks, and a trailing remark is cut off afterwards. The plain
// rule is held to the examples users meet, then the program to the plain
// rule on seeded random names that put every separator, blank and bracket
// at every place.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ratings/NameKey.h"

namespace {

// The words of text, where blanks and tabs separate words.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A squeezed text: no blank at either end, one blank between words, no tab.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (const std::string& word : WordsOf(text))
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// A remark that ends the text: when the last character is close, the text
// from the first open on goes, and the rest is squeezed again. Without an
// open nothing changes.
std::string WithoutTrailingRemark(const std::string& text, char open, char close) {
    if (text.empty() || text[text.size() - 1] != close)
        return text;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == open)
            return Squeezed(text.substr(0, at));
    }
    return text;
}

std::string PlainNameKey(const std::string& name) {
    std::string text = name;
    for (char separator : {',', '.', '_', '-'}) {
        for (char& ch : text) {
            if (ch == separator)
                ch = ' ';
        }
    }
    text = Squeezed(text);
    // Parentheses first, brackets second, each once.
    text = WithoutTrailingRemark(text, '(', ')');
    text = WithoutTrailingRemark(text, '[', ']');
    return text.empty() ? "*no_name*" : text;
}

std::string ProgramNameKey(std::string name) {
    NameKey(name);
    return name;
}

} // namespace

TEST(NameKey, PlainRuleAndProgramGiveTheKnownKeys) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"Smith, John", "Smith John"},
        {"Smith_John", "Smith John"},
        {"Smith J. (ENG)", "Smith J"},
        {"van der Berg-Jansen, P.J.", "van der Berg Jansen P J"},
        {"Kramnik, V (RUS)", "Kramnik V"},
        {"Doe (J) Smith (x)", "Doe"},
        {"", "*no_name*"},
        {"(NN)", "*no_name*"},
        {"--", "*no_name*"},
        {"Name [x] (y)", "Name"},
        {"Name (y) [x]", "Name (y)"},
        {"Smith (ENG) J", "Smith (ENG) J"},
        {"Smith) J (x)", "Smith) J"},
        {"Smith )", "Smith )"},
        {"O'Kelly", "O'Kelly"},
        {" \tSmith  \t John ", "Smith John"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainNameKey(c.name), c.key);
        EXPECT_EQ(ProgramNameKey(c.name), c.key);
    }
}

TEST(NameKey, IsTheKeyThePlainRuleGives) {
    std::mt19937 random(31);
    static const char Alphabet[] = {',', '.', '_', '-', ' ', ' ',    '\t', 'a',
                                    'B', '(', ')', '[', ']', '\xe9', '1'};
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        const size_t length = random() % 24;
        for (size_t i = 0; i < length; ++i)
            name += Alphabet[random() % sizeof Alphabet];
        SCOPED_TRACE(name);
        const std::string key = ProgramNameKey(name);
        ASSERT_EQ(key, PlainNameKey(name));
        // Every change exchanges one character for one or drops it: a key
        // is never longer than its name, but for the key of no name.
        if (key != "*no_name*") {
            ASSERT_LE(key.size(), name.size());
        }
    }
}

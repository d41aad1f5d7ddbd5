// Scoring a collection's players ahead on every processor changes nothing: a
// run on many processors leaves the same transcript and the same files, byte
// for byte, as the same run on one processor, where each name is scored in
// its turn.
#include <gtest/gtest.h>

#include <string>

#include "RunFolders.h"
#include "RunProgram.h"
#include "SettingsFiles.h"

namespace {

const char* const Surnames[] = {"Aldana",    "Brannigan",     "Castellano", "Dvorak",  "Eriksen",
                                "Fontaine",  "Gallardo",      "Haraldsen",  "Ivanova", "Jablonski",
                                "Kowalczyk", "Lindqvist",     "Moreau",     "Novak",   "Okafor",
                                "Petrescu",  "van der Molen", "Quintero",   "Ruiz",    "Santos"};
const char* const Givens[] = {"Marco", "Sean", "Rosa",  "Pavel",  "Lars", "Lena",  "Claire",
                              "Ines",  "Nils", "Daria", "Tomasz", "Anna", "Oskar", "Julien"};

// With identities, every line carries a FIDE ID and a birth year from 1940 to
// 2008.
std::string RatingFile(bool identities) {
    std::string text = "; generated list\r\n";
    int rating = 2800;
    int line = 0;
    for (const char* surname : Surnames)
        for (const char* given : Givens) {
            text += std::string(surname) + ", " + given + " " + std::to_string(rating--);
            ++line;
            if (identities)
                text += " ;fide " + std::to_string(900000 + line) + " - - " +
                        std::to_string(1940 + (line * 37) % 69);
            text += "\r\n";
        }
    return text;
}

// Players written in many ways: as listed, given name first, misspelt,
// initials, upper case, unknown.
std::string PlayerName(int i) {
    const std::string surname = Surnames[(i * 7) % 20];
    const std::string given = Givens[(i * 5) % 14];
    switch (i % 6) {
    case 0:
        return surname + ", " + given;
    case 1:
        return given + " " + surname;
    case 2:
        return surname.substr(0, surname.size() - 1) + "e, " + given;
    case 3:
        return surname + ", " + given.substr(0, 1) + ".";
    case 4:
        return "UNKNOWN" + std::to_string(i) + ", " + given;
    default:
        return given.substr(0, 1) + ". " + surname;
    }
}

// With identities, the games are played from 1960 to 2020, so that the
// players born too late for a game are left out of many names' candidates.
std::string GamesFile(bool identities) {
    std::string text;
    for (int g = 0; g < 120; ++g) {
        const std::string year = identities ? std::to_string(1960 + (g * 13) % 61) : "2023";
        text += "[Event \"Generated\"]\r\n[Site \"Town " + std::to_string(g % 9) + "\"]\r\n";
        text += "[Date \"" + year + ".01.01\"]\r\n[White \"" + PlayerName(2 * g) + "\"]\r\n";
        text += "[Black \"" + PlayerName(2 * g + 1) + "\"]\r\n[Result \"1-0\"]\r\n\r\n";
        text += "1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n";
    }
    return text;
}

std::string Settings(int16_t consider, int16_t autoSelect) {
    RunRec rec;
    SetDefaults(rec);
    rec.ConsiderLevel = consider;
    rec.AutoSelect = autoSelect;
    rec.Process = 1;
    return SettingsFileFor(rec);
}

struct RunResult {
    RunOutcome outcome;
    std::string rated, unranked, log, learned;
};

RunResult RunOn(const std::string& settings, bool identities, bool oneProcessor) {
    TempFolder folder;
    WriteRunFiles(folder, {settings, RatingFile(identities), GamesFile(identities), ""});
    RunLimits limits;
    limits.oneProcessor = oneProcessor;
    RunResult result;
    // Enter at every menu: with identities, shortened given names and the
    // names whose namesakes are too young are asked about.
    result.outcome =
        RunCadmelonWithLimits(folder, "\nGN\n" + std::string(2 * 120 + 1, '\n'), limits);
    result.rated = folder.Read("TrialOut.txt");
    result.unranked = folder.Read("toss.txt");
    result.log = folder.Read("CDLog.txt");
    result.learned = folder.Read("RateAll.lrn");
    return result;
}

} // namespace

TEST(ScoredAhead, ManyProcessorsGiveTheSameRunAsOne) {
    // With identities, the birth-year guard is worked out ahead too.
    struct Case {
        int16_t consider, autoSelect;
        bool identities;
    } cases[] = {{1, 1, false}, {9, 9, false}, {10, 10, false},
                 {1, 1, true},  {9, 9, true},  {10, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.consider << "/" << c.autoSelect << (c.identities ? " identities" : ""));
        const std::string settings = Settings(c.consider, c.autoSelect);
        RunResult one = RunOn(settings, c.identities, true);
        RunResult many = RunOn(settings, c.identities, false);
        ASSERT_EQ(one.outcome.exitCode, 0);
        // Every game was resolved and logged.
        EXPECT_GT(one.log.size(), 120u * 2 * 77);
        EXPECT_EQ(many.outcome.exitCode, 0);
        EXPECT_EQ(many.outcome.transcript, one.outcome.transcript);
        EXPECT_EQ(many.rated, one.rated);
        EXPECT_EQ(many.unranked, one.unranked);
        EXPECT_EQ(many.log, one.log);
        EXPECT_EQ(many.learned, one.learned);
    }
}

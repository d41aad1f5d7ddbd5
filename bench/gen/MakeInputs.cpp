// MakeInputs: the inputs of the largest run the program allows, for the
// whole-run benchmark (bench/run-whole.sh).
//
//   MakeInputs <outdir> [--ratings N] [--games M] [--mix] [--players P] [--crlf]
//
// Writes into outdir:
//   RateAll.txt   N rating lines (default 16000), "Surname, Given rating", in
//                 falling order of rating from 2850 down, every name key distinct;
//   Trial.txt     M games (default 4000). Every player name is distinct and
//                 written in another style than the rating list ("Given Surname",
//                 initials, misspellings, case), so that most names go through
//                 the similarity stage of the matcher. With --mix the games (default
//                 1000) are played by a pool of P players (default 300) who recur
//                 many times, each under one to three written forms, as in real
//                 collections;
//   Cadmelon.INI  the settings of a run without menus: Auto-select 10, Consider
//                 level 10, log on, learning on, normalization only.
//
// Lines end with LF, or CR LF with --crlf; the settings file always ends its line
// with CR LF, as the program writes it. The output depends on the arguments
// only: the random numbers come from a fixed-seed xorshift generator and every
// choice is made with plain integer arithmetic, never with the library's
// distributions, whose results differ between library versions.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "ratings/NameKey.h"
#include "settings/RunRec.h"

namespace {

constexpr int DefaultRatingLines = 16000;
constexpr int DefaultGames = 4000;
constexpr int DefaultMixGames = 1000;
constexpr int DefaultMixPlayers = 300;
constexpr int MaxRatingArgument = 1000000;
constexpr int MaxGamesArgument = 100000;

// The rating list runs from TopRating down towards BottomRating, falling
// faster at the top, where players are few.
constexpr int TopRating = 2850;
constexpr int BottomRating = 1000;

// "Surname, Given" stays within MaxListedName, so that every written form of
// it fits a White or Black tag; a longer tag value would not be rewritten.
constexpr size_t MaxListedName = 30;
constexpr size_t MaxGameName = 34;
constexpr size_t MaxSurname = 14;
constexpr int MaxTries = 200;

constexpr int MinMoves = 40;
constexpr int MaxMoves = 80;
constexpr size_t MoveTextColumns = 79;

constexpr uint64_t RatingSeed = 0x9E3779B97F4A7C15u;
constexpr uint64_t GameSeed = 0xD1B54A32D192ED03u;

// xorshift64*: small, fast and the same on every platform.
struct Random {
    uint64_t state;
};

uint64_t NextRandom(Random& rng) {
    rng.state ^= rng.state >> 12;
    rng.state ^= rng.state << 25;
    rng.state ^= rng.state >> 27;
    return rng.state * 0x2545F4914F6CDD1Du;
}

// 0 to n - 1.
int RandomBelow(Random& rng, int n) {
    return n <= 1 ? 0 : static_cast<int>((NextRandom(rng) >> 11) % static_cast<uint64_t>(n));
}

int RandomBetween(Random& rng, int low, int high) {
    return low + RandomBelow(rng, high - low + 1);
}

bool RandomChance(Random& rng, int percent) {
    return RandomBelow(rng, 100) < percent;
}

template <size_t N> const char* PickFrom(Random& rng, const std::array<const char*, N>& table) {
    return table[static_cast<size_t>(RandomBelow(rng, static_cast<int>(N)))];
}

// Name parts. A surname is a stem, sometimes a linking syllable, and a
// national ending; given names come from a fixed list that no surname may
// equal, so a game name that begins with a given name never meets a rating
// line with that first word.
constexpr std::array<const char*, 120> Stems = {
    "Kowal",   "Nov",    "Petr",  "Ivan",  "Lind",  "Haral", "Berg",  "Mor",   "Castel", "Fontan",
    "Gallard", "Jablon", "Kras",  "Mar",   "Rom",   "Sokol", "Tal",   "Vlad",  "Wolf",   "Zak",
    "Bor",     "Dvor",   "Erik",  "Fisch", "Gold",  "Hart",  "Kram",  "Lev",   "Mikh",   "Nik",
    "Orl",     "Pol",    "Rad",   "Sem",   "Tom",   "Vas",   "Yus",   "Zel",   "Alek",   "Bach",
    "Carl",    "Dob",    "Ehr",   "Fedor", "Gris",  "Hol",   "Ilyin", "Jov",   "Kar",    "Lars",
    "Mosk",    "Nord",   "Ostr",  "Pav",   "Rub",   "Stein", "Tich",  "Uhl",   "Vogel",  "Wied",
    "Yakov",   "Zub",    "Abram", "Bel",   "Chig",  "Dan",   "Ferr",  "Gav",   "Hern",   "Ibr",
    "Jak",     "Kuz",    "Laz",   "Mend",  "Nas",   "Osw",   "Pelt",  "Rosen", "Sand",   "Tur",
    "Varg",    "Wein",   "Zhuk",  "Ander", "Brun",  "Dorf",  "Esp",   "Frol",  "Gonz",   "Hald",
    "Iord",    "Kalin",  "Leit",  "Mull",  "Nem",   "Ovech", "Prok",  "Rodr",  "Shir",   "Tkach",
    "Vuk",     "Wass",   "Adam",  "Balog", "Csom",  "Dimit", "Evan",  "Fors",  "Georg",  "Hess",
    "Ignat",   "Jens",   "Krist", "Lukas", "Milov", "Nyg",   "Olaf",  "Papad", "Quir",   "Rasm"};
constexpr std::array<const char*, 10> Links = {"a",  "e",  "i",  "o",  "an",
                                               "el", "in", "ar", "ov", "er"};
constexpr std::array<const char*, 30> Endings = {
    "",      "ov",  "ova", "ski",   "ska",  "sen", "son",  "ez",  "ini",   "escu",
    "berg",  "ek",  "ic",  "enko",  "idis", "yan", "mann", "er",  "ard",   "el",
    "quist", "dze", "aki", "ovich", "ych",  "os",  "ak",   "ova", "stein", "ul"};
constexpr std::array<const char*, 12> Particles = {
    "van", "van der", "van den", "van de", "de", "de la", "di", "da", "von", "del", "le", "dos"};
constexpr std::array<const char*, 96> GivenNames = {
    "Anna",   "Boris",  "Carlos", "Daria",   "Emil",     "Fabiano", "Greta",  "Hikaru",  "Ivan",
    "Judit",  "Karel",  "Lena",   "Magnus",  "Nadia",    "Oskar",   "Petra",  "Quentin", "Rosa",
    "Sergei", "Tamara", "Ulf",    "Vera",    "Wesley",   "Xenia",   "Yuri",   "Zoltan",  "Alexei",
    "Bianca", "Cesar",  "Dmitri", "Elena",   "Fiona",    "Gustav",  "Helga",  "Igor",    "Jana",
    "Klaus",  "Liam",   "Marta",  "Nikolai", "Olga",     "Pavel",   "Ruth",   "Stefan",  "Tomasz",
    "Ursula", "Viktor", "Wanda",  "Yasmin",  "Zofia",    "Arjun",   "Bruno",  "Chiara",  "Diego",
    "Ewa",    "Felix",  "Georg",  "Hanna",   "Ilya",     "Jorge",   "Katrin", "Lucia",   "Milan",
    "Nora",   "Otto",   "Pietro", "Radek",   "Sofia",    "Teodor",  "Ugo",    "Valeria", "Werner",
    "Yelena", "Zdenek", "Andrea", "Bogdan",  "Clara",    "Dragan",  "Erik",   "Frida",   "Gabor",
    "Henrik", "Ines",   "Jonas",  "Kamil",   "Lars",     "Mikhail", "Nils",   "Olivier", "Pablo",
    "Rafael", "Sven",   "Tigran", "Veselin", "Wojciech", "Yannick"};
constexpr std::array<const char*, 14> Remarks = {"(ENG)", "(GER)", "(RUS)", "(FRA)", "(NED)",
                                                 "(ESP)", "(HUN)", "(POL)", "(IND)", "(USA)",
                                                 "(jr)",  "(sr)",  "(WGM)", "(IM)"};

constexpr std::array<const char*, 24> Cities = {
    "Wijk aan Zee", "Linares",   "Hastings",   "Reykjavik", "Dortmund",      "Biel",
    "Tilburg",      "Dubai",     "Moscow",     "Lisbon",    "Gibraltar",     "Sitges",
    "Bad Wiessee",  "Cappelle",  "Budapest",   "Prague",    "Novi Sad",      "Pula",
    "Groningen",    "Leningrad", "Las Palmas", "Montreal",  "San Sebastian", "Kecskemet"};
constexpr std::array<const char*, 24> Countries = {
    "NED", "ESP", "ENG", "ISL", "GER", "SUI", "NED", "UAE", "RUS", "POR", "GIB", "ESP",
    "GER", "FRA", "HUN", "CZE", "SRB", "CRO", "NED", "URS", "ESP", "CAN", "ESP", "HUN"};
constexpr std::array<const char*, 8> EventKinds = {
    "Open", "Championship", "Masters", "Cup", "Memorial", "Rapid", "Festival", "Invitational"};

// Opening lines to start the move text, with their ECO codes.
struct Opening {
    const char* eco;
    const char* moves;
};
constexpr std::array<Opening, 14> Openings = {{
    {"C65", "e4 e5 Nf3 Nc6 Bb5 Nf6 O-O Nxe4"},
    {"B90", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6"},
    {"D37", "d4 d5 c4 e6 Nc3 Nf6 Nf3 Be7 Bf4 O-O"},
    {"E32", "d4 Nf6 c4 e6 Nc3 Bb4 Qc2 O-O"},
    {"A29", "c4 e5 Nc3 Nf6 g3 d5 cxd5 Nxd5"},
    {"A07", "Nf3 d5 g3 c6 Bg2 Bg4"},
    {"B12", "e4 c6 d4 d5 e5 Bf5 Nf3 e6"},
    {"C11", "e4 e6 d4 d5 Nc3 Nf6 e5 Nfd7"},
    {"E97", "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5"},
    {"B01", "e4 d5 exd5 Qxd5 Nc3 Qa5 d4 Nf6"},
    {"C42", "e4 e5 Nf3 Nf6 Nxe5 d6 Nf3 Nxe4"},
    {"A45", "d4 Nf6 Bg5 e6 e4 h6"},
    {"B22", "e4 c5 c3 Nf6 e5 Nd5"},
    {"A10", "c4 b6 Nc3 Bb7 e4 e6"},
}};
constexpr std::array<const char*, 10> Comments = {"{Novelty}",
                                                  "{The only move}",
                                                  "{White is slightly better}",
                                                  "{Time trouble}",
                                                  "{Better was Rd1}",
                                                  "{A typical plan in this structure}",
                                                  "{Black is lost}",
                                                  "{Threatening mate on g7}",
                                                  "{Unclear}",
                                                  "{The critical position}"};

struct RatedPlayer {
    std::string surname; // may begin with a particle or hold a hyphen
    std::string given;   // one or two names, initials, or empty
    std::string remark;  // "(ENG)" and the like, or empty
    int rating = 0;
};

// How a player's name is written in a game.
enum class NameStyle {
    GivenFirst,      // Anna Berg-Jansen
    InitialFirst,    // A. Berg-Jansen
    MisspeltFirst,   // Berg-Jamsen, Anna
    GivenMisspelt,   // Anna Berg-Jamsen
    UpperGivenFirst, // ANNA BERG-JANSEN
    LowerMisspelt,   // berg-jamsen, a.
    SurnameInitial,  // Berg-Jansen, A. (settled by the word stage)
    AsListed,        // Berg-Jansen, Anna (an exact match)
};

struct StyleShare {
    NameStyle style;
    int percent;
};
constexpr std::array<StyleShare, 8> StyleShares = {{
    {NameStyle::GivenFirst, 30},
    {NameStyle::InitialFirst, 16},
    {NameStyle::MisspeltFirst, 20},
    {NameStyle::GivenMisspelt, 12},
    {NameStyle::UpperGivenFirst, 6},
    {NameStyle::LowerMisspelt, 6},
    {NameStyle::SurnameInitial, 5},
    {NameStyle::AsListed, 5},
}};
// Share of game players who are not in the rating list at all.
constexpr int UnknownPercent = 8;
constexpr int MixUnknownPercent = 15;
// Share of mixed-collection players whose main written form is the listed one.
constexpr int MixListedPercent = 40;
// Share of games that already carry Elo tags, and of games with a comment.
constexpr int EloTagPercent = 25;
constexpr int CommentPercent = 10;

struct InputOptions {
    std::string folder;
    int ratings = DefaultRatingLines;
    int games = -1; // -1: the default of the kind of collection
    bool mix = false;
    int players = DefaultMixPlayers;
    bool crlf = false;
};

// What has been written, for the summary.
struct GameStats {
    int games = 0;
    int playerNames = 0; // distinct written names
    int unknown = 0;     // written names of players not in the list
    std::array<int, StyleShares.size()> styles{};
};

// The name keys of the rating list, and the first words of those keys.
struct ListKeys {
    std::unordered_set<std::string> keys;
    std::unordered_set<std::string> firstWords;
};

// The comparison key the program builds for a name.
std::string ComparisonKey(const std::string& name) {
    std::string key = name;
    NameKey(key);
    UpperAscii(key);
    return key;
}

std::string FirstWord(const std::string& text) {
    return text.substr(0, text.find(' '));
}

std::string UpperCopy(std::string text) {
    UpperAscii(text);
    return text;
}

std::string LowerCopy(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

bool IsGivenName(const std::string& word) {
    for (const char* given : GivenNames)
        if (CompareNoCase(word, given) == 0)
            return true;
    return false;
}

bool IsVowel(char ch) {
    return ch != '\0' && std::strchr("aeiouy", ch) != nullptr;
}

// Glues a suffix to a name part, dropping a vowel where two would meet.
void AppendSuffix(std::string& name, const char* suffix) {
    if (!name.empty() && IsVowel(name.back()) && IsVowel(suffix[0]))
        name.pop_back();
    name += suffix;
}

// A stem, sometimes a linking syllable, and an ending; never a given name.
std::string MakeSurnamePart(Random& rng) {
    for (;;) {
        std::string name = PickFrom(rng, Stems);
        if (RandomChance(rng, 35))
            AppendSuffix(name, PickFrom(rng, Links));
        AppendSuffix(name, PickFrom(rng, Endings));
        if (name.size() >= 3 && name.size() <= MaxSurname && !IsGivenName(name))
            return name;
    }
}

std::string MakeSurname(Random& rng) {
    int kind = RandomBelow(rng, 100);
    if (kind < 9)
        return std::string(PickFrom(rng, Particles)) + " " + MakeSurnamePart(rng);
    if (kind < 16)
        return MakeSurnamePart(rng) + "-" + MakeSurnamePart(rng);
    return MakeSurnamePart(rng);
}

std::string Initial(const char* name) {
    return std::string(1, name[0]) + ".";
}

// One or two given names ("Anna Maria", "Jean-Luc"), initials, or none.
std::string MakeGiven(Random& rng) {
    int kind = RandomBelow(rng, 100);
    constexpr int Count = static_cast<int>(GivenNames.size());
    int one = RandomBelow(rng, Count);
    int other = RandomBelow(rng, Count - 1);
    if (other >= one)
        ++other; // never the same name twice
    const char* first = GivenNames[static_cast<size_t>(one)];
    const char* second = GivenNames[static_cast<size_t>(other)];
    if (kind < 1)
        return "";
    if (kind < 8)
        return Initial(first);
    if (kind < 13)
        return Initial(first) + Initial(second);
    if (kind < 22)
        return std::string(first) + " " + second;
    if (kind < 26)
        return std::string(first) + "-" + second;
    return first;
}

std::string ListedName(const RatedPlayer& player) {
    return player.given.empty() ? player.surname : player.surname + ", " + player.given;
}

std::string RatingLine(const RatedPlayer& player) {
    std::string line = ListedName(player);
    if (!player.remark.empty())
        line += " " + player.remark;
    return line + " " + std::to_string(player.rating);
}

// A player whose comparison key is not yet in keys; the key is added.
RatedPlayer MakeNewPlayer(Random& rng, ListKeys& keys) {
    for (;;) {
        RatedPlayer player;
        player.surname = MakeSurname(rng);
        player.given = MakeGiven(rng);
        if (RandomChance(rng, 6))
            player.remark = PickFrom(rng, Remarks);
        if (ListedName(player).size() > MaxListedName)
            continue;
        std::string key = ComparisonKey(ListedName(player));
        if (keys.keys.insert(key).second) {
            keys.firstWords.insert(FirstWord(key));
            return player;
        }
    }
}

// Rating of line i (from 0) of n: never rising, TopRating at the top and
// above BottomRating at the end.
int RatingOfLine(int64_t i, int64_t n) {
    return TopRating - static_cast<int>((TopRating - BottomRating) * i * (2 * n - i) / (n * n));
}

std::vector<RatedPlayer> MakeRatingList(int count, ListKeys& keys) {
    Random rng{RatingSeed};
    std::vector<RatedPlayer> list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RatedPlayer player = MakeNewPlayer(rng, keys);
        player.rating = RatingOfLine(i, count);
        list.push_back(player);
    }
    return list;
}

// Surname split into its particle ("van der ") and the name proper.
void SplitParticle(const std::string& surname, std::string& particle, std::string& proper) {
    size_t blank = surname.rfind(' ');
    particle = blank == std::string::npos ? "" : surname.substr(0, blank + 1);
    proper = blank == std::string::npos ? surname : surname.substr(blank + 1);
}

// One slip of the pen in the name proper, never in its first letter.
std::string Misspell(Random& rng, const std::string& surname) {
    std::string particle, proper;
    SplitParticle(surname, particle, proper);
    for (int tries = 0; tries < MaxTries; ++tries) {
        std::string word = proper;
        int at = RandomBetween(rng, 1, static_cast<int>(word.size()) - 1);
        size_t pos = static_cast<size_t>(at);
        switch (RandomBelow(rng, 6)) {
        case 0: // another vowel
            if (IsVowel(word[pos]))
                word[pos] = "aeiou"[RandomBelow(rng, 5)];
            break;
        case 1: // a doubled letter
            if (word[pos] != '-')
                word.insert(pos, 1, word[pos]);
            break;
        case 2: // a dropped letter
            if (word.size() > 4 && word[pos] != '-')
                word.erase(pos, 1);
            break;
        case 3: // two letters swapped
            if (pos + 1 < word.size() && word[pos] != '-' && word[pos + 1] != '-')
                std::swap(word[pos], word[pos + 1]);
            break;
        case 4: // the sound written another way
            if (word[pos] == 'v')
                word[pos] = 'w';
            else if (word[pos] == 'k')
                word[pos] = 'c';
            else if (word[pos] == 'i')
                word[pos] = 'y';
            else if (word[pos] == 's')
                word.insert(pos, 1, 's');
            break;
        default: // another ending
            if (word.ends_with("ov"))
                word += "f";
            else if (word.ends_with("ski"))
                word.back() = 'y';
            else if (word.ends_with("sen"))
                word[word.size() - 2] = 'o';
            else if (word.ends_with("ic"))
                word += "h";
            else
                word.insert(pos, 1, 'h');
            break;
        }
        if (word != proper)
            return particle + word;
    }
    return particle + proper + "e";
}

// "A.M." for "Anna Maria" or "Anna-Maria"; initials stay as they are.
std::string Initials(const std::string& given) {
    if (given.find('.') != std::string::npos)
        return given;
    std::string initials;
    bool wordStart = true;
    for (char ch : given) {
        if (ch == ' ' || ch == '-') {
            wordStart = true;
        } else if (wordStart) {
            initials += ch;
            initials += '.';
            wordStart = false;
        }
    }
    return initials;
}

std::string GivenThenSurname(const std::string& given, const std::string& surname) {
    return given.empty() ? surname : given + " " + surname;
}

std::string SurnameThenGiven(const std::string& surname, const std::string& given) {
    return given.empty() ? surname : surname + ", " + given;
}

std::string RenderName(Random& rng, const RatedPlayer& player, NameStyle style) {
    switch (style) {
    case NameStyle::GivenFirst:
        return GivenThenSurname(player.given, player.surname);
    case NameStyle::InitialFirst:
        return GivenThenSurname(Initials(player.given), player.surname);
    case NameStyle::MisspeltFirst:
        return SurnameThenGiven(Misspell(rng, player.surname), player.given);
    case NameStyle::GivenMisspelt:
        return GivenThenSurname(player.given, Misspell(rng, player.surname));
    case NameStyle::UpperGivenFirst:
        return UpperCopy(GivenThenSurname(player.given, player.surname));
    case NameStyle::LowerMisspelt:
        return LowerCopy(SurnameThenGiven(Misspell(rng, player.surname), Initials(player.given)));
    case NameStyle::SurnameInitial:
        return SurnameThenGiven(player.surname, Initials(player.given));
    case NameStyle::AsListed:
        break;
    }
    return ListedName(player);
}

int PickStyleIndex(Random& rng) {
    int roll = RandomBelow(rng, 100);
    for (size_t s = 0; s < StyleShares.size(); ++s) {
        roll -= StyleShares[s].percent;
        if (roll < 0)
            return static_cast<int>(s);
    }
    return static_cast<int>(StyleShares.size()) - 1;
}

// A written form of a listed player that no rating line matches exactly (unless
// the style is AsListed) and whose key is new to used; the key is added to used.
// A misspelt surname must not be the surname of another line either, or the
// word stage of the matcher would take it up; only a particle in front ("van
// der") may stay a first word of the list. Empty when no such form was found.
std::string WriteListedName(Random& rng, const RatedPlayer& player, int styleIndex,
                            const ListKeys& list, std::unordered_set<std::string>& used) {
    NameStyle style = StyleShares[static_cast<size_t>(styleIndex)].style;
    bool misspelt = style == NameStyle::MisspeltFirst || style == NameStyle::LowerMisspelt;
    bool particle = player.surname.find(' ') != std::string::npos;
    for (int tries = 0; tries < MaxTries; ++tries) {
        std::string name = RenderName(rng, player, style);
        std::string key = ComparisonKey(name);
        bool exact = list.keys.count(key) != 0;
        if (name.size() > MaxGameName || exact != (style == NameStyle::AsListed))
            continue;
        if (misspelt && !particle && list.firstWords.count(FirstWord(key)) != 0)
            continue;
        if (used.insert(key).second)
            return name;
    }
    return "";
}

// A name of a player who is not in the list, new to used.
std::string WriteUnknownName(Random& rng, ListKeys& scratch,
                             std::unordered_set<std::string>& used) {
    for (;;) {
        RatedPlayer player = MakeNewPlayer(rng, scratch);
        std::string name = RandomChance(rng, 50) ? ListedName(player)
                                                 : GivenThenSurname(player.given, player.surname);
        if (name.size() <= MaxGameName && used.insert(ComparisonKey(name)).second)
            return name;
    }
}

// Players of the worst case: every written name distinct, most of them from the
// list in a style that needs the similarity stage.
struct GamePlayer {
    std::string name;
    int rating = 0; // the list's rating, or a guess for an unknown player
};

struct PlayerSupply {
    Random rng{GameSeed};
    std::vector<int> order; // the list's lines in random order
    size_t next = 0;
    ListKeys scratch; // the list's keys plus every unknown player made
    std::unordered_set<std::string> used;
};

void ShuffleLines(Random& rng, std::vector<int>& order, int count) {
    order.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    for (int i = count - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)],
                  order[static_cast<size_t>(RandomBelow(rng, i + 1))]);
}

GamePlayer NextDistinctPlayer(PlayerSupply& supply, const std::vector<RatedPlayer>& list,
                              const ListKeys& keys, GameStats& stats) {
    Random& rng = supply.rng;
    while (!RandomChance(rng, UnknownPercent) && supply.next < supply.order.size()) {
        const RatedPlayer& player = list[static_cast<size_t>(supply.order[supply.next++])];
        int styleIndex = PickStyleIndex(rng);
        std::string name = WriteListedName(rng, player, styleIndex, keys, supply.used);
        if (!name.empty()) {
            ++stats.styles[static_cast<size_t>(styleIndex)];
            ++stats.playerNames;
            return {name, player.rating};
        }
    }
    ++stats.unknown;
    ++stats.playerNames;
    return {WriteUnknownName(rng, supply.scratch, supply.used), RandomBetween(rng, 1800, 2450)};
}

// The pool of a mixed collection: each player with one to three written forms.
struct PoolPlayer {
    std::vector<std::string> forms;
    int rating = 0;
};

std::vector<PoolPlayer> MakePool(PlayerSupply& supply, const std::vector<RatedPlayer>& list,
                                 const ListKeys& keys, int size, GameStats& stats) {
    Random& rng = supply.rng;
    std::vector<PoolPlayer> pool;
    // Strong players turn up in collections far more often than the rest.
    int strongest = std::max(1, static_cast<int>(list.size()) / 4);
    std::vector<int> order;
    ShuffleLines(rng, order, strongest);
    size_t next = 0;
    for (int p = 0; p < size; ++p) {
        PoolPlayer member;
        if (!RandomChance(rng, MixUnknownPercent) && next < order.size()) {
            const RatedPlayer& player = list[static_cast<size_t>(order[next++])];
            member.rating = player.rating;
            int forms = RandomBetween(rng, 1, 3);
            for (int f = 0; f < forms; ++f) {
                int styleIndex = (f == 0 && RandomChance(rng, MixListedPercent))
                                     ? static_cast<int>(StyleShares.size()) - 1
                                     : PickStyleIndex(rng);
                std::string name = WriteListedName(rng, player, styleIndex, keys, supply.used);
                if (!name.empty()) {
                    member.forms.push_back(name);
                    ++stats.styles[static_cast<size_t>(styleIndex)];
                    ++stats.playerNames;
                }
            }
        }
        if (member.forms.empty()) {
            member.forms.push_back(WriteUnknownName(rng, supply.scratch, supply.used));
            member.rating = RandomBetween(rng, 1800, 2450);
            ++stats.unknown;
            ++stats.playerNames;
        }
        pool.push_back(member);
    }
    return pool;
}

// A pool member, the first ones far more often than the last.
int PickPoolIndex(Random& rng, int size) {
    return std::min(RandomBelow(rng, size), RandomBelow(rng, size));
}

GamePlayer PoolAppearance(Random& rng, const PoolPlayer& member) {
    size_t form =
        member.forms.size() == 1 || RandomChance(rng, 70)
            ? 0
            : static_cast<size_t>(RandomBelow(rng, static_cast<int>(member.forms.size())));
    return {member.forms[form], member.rating};
}

// The text being written and its line end.
struct OutputText {
    std::string text;
    std::string lineEnd;
};

void AppendLine(OutputText& out, std::string_view line) {
    out.text += line;
    out.text += out.lineEnd;
}

char FileLetter(Random& rng) {
    return static_cast<char>('a' + RandomBelow(rng, 8));
}

// A plausible-looking move of either side; not a legal game, only its look.
std::string RandomMove(Random& rng, bool white, bool& castled) {
    if (!castled && RandomChance(rng, 6)) {
        castled = true;
        return RandomChance(rng, 75) ? "O-O" : "O-O-O";
    }
    std::string move;
    int kind = RandomBelow(rng, 100);
    if (kind < 30) {
        char file = FileLetter(rng);
        if (RandomChance(rng, 30)) {
            move += file;
            move += 'x';
            // the pawn takes on a neighbouring file
            if (file == 'a')
                file = 'b';
            else if (file == 'h')
                file = 'g';
            else
                file = static_cast<char>(file + (RandomChance(rng, 50) ? 1 : -1));
        }
        move += file;
        move += static_cast<char>(white ? '3' + RandomBelow(rng, 4) : '6' - RandomBelow(rng, 4));
    } else {
        static constexpr std::array<char, 10> Pieces = {'N', 'N', 'N', 'B', 'B',
                                                        'B', 'R', 'R', 'Q', 'K'};
        char piece = Pieces[static_cast<size_t>(RandomBelow(rng, static_cast<int>(Pieces.size())))];
        move += piece;
        if ((piece == 'R' || piece == 'N') && RandomChance(rng, 12))
            move += FileLetter(rng);
        if (RandomChance(rng, 25))
            move += 'x';
        move += FileLetter(rng);
        move += static_cast<char>('1' + RandomBelow(rng, 8));
    }
    if (RandomChance(rng, 9))
        move += '+';
    else if (RandomChance(rng, 3))
        move += RandomChance(rng, 50) ? "!" : "?!";
    return move;
}

struct GameHeader {
    std::string event, site, date, round, result, eco;
    int plies = 0;
};

// The move text wrapped at MoveTextColumns, ending with the result token.
void AppendMoveText(Random& rng, OutputText& out, const Opening& opening, GameHeader& header) {
    std::vector<std::string> openingMoves;
    for (std::string_view rest = opening.moves; !rest.empty();) {
        size_t blank = rest.find(' ');
        openingMoves.emplace_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    int moves = RandomBetween(rng, MinMoves, MaxMoves);
    bool blackLast = header.result != "1-0" || RandomChance(rng, 40);
    header.plies = 2 * moves - (blackLast ? 0 : 1);
    // Some decisive games end in mate by the winner.
    bool mate =
        ((header.result == "1-0" && !blackLast) || header.result == "0-1") && RandomChance(rng, 30);
    int commentAt =
        RandomChance(rng, CommentPercent) ? RandomBetween(rng, 8, header.plies - 2) : -1;
    bool castled[2] = {false, false};
    for (size_t ply = 0; ply < openingMoves.size(); ++ply)
        if (openingMoves[ply].starts_with("O-O"))
            castled[ply % 2] = true;

    std::vector<std::string> tokens;
    bool afterComment = false;
    for (int ply = 0; ply < header.plies; ++ply) {
        bool white = ply % 2 == 0;
        if (white)
            tokens.push_back(std::to_string(ply / 2 + 1) + ".");
        else if (afterComment)
            tokens.push_back(std::to_string(ply / 2 + 1) + "...");
        afterComment = false;
        std::string move = ply < static_cast<int>(openingMoves.size())
                               ? openingMoves[static_cast<size_t>(ply)]
                               : RandomMove(rng, white, castled[ply % 2]);
        if (ply == header.plies - 1 && mate) {
            if (move.back() == '+' || move.back() == '!')
                move.pop_back();
            move += '#';
        }
        tokens.push_back(move);
        if (ply == commentAt) {
            std::string_view comment = PickFrom(rng, Comments);
            for (std::string_view rest = comment; !rest.empty();) {
                size_t blank = rest.find(' ');
                tokens.emplace_back(rest.substr(0, blank));
                rest =
                    blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            }
            afterComment = true;
        }
    }
    tokens.push_back(header.result);

    std::string line;
    for (const std::string& token : tokens) {
        if (!line.empty() && line.size() + 1 + token.size() > MoveTextColumns) {
            AppendLine(out, line);
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += token;
    }
    AppendLine(out, line);
}

void AppendTag(OutputText& out, const char* tag, const std::string& value) {
    AppendLine(out, std::string("[") + tag + " \"" + value + "\"]");
}

void AppendGame(Random& rng, OutputText& out, const GamePlayer& white, const GamePlayer& black) {
    GameHeader header;
    size_t city = static_cast<size_t>(RandomBelow(rng, static_cast<int>(Cities.size())));
    int year = RandomBetween(rng, 1975, 2024);
    header.event =
        std::string(Cities[city]) + " " + PickFrom(rng, EventKinds) + " " + std::to_string(year);
    header.site = std::string(Cities[city]) + " " + Countries[city];
    char date[40];
    std::snprintf(date, sizeof date, "%04d.%02d.%02d", year, RandomBetween(rng, 1, 12),
                  RandomBetween(rng, 1, 28));
    header.date = date;
    header.round = std::to_string(RandomBetween(rng, 1, 11));
    if (RandomChance(rng, 30))
        header.round += "." + std::to_string(RandomBetween(rng, 1, 40));
    int outcome = RandomBelow(rng, 100);
    header.result = outcome < 38 ? "1-0" : outcome < 66 ? "0-1" : outcome < 99 ? "1/2-1/2" : "*";
    const Opening& opening =
        Openings[static_cast<size_t>(RandomBelow(rng, static_cast<int>(Openings.size())))];
    header.eco = opening.eco;

    OutputText moves{"", out.lineEnd};
    AppendMoveText(rng, moves, opening, header);

    AppendTag(out, "Event", header.event);
    AppendTag(out, "Site", header.site);
    AppendTag(out, "Date", header.date);
    AppendTag(out, "Round", header.round);
    AppendTag(out, "White", white.name);
    AppendTag(out, "Black", black.name);
    AppendTag(out, "Result", header.result);
    if (RandomChance(rng, EloTagPercent)) {
        AppendTag(out, "WhiteElo", std::to_string(white.rating));
        AppendTag(out, "BlackElo", std::to_string(black.rating));
    }
    AppendTag(out, "ECO", header.eco);
    AppendTag(out, "PlyCount", std::to_string(header.plies));
    AppendLine(out, "");
    out.text += moves.text;
    AppendLine(out, "");
}

void MakeGames(const InputOptions& options, const std::vector<RatedPlayer>& list,
               const ListKeys& keys, OutputText& out, GameStats& stats) {
    PlayerSupply supply;
    supply.scratch = keys;
    Random& rng = supply.rng;
    if (!options.mix) {
        ShuffleLines(rng, supply.order, static_cast<int>(list.size()));
        for (int g = 0; g < options.games; ++g) {
            GamePlayer white = NextDistinctPlayer(supply, list, keys, stats);
            GamePlayer black = NextDistinctPlayer(supply, list, keys, stats);
            AppendGame(rng, out, white, black);
        }
    } else {
        std::vector<PoolPlayer> pool = MakePool(supply, list, keys, options.players, stats);
        int size = static_cast<int>(pool.size());
        for (int g = 0; g < options.games; ++g) {
            int w = PickPoolIndex(rng, size);
            int b = PickPoolIndex(rng, size);
            while (size > 1 && b == w)
                b = RandomBelow(rng, size);
            AppendGame(rng, out, PoolAppearance(rng, pool[static_cast<size_t>(w)]),
                       PoolAppearance(rng, pool[static_cast<size_t>(b)]));
        }
    }
    stats.games = options.games;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
    TextWriter writer;
    if (!CreateTextFile(writer, path)) {
        std::fprintf(stderr, "MakeInputs: cannot create %s: %s\n", path.c_str(),
                     std::strerror(writer.error));
        return false;
    }
    WriteBytes(writer, content);
    if (!CloseTextWriter(writer)) {
        std::fprintf(stderr, "MakeInputs: cannot write %s: %s\n", path.c_str(),
                     std::strerror(writer.error));
        return false;
    }
    return true;
}

// The settings of a run that never stops at a menu: only exact matches
// (certainty 10) are taken, everything else is rejected without asking.
bool WriteSettingsFile(const std::string& path) {
    RunRec rec;
    SetDefaults(rec);
    rec.Process = ProcessNormalize;
    rec.AutoSelect = 10;
    rec.ConsiderLevel = 10;
    rec.Log = 1;
    rec.Learn = 1;
    NormalizeRunRec(rec);
    RunRecImage image{};
    PackRunRec(rec, image);
    std::string encoded;
    if (!EncodeSettings(image, encoded)) {
        std::fprintf(stderr, "MakeInputs: the settings cannot be encoded\n");
        return false;
    }
    return WriteWholeFile(path, encoded + "\r\n");
}

bool ParseCount(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

void ShowUsage() {
    std::fprintf(stderr, "usage: MakeInputs <outdir> [--ratings N] [--games M] [--mix] "
                         "[--players P] [--crlf]\n");
}

bool ParseArguments(int argc, char** argv, InputOptions& options) {
    for (int a = 1; a < argc; ++a) {
        std::string_view arg = argv[a];
        bool hasValue = a + 1 < argc;
        if (arg == "--ratings" && hasValue) {
            if (!ParseCount(argv[++a], 1, MaxRatingArgument, options.ratings))
                return false;
        } else if (arg == "--games" && hasValue) {
            if (!ParseCount(argv[++a], 0, MaxGamesArgument, options.games))
                return false;
        } else if (arg == "--players" && hasValue) {
            if (!ParseCount(argv[++a], 1, MaxRatingArgument, options.players))
                return false;
        } else if (arg == "--mix") {
            options.mix = true;
        } else if (arg == "--crlf") {
            options.crlf = true;
        } else if (!arg.starts_with("--") && options.folder.empty()) {
            options.folder = arg;
        } else {
            return false;
        }
    }
    if (options.games < 0)
        options.games = options.mix ? DefaultMixGames : DefaultGames;
    return !options.folder.empty();
}

void ShowSummary(const InputOptions& options, const std::string& ratingPath,
                 const std::string& gamePath, const GameStats& stats) {
    static constexpr std::array<const char*, StyleShares.size()> StyleNames = {
        "given first", "initials first",  "misspelt, given",   "given, misspelt",
        "upper case",  "lower, misspelt", "surname, initials", "as listed"};
    std::printf("%s: %d rating lines\n", ratingPath.c_str(), options.ratings);
    std::printf("%s: %d games, %d distinct player names (%d not in the list)%s\n", gamePath.c_str(),
                stats.games, stats.playerNames, stats.unknown,
                options.mix ? ", mixed collection" : "");
    std::printf("  written forms:");
    for (size_t s = 0; s < StyleNames.size(); ++s)
        std::printf("%s %s %d", s == 0 ? "" : ",", StyleNames[s], stats.styles[s]);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    InputOptions options;
    if (!ParseArguments(argc, argv, options)) {
        ShowUsage();
        return 2;
    }
    if (mkdir(options.folder.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "MakeInputs: cannot create %s: %s\n", options.folder.c_str(),
                     std::strerror(errno));
        return 1;
    }

    ListKeys keys;
    std::vector<RatedPlayer> list = MakeRatingList(options.ratings, keys);
    OutputText ratings{"", options.crlf ? "\r\n" : "\n"};
    for (const RatedPlayer& player : list)
        AppendLine(ratings, RatingLine(player));

    OutputText games{"", ratings.lineEnd};
    GameStats stats;
    MakeGames(options, list, keys, games, stats);

    RunRec defaults;
    SetDefaults(defaults);
    std::string ratingPath = options.folder + "/" + defaults.RatingFile;
    std::string gamePath = options.folder + "/" + defaults.PgnInputFile;
    if (!WriteWholeFile(ratingPath, ratings.text) || !WriteWholeFile(gamePath, games.text) ||
        !WriteSettingsFile(options.folder + "/" + SettingsFileName))
        return 1;
    ShowSummary(options, ratingPath, gamePath, stats);
    return 0;
}

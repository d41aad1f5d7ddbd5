/*
 * Makes up chess players from a seed and writes them as a rating list, either as text in fixed
 * columns or as XML. WriteFideGenList joins the head, one record for each index and the tail, in
 * that order. A player's random state starts from the seed and the index and is passed by
 * reference through the helper draws, so nothing carries over from one player to the next. Text
 * values find their column by searching the header line, which is thus both output and layout
 * table: moving a heading there moves the values under it.
 */
#include "FideListGen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char* const CombinedHeader =
    "ID Number      Name                                                         Fed Sex Tit  "
    "WTit OTit           FOA SRtng SGm SK RRtng RGm Rk BRtng BGm BK B-day Flag";
const char* const StandardHeader =
    "ID Number      Name                                                         Fed Sex Tit  "
    "WTit OTit           FOA FEB25 Gms K  B-day Flag";

const char* const Surnames[] = {
    "Hansen", "Johansen", "Olsen",   "Larsen", "Andersen", "Pedersen", "Nilsen",  "Kristiansen",
    "Jensen", "Karlsen",  "Smith",   "Nguyen", "Garcia",   "Kumar",    "Singh",   "Ivanov",
    "Petrov", "Mueller",  "Schmidt", "Rossi",  "Kowalski", "Novak",    "Horvath", "Silva"};
const char* const Givens[] = {"Ole",    "Per",   "Kari",  "Anna",  "Magnus", "Emma",  "Lars",
                              "Ingrid", "Sven",  "Maria", "John",  "Wei",    "Arjun", "Elena",
                              "Pavel",  "Sofia", "Tomas", "Lucia", "Jan",    "Eva"};
const char* const Syllables[] = {"ka", "ro", "mi", "ta", "ne", "lo", "vi", "sa", "du", "be",
                                 "ri", "go", "an", "el", "os", "ur", "in", "ha", "jo", "ke"};
const char* const Feds[] = {"NOR", "AUS", "GER", "IND", "USA", "RUS", "ESP", "FRA",
                            "ITA", "POL", "CZE", "HUN", "BRA", "SWE", "DEN", "ENG"};

// One SplitMix64 step. The addition, the xor-shifts and the multiplications by odd numbers can
// each be undone modulo 2^64, so two different inputs never give the same output.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

template <size_t N> const char* Pick(const char* const (&table)[N], uint64_t& state) {
    state = Mix(state);
    return table[state % N];
}

int Rating(uint64_t& state) {
    // Three parts of one draw are added to 1000: 0 to 699, 0 to 699 and 0 to 249. Results thus run
    // from 1000 to 2647, and never equal 0, which stands for no rating.
    state = Mix(state);
    // Most players between 1400 and 2000, a few up to 2850.
    int a = static_cast<int>(state % 700);
    int b = static_cast<int>((state >> 20) % 700);
    int c = static_cast<int>((state >> 40) % 500);
    return 1000 + a + b + c / 2;
}

// Puts value into line at the column headed by word in header.
void Put(std::string& line, const char* header, const char* word, const std::string& value) {
    // The first match counts, and word must occur in header, since the pointer is used untested.
    const char* at = std::strstr(header, word);
    size_t column = static_cast<size_t>(at - header);
    if (line.size() < column + value.size())
        line.resize(column + value.size(), ' ');
    line.replace(column, value.size(), value);
}

std::string Number(int value) {
    return value > 0 ? std::to_string(value) : "";
}

std::string TextLine(const FideGenPlayer& p, bool combined) {
    const char* header = combined ? CombinedHeader : StandardHeader;
    std::string line(std::strlen(header), ' ');
    Put(line, header, "ID Number", std::to_string(p.id));
    Put(line, header, "Name", p.name);
    Put(line, header, "Fed", p.fed);
    Put(line, header, "Sex", std::string(1, p.sex));
    if (combined) {
        Put(line, header, "SRtng", Number(p.standard));
        Put(line, header, "SGm", p.standard > 0 ? "0" : "");
        Put(line, header, "SK", p.standard > 0 ? "20" : "");
        Put(line, header, "RRtng", Number(p.rapid));
        Put(line, header, "BRtng", Number(p.blitz));
    } else {
        Put(line, header, "FEB25", Number(p.standard));
        // Games and K are filled in without a test because FideGenRecord drops unrated players
        // from this layout before calling here.
        Put(line, header, "Gms", "0");
        Put(line, header, "K  ", "20");
    }
    Put(line, header, "B-day", std::to_string(p.birth));
    Put(line, header, "Flag", p.flag);
    return line + "\r\n";
}

// value goes in unescaped, so it must hold no markup characters; the name tables above have none.
std::string Element(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + value + "</" + name + ">";
}

} // namespace

FideGenPlayer MakeFideGenPlayer(uint64_t seed, long index) {
    uint64_t state = Mix(seed * 0x100000001B3ull + static_cast<uint64_t>(index));
    FideGenPlayer p;
    p.id = 400000 + index * 7;
    std::string surname = Pick(Surnames, state);
    state = Mix(state);
    if (state % 4 != 0) { // most surnames made rare by a few syllables more
        // Hansen with the syllables ka and ro becomes Hkaroans: first letter, two syllables, then
        // letters two to four.
        surname = std::string(1, static_cast<char>(surname[0])) + Pick(Syllables, state) +
                  Pick(Syllables, state) + surname.substr(1, 3);
    }
    std::string given = Pick(Givens, state);
    state = Mix(state);
    // The draw that passes the test also gives the initial: 27 is divisible by 3, and 27 % 26 is
    // 1, hence B.
    if (state % 3 == 0)
        given += std::string(" ") + static_cast<char>('A' + state % 26);
    p.name = surname + ", " + given;
    p.fed = Pick(Feds, state);
    state = Mix(state);
    // Sex and standard rating share one draw: a remainder of 20 modulo 100 gives F and a rating,
    // 50 gives F and none. Rating advances the state when it is called, so changing a threshold
    // also changes later fields of some players.
    p.sex = state % 10 == 0 ? 'F' : 'M';
    p.standard = state % 100 < 46 ? Rating(state) : 0;
    state = Mix(state);
    p.rapid = state % 100 < 30 ? Rating(state) : 0;
    state = Mix(state);
    p.blitz = state % 100 < 28 ? Rating(state) : 0;
    state = Mix(state);
    p.birth = 1940 + static_cast<int>(state % 75);
    bool inactive = (state >> 8) % 100 < 35;
    p.flag = std::string(p.sex == 'F' ? "w" : "") + (inactive ? "i" : "");
    return p;
}

std::string FideGenHead(FideGenLayout layout) {
    switch (layout) {
    case FideGenLayout::CombinedText:
        return std::string(CombinedHeader) + "\r\n";
    case FideGenLayout::StandardText:
        return std::string(StandardHeader) + "\r\n";
    default:
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<playerslist>\n";
    }
}

std::string FideGenRecord(FideGenLayout layout, const FideGenPlayer& p) {
    bool oneKind = layout == FideGenLayout::StandardText || layout == FideGenLayout::StandardXml;
    // The lists of one kind hold standard ratings, so a player without one yields no text and the
    // list can come out shorter than count.
    if (oneKind && p.standard == 0)
        return "";
    if (layout == FideGenLayout::CombinedText || layout == FideGenLayout::StandardText)
        return TextLine(p, layout == FideGenLayout::CombinedText);
    std::string record =
        "<player>" + Element("fideid", std::to_string(p.id)) + Element("name", p.name) +
        Element("country", p.fed) + Element("sex", std::string(1, p.sex)) + Element("title", "") +
        Element("w_title", "") + Element("o_title", "") + Element("foa_title", "") +
        Element("rating", Number(p.standard)) + Element("games", p.standard > 0 ? "0" : "") +
        Element("k", p.standard > 0 ? "20" : "");
    if (!oneKind)
        record += Element("rapid_rating", Number(p.rapid)) + Element("rapid_games", "") +
                  Element("rapid_k", "") + Element("blitz_rating", Number(p.blitz)) +
                  Element("blitz_games", "") + Element("blitz_k", "");
    record +=
        Element("birthday", std::to_string(p.birth)) + Element("flag", p.flag) + "</player>\n";
    return record;
}

std::string FideGenTail(FideGenLayout layout) {
    return layout == FideGenLayout::CombinedXml || layout == FideGenLayout::StandardXml
               ? "</playerslist>\n"
               : "";
}

bool WriteFideGenList(const std::string& path, FideGenLayout layout, long count, uint64_t seed,
                      std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string block = FideGenHead(layout);
    for (long i = 0; i < count; ++i) {
        block += FideGenRecord(layout, MakeFideGenPlayer(seed, i));
        // Records gather in memory and go out once the block passes 1 MiB (1048576 bytes), which
        // keeps the memory used small however long the list is.
        if (block.size() > (1 << 20)) {
            std::fwrite(block.data(), 1, block.size(), file);
            block.clear();
        }
    }
    // The tail joins what is left of the last block, so a count of 0 still gives a head and, for
    // XML, a closed root element.
    block += FideGenTail(layout);
    std::fwrite(block.data(), 1, block.size(), file);
    if (std::fclose(file) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

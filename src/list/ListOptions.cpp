// Options in the GNU style (getopt_long): long options may be shortened and
// take their value after "=" or as the next argument.
#include "list/ListOptions.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// The codes start at 1000, above the character codes, so a long option cannot be mistaken for 'o',
// 'h', or the ':' and '?' that getopt_long returns itself.
enum OptionCode {
    KindOption = 1000,
    FedOption,
    MinOption,
    MaxOption,
    ActiveOption,
    GamesOption,
    LimitOption,
    NoIdentityOption,
    HistoryOption,
    MonthOption,
    LearningOption,
    HelpOption,
    VersionOption,
};

// With a null flag pointer, getopt_long returns the last field of the row. --output returns 'o'
// and so shares the case of -o; the row of zeros ends the table. A new option needs its code, a
// row here, a case in ParseListOptions and a line in the usage text.
const struct option LongOptions[] = {
    {"kind", required_argument, nullptr, KindOption},
    {"fed", required_argument, nullptr, FedOption},
    {"min", required_argument, nullptr, MinOption},
    {"max", required_argument, nullptr, MaxOption},
    {"active", no_argument, nullptr, ActiveOption},
    {"games", required_argument, nullptr, GamesOption},
    {"limit", required_argument, nullptr, LimitOption},
    {"no-identity", no_argument, nullptr, NoIdentityOption},
    {"history", required_argument, nullptr, HistoryOption},
    {"month", required_argument, nullptr, MonthOption},
    {"learning", required_argument, nullptr, LearningOption},
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

// Accepts the text only when the whole of it is a decimal number within low and high, both
// included: "2400" passes, "2400x" stops before the end and fails. value may be changed even when
// the answer is false.
bool ReadNumber(const char* text, long low, long high, long& value) {
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would make a good
    // number fail.
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Splits at the commas and puts each piece in capitals: "nor,SWE" adds NOR and SWE. An empty
// piece, as in "NOR,,SWE" or after a last comma, is refused, and so is anything but the letters A
// to Z. Pieces are added to feds, so a repeated --fed widens the choice.
bool ReadFeds(const std::string& text, std::vector<std::string>& feds) {
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Without a further comma the count is npos, which takes the rest of the text.
        std::string fed = text.substr(start, comma == std::string::npos ? comma : comma - start);
        if (fed.empty())
            return false;
        for (char& ch : fed) {
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 32);
            if (ch < 'A' || ch > 'Z')
                return false;
        }
        feds.push_back(fed);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// The words must match exactly, in small letters and unshortened; kind is left as it was when none
// does.
bool ReadKind(const std::string& value, RatingKind& kind) {
    if (value == "standard")
        kind = RatingKind::Standard;
    else if (value == "rapid")
        kind = RatingKind::Rapid;
    else if (value == "blitz")
        kind = RatingKind::Blitz;
    else
        return false;
    return true;
}

// The LIST arguments after the options, and what the options ask of each
// other.
bool CheckListArguments(int argc, char** argv, ListOptions& options, std::string& error) {
    // Checked once all options are read, since --min and --max may come in either order; equal
    // bounds are allowed and select a single rating.
    if (options.filters.minRating > options.filters.maxRating) {
        error = "--min " + std::to_string(options.filters.minRating) + " is above --max " +
                std::to_string(options.filters.maxRating);
        return false;
    }
    // getopt_long has moved the arguments that are not options to the end, so they start at optind
    // even when typed between options.
    for (int i = optind; i < argc; ++i) {
        // Paths are compared as typed: "a.zip" and "./a.zip" count as two lists here.
        if (std::find(options.lists.begin(), options.lists.end(), argv[i]) != options.lists.end()) {
            error = std::string("LIST ") + argv[i] + " given twice";
            return false;
        }
        options.lists.push_back(argv[i]);
    }
    if (options.lists.empty() && options.historyFolder.empty()) {
        error = "no LIST given";
        return false;
    }
    // A year above 0 tells that --month was given. One month can belong to one list only, so a
    // second LIST or a history folder rules it out.
    if (options.month.year > 0 && (options.lists.size() != 1 || !options.historyFolder.empty())) {
        error = "--month names the month of one LIST: the lists of a history name their own";
        return false;
    }
    if (!options.learningFile.empty() && options.gameFiles.empty()) {
        error = "--learning keeps the lines of a list narrowed with --games: give --games too";
        return false;
    }
    // The first LIST as typed, not the newest; it stays empty when only --history names lists.
    if (!options.lists.empty())
        options.list = options.lists.front();
    return true;
}

} // namespace

bool ParseListOptions(int argc, char** argv, ListOptions& options, std::string& error) {
    options = ListOptions{};
    optind = 0; // a fresh scan, also when called more than once
    // Silences getopt_long's own messages, so that errors reach the user through error alone.
    opterr = 0;
    std::string program = ListProgramName;
    for (;;) {
        int index = 0;
        // The leading colon makes a missing value come back as ':' instead of '?', which gives it
        // a message of its own. The letters after it declare -h without a value and -o with one.
        int code = getopt_long(argc, argv, ":ho:", LongOptions, &index);
        if (code == -1)
            break;
        // optarg is null for options without a value; the copy lets the cases below use the text
        // freely.
        std::string value = optarg != nullptr ? optarg : "";
        long number = 0;
        switch (code) {
        case KindOption:
            if (!ReadKind(value, options.filters.kind)) {
                error = "--kind: \"" + value + "\" is not standard, rapid or blitz";
                return false;
            }
            // Tells a kind that was asked for from the default, which is standard as well.
            options.filters.kindGiven = true;
            break;
        case FedOption:
            if (!ReadFeds(value, options.filters.feds)) {
                error = "--fed: \"" + value + "\" is not a list of federations such as NOR,SWE";
                return false;
            }
            break;
        case MinOption:
        case MaxOption:
            // The range is wider than the 1000 to 3000 that the usage text names for written
            // ratings, so a bound such as --min 0 is accepted. Both options share this check, and
            // the code picks which bound is set.
            if (!ReadNumber(optarg, 0, 9999, number)) {
                error = std::string(code == MinOption ? "--min" : "--max") + ": \"" + value +
                        "\" is not a rating";
                return false;
            }
            (code == MinOption ? options.filters.minRating : options.filters.maxRating) =
                static_cast<int>(number);
            break;
        case ActiveOption:
            options.filters.activeOnly = true;
            break;
        case GamesOption:
            // Each --games adds a file, whereas a repeated --history, --learning or -o replaces
            // the earlier value.
            options.gameFiles.push_back(value);
            break;
        case LimitOption:
            // The lower bound of 1 rules out a limit that would leave no line to write.
            if (!ReadNumber(optarg, 1, static_cast<long>(MaxListLines), number)) {
                error = "--limit: \"" + value + "\" is not a number from 1 to " +
                        std::to_string(MaxListLines);
                return false;
            }
            options.filters.limit = static_cast<size_t>(number);
            break;
        case NoIdentityOption:
            options.identity = false;
            break;
        case HistoryOption:
            if (value.empty()) {
                error = "--history: empty folder name";
                return false;
            }
            options.historyFolder = value;
            break;
        case MonthOption:
            // The value is put behind the word that starts a month line in a rating file, so that
            // one parser serves both: "2025-02" is read as "fide-list 2025-02".
            if (!ParseListMonthComment("fide-list " + value, options.month)) {
                error = "--month: \"" + value + "\" is not a month such as 2025-02";
                return false;
            }
            break;
        case LearningOption:
            if (value.empty()) {
                error = "--learning: empty file name";
                return false;
            }
            options.learningFile = value;
            break;
        case 'o':
            if (value.empty()) {
                error = "-o: empty file name";
                return false;
            }
            options.output = value;
            break;
        case 'h':
        case HelpOption:
            // Returns at once, without CheckListArguments, so help needs no LIST. An error in an
            // option before it has already ended the parsing; options after it are not looked at.
            // --version does the same.
            options.help = true;
            return true;
        case VersionOption:
            options.version = true;
            return true;
        case ':':
            // optind already points past the option, so the one that lacks its value is the
            // argument before it.
            error = std::string("option ") + argv[optind - 1] + " needs a value";
            return false;
        // getopt_long answers '?' here, for an unknown option, for a shortened one that fits
        // several, and for a value given to an option that takes none.
        default:
            error = std::string("unknown option ") + argv[optind - 1];
            return false;
        }
    }
    return CheckListArguments(argc, argv, options, error);
}

// The numbers and defaults are written out in this text: a change of MaxListLines, of the rating
// bounds or of the default output has to be repeated here by hand.
std::string ListUsageText() {
    return "Usage: cadmelon-list [OPTIONS] LIST [LIST...]\n"
           "Makes a rating file for cadmelon from a FIDE rating list: the combined text\n"
           "list, a text list of one kind, an XML list, any of them inside the zip archive\n"
           "as downloaded, or a rating file made before. Several monthly lists make a\n"
           "rating history: the newest gives the lines, the others each player's rating\n"
           "in their months, so that every game gets the rating of its month.\n"
           "\n"
           "  --kind KIND     standard (default), rapid or blitz\n"
           "  --fed LIST      only players of these federations, e.g. NOR,SWE\n"
           "  --min N         only ratings of at least N\n"
           "  --max N         only ratings of at most N\n"
           "  --active        leave out players flagged inactive\n"
           "  --games FILE    only the lines needed for the players of these games\n"
           "                  (a PGN file; may be given more than once)\n"
           "  --limit N       at most N lines (1 to 16000, the default)\n"
           "  --no-identity   the bare format: no FIDE ID, federation, title and birth\n"
           "                  year after each rating, no line naming the list's month\n"
           "  --history DIR   a rating history from every monthly list in DIR\n"
           "                  (standard_feb25frl.zip, jan01frl.zip, ...)\n"
           "  --learning FILE with --games, also the line of every FIDE ID that this\n"
           "                  learning file holds, for its refresh\n"
           "  --month YYYY-MM the month of the one LIST, where its name does not say\n"
           "  -o, --output FILE  the rating file to write (default RateAll.txt; - for\n"
           "                  standard output)\n"
           "  -h, --help      this text\n"
           "  --version       the version\n"
           "\n"
           "The lines are written highest rating first, equal ratings in the order of the\n"
           "list; only ratings from 1000 to 3000. After each rating a comment tells who\n"
           "the player is (\";fide 1503014 NOR GM 1990\"), and a line \";fide-list 2025-02\"\n"
           "names the list's month where it is known. A file that is not a rating file\n"
           "(the settings, learning, game or log files of cadmelon, a PGN file) is never\n"
           "replaced. Exit status: 0 done, 1 a file could not be read or written, was no\n"
           "list, or no player was left to write, 2 a bad command line.\n";
}

// Writes the options that narrow the list as they could be typed, leaving out those still at their
// defaults. Federations NOR and SWE with a minimum of 2400 and a limit of 500 give "--fed NOR,SWE
// --min 2400 --limit 500". The kind, month, history and identity options are not part of it.
std::string DescribeFilters(const ListOptions& options) {
    const ListFilters& filters = options.filters;
    std::string text;
    if (!filters.feds.empty()) {
        text += " --fed ";
        for (size_t i = 0; i < filters.feds.size(); ++i)
            text += (i > 0 ? "," : "") + filters.feds[i];
    }
    if (filters.minRating != LowestFileRating)
        text += " --min " + std::to_string(filters.minRating);
    if (filters.maxRating != HighestFileRating)
        text += " --max " + std::to_string(filters.maxRating);
    if (filters.activeOnly)
        text += " --active";
    for (const std::string& games : options.gameFiles)
        text += " --games " + games;
    if (!options.learningFile.empty())
        text += " --learning " + options.learningFile;
    // Added whatever its value, so the text is not empty and the substr below can drop the space
    // with which the first option begins.
    text += " --limit " + std::to_string(filters.limit);
    return text.substr(1);
}

// The reading of a whole list by one thread: every piece of the input fed
// to the reader of its layout, in order.
#include "list/ListSerial.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "list/TextList.h"
#include "list/XmlList.h"

// Looks only at the bytes given: a byte-order mark counts only at the very start, before the
// blanks, and empty or all-blank input gives false.
bool StartsXml(const char* bytes, size_t size) {
    size_t i = 0;
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    while (i < size &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < size && bytes[i] == '<';
}

bool ReadSerially(ListInput& input, ListRead& read, const ListReadProgress& progress) {
    std::vector<char> piece(PieceSize);
    TextListReader text;
    XmlListReader xml;
    bool started = false;
    bool isXml = false;
    bool good = true;
    uint64_t nextProgress = ProgressEvery;
    for (;;) {
        long got = ReadPiece(input, piece.data(), piece.size(), read.fatal);
        if (got < 0) {
            good = false;
            break;
        }
        if (got == 0)
            break;
        // The first piece alone settles the layout for the whole list, and an XML reader has to be
        // started before its first feed.
        if (!started) {
            started = true;
            isXml = StartsXml(piece.data(), static_cast<size_t>(got));
            if (isXml && !StartXmlList(xml, read)) {
                read.fatal = read.shownName + ": " + std::strerror(ENOMEM);
                return false;
            }
        }
        good = isXml ? FeedXmlList(xml, piece.data(), static_cast<size_t>(got))
                     : FeedTextList(text, read, piece.data(), static_cast<size_t>(got));
        if (!good)
            break;
        if (progress && read.stats.records >= nextProgress) {
            // Counted on from the records read so far, so a piece that passes several thresholds
            // at once makes one progress call.
            nextProgress = read.stats.records + ProgressEvery;
            progress(BytesDone(input), input.totalBytes, read.stats.records);
        }
    }
    // Skipped after a failed read or feed. Empty input never sets isXml, so it ends here as a text
    // list.
    if (good)
        good = isXml ? EndXmlList(xml) : EndTextList(text, read);
    // Also reached for text lists, with xml never started.
    StopXmlList(xml);
    return good;
}

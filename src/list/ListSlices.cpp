// The parallel reading of FIDE's large lists: the bytes are cut into slices
// of whole records (whole lines of a text list, whole <player> records of an
// XML list), each slice is read by one of several threads into a part of its
// own, and the parts are joined in the order of the slices, so that the
// result is the serial reading's. A slice's line numbers count from its own
// start and are moved when the parts are joined.
#include "list/ListSlices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

#include "MiscUnit/SliceQueue.h"
#include "MiscUnit/WorkerPool.h"
#include "list/ListSerial.h"
#include "list/TextList.h"
#include "list/XmlList.h"

namespace {

struct Slice {
    std::vector<char> buffer; // the slice's bytes and room beyond them
    size_t size = 0;
    bool last = false;
};

struct SlicePart {
    ListRead read;
    uint64_t lines = 0;
    bool good = true;
};

struct SlicePlan {
    bool isXml = false;
    TextListReader header;                   // the text list's columns, read from its header
    XmlProlog prolog;                        // the XML list's encoding and root
    ListLayout layout = ListLayout::Unknown; // the text list's
};

void ReadSlice(const SlicePlan& plan, const ListFilters& filters, const std::atomic<int>& floor,
               const Slice& slice, SlicePart& part) {
    part.read.filters = filters;
    part.read.joinedFloor = &floor;
    if (plan.isXml) {
        XmlListReader reader;
        if (!StartXmlList(reader, part.read,
                          plan.prolog.encoding.empty() ? nullptr : plan.prolog.encoding.c_str())) {
            part.good = false;
            return;
        }
        std::string open = "<" + plan.prolog.root + ">";
        std::string close = "</" + plan.prolog.root + ">";
        part.good = FeedXmlList(reader, open.data(), open.size()) &&
                    FeedXmlList(reader, slice.buffer.data(), slice.size) &&
                    (slice.last || FeedXmlList(reader, close.data(), close.size())) &&
                    EndXmlList(reader);
        StopXmlList(reader);
        part.lines = static_cast<uint64_t>(
            std::count(slice.buffer.data(), slice.buffer.data() + slice.size, '\n'));
        return;
    }
    TextListReader reader = plan.header;
    reader.lineNumber = 0;
    part.read.layout = plan.layout;
    part.good = FeedTextList(reader, part.read, slice.buffer.data(), slice.size) &&
                EndTextList(reader, part.read);
    part.lines = reader.lineNumber;
}

// Where the bytes may be cut: after the last whole record, 0 when there is none.
size_t SliceEnd(const SlicePlan& plan, std::string_view bytes) {
    if (plan.isXml) {
        static const char Close[] = "</player>";
        constexpr size_t CloseLength = sizeof Close - 1;
        size_t at = bytes.size();
        while (at >= CloseLength) {
            const void* found = memrchr(bytes.data(), '<', at - CloseLength + 1);
            if (found == nullptr)
                return 0;
            size_t start = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
            if (bytes.substr(start, CloseLength) == Close)
                return start + CloseLength;
            at = start + CloseLength - 1;
            if (start == 0)
                return 0;
        }
        return 0;
    }
    const void* lf = memrchr(bytes.data(), '\n', bytes.size());
    if (lf != nullptr)
        return static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    // Lone CRs: not the last byte, whose LF may come next.
    if (bytes.size() < 2)
        return 0;
    const void* cr = memrchr(bytes.data(), '\r', bytes.size() - 1);
    return cr == nullptr ? 0 : static_cast<size_t>(static_cast<const char*>(cr) - bytes.data()) + 1;
}

// The slices of one reading and what every thread sees of it.
struct SliceReading {
    SliceQueue<Slice, SlicePart> queue;
    std::atomic<uint64_t> records{0};
    // The kept floor of the parts joined so far: every slice still to be read
    // comes after them in the list.
    std::atomic<int> floor{0};
};

void SliceWorker(SliceReading& reading, const SlicePlan& plan, const ListFilters& filters) {
    size_t number = 0;
    Slice slice;
    SlicePart* part = nullptr;
    while (TakeSlice(reading.queue, number, slice, part)) {
        ReadSlice(plan, filters, reading.floor, slice, *part);
        reading.records += part->read.stats.records;
        FinishSlice(reading.queue, number, std::move(slice));
    }
}

// Finds what the slices need from the start of the bytes: the header of a
// text list (read into plan.header, its lines counted in headerLines), the
// prolog of an XML list (its lines counted the same way). False when the list
// is to be read serially.
bool PlanSlices(std::string& carry, ListRead& read, SlicePlan& plan, uint64_t& headerLines,
                bool& failed) {
    plan.isXml = StartsXml(carry.data(), carry.size());
    if (plan.isXml) {
        size_t first = carry.find("<player>");
        if (first == std::string::npos || !ReadXmlProlog(carry.data(), first, plan.prolog))
            return false;
        headerLines = static_cast<uint64_t>(std::count(carry.begin(), carry.begin() + first, '\n'));
        carry.erase(0, first);
        return true;
    }
    size_t end = carry.find('\n');
    if (end == std::string::npos || carry.find('\x1a') < end)
        return false;
    if (!FeedTextList(plan.header, read, carry.data(), end + 1)) {
        failed = true;
        return false;
    }
    if (read.layout != ListLayout::CombinedText && read.layout != ListLayout::OneKindText)
        return false;
    headerLines = plan.header.lineNumber;
    plan.layout = read.layout;
    carry.erase(0, end + 1);
    return true;
}

// The cutting of the bytes into slices and the joining of their parts.
struct SliceCutting {
    SliceReading reading;
    SlicePlan plan;
    size_t sliceBytes = 0;
    size_t pieceSize = 0;
    size_t most = 0; // slices waiting or being read at once
    // The bytes read and not yet given to a slice, in a buffer that becomes
    // the next slice's.
    std::vector<char> buffer;
    size_t used = 0;
    uint64_t lineBase = 0; // lines of the list before the next part to join
    size_t joined = 0;
};

// Gives the first end bytes of the buffer to a slice; the rest go on to a
// buffer of their own, a spare one where one came back.
void DispatchSlice(SliceCutting& cutting, size_t end, bool last) {
    WaitForSliceRoom(cutting.reading.queue, cutting.most);
    Slice next;
    TakeSpareSlice(cutting.reading.queue, next);
    const size_t rest = cutting.used - end;
    const size_t room = std::max(rest + cutting.pieceSize, cutting.sliceBytes + cutting.pieceSize);
    if (next.buffer.size() < room)
        next.buffer.resize(room);
    std::memcpy(next.buffer.data(), cutting.buffer.data() + end, rest);
    Slice slice;
    slice.buffer = std::move(cutting.buffer);
    slice.size = end;
    slice.last = last;
    cutting.buffer = std::move(next.buffer);
    cutting.used = rest;
    PutSlice(cutting.reading.queue, std::move(slice), cutting.most);
}

void JoinPart(SliceCutting& cutting, ListRead& read, const SlicePart& part) {
    if (cutting.joined == 0 || read.layout == ListLayout::Unknown)
        read.layout = part.read.layout;
    AppendListPart(read, part.read, cutting.lineBase);
    cutting.reading.floor.store(read.keptFloor, std::memory_order_relaxed);
    cutting.lineBase += part.lines;
    ++cutting.joined;
    PartJoined(cutting.reading.queue);
}

// The parts read so far are joined in order as soon as they are done, each
// freed once joined, so that what is held stays bounded however long the
// list. A part that failed waits for the end, which decides.
void JoinMadeParts(SliceCutting& cutting, ListRead& read) {
    while (const SlicePart* part = NextMadePart(cutting.reading.queue)) {
        if (!part->good)
            return;
        JoinPart(cutting, read, *part);
    }
}

// Reads enough of the start for the header or the prolog and plans the
// slices from it; Serial when the list is to be read serially.
SliceOutcome PlanFromStart(ListInput& input, ListRead& read, ListRead& headerRead,
                           SliceCutting& cutting, bool& atEnd) {
    std::string carry;
    std::vector<char> piece(PieceSize);
    atEnd = false;
    while (!atEnd && carry.size() < std::max<size_t>(cutting.sliceBytes, 1 << 16)) {
        long got =
            ReadPiece(input, piece.data(), std::min(piece.size(), cutting.sliceBytes), read.fatal);
        if (got < 0)
            return SliceOutcome::Failed;
        atEnd = got == 0;
        carry.append(piece.data(), static_cast<size_t>(got));
    }
    bool failed = false;
    headerRead.filters = read.filters;
    headerRead.shownName = read.shownName;
    if (!PlanSlices(carry, headerRead, cutting.plan, cutting.lineBase, failed)) {
        if (!failed)
            return SliceOutcome::Serial;
        read.fatal = headerRead.fatal;
        return SliceOutcome::Failed;
    }
    cutting.pieceSize = std::min(PieceSize, cutting.sliceBytes);
    cutting.used = carry.size();
    cutting.buffer.resize(std::max(cutting.sliceBytes, cutting.used) + cutting.pieceSize);
    std::memcpy(cutting.buffer.data(), carry.data(), cutting.used);
    return SliceOutcome::Read;
}

// Cuts the rest of the input into slices for the workers and joins what
// they read; Serial when a record is too long for slices, or a Ctrl-Z ends
// the text early.
SliceOutcome CutSlices(ListInput& input, ListRead& read, SliceCutting& cutting, bool atEnd,
                       const ListReadProgress& progress) {
    // A record longer than this many slices is left to the serial reading.
    const size_t longest = 8 * std::max<size_t>(cutting.sliceBytes, PieceSize);
    uint64_t nextProgress = ProgressEvery;
    for (;;) {
        if (cutting.used >= cutting.sliceBytes || atEnd) {
            const size_t end =
                atEnd
                    ? cutting.used
                    : SliceEnd(cutting.plan, std::string_view(cutting.buffer.data(), cutting.used));
            if (end > 0 || (atEnd && cutting.used == 0 && cutting.plan.isXml)) {
                DispatchSlice(cutting, end, atEnd);
                JoinMadeParts(cutting, read);
            } else if (cutting.used > longest) {
                return SliceOutcome::Serial;
            }
        }
        if (atEnd)
            return SliceOutcome::Read;
        if (cutting.buffer.size() < cutting.used + cutting.pieceSize)
            cutting.buffer.resize(cutting.used + cutting.pieceSize);
        long got =
            ReadPiece(input, cutting.buffer.data() + cutting.used, cutting.pieceSize, read.fatal);
        if (got < 0)
            return SliceOutcome::Failed;
        const size_t old = cutting.used;
        cutting.used += static_cast<size_t>(got);
        atEnd = got == 0;
        // A Ctrl-Z ends a text; the serial reading knows what to do.
        if (!cutting.plan.isXml &&
            std::memchr(cutting.buffer.data() + old, '\x1a', static_cast<size_t>(got)))
            return SliceOutcome::Serial;
        if (progress && cutting.reading.records >= nextProgress) {
            nextProgress = cutting.reading.records + ProgressEvery;
            progress(BytesDone(input), input.totalBytes, cutting.reading.records);
        }
    }
}

// The parts not yet joined, joined in order once every slice is read. A part
// that failed may have been cut where a record only seemed to end (inside a
// comment, say): the serial reading decides.
SliceOutcome JoinTheRest(SliceCutting& cutting, ListRead& read, const ListRead& headerRead) {
    while (const SlicePart* part = NextMadePart(cutting.reading.queue)) {
        if (!part->good) {
            if (cutting.plan.isXml)
                return SliceOutcome::Serial;
            read.fatal = part->read.fatal;
            return SliceOutcome::Failed;
        }
        JoinPart(cutting, read, *part);
    }
    if (!cutting.plan.isXml) {
        read.layout = headerRead.layout;
        read.month = headerRead.month;
    } else if (read.layout == ListLayout::Unknown) {
        read.layout = ListLayout::OneKindXml;
    }
    return SliceOutcome::Read;
}

} // namespace

SliceOutcome ReadInSlices(ListInput& input, ListRead& read, const ListReadProgress& progress,
                          size_t sliceBytes, unsigned threads) {
    SliceCutting cutting;
    cutting.sliceBytes = sliceBytes;
    ListRead headerRead;
    bool atEnd = false;
    const SliceOutcome planned = PlanFromStart(input, read, headerRead, cutting, atEnd);
    if (planned != SliceOutcome::Read)
        return planned;
    WorkerThreads workers;
    const int started = StartWorkers(workers, static_cast<int>(threads), [&](int) {
        SliceWorker(cutting.reading, cutting.plan, read.filters);
    });
    // Without a thread to read the slices, this thread reads the list alone.
    if (started == 0)
        return SliceOutcome::Serial;
    cutting.most = 2 * static_cast<size_t>(started);
    const SliceOutcome cut = CutSlices(input, read, cutting, atEnd, progress);
    CloseSliceQueue(cutting.reading.queue);
    JoinWorkers(workers);
    if (cut != SliceOutcome::Read)
        return cut;
    return JoinTheRest(cutting, read, headerRead);
}

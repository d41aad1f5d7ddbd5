// Reading a list from a file, an archive or memory.
//
// A zip archive is read with libarchive as a stream of its first file: the
// bytes come out of the archive piece by piece, nothing is unpacked to disk.
// The layout of the bytes is found from their start: "<" (after blanks and a
// byte-order mark) begins an XML list, anything else is a text list, whose
// first line tells FIDE's text lists from a rating file.
#include "list/ListInput.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MiscUnit/WorkerPool.h"
#include "filesafety/FileChecks.h"
#include "list/TextList.h"
#include "list/XmlList.h"

namespace {

constexpr size_t PieceSize = 1 << 20;
// Records between two calls of the progress routine.
constexpr uint64_t ProgressEvery = 1 << 15;

bool IsZipStart(const unsigned char* bytes, size_t size) {
    return size >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

// What a failure of the archive means to the user: the archive's own words
// name a format or a decompression step.
std::string ArchiveError(struct archive* archive) {
    const char* text = archive_error_string(archive);
    const std::string detail = text != nullptr ? text : "";
    if (detail.find("Unsupported") != std::string::npos ||
        detail.find("unsupported") != std::string::npos)
        return "the archive holds its list in a form that cannot be read (" + detail + ")";
    return "the archive is damaged or cut short";
}

// Opens the archive and moves to its first ordinary file.
bool OpenFirstEntry(ListInput& input, std::string& error) {
    archive_read_support_format_zip(input.archive);
    int status = input.memory != nullptr
                     ? archive_read_open_memory(input.archive, input.memory, input.memorySize)
                     : archive_read_open_fd(input.archive, input.fd, PieceSize);
    if (status != ARCHIVE_OK) {
        error = input.path + ": " + ArchiveError(input.archive);
        return false;
    }
    for (;;) {
        struct archive_entry* entry = nullptr;
        status = archive_read_next_header(input.archive, &entry);
        if (status == ARCHIVE_EOF) {
            error = input.path + ": no file in the archive";
            return false;
        }
        if (status < ARCHIVE_WARN) {
            error = input.path + ": " + ArchiveError(input.archive);
            return false;
        }
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const char* name = archive_entry_pathname(entry);
            input.shownName = input.path + ":" + (name != nullptr ? name : "");
            input.memberTime = archive_entry_mtime_is_set(entry)
                                   ? static_cast<long long>(archive_entry_mtime(entry))
                                   : -1;
            return true;
        }
    }
}

bool StartArchive(ListInput& input, std::string& error) {
    input.archive = archive_read_new();
    if (input.archive == nullptr) {
        error = input.path + ": " + std::strerror(ENOMEM);
        return false;
    }
    input.isArchive = true;
    input.memberBytes = 0;
    if (!OpenFirstEntry(input, error)) {
        archive_read_free(input.archive);
        input.archive = nullptr;
        return false;
    }
    return true;
}

// Reads the next piece: the bytes got, 0 at the end, -1 on an error.
long ReadPiece(ListInput& input, char* buffer, size_t size, std::string& error) {
    if (input.archive != nullptr) {
        la_ssize_t got = archive_read_data(input.archive, buffer, size);
        if (got < 0) {
            error = input.shownName + ": " + ArchiveError(input.archive);
            return -1;
        }
        input.memberBytes += static_cast<uint64_t>(got);
        if (input.memberBytes > input.maxMemberBytes) {
            error = input.shownName + ": unpacks to more than " +
                    std::to_string(input.maxMemberBytes >> 20) +
                    " MB, more than any FIDE list: not a FIDE list";
            return -1;
        }
        return static_cast<long>(got);
    }
    if (input.memory != nullptr) {
        size_t got = std::min(size, input.memorySize - input.memoryPos);
        std::memcpy(buffer, input.memory + input.memoryPos, got);
        input.memoryPos += got;
        return static_cast<long>(got);
    }
    for (;;) {
        ssize_t got = read(input.fd, buffer, size);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            error = input.shownName + ": " + std::strerror(errno);
            return -1;
        }
    }
}

uint64_t BytesDone(ListInput& input) {
    if (input.archive != nullptr)
        return static_cast<uint64_t>(archive_filter_bytes(input.archive, -1));
    if (input.memory != nullptr)
        return input.memoryPos;
    off_t at = lseek(input.fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool StartsXml(const char* bytes, size_t size) {
    size_t i = 0;
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    while (i < size &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < size && bytes[i] == '<';
}

} // namespace

bool OpenListFile(ListInput& input, const std::string& path, std::string& error) {
    input = ListInput{};
    input.path = path;
    input.shownName = path;
    // A pipe or a device is refused at once, without waiting for a writer.
    int openError = 0;
    input.fd = OpenOrdinaryFile(path, O_RDONLY, openError);
    if (input.fd < 0) {
        error = path + ": " +
                (openError == EISDIR   ? std::string("is a folder")
                 : openError == EINVAL ? std::string("not an ordinary file")
                                       : std::string(std::strerror(openError)));
        return false;
    }
    struct stat info;
    if (fstat(input.fd, &info) != 0) {
        error = path + ": " + std::strerror(errno);
        CloseListInput(input);
        return false;
    }
    input.device = info.st_dev;
    input.inode = info.st_ino;
    input.totalBytes = static_cast<uint64_t>(info.st_size);
    unsigned char start[4];
    ssize_t got = pread(input.fd, start, sizeof start, 0);
    if (got < 0) {
        error = path + ": " + std::strerror(errno);
        CloseListInput(input);
        return false;
    }
    if (IsZipStart(start, static_cast<size_t>(got)) && !StartArchive(input, error)) {
        CloseListInput(input);
        return false;
    }
    return true;
}

bool OpenListMemory(ListInput& input, const char* bytes, size_t size, const std::string& name,
                    std::string& error) {
    input = ListInput{};
    input.path = name;
    input.shownName = name;
    input.memory = bytes;
    input.memorySize = size;
    input.totalBytes = size;
    if (IsZipStart(reinterpret_cast<const unsigned char*>(bytes), size) &&
        !StartArchive(input, error)) {
        CloseListInput(input);
        return false;
    }
    return true;
}

namespace {

// The serial reading: every piece fed to one reader, in order.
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
            nextProgress = read.stats.records + ProgressEvery;
            progress(BytesDone(input), input.totalBytes, read.stats.records);
        }
    }
    if (good)
        good = isXml ? EndXmlList(xml) : EndTextList(text, read);
    StopXmlList(xml);
    return good;
}

// The parallel reading of FIDE's large lists: the bytes are cut into slices
// of whole records (whole lines of a text list, whole <player> records of an
// XML list), each slice is read by one of several threads into a part of its
// own, and the parts are joined in the order of the slices, so that the
// result is the serial reading's. A slice's line numbers count from its own
// start and are moved when the parts are joined.
struct Slice {
    std::vector<char> buffer; // the slice's bytes and room beyond them
    size_t size = 0;
    bool last = false;
};

struct SlicePart {
    ListRead read;
    uint64_t lines = 0;
    bool good = true;
    bool done = false; // read, and waiting to be joined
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

// Slices waiting for a thread, at most a few per thread.
struct SliceQueue {
    std::mutex mutex;
    std::condition_variable work;         // a slice is waiting, or the queue is closed
    std::condition_variable room;         // a slice has been read
    std::vector<std::vector<char>> spare; // buffers of slices read, for new slices
    std::deque<size_t> waiting;
    std::vector<Slice> slices; // by number; emptied once read
    std::vector<std::unique_ptr<SlicePart>> parts;
    size_t inFlight = 0;
    bool closed = false;
    std::atomic<uint64_t> records{0};
    // The kept floor of the parts joined so far: every slice still to be read
    // comes after them in the list.
    std::atomic<int> floor{0};
};

void SliceWorker(SliceQueue& queue, const SlicePlan& plan, const ListFilters& filters) {
    for (;;) {
        size_t number;
        Slice slice;
        SlicePart* part;
        {
            std::unique_lock<std::mutex> lock(queue.mutex);
            queue.work.wait(lock, [&] { return !queue.waiting.empty() || queue.closed; });
            if (queue.waiting.empty())
                return;
            number = queue.waiting.front();
            queue.waiting.pop_front();
            slice = std::move(queue.slices[number]);
            part = queue.parts[number].get();
        }
        ReadSlice(plan, filters, queue.floor, slice, *part);
        queue.records += part->read.stats.records;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            part->done = true;
            --queue.inFlight;
            queue.spare.push_back(std::move(slice.buffer));
        }
        queue.room.notify_one();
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

enum class SliceOutcome { Read, Failed, Serial };

SliceOutcome ReadInSlices(ListInput& input, ListRead& read, const ListReadProgress& progress,
                          size_t sliceBytes, unsigned threads) {
    std::string carry;
    std::vector<char> piece(PieceSize);
    bool atEnd = false;
    // Enough of the start for the header or the prolog.
    while (!atEnd && carry.size() < std::max<size_t>(sliceBytes, 1 << 16)) {
        long got = ReadPiece(input, piece.data(), std::min(piece.size(), sliceBytes), read.fatal);
        if (got < 0)
            return SliceOutcome::Failed;
        atEnd = got == 0;
        carry.append(piece.data(), static_cast<size_t>(got));
    }
    SlicePlan plan;
    uint64_t headerLines = 0;
    bool failed = false;
    ListRead headerRead;
    headerRead.filters = read.filters;
    headerRead.shownName = read.shownName;
    if (!PlanSlices(carry, headerRead, plan, headerLines, failed)) {
        if (failed) {
            read.fatal = headerRead.fatal;
            return SliceOutcome::Failed;
        }
        return SliceOutcome::Serial;
    }

    SliceQueue queue;
    WorkerThreads workers;
    const int started = StartWorkers(workers, static_cast<int>(threads),
                                     [&](int) { SliceWorker(queue, plan, read.filters); });
    // Without a thread to read the slices, this thread reads the list alone.
    if (started == 0)
        return SliceOutcome::Serial;
    threads = static_cast<unsigned>(started);
    const size_t pieceSize = std::min(PieceSize, sliceBytes);
    // carry: the bytes read and not yet given to a slice, in a buffer that
    // becomes the next slice's.
    std::vector<char> buffer(sliceBytes + pieceSize);
    size_t used = carry.size();
    if (buffer.size() < used + pieceSize)
        buffer.resize(used + pieceSize);
    std::memcpy(buffer.data(), carry.data(), used);
    carry.clear();
    auto dispatch = [&](size_t end, bool last) {
        std::unique_lock<std::mutex> lock(queue.mutex);
        queue.room.wait(lock, [&] { return queue.inFlight < 2 * threads; });
        std::vector<char> next;
        if (!queue.spare.empty()) {
            next = std::move(queue.spare.back());
            queue.spare.pop_back();
        }
        lock.unlock();
        size_t rest = used - end;
        if (next.size() < std::max(rest + pieceSize, sliceBytes + pieceSize))
            next.resize(std::max(rest + pieceSize, sliceBytes + pieceSize));
        std::memcpy(next.data(), buffer.data() + end, rest);
        Slice slice;
        slice.buffer = std::move(buffer);
        slice.size = end;
        slice.last = last;
        buffer = std::move(next);
        used = rest;
        lock.lock();
        queue.slices.push_back(std::move(slice));
        queue.parts.push_back(std::make_unique<SlicePart>());
        queue.waiting.push_back(queue.slices.size() - 1);
        ++queue.inFlight;
        lock.unlock();
        queue.work.notify_one();
    };
    // The parts read so far are joined in order as soon as they are done,
    // each freed once joined, so that what is held stays bounded however long
    // the list. A part that failed waits for the end, which decides.
    uint64_t lineBase = headerLines;
    size_t joined = 0;
    auto joinPart = [&](SlicePart& part) {
        if (joined == 0 || read.layout == ListLayout::Unknown)
            read.layout = part.read.layout;
        AppendListPart(read, part.read, lineBase);
        queue.floor.store(read.keptFloor, std::memory_order_relaxed);
        lineBase += part.lines;
    };
    auto joinDone = [&] {
        for (;;) {
            SlicePart* part = nullptr;
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                if (joined >= queue.parts.size() || !queue.parts[joined]->done ||
                    !queue.parts[joined]->good)
                    return;
                part = queue.parts[joined].get();
            }
            joinPart(*part);
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.parts[joined++].reset();
        }
    };
    // A record longer than this many slices is left to the serial reading.
    const size_t longest = 8 * std::max<size_t>(sliceBytes, PieceSize);
    SliceOutcome outcome = SliceOutcome::Read;
    uint64_t nextProgress = ProgressEvery;
    for (;;) {
        if (used >= sliceBytes || atEnd) {
            size_t end = atEnd ? used : SliceEnd(plan, std::string_view(buffer.data(), used));
            if (end > 0 || (atEnd && used == 0 && plan.isXml)) {
                dispatch(end, atEnd);
                joinDone();
            } else if (used > longest) {
                outcome = SliceOutcome::Serial;
                break;
            }
        }
        if (atEnd)
            break;
        if (buffer.size() < used + pieceSize)
            buffer.resize(used + pieceSize);
        long got = ReadPiece(input, buffer.data() + used, pieceSize, read.fatal);
        if (got < 0) {
            outcome = SliceOutcome::Failed;
            break;
        }
        size_t old = used;
        used += static_cast<size_t>(got);
        atEnd = got == 0;
        // A Ctrl-Z ends a text; the serial reading knows what to do.
        if (!plan.isXml && std::memchr(buffer.data() + old, '\x1a', static_cast<size_t>(got))) {
            outcome = SliceOutcome::Serial;
            break;
        }
        if (progress && queue.records >= nextProgress) {
            nextProgress = queue.records + ProgressEvery;
            progress(BytesDone(input), input.totalBytes, queue.records);
        }
    }
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.closed = true;
    }
    queue.work.notify_all();
    JoinWorkers(workers);
    if (outcome != SliceOutcome::Read)
        return outcome;

    // The parts joined in order. A part that failed may have been cut where
    // a record only seemed to end (inside a comment, say): the serial reading
    // decides.
    for (; joined < queue.parts.size(); ++joined) {
        SlicePart& part = *queue.parts[joined];
        if (!part.good)
            return plan.isXml ? SliceOutcome::Serial
                              : (read.fatal = part.read.fatal, SliceOutcome::Failed);
        joinPart(part);
    }
    if (!plan.isXml) {
        read.layout = headerRead.layout;
        read.month = headerRead.month;
    } else if (read.layout == ListLayout::Unknown) {
        read.layout = ListLayout::OneKindXml;
    }
    return SliceOutcome::Read;
}

bool RewindListInput(ListInput& input, std::string& error) {
    if (input.archive != nullptr) {
        archive_read_free(input.archive);
        input.archive = nullptr;
    }
    input.memoryPos = 0;
    if (input.fd >= 0 && lseek(input.fd, 0, SEEK_SET) != 0) {
        error = input.path + ": " + std::strerror(errno);
        return false;
    }
    if (input.isArchive && !StartArchive(input, error))
        return false;
    return true;
}

// The month of an archive member's date: a zip records the local time of
// the machine that made it, which is what the month is told by.
ListMonth MonthOfMemberTime(long long seconds) {
    ListMonth month;
    if (seconds < 0)
        return month;
    const time_t time = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&time, &local) == nullptr)
        return month;
    month.year = local.tm_year + 1900;
    month.month = local.tm_mon + 1;
    return month;
}

} // namespace

bool ReadList(ListInput& input, ListRead& read, const ListReadProgress& progress,
              size_t sliceBytes) {
    read.shownName = input.shownName;
    read.memberMonth = MonthOfMemberTime(input.memberTime);
    unsigned threads = std::min(16u, static_cast<unsigned>(AvailableProcessors()));
    if (sliceBytes == 0)
        sliceBytes = PieceSize;
    bool parallel = sliceBytes != SerialReading && threads > 1 &&
                    (input.totalBytes > 4 * PieceSize || sliceBytes < PieceSize);
    if (parallel) {
        ListRead sliced;
        sliced.filters = read.filters;
        sliced.shownName = read.shownName;
        SliceOutcome outcome = ReadInSlices(input, sliced, progress, sliceBytes, threads);
        if (outcome != SliceOutcome::Serial) {
            sliced.memberMonth = read.memberMonth;
            read = std::move(sliced);
            return outcome == SliceOutcome::Read;
        }
        if (!RewindListInput(input, read.fatal))
            return false;
    }
    return ReadSerially(input, read, progress);
}

void CloseListInput(ListInput& input) {
    if (input.archive != nullptr)
        archive_read_free(input.archive);
    input.archive = nullptr;
    if (input.fd >= 0)
        close(input.fd);
    input.fd = -1;
}

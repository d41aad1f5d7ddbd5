// Reading a list from a file, an archive or memory: the input opened and
// checked, its bytes read piece by piece, and the whole list read serially
// (ListSerial.cpp) or, when it is large, in slices (ListSlices.cpp).
#include "list/ListInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MiscUnit/WorkerPool.h"
#include "filesafety/FileChecks.h"
#include "list/ListArchive.h"
#include "list/ListSerial.h"
#include "list/ListSlices.h"

bool OpenListFile(ListInput& input, const std::string& path, std::string& error) {
    // Clears what an earlier use left behind, including its descriptor and archive, so an input
    // still open must be closed before it is opened anew.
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
    // pread leaves the file position at 0, where the archive or the first ReadPiece starts. A file
    // shorter than four bytes gives a smaller count, which IsZipStart refuses before looking at
    // the bytes.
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

long ReadPiece(ListInput& input, char* buffer, size_t size, std::string& error) {
    // Must come first: for an archive in memory both pointers are set, and the memory branch would
    // hand out the compressed bytes.
    if (input.archive != nullptr)
        return ReadArchivePiece(input, buffer, size, error);
    if (input.memory != nullptr) {
        // At the end of the memory the remainder is 0, which the caller takes as the end of the
        // list.
        size_t got = std::min(size, input.memorySize - input.memoryPos);
        std::memcpy(buffer, input.memory + input.memoryPos, got);
        input.memoryPos += got;
        return static_cast<long>(got);
    }
    for (;;) {
        ssize_t got = read(input.fd, buffer, size);
        if (got >= 0)
            return static_cast<long>(got);
        // A read interrupted by a signal before it got any bytes is tried again rather than
        // reported.
        if (errno != EINTR) {
            error = input.shownName + ": " + std::strerror(errno);
            return -1;
        }
    }
}

uint64_t BytesDone(ListInput& input) {
    if (input.archive != nullptr)
        return ArchiveBytesDone(input);
    if (input.memory != nullptr)
        return input.memoryPos;
    // A seek by 0 from the current position only asks where the file stands.
    off_t at = lseek(input.fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool RewindListInput(ListInput& input, std::string& error) {
    // The order matters: the old archive is freed first, the file goes back to 0, and then
    // StartArchive reads from that position. Memory has no descriptor and needs only its position
    // reset.
    StopArchive(input);
    input.memoryPos = 0;
    if (input.fd >= 0 && lseek(input.fd, 0, SEEK_SET) != 0) {
        error = input.path + ": " + std::strerror(errno);
        return false;
    }
    if (input.isArchive && !StartArchive(input, error))
        return false;
    return true;
}

bool ReadList(ListInput& input, ListRead& read, const ListReadProgress& progress,
              size_t sliceBytes) {
    read.shownName = input.shownName;
    read.memberMonth = MonthOfMemberTime(input.memberTime);
    unsigned threads = std::min(16u, static_cast<unsigned>(AvailableProcessors()));
    if (sliceBytes == 0)
        sliceBytes = PieceSize;
    // Slicing needs more than one thread and an input above 4 MiB, measured on the compressed size
    // for an archive. An explicit slice size below PieceSize lifts that limit, so small lists can
    // be sliced too.
    bool parallel = sliceBytes != SerialReading && threads > 1 &&
                    (input.totalBytes > 4 * PieceSize || sliceBytes < PieceSize);
    if (parallel) {
        // Slices fill a separate read, so that an attempt given up for serial reading leaves no
        // entries in the caller's.
        ListRead sliced;
        sliced.filters = read.filters;
        sliced.shownName = read.shownName;
        SliceOutcome outcome = ReadInSlices(input, sliced, progress, sliceBytes, threads);
        if (outcome != SliceOutcome::Serial) {
            // Set only now because the separate read was given just the filters and the name; the
            // move below would otherwise lose the month.
            sliced.memberMonth = read.memberMonth;
            read = std::move(sliced);
            return outcome == SliceOutcome::Read;
        }
        // The sliced attempt may have used up part of the input, so the serial reading has to
        // start from the beginning again.
        if (!RewindListInput(input, read.fatal))
            return false;
    }
    return ReadSerially(input, read, progress);
}

void CloseListInput(ListInput& input) {
    // The archive goes before the descriptor it reads from. Setting fd to -1 afterwards makes a
    // second call harmless; bytes in memory remain the caller's.
    StopArchive(input);
    if (input.fd >= 0)
        close(input.fd);
    input.fd = -1;
}

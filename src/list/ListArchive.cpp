// Lists in zip archives: FIDE's downloads are read with libarchive as a
// stream of the archive's first file, piece by piece; nothing is unpacked to
// disk.
#include "list/ListArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// The blocks in which the archive is read from its file.
constexpr size_t ArchiveBlockSize = 1 << 20;

// What a failure of the archive means to the user: the archive's own words
// name a format or a decompression step.
std::string ArchiveError(struct archive* archive) {
    // The text may be null when libarchive has recorded no message, so it is replaced by an empty
    // string before the search; an empty detail falls through to the "damaged" answer.
    const char* text = archive_error_string(archive);
    const std::string detail = text != nullptr ? text : "";
    if (detail.find("Unsupported") != std::string::npos ||
        detail.find("unsupported") != std::string::npos)
        return "the archive holds its list in a form that cannot be read (" + detail + ")";
    return "the archive is damaged or cut short";
}

// Opens the archive and moves to its first ordinary file.
bool OpenFirstEntry(ListInput& input, std::string& error) {
    // The zip format alone is registered, so an archive of another kind fails here even if
    // libarchive could read it.
    archive_read_support_format_zip(input.archive);
    int status = input.memory != nullptr
                     ? archive_read_open_memory(input.archive, input.memory, input.memorySize)
                     : archive_read_open_fd(input.archive, input.fd, ArchiveBlockSize);
    if (status != ARCHIVE_OK) {
        error = input.path + ": " + ArchiveError(input.archive);
        return false;
    }
    // Folders and other special entries are passed over until an ordinary file turns up. A header
    // read with a mere warning is still used; statuses below ARCHIVE_WARN end the search.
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
            // An entry without a time gets -1, which MonthOfMemberTime turns into an unknown
            // month.
            input.memberTime = archive_entry_mtime_is_set(entry)
                                   ? static_cast<long long>(archive_entry_mtime(entry))
                                   : -1;
            return true;
        }
    }
}

} // namespace

// Bytes 3 and 4 after "PK" begin a local file header; 5 and 6 begin the end record, with which an
// empty zip starts. Such an empty archive is therefore taken as a zip and then refused by
// OpenFirstEntry for holding no file.
bool IsZipStart(const unsigned char* bytes, size_t size) {
    return size >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

bool StartArchive(ListInput& input, std::string& error) {
    input.archive = archive_read_new();
    if (input.archive == nullptr) {
        error = input.path + ": " + std::strerror(ENOMEM);
        return false;
    }
    // Stays set after StopArchive, which is how RewindListInput knows to open the archive again.
    input.isArchive = true;
    // Counts from zero at each start, so a second reading after a rewind has the full allowance.
    input.memberBytes = 0;
    if (!OpenFirstEntry(input, error)) {
        archive_read_free(input.archive);
        input.archive = nullptr;
        return false;
    }
    return true;
}

long ReadArchivePiece(ListInput& input, char* buffer, size_t size, std::string& error) {
    la_ssize_t got = archive_read_data(input.archive, buffer, size);
    if (got < 0) {
        error = input.shownName + ": " + ArchiveError(input.archive);
        return -1;
    }
    input.memberBytes += static_cast<uint64_t>(got);
    // The limit is tested on the bytes really unpacked, not on a size the archive declares. The
    // piece that passes it is refused whole; with the default of 2 << 30 bytes the message says
    // 2048 MB.
    if (input.memberBytes > input.maxMemberBytes) {
        error = input.shownName + ": unpacks to more than " +
                std::to_string(input.maxMemberBytes >> 20) +
                " MB, more than any FIDE list: not a FIDE list";
        return -1;
    }
    return static_cast<long>(got);
}

uint64_t ArchiveBytesDone(const ListInput& input) {
    // Filter -1 is the one nearest the file, so this counts compressed bytes and can be compared
    // with totalBytes.
    return static_cast<uint64_t>(archive_filter_bytes(input.archive, -1));
}

void StopArchive(ListInput& input) {
    if (input.archive != nullptr)
        archive_read_free(input.archive);
    // The null pointer makes a second call harmless and sends ReadPiece past the archive branch.
    input.archive = nullptr;
}

ListMonth MonthOfMemberTime(long long seconds) {
    ListMonth month;
    if (seconds < 0)
        return month;
    const time_t time = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&time, &local) == nullptr)
        return month;
    // tm_year counts from 1900 and tm_mon from 0: 125 and 1 become 2025 and 2, February 2025.
    month.year = local.tm_year + 1900;
    month.month = local.tm_mon + 1;
    return month;
}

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

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

std::string ArchiveError(struct archive* archive) {
    const char* text = archive_error_string(archive);
    return text != nullptr ? text : "damaged archive";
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
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' ||
                        bytes[i] == '\n'))
        ++i;
    return i < size && bytes[i] == '<';
}

} // namespace

bool OpenListFile(ListInput& input, const std::string& path, std::string& error) {
    input = ListInput{};
    input.path = path;
    input.shownName = path;
    input.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": " + (S_ISDIR(info.st_mode) ? "is a folder" : "not an ordinary file");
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

bool ReadList(ListInput& input, ListRead& read, const ListReadProgress& progress) {
    read.shownName = input.shownName;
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

void CloseListInput(ListInput& input) {
    if (input.archive != nullptr)
        archive_read_free(input.archive);
    input.archive = nullptr;
    if (input.fd >= 0)
        close(input.fd);
    input.fd = -1;
}

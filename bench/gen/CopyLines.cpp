// CopyLines: the plain line-by-line copy that the I/O comparison
// (bench/compare-io.sh) sets beside a whole run of the program: every line of
// the input read with getline and written with CR LF, as the program writes
// its files, through the C library's buffered streams.
//
//   CopyLines <in> <out>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: CopyLines <in> <out>\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "CopyLines: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "CopyLines: cannot create %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t got;
    while ((got = getline(&line, &capacity, in)) > 0) {
        size_t length = static_cast<size_t>(got);
        if (line[length - 1] == '\n')
            --length;
        if (length > 0 && line[length - 1] == '\r')
            --length;
        std::fwrite(line, 1, length, out);
        std::fwrite("\r\n", 1, 2, out);
    }
    std::free(line);
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (std::fclose(out) != 0 || readFailed) {
        std::fprintf(stderr, "CopyLines: copy failed: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

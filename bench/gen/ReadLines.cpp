// ReadLines: the plain line-by-line read that the list benchmark
// (bench/run-list-read.sh) sets beside cadmelon-list: every line of the file
// read with getline through the C library's buffered stream, and counted.
//
//   ReadLines <file>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ReadLines <file>\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    char* line = nullptr;
    size_t capacity = 0;
    long lines = 0;
    while (getline(&line, &capacity, in) > 0)
        ++lines;
    std::free(line);
    std::fclose(in);
    std::printf("%ld lines\n", lines);
    return 0;
}

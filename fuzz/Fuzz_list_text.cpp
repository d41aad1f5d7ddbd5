// The text list reader (FIDE's text lists and rating files) on any bytes, fed
// in two pieces cut where the first byte says.
#include <cstddef>
#include <cstdint>

#include "ListFuzzCheck.h"
#include "list/TextList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    ListRead read;
    read.filters = FuzzFilters(data[0]);
    read.shownName = "fuzz";
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;
    size_t cut = length == 0 ? 0 : (data[0] * 7u) % (length + 1);
    TextListReader reader;
    if (FeedTextList(reader, read, bytes, cut) &&
        FeedTextList(reader, read, bytes + cut, length - cut))
        EndTextList(reader, read);
    CheckListLines(read);
    return 0;
}

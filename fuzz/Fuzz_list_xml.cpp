// The XML list reader on any bytes, fed in two pieces cut where the first
// byte says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ListFuzzCheck.h"
#include "list/XmlList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    ListRead read;
    read.filters = FuzzFilters(data[0]);
    read.shownName = "fuzz";
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;
    size_t cut = length == 0 ? 0 : (data[0] * 7u) % (length + 1);
    XmlListReader reader;
    if (!StartXmlList(reader, read))
        std::abort();
    if (FeedXmlList(reader, bytes, cut) && FeedXmlList(reader, bytes + cut, length - cut))
        EndXmlList(reader);
    StopXmlList(reader);
    CheckListLines(read);
    return 0;
}

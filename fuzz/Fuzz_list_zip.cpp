// A list read out of a zip archive in memory: any bytes after the zip mark;
// now and then read in small slices on several threads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListFuzzCheck.h"
#include "list/ListInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // Most inputs are to reach the archive reader: they start as a zip does.
    if (bytes.compare(0, 2, "PK") != 0)
        bytes.insert(0, "PK\x03\x04");
    ListInput input;
    std::string error;
    ListRead read;
    read.filters = FuzzFilters(data[0]);
    if (OpenListMemory(input, bytes.data(), bytes.size(), "fuzz.zip", error)) {
        ReadList(input, read, {}, (data[0] & 32) != 0 ? 64 : SerialReading);
        CloseListInput(input);
    }
    CheckListLines(read);
    return 0;
}

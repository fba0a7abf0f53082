// The barcode test's line over a scanned-data record as a barcode plug-in
// could leave it: any bytes in every field, terminated or not, and any
// birth date. The line never holds more of a field than its room and never
// reads past the record.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "preferences/scanned_barcode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The record on the heap at its exact size, so that a read past it is caught.
    auto* record = static_cast<BCDLLScannedData*>(std::malloc(sizeof(BCDLLScannedData)));
    if (!record)
        return 0;
    std::memset(record, 0, sizeof(*record));
    const size_t taken = size < sizeof(*record) ? size : sizeof(*record);
    std::memcpy(record, data, taken);
    const CString description(reinterpret_cast<const char*>(data) + taken, static_cast<int>(size - taken));
    const CString line = qm::preferences::DescribeScannedBarcode(description, *record);
    // Four texts of 256 and the sex of 32 at most, a date and the frame.
    if (line.GetLength() > description.GetLength() + 5 * 256 + 32 + 10 + 80)
        std::abort();
    std::free(record);
    return 0;
}

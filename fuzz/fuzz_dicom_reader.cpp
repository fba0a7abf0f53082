// Arbitrary bytes as a DICOM Part 10 file (or bare dataset). The reader
// returns a dataset or throws one of its errors; a dataset it returns is
// written and read again, which must not fail for lack of room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "kodicom/dataset_reader.h"
#include "kodicom/dataset_writer.h"
#include "kodicom/element_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ko::Handle<Vu::Dicom::Dataset> dataset;
    try {
        dataset = ko::dicom::read_dataset({data, size});
    } catch (const std::system_error&) {
        return 0;  // a DICOM error: invalid VR, message encoding
    } catch (const std::out_of_range&) {
        return 0;  // "Insufficient size"
    } catch (const std::runtime_error&) {
        return 0;  // "Invalid DICOM file."
    } catch (const ko::dicom::bad_value_access&) {
        return 0;  // a repeated tag whose values do not fit the first
    }
    if (!dataset.Get())
        std::abort();
    try {
        ko::dicom::write_context context;
        const uint64_t measured = ko::dicom::measure_dataset(*dataset.Get(), context);
        if (measured > (64u << 20))
            return 0;
        std::vector<uint8_t> out(measured);
        ko::dicom::write_dataset({out.data(), out.size()}, *dataset.Get(), context);
        ko::dicom::read_dataset({out.data(), out.size()});
    } catch (const std::system_error&) {
        // values the writer refuses: too long for their length field, no VR
    } catch (const ko::dicom::bad_value_access&) {
    } catch (const std::out_of_range& e) {
        if (std::string(e.what()) == "Insufficient size")
            std::abort();  // the writing pass outran the measuring pass
    } catch (const std::runtime_error&) {
    }
    return 0;
}

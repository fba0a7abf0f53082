// libFuzzer target for the printer definitions file: the input is the file.
// What reads is saved, and the saved file must read back to equal printers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dicom_client/print_server_list.h"
#include "fuzz_definition_file_round_trip.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-printers");
    qm::fuzz::RoundTripDefinitionFile<DicomPrintServerList>(folder, "DICOMPrintServersV16.DAT", data, size);
    return 0;
}

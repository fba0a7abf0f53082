// libFuzzer target for the server definitions file: the input is the file.
// What reads is saved, and the saved file must read back to equal entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dicom_client/server_list.h"
#include "fuzz_definition_file_round_trip.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-servers");
    qm::fuzz::RoundTripDefinitionFile<DicomServerList>(folder, "DICOMServersV16.DAT", data, size);
    return 0;
}

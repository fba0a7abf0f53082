// libFuzzer target for what a retrieve's answer says is missing: the
// request's level and UIDs, the server's final counts and failed UID list
// (any texts a server sends), and the instances that arrived, from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../main/dicom_client/src/retrieve_shortfall.h"
#include "dicom_adapters/dicom_values.h"
#include "fuzz_input_script.h"

namespace {

using Script = qm::fuzz::InputScript;

const char* const kLevels[] = {"IMAGE", "SERIES", "STUDY", "PATIENT", "", "image"};

std::string Uid(uint8_t pick) { return "1.2." + std::to_string(pick % 6); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    Ko::Dicom::Dataset identifier;
    Ko::Dicom::Dataset response;
    SetDicomString(identifier, 0x00080052, kLevels[script.Byte() % 6], TRUE);
    std::string asked;
    for (int i = 0, n = script.Byte() % 5; i < n; ++i)
        asked += (i ? "\\" : "") + Uid(script.Byte());
    SetDicomString(identifier, 0x00080018, asked.c_str(), TRUE);
    const uint8_t present = script.Byte();
    for (const uint32_t tag : {0x00001021u, 0x00001022u, 0x00001023u})
        if (present & (1u << (tag & 3)))
            SetDicomInt64(response, tag, static_cast<int32_t>(static_cast<int8_t>(script.Byte())), TRUE);
    if (present & 8)
        SetDicomString(response, 0x00080058, script.Text(40).c_str(), TRUE);
    std::vector<Ko::Dicom::Dataset> arrived;
    for (int i = 0, n = script.Byte() % 6; i < n; ++i) {
        Ko::Dicom::Dataset image;
        SetDicomString(image, 0x00080018, script.Byte() & 0x80 ? script.Text(40).c_str() : Uid(script.Byte()).c_str(),
                       TRUE);
        arrived.push_back(image);
    }
    DescribeMissingImages(identifier, response, arrived);
    DescribeMissingImages(identifier, Ko::Dicom::Dataset(nullptr), arrived);
    return 0;
}

// libFuzzer target for the text a DICOM printer's refusal becomes: the
// printer's reply (status, the refused object's class, the attributes it
// names in any VR it sends them in, its comment) and the job that was sent
// are built from the input, as a printer could answer anything.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../main/print_dialogs/src/print_refusal.h"
#include "dicom_adapters/dicom_values.h"
#include "fuzz_input_script.h"

namespace {

using Script = qm::fuzz::InputScript;

// The reply's command fields and the film box and session settings a job carries.
constexpr uint32_t kTags[] = {0x00000002, 0x00000900, 0x00000901, 0x00000902, 0x00001005, 0x20100100,
                              0x20100050, 0x20100040, 0x20100010, 0x20000010, 0x20000020, 0x20000030};
const char* const kClasses[] = {"1.2.840.10008.5.1.1.2", "1.2.840.10008.5.1.1.1", "1.2.840.10008.5.1.1.4",
                                "1.2.840.10008.5.1.1.4.1", "9.9.9"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    Ko::Dicom::Dataset reply;
    Ko::Dicom::Dataset job;
    SetDicomString(reply, 0x00000002, kClasses[script.Byte() % 5], TRUE);
    SetDicomInt64(reply, 0x00000900, static_cast<uint32_t>(script.Byte() << 8 | script.Byte()), TRUE);
    for (int step = 0; step < 16 && script.More(); ++step) {
        const uint8_t op = script.Byte();
        const Ko::Dicom::Dataset& target = op & 1 ? reply : job;
        SetDicomString(target, kTags[(op >> 1) % std::size(kTags)], script.Text(24).c_str(), TRUE);
    }
    DescribePrintRefusal(reply, job);
    DescribePrintRefusal(job, reply);
    return 0;
}

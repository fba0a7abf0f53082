// libFuzzer target for the printer definitions file: the input is the file.
// What reads is saved, and the saved file must read back to equal printers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dicom_client/print_server_list.h"
#include "fuzz_scratch_file.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-printers");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/DICOMPrintServersV16.DAT";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DicomPrintServerList list;
    list.Load(path.c_str());
    const std::string saved = Folder() + "/saved.DAT";
    if (!list.SaveAs(saved.c_str()))
        return 0;
    DicomPrintServerList again;
    if (!again.Load(saved.c_str()) || again.GetCount() != list.GetCount())
        abort();
    for (int i = 0; i < list.GetCount(); ++i) {
        if (!again.GetAt(i)->Equals(*list.GetAt(i)))
            abort();
    }
    list.ReloadIfChanged();
    return 0;
}

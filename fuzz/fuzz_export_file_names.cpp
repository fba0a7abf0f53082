// libFuzzer target for the names of exported files: any patient name, ID and
// typed base (the three split at NUL bytes; the first byte chooses the base
// kind, the mode, the format and the frame index) gives a path directly in
// the target folder, never a crash, a hang or a name that leaves the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "import_export/export_file_naming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t choice = data[0];
    std::string fields[3];
    int field = 0;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && field < 2)
            ++field;
        else if (data[i] != 0)
            fields[field].push_back(static_cast<char>(data[i]));
    }
    static const CString folder = "/tmp/qm-fuzz-export-names/target";
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_exportTargetFolder = folder;
        f.m_exportFileNameSpecification = choice % 4;
        f.m_exportOverwriteAction = (choice >> 2) & 1;
        f.m_exportFileFormat = (choice >> 3) % 6;
        f.m_exportSplitMultiFrameCt = (choice >> 6) & 1;
        f.m_exportFileNameBase = fields[2].c_str();
    });
    CKoDicomImageWrapper wrapper;
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00100010, fields[0].c_str(), TRUE);
    SetDicomString(dataset, 0x00100020, fields[1].c_str(), TRUE);
    wrapper.Attach(dataset);
    const uint32_t index = choice >> 7 ? 7 : 0;
    const CString path = qm::import_export::BuildExportFileName(index, &wrapper, choice & 0x40, nullptr);
    const std::string text = path.GetString();
    const std::string prefix = std::string(folder.GetString()) + "/";
    if (text.compare(0, prefix.size(), prefix) != 0)
        abort();
    const std::string name = text.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.')
        abort();
    for (char ch : name)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) >= 127)
            abort();
    return 0;
}

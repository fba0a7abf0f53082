// libFuzzer target for the image import: the input is cut at the marker
// "\n--\n" into up to eight files of a fresh folder (the first byte of each
// part chooses its name: a DICOM-like one, DICOMDIR, a stamp file or a
// container), which an unattended import takes into a scratch image
// database with compression updates on or off. No crash, hang or read
// outside a buffer; the count imported never exceeds the files offered and
// every file gets exactly one report line.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "import_export/image_import.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"

namespace {

std::filesystem::path g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/qm-fuzz-import-XXXXXX";
    g_root = mkdtemp(pattern);
    setenv(qm::platform::kDataRootVariable, g_root.c_str(), 1);
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDNO; });
    std::filesystem::create_directories(g_root / "Database");
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    if (!theImageDatabase.Mount((g_root / "Database").c_str()))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 256 * 1024)
        return 0;
    const std::filesystem::path folder = g_root / "Source";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string marker = "\n--\n";
    size_t start = 0;
    int files = 0;
    while (start <= input.size() && files < 8) {
        size_t end = input.find(marker, start);
        if (end == std::string::npos)
            end = input.size();
        const std::string part = input.substr(start, end - start);
        const unsigned char kind = part.empty() ? 0 : static_cast<unsigned char>(part[0]);
        static const char* const names[] = {"image.dcm", "DICOMDIR", "thumb.STAMP", "sealed.enc", "sub/IM"};
        const std::string name = std::string(names[kind % 5]) + std::to_string(files);
        std::ofstream(folder / (kind % 5 == 1 ? std::string("DICOMDIR") : name), std::ios::binary | std::ios::app)
            .write(part.data(), static_cast<std::streamsize>(part.size()));
        ++files;
        start = end + marker.size();
    }
    CString report;
    qm::import_export::ImageImportRequest request;
    request.folder = folder.c_str();
    request.subfolders = data[0] & 1;
    request.updateCompression = (data[0] >> 1) & 1;
    request.asIs = (data[0] >> 2) & 1;
    request.unattended = TRUE;
    request.report = &report;
    const UINT imported = qm::import_export::ImportImages(InstalledImageStoreContext(), request);
    size_t offered = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        offered += entry.is_regular_file();
    if (imported > offered)
        abort();
    size_t lines = report.IsEmpty() ? 0 : 1;
    for (int i = 0; i < report.GetLength(); ++i)
        lines += report[i] == '\n';
    const size_t expectedLines = request.subfolders ? offered : offered - [&] {
        size_t deeper = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "sub"))
            deeper += entry.is_regular_file();
        return deeper;
    }();
    if (lines != expectedLines)
        abort();
    return 0;
}

// Arbitrary bytes as a ZIP archive, opened, every entry read (with and
// without a password) and the whole archive extracted into a fresh folder:
// refusals and errors, never a crash, and nothing written outside the folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Ko/Ko.h"

namespace {

namespace fs = std::filesystem;

const fs::path& WorkFolder()
{
    static const fs::path folder = fs::temp_directory_path() / ("fuzz_zip_archive." + std::to_string(getpid()));
    return folder;
}

Ko::Handle<Ko::IPath> PathOf(const fs::path& path)
{
    Ko::Handle<Ko::IPath> made;
    Ko_CreatePath(path.c_str(), made.ReleaseAndGetAddressOf());
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const fs::path root = WorkFolder();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "outside");
    const fs::path file = root / "input.zip";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Ko::Zip::Archive archive = Ko::Zip::Archive::Open(PathOf(file).Get());
    if (!archive.Get())
        return 0;
    for (const char* password : {static_cast<const char*>(nullptr), "secret"}) {
        archive.SetPassword(password);
        for (UINT i = 0; i < archive.GetCount() && i < 64; ++i) {
            Ko::Zip::File entry = archive[i];
            (void)entry.GetName();
            Ko::Buffer bytes = entry.Read();
            if (bytes.Get() && bytes.GetSize() != entry.GetSize())
                std::abort();  // what reads as good has the size the directory gives
        }
    }
    const fs::path folder = root / "outside" / "target";
    archive.SetPassword(nullptr);
    archive.ExtractAll(PathOf(folder).Get());
    // Only the target folder may have appeared beside the archive's folder.
    for (const auto& item : fs::directory_iterator(root / "outside"))
        if (item.path() != folder)
            std::abort();
    for (const auto& item : fs::directory_iterator(root))
        if (item.path() != file && item.path() != root / "outside")
            std::abort();
    return 0;
}

// One arbitrary backup file: the scan must list it only with a whole header,
// and a restore must either fail leaving the application folder as it was,
// or put exactly the promised bytes under a plain name inside that folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "downgrade/abu_file.h"
#include "downgrade/backup_catalog.h"

namespace fs = std::filesystem;

namespace {

// The folder is made once, on the first call, and shared by every later run in the process, so the
// caller has to reset what lies inside it.
const fs::path& Scratch()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "qm-fuzz-abu-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, hence the writable string.
        if (!mkdtemp(pattern.data()))
            abort();
        return fs::path(pattern);
    }();
    return root;
}

// Counts files and folders at every depth, without the starting folder itself.
size_t EntriesUnder(const fs::path& folder)
{
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path root = Scratch();
    const fs::path app = root / "app";
    const fs::path backups = app / "Backups";
    std::error_code ignored;
    fs::remove_all(app, ignored);
    fs::create_directories(backups);
    {
        // The enclosing block closes the stream, so all bytes are on disk before the scan opens
        // the file.
        std::ofstream out(backups / "Fuzz.ABU", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CBackupCatalog catalog;
    catalog.ScanBackups(backups.c_str());
    size_t records = 0;
    for (const auto& group : catalog.Groups())
        records += group.records.size();
    // Only the length decides: one byte short of a header gives no record, exactly a header gives
    // one, whatever the bytes say.
    if (records != (size >= sizeof(tagABUFileHeader) ? 1u : 0u))
        abort();
    if (records == 0)
        return 0;
    const ABUBackupRecord& record = catalog.Groups()[0].records[0];
    const CString name = ABUHeaderFileName(record.header);
    if (name.GetLength() > 255)
        abort();
    // Counted from the parent of the application folder, so a file restored one level too high
    // shows up too.
    const size_t before = EntriesUnder(root);
    const BOOL restored = RestoreBackup(record.path.c_str(), app.c_str());
    if (!restored) {
        if (EntriesUnder(root) != before)
            abort();  // a refused restore leaves nothing behind
        return 0;
    }
    if (!IsPlainABUFileName(name))
        abort();
    const fs::path target = app / std::string(name.GetString(), name.GetLength());
    std::ifstream in(target, std::ios::binary);
    const std::string restoredBytes((std::istreambuf_iterator<char>(in)), {});
    // Cannot wrap below zero, because a listed record has already proved the input holds a header.
    const size_t available = size - sizeof(tagABUFileHeader);
    // The length tests come first and keep memcmp inside both buffers: a header promising 12 bytes
    // with 10 behind it aborts before any comparison.
    if (record.header.size > available || restoredBytes.size() != record.header.size ||
        std::memcmp(restoredBytes.data(), data + sizeof(tagABUFileHeader), record.header.size) != 0)
        abort();
    return 0;
}

// The downgrade tool's copies against cp (coreutils) of the same 100 MB file
// in the same run: BackupFile (header and content into a new backup) and
// RestoreBackup (content into a temporary file renamed over a missing
// target), each against `cp file new-file`. A restore reports done only once
// the restored file and its folder are on the disk (fsync), a backup leaves
// that to the system as cp does; so the restore is also set against
// `cp file new-file && sync new-file folder`, the same durability. Prints the
// best of five of each side, the ratios (ours / cp; below 1 means ours is
// faster) and the peak memory of this process (cp runs as a child).
//   bench_verback_copies [megabytes (default 100)]
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "downgrade/abu_file.h"

namespace fs = std::filesystem;

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_verback_copies: %s failed\n", what);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    std::string pattern = (fs::temp_directory_path() / "qm-bench-verback-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    const fs::path root = pattern;
    const fs::path source = root / "Program.bin";
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream out(source, std::ios::binary);
        for (long m = 0; m < megabytes; ++m)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const fs::path backups = root / "Backups";
    const fs::path app = root / "app";
    const std::string cpCommand = "cp '" + source.string() + "' '" + (root / "copy.bin").string() + "'";

    const double backupMs = BestMs([&] { fs::remove_all(backups); },
                                   [&] { Check(BackupFile(source.c_str(), backups.c_str()), "BackupFile"); });
    const double cpMs = BestMs([&] { fs::remove(root / "copy.bin"); },
                               [&] { Check(std::system(cpCommand.c_str()) == 0, "cp"); });
    const std::string cpSyncCommand =
        cpCommand + " && sync '" + (root / "copy.bin").string() + "' '" + root.string() + "'";
    const double cpSyncMs = BestMs([&] { fs::remove(root / "copy.bin"); },
                                   [&] { Check(std::system(cpSyncCommand.c_str()) == 0, "cp and sync"); });
    fs::remove_all(backups);
    Check(BackupFile(source.c_str(), backups.c_str()), "BackupFile");
    const std::string backup = (backups / "Program.ABU").string();
    const double restoreMs = BestMs([&] { fs::remove_all(app), fs::create_directories(app); },
                                    [&] { Check(RestoreBackup(backup.c_str(), app.c_str()), "RestoreBackup"); });
    Check(fs::file_size(app / "Program.bin") == fs::file_size(source), "restored size");

    std::printf("file: %ld MB\n", megabytes);
    std::printf("BackupFile    %8.1f ms   cp %8.1f ms   ratio %.2f\n", backupMs, cpMs, backupMs / cpMs);
    std::printf("RestoreBackup %8.1f ms   cp %8.1f ms   ratio %.2f\n", restoreMs, cpMs, restoreMs / cpMs);
    std::printf("RestoreBackup %8.1f ms   cp and sync %8.1f ms   ratio %.2f (the same durability)\n", restoreMs,
                cpSyncMs, restoreMs / cpSyncMs);
    PrintPeakMemory();
    fs::remove_all(root);
    return 0;
}

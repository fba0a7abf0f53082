// Shared by the downgrade tool's tests: an application folder with its
// "Backups" folder, and the independent Python writer and reader of backups.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/isolated_folders.h"

namespace verback_test {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char ch : text)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Runs the command; its standard output, the exit status in *status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline std::string Script() { return std::string(QM_TEST_DATA_DIR) + "/abu_files.py"; }

// Writes a backup through the Python writer (fields as in abu_files.py).
inline void WriteBackup(const fs::path& path, const std::string& json)
{
    int status = -1;
    RunCommand("python3 " + Quote(Script()) + " write " + Quote(path.string()) + " " + Quote(json), &status);
    ASSERT_EQ(status, 0) << json;
}

// The Python reader's view of a backup.
inline std::map<std::string, std::string> ReadBackup(const fs::path& path)
{
    std::map<std::string, std::string> fields;
    const std::string output = RunCommand("python3 " + Quote(Script()) + " read " + Quote(path.string()));
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return fields;
}

inline std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char ch : bytes) {
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    return hex;
}

inline void Put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void SetModified(const fs::path& path, time_t when)
{
    utimbuf times{when, when};
    utime(path.c_str(), &times);
}

inline std::string ProgramPath(const char* suffix)
{
    return std::string(QM_VERBACK_PROGRAMS_DIR) + "/verback_versioned_" + suffix;
}

// Every entry name of a folder tree, for "nothing was written" checks.
inline std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error))
        names.insert(fs::relative(it->path(), folder).string());
    return names;
}

class ApplicationFolder : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(backups); }
    std::string App() const { return app.string(); }
    std::string Backups() const { return backups.string(); }

    qm::test::TempFolder root{"qm-verback"};
    fs::path app = root / "app";
    fs::path backups = root / "app" / "Backups";
};

}  // namespace verback_test

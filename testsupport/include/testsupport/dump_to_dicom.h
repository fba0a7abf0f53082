// DICOM files written by DCMTK's dump2dcm from a dump text, kept in a cache
// under the build folder. A test program makes the same files in every case
// (each case is a process of its own under CTest), and dump2dcm spends most
// of its 30-40 ms loading its data dictionary: a page test made 200 files per
// case, three quarters of its time. The cached file is dump2dcm's own output,
// byte for byte, so what the tests read is still what DCMTK writes.
//
// An entry is keyed by the dump text, the options and the tool itself (its
// path, size, modification time and inode, and DCMDICTPATH), so a new DCMTK
// makes new entries. Only a dump that names its SOP Instance UID is cached:
// without one dump2dcm makes up a new UID for the meta header on every run,
// and a shared copy would give two files the same one. Entries are written
// to a temporary name and renamed into place, so test processes running in
// parallel share the cache and never read half an entry.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "testsupport/build_cache.h"
#include "testsupport/peer_process.h"

namespace qm::test {

namespace dump_to_dicom_detail {

namespace fs = std::filesystem;

// What makes dump2dcm's output differ between two machines or installs;
// empty when it is missing.
inline const std::string& ToolIdentity()
{
    static const std::string identity = [] {
        const std::string tool = ProgramIdentity("dump2dcm");
        if (tool.find(" missing\n") != std::string::npos)
            return std::string();
        const char* dictionary = std::getenv("DCMDICTPATH");
        return tool + "DCMDICTPATH=" + (dictionary ? dictionary : "") + "\n";
    }();
    return identity;
}

inline std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// A name of its own in the cache folder for a file being filled.
inline fs::path Scratch(const fs::path& folder, const char* suffix)
{
    std::string pattern = (folder / (std::string("fill-XXXXXX") + suffix)).string();
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(std::string(suffix).size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

// True when the data set itself (not an item of a sequence) names its SOP
// Instance UID.
inline bool NamesItsInstance(const std::string& dump)
{
    int depth = 0;
    std::size_t start = 0;
    while (start < dump.size()) {
        std::size_t end = dump.find('\n', start);
        if (end == std::string::npos)
            end = dump.size();
        const std::size_t tag = dump.find_first_not_of(" \t", start);
        if (tag < end) {
            std::string line = dump.substr(tag, std::min<std::size_t>(11, end - tag));
            for (char& c : line)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (line.rfind("(fffe,e000)", 0) == 0)
                ++depth;
            else if (line.rfind("(fffe,e00d)", 0) == 0)
                --depth;
            else if (depth == 0 && line.rfind("(0008,0018)", 0) == 0)
                return true;
        }
        start = end + 1;
    }
    return false;
}

// dump2dcm run on the dump, writing `file`. dump2dcm ends with 0 even when
// it wrote nothing, so a missing file counts as a failure.
inline CommandResult RunTool(const std::string& dump, const std::vector<std::string>& options, const fs::path& file,
                             const fs::path& textFolder)
{
    const fs::path text = Scratch(textFolder, ".txt");
    CommandResult result;
    if (text.empty() || !WriteAll(text, dump)) {
        result.output = "cannot write the dump text in " + textFolder.string();
        return result;
    }
    std::vector<std::string> argv{"dump2dcm"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(text.string());
    argv.push_back(file.string());
    result = RunCommand(argv);
    std::error_code ignored;
    fs::remove(text, ignored);
    if (result.exitCode == 0 && !fs::exists(file, ignored)) {
        result.exitCode = 1;
        result.output += "\ndump2dcm wrote no file";
    }
    return result;
}

}  // namespace dump_to_dicom_detail

// Writes `file` as `dump2dcm OPTIONS DUMP FILE` would; the result is the
// tool's (exit code 0 and no output when the file came from the cache).
inline CommandResult DumpToDicom(const std::string& dump, const std::vector<std::string>& options,
                                 const std::filesystem::path& file)
{
    namespace d = dump_to_dicom_detail;
    static const std::filesystem::path cache = BuildCacheFolder("dump2dcm");
    if (cache.empty() || !d::NamesItsInstance(dump) || d::ToolIdentity().empty())
        return d::RunTool(dump, options, file, file.has_parent_path() ? file.parent_path() : ".");

    std::string key = d::ToolIdentity();
    for (const std::string& option : options)
        key += option + "\n";
    key += "\n" + dump;
    const std::filesystem::path entry = cache / (HashText(key) + ".entry");
    const std::string header = std::to_string(key.size()) + "\n" + key;

    // An entry is the header (the key's length and the key, compared in full
    // so that two keys of one hash never share a file) and then the file.
    const std::string stored = d::ReadAll(entry);
    if (stored.size() > header.size() && stored.compare(0, header.size(), header) == 0) {
        CommandResult copied;
        copied.exitCode = d::WriteAll(file, stored.substr(header.size())) ? 0 : 1;
        if (copied.exitCode != 0)
            copied.output = "cannot write " + file.string();
        return copied;
    }

    const CommandResult made = d::RunTool(dump, options, file, cache);
    if (made.exitCode != 0)
        return made;
    const std::filesystem::path filling = d::Scratch(cache, ".entry-part");
    if (!filling.empty()) {
        std::error_code ignored;
        if (d::WriteAll(filling, header + d::ReadAll(file)))
            std::filesystem::rename(filling, entry, ignored);
        std::filesystem::remove(filling, ignored);
    }
    return made;
}

}  // namespace qm::test

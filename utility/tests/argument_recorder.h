// A stand-in program for launch tests: it writes its working folder and each
// argument, separated by NUL bytes, to the file named by QM_RECORD_FILE, so a
// test sees exactly what reached the program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "file_contents.h"

inline void WriteArgumentRecorder(const std::filesystem::path& path)
{
    WriteAll(path,
             "#!/usr/bin/env python3\n"
             "import os, sys\n"
             "with open(os.environ['QM_RECORD_FILE'], 'wb') as out:\n"
             "    out.write(b'\\0'.join(os.fsencode(a) for a in [os.getcwd()] + sys.argv[1:]))\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The recorded working folder followed by the arguments.
inline std::vector<std::string> ReadRecordedArguments(const std::filesystem::path& record)
{
    std::vector<std::string> parts;
    const std::string bytes = ReadAll(record);
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(bytes.substr(start, end - start));
    parts.push_back(bytes.substr(start));
    return parts;
}

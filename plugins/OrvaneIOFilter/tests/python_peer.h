// The Python interpreter as a peer: byte records from struct.pack and
// reference computations in numpy.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/peer.h"

namespace qm::test {

inline const char* kPython = "/usr/bin/python3";

inline bool HavePython(const char* modules)
{
    const std::string command = std::string(kPython) + " -c 'import " + modules + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the script text; true when it exited with 0.
inline bool RunPython(const std::filesystem::path& folder, const std::string& script)
{
    const std::filesystem::path file = folder / "peer.py";
    std::ofstream(file) << script;
    const std::string command = "cd '" + folder.string() + "' && " + kPython + " peer.py";
    return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm::test

// Running outside tools from tests: whether a tool is on the PATH, a shell
// command's status and its combined output, file names quoted for the shell,
// and dciodvfy's error lines for a DICOM file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace qm::test {

inline bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Ran {
    int status;
    std::string output;  // standard output and error
};

inline Ran Shell(const std::string& command)
{
    Ran ran{-1, {}};
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            ran.output.append(buffer, count);
        ran.status = pclose(pipe);
    }
    return ran;
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// dciodvfy's error lines for a file, without the file's name.
inline std::set<std::string> VerifierErrors(const std::filesystem::path& file)
{
    std::set<std::string> errors;
    std::istringstream lines(Shell("dciodvfy " + Quote(file)).output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Error", 0) == 0)
            errors.insert(line);
    return errors;
}

}  // namespace qm::test

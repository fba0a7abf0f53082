// Helpers of the bitmap tests: running outside tools, reading files and
// making pixel buffers from sample lists.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kobitmap/pixel_buffer.h"

namespace bitmap_test {

namespace fs = std::filesystem;

// Takes a bare name such as tiffcp or a full path, since "command -v" resolves both. The path sits
// in single quotes and so may not contain one.
inline bool HaveTool(const std::string& path)
{
    return std::system(("command -v '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

struct Ran {
    // The wait status from pclose, not a plain exit code: 0 means the command succeeded. It stays
    // -1 when the pipe could not be opened.
    int status;
    std::string output;
};

inline Ran Shell(const std::string& command)
{
    Ran ran{-1, {}};
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        // Reads to the end before pclose waits for the child, which could otherwise block on a
        // full pipe.
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            ran.output.append(buffer, count);
        ran.status = pclose(pipe);
    }
    return ran;
}

// Does not escape, so a path with a single quote in it would break the command.
inline std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

inline std::vector<uint8_t> ReadFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A buffer of the format whose samples are `samples` of type T, in order.
template <class T>
ko::pixel_buffer Make(uint32_t width, uint32_t height, uint32_t format, const std::vector<T>& samples)
{
    ko::pixel_buffer buffer;
    buffer.Allocate(width, height, format);
    // A 2 x 1 Bgr24 buffer takes exactly 6 samples of uint8_t; a wrong count throws before any
    // byte is copied.
    if (samples.size() * sizeof(T) != buffer.GetByteLength())
        throw std::logic_error("sample count does not fit the buffer");
    if (!samples.empty())
        std::memcpy(buffer.pixels, samples.data(), buffer.GetByteLength());
    return buffer;
}

template <class T>
std::vector<T> Samples(const ko::pixel_buffer& buffer)
{
    // Whole samples only: bytes left over by the division are dropped.
    std::vector<T> out(buffer.GetByteLength() / sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), buffer.pixels, out.size() * sizeof(T));
    return out;
}

}  // namespace bitmap_test

// Running the outside programs the image tests compare against
// (ImageMagick, python3) and reading what they print.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "testsupport/peer.h"

namespace oip_test {

inline bool HaveProgram(const char* name)
{
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

struct CommandResult {
    int status = -1;
    std::string output;
};

// stdout of the command (stderr too when asked), and its exit status.
inline CommandResult RunCommand(const std::string& command, bool withErrors = false)
{
    CommandResult result;
    const std::string line = command + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

struct Rgb {
    int width = 0;
    int height = 0;
    int maxValue = 255;
    std::vector<unsigned> samples;  // red, green, blue per pixel, top row first (grey: one per pixel)
};

// A binary PPM (P6) or PGM (P5) as `convert x ppm:-` / `pgm:-` print it.
inline bool ParseNetpbm(const std::string& bytes, Rgb& image)
{
    size_t at = 0;
    const auto token = [&]() {
        while (at < bytes.size() && (isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
        const size_t start = at;
        while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    const std::string magic = token();
    if (magic != "P6" && magic != "P5")
        return false;
    image.width = std::stoi(token());
    image.height = std::stoi(token());
    image.maxValue = std::stoi(token());
    ++at;
    const size_t channels = magic == "P6" ? 3 : 1;
    const size_t bytesPerSample = image.maxValue > 255 ? 2 : 1;
    const size_t count = size_t(image.width) * size_t(image.height) * channels;
    if (bytes.size() < at + count * bytesPerSample)
        return false;
    image.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + i * bytesPerSample);
        image.samples[i] = bytesPerSample == 2 ? (unsigned(p[0]) << 8 | p[1]) : p[0];
    }
    return true;
}

// The picture's colours, top row first, as ppm: gives them.
inline Rgb ColoursOf(const COIPImage& image)
{
    Rgb rgb;
    rgb.width = static_cast<int>(image.GetWidth());
    rgb.height = static_cast<int>(image.GetHeight());
    for (DWORD y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x) {
            RGBQUAD colour{};
            image.GetPixelColorUnchecked(x, y, &colour);
            rgb.samples.insert(rgb.samples.end(), {colour.rgbRed, colour.rgbGreen, colour.rgbBlue});
        }
    return rgb;
}

inline void WritePpm(const std::string& path, int width, int height, unsigned seed)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::mt19937 random(seed);
    for (int i = 0; i < width * height * 3; ++i)
        out.put(static_cast<char>(random() & 0xFF));
}

}  // namespace oip_test

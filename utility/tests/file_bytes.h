// Whole files as byte vectors, for tests that compare what the typed files
// put on disk with what an independent tool reads or writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win_types.h"

using Bytes = std::vector<BYTE>;

inline Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Version data compiled into our own binaries, in place of version resources.
// qm_set_version_info() (cmake/QmVersionInfo.cmake) places a version block in
// an ELF note ("Quillmoss", type 1) of the binary; the readers below find it
// in a program file on disk without running it, with the Win32 version API's
// names and meaning.
//
// Block layout (little-endian, every part 4-byte aligned):
//   header (16 bytes): "QMVI", total size, translation count (16 bits),
//     string count (16 bits), reserved;
//   VS_FIXEDFILEINFO (52 bytes);
//   translations: language and code page, 16 bits each;
//   strings: lengths of table name, key and value (16 bits each, without
//     terminator) and a reserved 16 bits, then the three texts each with a
//     terminator, padded to 4 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/win_types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000u;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003Fu;
constexpr DWORD VFT_UNKNOWN = 0;
constexpr DWORD VFT_APP = 1;
constexpr DWORD VFT_DLL = 2;

// Size of the file's version block; 0 with the last error set when the file
// cannot be read (ERROR_FILE_NOT_FOUND ...), is no ELF file
// (ERROR_BAD_EXE_FORMAT) or holds no version data (ERROR_NOT_FOUND).
// `handle` (optional) is set to 0.
DWORD GetFileVersionInfoSize(const char* path, DWORD* handle);
// Copies the block (at most `length` bytes) into `data`.
BOOL GetFileVersionInfo(const char* path, DWORD handle, DWORD length, void* data);
// Looks up "\" (the VS_FIXEDFILEINFO), "\VarFileInfo\Translation" (the
// translation array, its size in bytes) or "\StringFileInfo\<table>\<key>"
// (the value text, its length in characters with the terminator); table and
// key match without case. FALSE when the block holds no such value.
BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* length);

namespace qm::platform {

inline constexpr char kVersionNoteOwner[] = "Quillmoss";
inline constexpr uint32_t kVersionNoteType = 1;
inline constexpr size_t kVersionBlockHeaderSize = 16;

struct VersionString {
    std::string_view key;
    std::string_view value;
};

// Where the block compiled into this binary lies.
struct VersionBlockRef {
    const unsigned char* data;
    size_t size;
};

// The block compiled into the binary this code is linked into; none when the
// binary was built without qm_set_version_info().
std::optional<std::span<const unsigned char>> ThisModuleVersionBlock();

// The version block inside an ELF file's notes; none when absent.
std::optional<std::span<const unsigned char>> FindVersionNote(std::span<const unsigned char> noteSection);

constexpr VS_FIXEDFILEINFO MakeFixedFileInfo(const DWORD (&fileVersion)[4], const DWORD (&productVersion)[4],
                                             DWORD fileType)
{
    return VS_FIXEDFILEINFO{VS_FFI_SIGNATURE,
                            VS_FFI_STRUCVERSION,
                            (fileVersion[0] << 16) | (fileVersion[1] & 0xFFFF),
                            (fileVersion[2] << 16) | (fileVersion[3] & 0xFFFF),
                            (productVersion[0] << 16) | (productVersion[1] & 0xFFFF),
                            (productVersion[2] << 16) | (productVersion[3] & 0xFFFF),
                            VS_FFI_FILEFLAGSMASK,
                            0,
                            0,
                            fileType,
                            0,
                            0,
                            0};
}

constexpr size_t PaddedTo4(size_t size) { return (size + 3) & ~static_cast<size_t>(3); }

constexpr size_t VersionStringSize(std::string_view table, const VersionString& entry)
{
    return PaddedTo4(8 + table.size() + 1 + entry.key.size() + 1 + entry.value.size() + 1);
}

constexpr size_t VersionBlockSize(std::string_view table, std::span<const VersionString> strings)
{
    size_t size = kVersionBlockHeaderSize + sizeof(VS_FIXEDFILEINFO) + 4;  // one translation
    for (const VersionString& entry : strings)
        size += VersionStringSize(table, entry);
    return size;
}

// Builds the block of one string table (named by language and code page as
// eight hex digits, e.g. "040904B0") at compile time.
template <size_t Size>
constexpr std::array<unsigned char, Size> BuildVersionBlock(const VS_FIXEDFILEINFO& fixed, std::string_view table,
                                                            WORD language, WORD codePage,
                                                            std::span<const VersionString> strings)
{
    std::array<unsigned char, Size> block{};
    size_t at = 0;
    auto put8 = [&](unsigned value) { block[at++] = static_cast<unsigned char>(value); };
    auto put16 = [&](unsigned value) {
        put8(value & 0xFF);
        put8((value >> 8) & 0xFF);
    };
    auto put32 = [&](DWORD value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    auto putText = [&](std::string_view text) {
        for (char ch : text)
            put8(static_cast<unsigned char>(ch));
        put8(0);
    };
    put8('Q');
    put8('M');
    put8('V');
    put8('I');
    put32(static_cast<DWORD>(Size));
    put16(1);
    put16(static_cast<unsigned>(strings.size()));
    put32(0);
    for (DWORD value : {fixed.dwSignature, fixed.dwStrucVersion, fixed.dwFileVersionMS, fixed.dwFileVersionLS,
                        fixed.dwProductVersionMS, fixed.dwProductVersionLS, fixed.dwFileFlagsMask, fixed.dwFileFlags,
                        fixed.dwFileOS, fixed.dwFileType, fixed.dwFileSubtype, fixed.dwFileDateMS,
                        fixed.dwFileDateLS})
        put32(value);
    put16(language);
    put16(codePage);
    for (const VersionString& entry : strings) {
        const size_t end = at + VersionStringSize(table, entry);
        put16(static_cast<unsigned>(table.size()));
        put16(static_cast<unsigned>(entry.key.size()));
        put16(static_cast<unsigned>(entry.value.size()));
        put16(0);
        putText(table);
        putText(entry.key);
        putText(entry.value);
        while (at < end)
            put8(0);
    }
    return block;
}

}  // namespace qm::platform

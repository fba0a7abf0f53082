// The seal after the last field of each configuration file: "QMCF" then a
// CRC-32 of every byte before it. The files have no header and a reader
// gives each field it cannot read its default, so without the seal a file
// damaged in the middle reads as garbage values taken for settings. A file
// without a seal (from an earlier release) is read as before unless it ends
// inside a field; one whose seal does not match is damaged and none of its
// values is used. Readers of an
// earlier release stop after their last field, before the seal.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPReplacingFile;

constexpr uint32_t kConfigurationSealMagic = 0x46434D51;  // "QMCF"

enum class ConfigurationSeal { none, sound, broken };

// What the file at path ends with; none also when it cannot be read.
ConfigurationSeal CheckConfigurationSeal(const char* path);
// The size of the file at path, -1 when it cannot be read.
int64_t ConfigurationFileLength(const char* path);
// A file is damaged when its seal does not match, or when it has none and
// ends inside a field: an earlier release's file ends where a field ends, a
// sealed file cut short mostly does not.
bool IsDamagedConfigurationFile(const char* path, bool cutInsideAField);
// Appends the seal of the bytes collected so far.
BOOL WriteConfigurationSeal(COSPReplacingFile& file);
// Keeps the damaged file beside it (its name with "DAMAGED" after its
// extension), warns with the file's name, and leaves the report in
// OSPLastError; the kept copy's path, empty when none could be made.
CString ReportDamagedConfigurationFile(const char* path, BOOL show);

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
#include <string>

#include "platform/afx.h"

class COSPReplacingFile;

constexpr uint32_t kConfigurationSealMagic = 0x46434D51;  // "QMCF"
constexpr const char* kLastSealedSuffix = "LAST";

enum class ConfigurationSeal { none, sound, broken };

// What the file at path ends with; none also when it cannot be read.
ConfigurationSeal CheckConfigurationSeal(const char* path);
// The size of the file at path, -1 when it cannot be read.
int64_t ConfigurationFileLength(const char* path);
// Where a reader of the fields stopped: whether the file ended inside a
// field, and the offset after the last field it read.
struct ConfigurationReadEnd {
    bool cutInsideAField = false;
    int64_t endOfFields = 0;
};
// What is wrong with the file at path, for the report ("its seal does not
// match its contents"); empty when it is sound or an earlier release's file.
CString ConfigurationFileDamage(const char* path, const ConfigurationReadEnd& end);
// Appends the seal of the bytes collected so far.
BOOL WriteConfigurationSeal(COSPReplacingFile& file);
// The file's sealed bytes as this program wrote them (or read them back
// sound): kept beside it, so that a later cut of it, seal and all, is told
// from an earlier release's shorter file.
void KeepLastSealedConfiguration(const char* path, const std::string& bytes);
// The same, from the file as it is now on the disk, when it is sealed and
// sound and its copy differs.
void KeepLastSealedConfiguration(const char* path);
// Keeps the damaged file beside it (its name with "DAMAGED" after its
// extension), warns with the file's name and the damage, and leaves the
// report in OSPLastError; the kept copy's path, empty when none could be
// made. A damage is reported once: while the file stays as it was when
// first reported, later reads in this process make no second copy and show
// no second warning (the preview read of start-up shows none at all).
CString ReportDamagedConfigurationFile(const char* path, const CString& damage, BOOL show);
// A file in a configuration file's place that is not the program's own (a
// link, another user's file, one others may write) is neither read nor
// written: says so once per process, naming it, and leaves the text in
// OSPLastError. FALSE when the file is the program's own.
BOOL ReportRefusedConfigurationFile(const char* path, BOOL show);

/*
 * Decides whether a configuration file is whole and handles one that is not. SealOf judges the
 * last eight bytes; ConfigurationFileDamage adds checks for files without a recognisable seal,
 * using the place where the field reader stopped and the copy that KeepLastSealedConfiguration
 * left beside the file. A writer calls WriteConfigurationSeal after its last field and before it
 * commits. The two Report functions put their text in OSPLastError and limit how often a warning
 * box appears, one through g_reported and its lock, the other through a set of its own.
 */
#include "configuration_seal.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/data_folders.h"
#include "platform/file_system.h"
#include "utility/crc32.h"
#include "utility/file_names.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/replacing_file.h"
#include "utility/translator.h"

namespace {

uint32_t Crc32(const char* bytes, size_t count) { return OSPCrc32(bytes, count); }

// A null path, a file that cannot be opened and an empty file all give the same empty string,
// which SealOf rates as none.
std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The magic and the CRC are read in the machine's own byte order. In a file of 1008 bytes the CRC
// covers the first 1000. A change in the magic itself gives none and not broken, so a caller needs
// more than this result to tell a damaged seal from an absent one.
ConfigurationSeal SealOf(const std::string& bytes)
{
    if (bytes.size() < 8)
        return ConfigurationSeal::none;
    uint32_t magic = 0, stored = 0;
    std::memcpy(&magic, bytes.data() + bytes.size() - 8, 4);
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    if (magic != kConfigurationSealMagic)
        return ConfigurationSeal::none;
    return Crc32(bytes.data(), bytes.size() - 8) == stored ? ConfigurationSeal::sound : ConfigurationSeal::broken;
}

// The suffix follows the whole name, extension included: "A.CFG" has its copy in "A.CFGLAST".
CString LastSealedPath(const char* path) { return CString(path) + kLastSealedSuffix; }

// The damaged files reported in this process, each as it was when reported
// (its size and time), with the copy kept of it and whether the warning was
// shown.
struct ReportedDamage {
    int64_t size = -1;
    std::filesystem::file_time_type time;
    CString kept;
    bool shown = false;
};
// Guards g_reported. It is held for the lookup and for the update, but not while the file is
// copied or the message box is open, so other threads do not wait for the user.
std::mutex g_reportedLock;
std::map<std::string, ReportedDamage> g_reported;

}  // namespace

ConfigurationSeal CheckConfigurationSeal(const char* path) { return SealOf(ReadWholeFile(path)); }

int64_t ConfigurationFileLength(const char* path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path ? path : "", error);
    return error ? -1 : static_cast<int64_t>(size);
}

// A matching seal settles the question before end is looked at; the checks after the switch are
// for files without a recognisable seal. The values in end must come from reading this same file,
// since they are compared with its size.
CString ConfigurationFileDamage(const char* path, const ConfigurationReadEnd& end)
{
    const std::string bytes = ReadWholeFile(path);
    switch (SealOf(bytes)) {
    case ConfigurationSeal::sound: return CString();
    case ConfigurationSeal::broken: return OSPTranslate("its seal does not match its contents");
    case ConfigurationSeal::none: break;
    }
    // No file this program or an earlier release writes is empty.
    if (bytes.empty())
        return OSPTranslate("it is empty");
    if (end.cutInsideAField)
        return OSPTranslate("it ends inside a field");
    // An earlier release's file ends with its last field, and every later
    // one seals what it writes: bytes after the fields were a seal.
    if (end.endOfFields >= 0 && static_cast<uint64_t>(end.endOfFields) < bytes.size())
        return OSPTranslate("its seal is damaged");
    // An earlier release's shorter file is not the start of this program's,
    // unless it wrote back every field unchanged: what lacks only the seal
    // is taken for that release's.
    const std::string last = ReadWholeFile(LastSealedPath(path));
    // With a last copy of 1008 bytes, a file holding its first 1000 lacks just the seal: 1000 + 8
    // is not below 1008, so it passes. One holding the first 999 is reported as cut. The copy must
    // itself be sound to count as evidence.
    if (bytes.size() + 8 < last.size() && last.compare(0, bytes.size(), bytes) == 0 &&
        SealOf(last) == ConfigurationSeal::sound) {
        CString text;
        text.Format(OSPTranslateFormat("it is cut short: it holds only the first %llu of the %llu bytes written to it")
                        .GetString(),
                    static_cast<unsigned long long>(bytes.size()), static_cast<unsigned long long>(last.size()));
        return text;
    }
    return CString();
}

BOOL WriteConfigurationSeal(COSPReplacingFile& file)
{
    // Fields still in the buffer must reach the collected bytes first, or the CRC would leave them
    // out. The CRC is also taken before the first Write, so that it does not cover the seal
    // itself.
    if (!file.FlushBuffer())
        return FALSE;
    const std::string& bytes = file.GetBytes();
    const uint32_t crc = Crc32(bytes.data(), bytes.size());
    return file.Write(static_cast<unsigned int>(kConfigurationSealMagic)) && file.Write(static_cast<unsigned int>(crc));
}

// Takes the bytes as given without checking their seal, so the caller must pass sealed ones. A
// copy that is already equal is not written again.
void KeepLastSealedConfiguration(const char* path, const std::string& bytes)
{
    const CString copyPath = LastSealedPath(path);
    if (ReadWholeFile(copyPath) == bytes)
        return;
    // Replaced whole, so that a reader never compares with half a copy; a
    // copy that cannot be written only leaves cuts of the file unnoticed.
    COSPReplacingFile copy;
    if (copy.OpenReplace(copyPath) &&
        copy.WriteBytes(bytes.data(), static_cast<unsigned int>(bytes.size())) == static_cast<int>(bytes.size()))
        copy.Commit();
}

void KeepLastSealedConfiguration(const char* path)
{
    const std::string bytes = ReadWholeFile(path);
    // A damaged or unsealed file must not replace the copy, which ConfigurationFileDamage needs as
    // its record of the last sound state.
    if (SealOf(bytes) == ConfigurationSeal::sound)
        KeepLastSealedConfiguration(path, bytes);
}

CString ReportDamagedConfigurationFile(const char* path, const CString& damage, BOOL show)
{
    std::error_code error;
    const int64_t size = ConfigurationFileLength(path);
    const auto time = std::filesystem::last_write_time(path ? path : "", error);
    ReportedDamage seen;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(g_reportedLock);
        auto found = g_reported.find(path ? path : "");
        // Size and time must both match. A file that changed since its last report counts as new
        // damage: seen keeps its defaults, so the file gets its own copy and may warn again.
        known = found != g_reported.end() && found->second.size == size && found->second.time == time;
        if (known)
            seen = found->second;
    }
    CString kept = seen.kept;
    if (!known) {
        CString folder, base, extension;
        OSPSplitPathParts(path, folder, base, extension);
        // An extension "CFG", with or without a leading dot, becomes "CFGDAMAGED".
        CString keptExtension = extension;
        keptExtension.TrimLeft('.');
        keptExtension += "DAMAGED";
        kept = OSPMakeUniqueFilePath(folder, base, keptExtension);
        // TRUE makes the copy fail rather than overwrite an existing file. After a failure the
        // report goes on without naming a kept copy.
        if (!CopyFile(path, kept, TRUE))
            kept.Empty();
    }
    CString text;
    text.Format(OSPTranslateFormat("The configuration file '%s' is damaged: %s. None of its settings were used; the "
                                   "program goes on with the settings it had before (the defaults at start-up).")
                    .GetString(),
                path, damage.GetString());
    if (!kept.IsEmpty()) {
        CString keptText;
        keptText.Format(OSPTranslateFormat("\n\nThe file as it was found is kept as '%s'.").GetString(), kept.GetString());
        text += keptText;
    }
    OSPLastError = text;
    // A call with show FALSE records the kept copy but leaves shown false, so a later call with
    // show TRUE still warns, naming that same copy.
    const bool showNow = show && !seen.shown;
    {
        std::lock_guard<std::mutex> lock(g_reportedLock);
        g_reported[path ? path : ""] = ReportedDamage{size, time, kept, seen.shown || showNow};
    }
    // The text is passed as an argument and not as the format, because a path in it may contain
    // percent signs.
    if (showNow)
        OSPMessageBoxWarning(OSPTranslate("Damaged Configuration File"), "%s", text.GetString());
    return kept;
}

// OSPLastError is set on every refused call, while the box appears once for each path. A call with
// show FALSE does not enter the path in the set, so it does not use up that one warning.
BOOL ReportRefusedConfigurationFile(const char* path, BOOL show)
{
    const std::string refusal = qm::platform::DataFileRefusal(path ? path : "");
    if (refusal.empty())
        return FALSE;
    CString text;
    // No full stop follows the %s: the refusal text has to complete the first sentence itself.
    text.Format(OSPTranslateFormat("The configuration file %s None of its settings were used: the program goes on "
                                   "with the settings it had before (the defaults at start-up) and cannot keep a "
                                   "change to them until the file is the program user's own again.")
                    .GetString(),
                refusal.c_str());
    OSPLastError = text;
    static std::mutex shownLock;
    static std::set<std::string> shown;
    bool first = false;
    if (show) {
        std::lock_guard<std::mutex> lock(shownLock);
        first = shown.insert(path ? path : "").second;
    }
    if (first)
        OSPMessageBoxWarning(OSPTranslate("Configuration File Refused"), "%s", text.GetString());
    return TRUE;
}

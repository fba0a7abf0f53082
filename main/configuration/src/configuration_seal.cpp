#include "configuration_seal.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_system.h"
#include "utility/file_names.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/replacing_file.h"
#include "utility/translator.h"

namespace {

uint32_t Crc32(const char* bytes, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

ConfigurationSeal CheckConfigurationSeal(const char* path)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 8)
        return ConfigurationSeal::none;
    uint32_t magic = 0, stored = 0;
    std::memcpy(&magic, bytes.data() + bytes.size() - 8, 4);
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    if (magic != kConfigurationSealMagic)
        return ConfigurationSeal::none;
    return Crc32(bytes.data(), bytes.size() - 8) == stored ? ConfigurationSeal::sound : ConfigurationSeal::broken;
}

int64_t ConfigurationFileLength(const char* path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path ? path : "", error);
    return error ? -1 : static_cast<int64_t>(size);
}

bool IsDamagedConfigurationFile(const char* path, bool cutInsideAField)
{
    switch (CheckConfigurationSeal(path)) {
    case ConfigurationSeal::sound: return false;
    case ConfigurationSeal::broken: return true;
    case ConfigurationSeal::none: return cutInsideAField;
    }
    return true;
}

BOOL WriteConfigurationSeal(COSPReplacingFile& file)
{
    if (!file.FlushBuffer())
        return FALSE;
    const std::string& bytes = file.GetBytes();
    const uint32_t crc = Crc32(bytes.data(), bytes.size());
    return file.Write(static_cast<unsigned int>(kConfigurationSealMagic)) && file.Write(static_cast<unsigned int>(crc));
}

CString ReportDamagedConfigurationFile(const char* path, BOOL show)
{
    CString folder, base, extension;
    OSPSplitPathParts(path, folder, base, extension);
    CString keptExtension = extension;
    keptExtension.TrimLeft('.');
    keptExtension += "DAMAGED";
    CString kept = OSPMakeUniqueFilePath(folder, base, keptExtension);
    if (!CopyFile(path, kept, TRUE))
        kept.Empty();
    CString text;
    text.Format(OSPTranslateFormat("The configuration file '%s' is damaged: it does not read back as it was written. "
                                   "None of its settings were used; the program goes on with the settings it had "
                                   "before (the defaults at start-up).")
                    .GetString(),
                path);
    if (!kept.IsEmpty()) {
        CString keptText;
        keptText.Format(OSPTranslateFormat("\n\nThe file as it was found is kept as '%s'.").GetString(), kept.GetString());
        text += keptText;
    }
    OSPLastError = text;
    if (show)
        OSPMessageBoxWarning(OSPTranslate("Damaged Configuration File"), "%s", text.GetString());
    return kept;
}

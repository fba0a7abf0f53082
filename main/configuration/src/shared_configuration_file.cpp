// The shared configuration file: "<Configs>/Configuration.PUBCFG", the same
// for every workstation that shares the Configs folder. Not locked; a change
// is noticed by its file status.
#include "configuration/program_configuration.h"

#include <cerrno>
#include "configuration_field_io.h"
#include "configuration_layouts.h"
#include "configuration_seal.h"
#include "platform/crt_file.h"
#include "utility/id_masker.h"
#include "utility/paths_status.h"
#include "utility/replacing_file.h"

namespace {
constexpr int kSharedConfigurationFileFileBufferSize = 51200;
}

BOOL CProgramConfiguration::ReadSharedConfiguration()
{
    m_sharedFileLoaded = TRUE;
    const CString path = GetSharedConfigurationFilePath();
    const CProgramConfigurationFields before = *this;
    CProgramConfigurationFields fields = before;
    COSPBufferedFile file(kSharedConfigurationFileFileBufferSize);
    const bool exists = OSPFileExists(path);
    if (exists && !file.OpenRead(path, _SH_DENYNO)) {
        // Keep what we have rather than take defaults; a file that is not the
        // program's own is named to the operator.
        ReportRefusedConfigurationFile(path, TRUE);
        return FALSE;
    }
    CConfigurationFieldReader reader(file, exists ? ConfigurationFileLength(path) : -1);
    VisitSharedFields(fields, reader);
    const ConfigurationReadEnd end{reader.CutInsideAField(), file.GetPosition()};
    file.Close();
    // A damaged shared file could switch on a permission or an option for
    // every workstation: none of its values is taken.
    const CString damage = exists ? ConfigurationFileDamage(path, end) : CString();
    if (!damage.IsEmpty()) {
        ReportDamagedConfigurationFile(path, damage, TRUE);
        fields = before;
    } else if (exists) {
        KeepLastSealedConfiguration(path);
    }

    COSPIDMasker& masker = OSPGetIDMasker();
    masker.SetEnabled(fields.m_maskIds == 1);
    masker.SetMaskChar(static_cast<char>(fields.m_maskCharacter));
    masker.SetVisibleDigits(fields.m_maskVisibleDigits);
    if (fields.m_dicomPrintRenderSize[0] < 1000 || fields.m_dicomPrintRenderSize[1] < 1000)
        fields.m_dicomPrintRenderSize = {2500, 2500};
    if (fields.m_htmlStartScreenFile.IsEmpty()) {
        for (const char* name : {"Startup.HTM", "HelskStartup.HTM"}) {
            CString candidate;
            candidate.Format("%s/%s", GetBinFolder().GetString(), name);
            if (OSPFileExists(candidate)) {
                fields.m_htmlStartScreenFile = candidate;
                break;
            }
        }
    }
    Assign(fields);
    m_sharedStatus.Set(path);
    return TRUE;
}

BOOL CProgramConfiguration::WriteSharedConfiguration() { return WriteSharedFile(GetSharedConfigurationFilePath()); }

BOOL CProgramConfiguration::WriteSharedFile(const char* path)
{
    COSPReplacingFile file;
    if (!file.OpenReplace(path))
        return ConfigurationWriteFailed(path, errno);
    CConfigurationFieldWriter writer(file);
    VisitSharedFields(*this, writer);
    if (!writer.Succeeded() || !WriteConfigurationSeal(file) || !file.FlushBuffer())
        return ConfigurationWriteFailed(path, errno);
    const std::string written = file.GetBytes();
    errno = 0;
    const BOOL replaced = file.Commit();
    const int error = errno;
    if (replaced)
        KeepLastSealedConfiguration(path, written);
    m_sharedStatus.Set(path);
    return replaced ? TRUE : ConfigurationWriteFailed(path, error);
}

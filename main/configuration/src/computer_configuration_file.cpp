// The per-computer configuration file: "<Configs>/<NAME>_Configuration.CFG".
#include "configuration/program_configuration.h"

#include <cerrno>
#include <cstring>
#include "configuration/interface_look.h"
#include "configuration/primary_network_address.h"
#include "configuration_field_io.h"
#include "configuration_layouts.h"
#include "configuration_seal.h"
#include "controls/teeth_selection_functions.h"
#include "platform/crt_file.h"
#include "platform/known_folders.h"
#include "utility/paths_status.h"
#include "utility/replacing_file.h"
#include "utility/translator.h"

namespace {
constexpr int kFileBufferSize = 51200;
}  // namespace

BOOL CProgramConfiguration::ReadComputerConfiguration(const char* path, BOOL forUse)
{
    m_computerFileLoaded = TRUE;
    // This store's own lock keeps every other opener out, itself included.
    const bool ownLocked = m_computerLock.IsLocked() && m_computerStatus.path == path;
    if (ownLocked)
        UnlockComputerFile();

    const CProgramConfigurationFields before = *this;
    CProgramConfigurationFields fields = before;
    COSPBufferedFile file(kFileBufferSize);
    const bool exists = OSPFileExists(path);
    const bool opened = exists && file.OpenRead(path, _SH_DENYNO);
    if (exists && !opened) {
        // A file that is there but cannot be opened is not a missing one: its
        // settings must not be replaced by defaults. One that is not the
        // program's own is named to the operator.
        ReportRefusedConfigurationFile(path, forUse);
        if (ownLocked)
            LockComputerFile();
        return FALSE;
    }
    CConfigurationFieldReader reader(file, exists ? ConfigurationFileLength(path) : -1);
    VisitComputerFields(fields, reader);
    const ConfigurationReadEnd end{reader.CutInsideAField(), file.GetPosition()};
    file.Close();
    const CString damage = exists ? ConfigurationFileDamage(path, end) : CString();
    if (!damage.IsEmpty()) {
        ReportDamagedConfigurationFile(path, damage, forUse);
        fields = before;
    } else if (exists) {
        KeepLastSealedConfiguration(path);
    }
    if (ownLocked)
        LockComputerFile();

    ++fields.m_loadCounter;
    if (forUse)
        ApplyPrimaryNetworkAddress(fields);
    if (fields.m_imageDatabaseFolder.IsEmpty())
        fields.m_imageDatabaseFolder.Format("%s/%s", GetRootFolder().GetString(), qm::platform::kDatabasesFolderName);
    if (fields.m_fallBinFolder.CompareNoCase("%App%\\KRMFallbin") == 0)
        fields.m_fallBinFolder = "%App%\\Fallbin";
    else if (fields.m_fallBinFolder.IsEmpty())
        fields.m_fallBinFolder = "%ProgramData%\\KRM\\Fallbin";
    listLowerTeethReversed = fields.m_listLowerTeethReversed != 0;
    Assign(fields);
    if (forUse && this == &theConfiguration)
        PublishInterfaceLook(fields);
    if (m_computerStatus.path == path)
        m_computerStatus.Refresh();
    return TRUE;
}

BOOL CProgramConfiguration::WriteComputerConfiguration() { return WriteComputerFile(GetConfigurationFilePath()); }

BOOL CProgramConfiguration::WriteComputerFile(const char* path)
{
    // Another workstation of the same name (or a second copy of the program)
    // holding the file keeps this one from overwriting its settings.
    if (m_lockingFile && !m_computerLock.IsLocked() && !LockComputerFile())
        return ConfigurationWriteFailed(path, errno ? errno : EBUSY);
    COSPReplacingFile file;
    if (!file.OpenReplace(path))
        return ConfigurationWriteFailed(path, errno);
    CConfigurationFieldWriter writer(file);
    VisitComputerFields(*this, writer);
    if (!writer.Succeeded() || !WriteConfigurationSeal(file) || !file.FlushBuffer())
        return ConfigurationWriteFailed(path, errno);
    const std::string written = file.GetBytes();
    errno = 0;
    const BOOL replaced = file.Commit();
    const int error = errno;
    if (replaced)
        KeepLastSealedConfiguration(path, written);
    // The old lock holds the replaced file; the new file takes it over.
    if (m_lockingFile)
        LockComputerFile();
    m_computerStatus.Set(path);
    return replaced ? TRUE : ConfigurationWriteFailed(path, error);
}

BOOL ConfigurationWriteFailed(const char* path, int error)
{
    CString reason;
    reason.Format(OSPTranslate("The file \"%s\" could not be written: %s.").GetString(), path,
                  error ? std::strerror(error) : OSPTranslate("the write did not complete").GetString());
    OSPLastError = reason;
    return FALSE;
}

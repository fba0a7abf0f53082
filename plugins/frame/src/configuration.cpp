/*
 * Builds the paths of a plug-in's settings and moves the record between a configuration's own file
 * and the DEFAULT file. GetFileName only formats a path, while GetFilePath may also create the
 * file when loading. With Fixed naming the DEFAULT operations answer FALSE and touch no file.
 */
#include "plugin_frame/configuration.h"

#include "platform/file_system.h"
#include "utility/paths_status.h"

namespace qm::plugin_frame {

namespace {
constexpr int kDefaultFileBuffer = 51200;
}

CConfiguration::CConfiguration(Naming naming, const char* text) : m_naming(naming)
{
    if (naming == Naming::Named)
        m_pluginName = text ? text : "";
    else
        m_fixedName = text ? text : "";
}

BOOL CConfiguration::SetStorageDirectory(const char* configsFolder, const char* configurationName)
{
    // Stored before the check, because the file's path is formatted from these two texts.
    m_configsFolder = configsFolder ? configsFolder : "";
    m_configurationName = configurationName ? configurationName : "";
    return IsUnchanged();
}

void CConfiguration::GetFileName(CString& path)
{
    if (m_naming == Naming::Named)
        path.Format("%s/%s_%s_IADLL.DAT", static_cast<const char*>(m_configsFolder),
                    static_cast<const char*>(m_configurationName), static_cast<const char*>(m_pluginName));
    else
        path.Format("%s/%s_%s", static_cast<const char*>(m_configsFolder),
                    static_cast<const char*>(m_configurationName), static_cast<const char*>(m_fixedName));
}

void CConfiguration::GetFilePath(CString& path, BOOL forLoading)
{
    GetFileName(path);
    if (m_naming != Naming::Named || !forLoading)
        return;
    // An existing settings file is never replaced by the defaults; if neither file exists, path
    // still names the configuration's own file.
    if (!OSPFileExists(path)) {
        const CString defaults = GetDefaultFilePath();
        if (OSPFileExists(defaults))
            CopyFile(defaults, path, FALSE);
    }
}

CString CConfiguration::GetDefaultFilePath() const
{
    CString path;
    path.Format("%s/DEFAULT_%s_IADLL.DAT", static_cast<const char*>(m_configsFolder),
                static_cast<const char*>(m_pluginName));
    return path;
}

BOOL CConfiguration::DefaultFileExists() const
{
    return m_naming == Naming::Named && OSPFileExists(GetDefaultFilePath());
}

BOOL CConfiguration::SaveAsDefault()
{
    // Save must succeed first, since the copy is made from the file on disk; a failed save leaves
    // the DEFAULT file as it was.
    if (m_naming != Naming::Named || !Save())
        return FALSE;
    CString path;
    GetFileName(path);
    // FALSE lets the copy replace an older DEFAULT file.
    return CopyFile(path, GetDefaultFilePath(), FALSE);
}

BOOL CConfiguration::LoadDefault()
{
    if (m_naming != Naming::Named)
        return FALSE;
    COSPBufferedFile file(kDefaultFileBuffer);
    if (!file.OpenRead(GetDefaultFilePath(), _SH_DENYNO))
        return FALSE;
    const BOOL result = Read(file);
    file.Close();
    return result;
}

}  // namespace qm::plugin_frame

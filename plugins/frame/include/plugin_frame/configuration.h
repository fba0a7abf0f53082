// The settings object of a plug-in: a shared file in the host's configs
// folder, one per configuration. Named plug-ins keep "<configuration>_<name>_IADLL.DAT"
// and one DEFAULT file for all configurations of the folder, which a
// configuration's first use copies; fixed ones use "<configuration>_<fixed text>".
// Each plug-in derives its record's Read and Write.
#pragma once

#include "platform/afx.h"
#include "utility/shared_file.h"

namespace qm::plugin_frame {

class CConfiguration : public COSPSharedFile {
public:
    enum class Naming { Named, Fixed };

    // Named: text is the plug-in name; Fixed: text is the file name's tail.
    CConfiguration(Naming naming, const char* text);

    // Stores the two texts and reloads when the settings file changed on
    // disk since the last load or save (or does not exist).
    BOOL SetStorageDirectory(const char* configsFolder, const char* configurationName);

    void GetFileName(CString& path) override;
    // For loading, a missing settings file is first copied from the DEFAULT
    // file when there is one.
    void GetFilePath(CString& path, BOOL forLoading) override;

    CString GetDefaultFilePath() const;
    BOOL DefaultFileExists() const;
    // Saves the settings and copies them over the DEFAULT file.
    BOOL SaveAsDefault();
    // Reads the DEFAULT file into the record; the remembered time stays, so
    // the next save writes these values to the configuration's own file.
    BOOL LoadDefault();

    const CString& GetConfigsFolder() const { return m_configsFolder; }
    const CString& GetConfigurationName() const { return m_configurationName; }
    const CString& GetPluginName() const { return m_pluginName; }
    void SetPluginName(const char* name) { m_pluginName = name ? name : ""; }

private:
    Naming m_naming;
    CString m_configsFolder;
    CString m_configurationName;
    CString m_pluginName;
    CString m_fixedName;
};

}  // namespace qm::plugin_frame

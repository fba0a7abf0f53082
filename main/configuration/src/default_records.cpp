/*
 * Keeps a set of defaults beside the program's own settings, as two files in the configurations
 * folder: one for the computer configuration and one for the capture switches. The Set functions
 * copy the current files to the defaults, asking before they overwrite, and the Assign functions
 * load the defaults into the running program and save them as its own.
 * UseDefaultConfigurationOnFirstRun copies the files directly, and only while the program has no
 * configuration file yet.
 */
#include "configuration/default_records.h"

#include <fstream>
#include <iterator>
#include <string>

#include "configuration/ixdll_switches.h"
#include "configuration/program_configuration.h"
#include "configuration/site_defaults.h"
#include "platform/replace_file.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"

namespace {

constexpr const char* kCannotSetCaption = "Unable To Set The Default Configuration";
constexpr const char* kCannotSetText =
    "The default configuration could not be set.  The default configuration file or this application's "
    "configuration file may be locked";
constexpr const char* kUseDefaultCaption = "Use Default Configuration";

// The whole source in place of the target, or the target untouched.
bool CopyWhole(const char* source, const char* target)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    // The source is read to its end before the target is touched, so a read error leaves the old
    // target in place.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    return qm::platform::ReplaceFileContents(target, bytes.data(), bytes.size());
}

BOOL AskOverwrite()
{
    return OSPMessageBoxYesNo("A Default Configuration Has Already Been Set",
                              "A default configuration has already been set.  Do you want to overwrite the previous "
                              "set of defaults with this set of defaults?");
}

CString InConfigs(const char* name)
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetConfigsFolder().GetString(), name);
    return path;
}

}  // namespace

CString GetDefaultConfigurationPath() { return InConfigs("PRIVATEConfigDefaults.DATA"); }

CString GetCaptureSwitchDefaultsPath() { return InConfigs("IXDLLConfigDefaults.DATA"); }

BOOL DefaultConfigurationExists()
{
    // Before the configuration is pre-initialized this answers FALSE without looking at the disk,
    // so AssignDefaultConfiguration does nothing then.
    return theConfiguration.IsPreInitialized() && OSPFileExists(GetDefaultConfigurationPath());
}

BOOL ComputerConfigurationExists()
{
    // Answers TRUE before pre-initialization, the opposite of DefaultConfigurationExists, which
    // keeps UseDefaultConfigurationOnFirstRun from offering or copying anything at that stage.
    return !theConfiguration.IsPreInitialized() || OSPFileExists(theConfiguration.GetConfigurationFilePath());
}

BOOL CaptureSwitchDefaultsExist() { return OSPFileExists(GetCaptureSwitchDefaultsPath()); }

// Copies the file on the disk, so settings changed in memory but not yet written are not part of
// the defaults. Declining to overwrite gives FALSE without a warning.
BOOL SetDefaultConfiguration()
{
    if (!theConfiguration.IsPreInitialized())
        return FALSE;
    if (DefaultConfigurationExists() && !AskOverwrite())
        return FALSE;
    // The lock is released so that CopyWhole can open the file, and it is taken again before the
    // result is looked at, so a failed copy also leaves the file locked as before. A file that was
    // not locked stays unlocked.
    const bool wasLocked = theConfiguration.IsComputerFileLocked();
    theConfiguration.UnlockComputerFile();
    const bool copied = CopyWhole(theConfiguration.GetConfigurationFilePath(), GetDefaultConfigurationPath());
    if (wasLocked)
        theConfiguration.LockComputerFile();
    if (!copied) {
        OSPMessageBoxWarning(kCannotSetCaption, "%s", kCannotSetText);
        return FALSE;
    }
    return TRUE;
}

BOOL AssignDefaultConfiguration()
{
    if (!DefaultConfigurationExists())
        return FALSE;
    // The defaults are read into theConfiguration first and then written out as the computer's own
    // file, so the running program and its file both take them over.
    theConfiguration.ReadComputerConfiguration(GetDefaultConfigurationPath(), FALSE);
    return theConfiguration.WriteComputerConfiguration();
}

BOOL SetCaptureSwitchDefaults()
{
    if (CaptureSwitchDefaultsExist() && !AskOverwrite())
        return FALSE;
    if (!CopyWhole(theConfiguration.GetCaptureSwitchFilePath(), GetCaptureSwitchDefaultsPath())) {
        OSPMessageBoxWarning(kCannotSetCaption, "%s", kCannotSetText);
        return FALSE;
    }
    return TRUE;
}

BOOL AssignCaptureSwitchDefaults()
{
    if (!CaptureSwitchDefaultsExist())
        return FALSE;
    ICaptureSwitches& switches = GetCaptureSwitches();
    if (!switches.Load(GetCaptureSwitchDefaultsPath())) {
        OSPMessageBoxWarning(kCannotSetCaption, "%s", kCannotSetText);
        return FALSE;
    }
    return switches.Save();
}

// TRUE means there was nothing to do or the defaults were copied; FALSE means the user declined or
// a copy failed. It copies files without reading them into theConfiguration, so the configuration
// has to be read afterwards for the defaults to take effect.
BOOL UseDefaultConfigurationOnFirstRun()
{
    if (ComputerConfigurationExists() || !DefaultConfigurationExists())
        return TRUE;
    if (!UseDefaultsWithoutPrompt() &&
        !OSPMessageBoxYesNo("Assign The Default Configuration?",
                            "There is currently a default configuration that can be used for this application.  Did "
                            "you want to use the default configuration?"))
        return FALSE;
    if (!CopyWhole(GetDefaultConfigurationPath(), theConfiguration.GetConfigurationFilePath())) {
        OSPMessageBoxWarning(kUseDefaultCaption,
                             "The Configuration defaults could not be assigned to this application.  You may not "
                             "have the proper permissions to the configuration directory in order to perform this "
                             "operation.");
        return FALSE;
    }
    // The switch defaults are optional: without their file the configuration defaults alone are
    // enough for success.
    if (CaptureSwitchDefaultsExist() &&
        !CopyWhole(GetCaptureSwitchDefaultsPath(), theConfiguration.GetCaptureSwitchFilePath())) {
        OSPMessageBoxWarning(kUseDefaultCaption,
                             "The IXDLL defaults could not be assigned to this application.  You may not have the "
                             "proper permissions to the configuration directory in order to perform this operation.");
        return FALSE;
    }
    return TRUE;
}

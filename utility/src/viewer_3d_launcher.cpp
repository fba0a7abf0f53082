#include "utility/viewer_3d_launcher.h"

#include <string>
#include <vector>

#include "utility/application_locations.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/program_start.h"
#include "utility/translator.h"

namespace {

CString InFolder(const CString& folder)
{
    CString path = folder;
    if (!OSPEndsWithBackslash(path))
        path += "/";
    path += kOSPLumbriteProgramName;
    return path;
}

}  // namespace

CString OSPGetLumbritePath()
{
    CString beside = InFolder(OSPGetApplicationFolder());
    if (OSPIsExecutable(beside))
        return beside;
    if (OSPIsApplicationInstalled(kOSPLumbriteApplicationName)) {
        CString registered = InFolder(OSPGetApplicationLocation(kOSPLumbriteApplicationName));
        if (OSPIsExecutable(registered))
            return registered;
    }
    return CString();
}

BOOL OSPIsLumbriteInstalled() { return OSPGetLumbritePath().IsEmpty() ? FALSE : TRUE; }

BOOL OSPLaunchLumbrite(const char* filePath, BOOL waitForExit)
{
    const CString viewer = OSPGetLumbritePath();
    if (viewer.IsEmpty()) {
        OSPLastError = OSPTranslate("The Lumbrite application could not be found on this computer.  Please install "
                                    "the Lumbrite software and then retry the operation.");
        return FALSE;
    }
    const std::vector<std::string> arguments = {"/f", filePath != nullptr ? filePath : ""};
    return OSPStartProgram(viewer, arguments, OSPGetFolder(viewer), waitForExit);
}

BOOL OSPIsUnsavedVolume(const char* volumeFilePath)
{
    return volumeFilePath == nullptr || *volumeFilePath == '\0' ? TRUE : FALSE;
}

BOOL OSPLaunchLumbriteForVolume(const char* volumeFilePath, BOOL waitForExit)
{
    if (volumeFilePath == nullptr)
        return FALSE;
    if (OSPIsUnsavedVolume(volumeFilePath)) {
        OSPLastError = OSPTranslate("The selected CT volume is a new image and cannot be viewed until it has been "
                                    "saved to the database.");
        return FALSE;
    }
    return OSPLaunchLumbrite(volumeFilePath, waitForExit);
}

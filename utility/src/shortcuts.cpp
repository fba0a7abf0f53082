#include "utility/shortcuts.h"

#include <sys/stat.h>

#include <string>

#include "platform/known_folders.h"
#include "platform/replace_file.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

const char* const kNoFolderMessage =
    "Unable to obtain the resources necessary to create a local shortcut to this application.";
const char* const kNoLinkFolderMessage =
    "Unable to create the link path.  Please be sure that the disk is not write protected and that there is enough "
    "disk space to complete the operation.";
const char* const kNoResourcesMessage =
    "Unable to create the link path.  There were not enough resources available to complete the operation.";

bool HoldsControlCharacter(const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F)
            return true;
    }
    return false;
}

// A string value of a desktop entry: a backslash is written as "\\".
std::string EscapeValue(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// One argument of the Exec key: quoted, with '"', '`', '$' and '\' escaped
// inside the quotes and '%' doubled (field codes), before value escaping.
std::string QuoteExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeValue(quoted);
}

}  // namespace

CString OSPBuildDesktopEntry(const char* target, const char* name, const char* workingFolder)
{
    const std::string program = target != nullptr ? target : "";
    const std::string title = name != nullptr ? name : "";
    const std::string folder = workingFolder != nullptr ? workingFolder : "";
    if (program.empty() || title.empty() || HoldsControlCharacter(program.c_str()) ||
        HoldsControlCharacter(title.c_str()) || HoldsControlCharacter(folder.c_str()))
        return CString();
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Version=1.0\n";
    entry += "Name=" + EscapeValue(title) + "\n";
    entry += "Exec=" + QuoteExecArgument(program) + "\n";
    if (!folder.empty())
        entry += "Path=" + EscapeValue(folder) + "\n";
    entry += "Terminal=false\n";
    return CString(entry);
}

BOOL COSPShellShortcut::GetSpecialFolderPath(int csidl, CString& path) const
{
    path.Empty();
    char buffer[MAX_PATH] = {};
    HRESULT result = SHGetFolderPath(m_ownerWindow, csidl, nullptr, 0, buffer);
    if ((result != S_OK && result != S_FALSE) || buffer[0] == '\0') {
        OSPLastError = OSPTranslate(kNoFolderMessage);
        return FALSE;
    }
    path = buffer;
    return TRUE;
}

BOOL COSPShellShortcut::GetFolderPath(int csidl, const char* subfolder, CString& path) const
{
    if (!GetSpecialFolderPath(csidl, path))
        return FALSE;
    if (subfolder != nullptr && *subfolder != '\0') {
        CString joined;
        joined.Format("%s/%s", path.GetString(), subfolder);
        path = joined;
    }
    return TRUE;
}

BOOL COSPShellShortcut::GetShortcutPath(const char* name, int csidl, const char* subfolder, CString& path) const
{
    CString folder;
    if (!GetFolderPath(csidl, subfolder, folder)) {
        path.Empty();
        return FALSE;
    }
    path.Format("%s/%s%s", folder.GetString(), name != nullptr ? name : "", kOSPShortcutExtension);
    return TRUE;
}

BOOL COSPShellShortcut::ShortcutExists(const char* name, int csidl, const char* subfolder) const
{
    CString path;
    return GetShortcutPath(name, csidl, subfolder, path) && OSPFileExists(path);
}

BOOL COSPShellShortcut::CreateShortcut(const char* target, const char* name, int csidl, const char* subfolder) const
{
    CString fileName, workingFolder;
    OSPSplitPath(target, fileName, workingFolder);
    CString shortcutPath, folderPath;
    if (!GetShortcutPath(name, csidl, subfolder, shortcutPath) || !GetFolderPath(csidl, subfolder, folderPath))
        return FALSE;
    if (!OSPFolderExists(folderPath) && !OSPCreateFolderPath(folderPath)) {
        OSPLastError = OSPTranslate(kNoLinkFolderMessage);
        return FALSE;
    }
    const CString entry = OSPBuildDesktopEntry(target, name, workingFolder);
    if (entry.IsEmpty() ||
        !qm::platform::ReplaceFileContents(shortcutPath.str(), entry.GetString(), static_cast<size_t>(entry.GetLength()))) {
        OSPLastError = OSPTranslate(kNoResourcesMessage);
        return FALSE;
    }
    // Desktops start only launchers their owner may run.
    chmod(shortcutPath, 0755);
    return TRUE;
}

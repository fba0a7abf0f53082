/*
 * Finds installed extension and library files whose product version is below a fixed minimum, and
 * asks whether to go on with them. CollectIncompatibleFiles fills m_entries through CheckFolder
 * and CheckFile, GetLines turns the entries into text, and Run shows the warning. Run returns true
 * only when the user chose not to continue.
 */
#include "shell/version_checker.h"

#include <dlfcn.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "Ko/DicomFile.h"
#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "platform/ui/wnd.h"
#include "shell/main_dialog.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility/version_info.h"

namespace {

constexpr VersionCheckerMinimum kPluginMinimum = {{10, 0, 0, 1}};
constexpr VersionCheckerMinimum kCaptureMinimum = {{11, 0, 0, 1}};
constexpr VersionCheckerMinimum kSharedLibraryMinimum = {{1, 0, 0, 223}};

// Null without a main dialog; the warning is then given no parent window.
CWnd* MainWindow()
{
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    return dialog != nullptr ? CWnd::FromHandle(dialog->GetMainWindow()) : nullptr;
}

}  // namespace

// TRUE means that the file is too old and was recorded. A missing file, or one whose version is
// absent or cannot be parsed, gives FALSE and no entry, the same as a file that is new enough.
BOOL CVersionChecker::CheckFile(const char* path, const VersionCheckerMinimum& minimum)
{
    if (path == nullptr || !OSPFileExists(path))
        return FALSE;
    const CString text = OSPGetFileProductVersion(path);
    DWORD v[4] = {};
    if (text.IsEmpty() || !OSPParseVersionText(text, v[0], v[1], v[2], v[3]))
        return FALSE;
    const DWORD* m = minimum.parts;
    if (OSPCompareVersions(v[0], v[1], v[2], v[3], m[0], m[1], m[2], m[3]) >= 0)
        return FALSE;
    _VersionCheckerEntry entry{};
    const char* slash = std::strrchr(path, '/');
    // The entry starts zeroed and the copy stops one byte short, so a longer file name is cut but
    // stays terminated.
    std::strncpy(entry.fileName, slash != nullptr ? slash + 1 : path, sizeof entry.fileName - 1);
    std::copy(v, v + 4, entry.current);
    std::copy(m, m + 4, entry.minimum);
    m_entries.push_back(entry);
    return TRUE;
}

void CVersionChecker::CheckFolder(const char* folder, const char* pattern, const VersionCheckerMinimum& minimum)
{
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder != nullptr ? folder : "", error)) {
        const std::string name = item.path().filename().string();
        if (item.is_regular_file(error) && fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0)
            names.push_back(item.path().string());
    }
    // Directory order is unspecified; sorting keeps the warning's list in a steady order.
    std::sort(names.begin(), names.end());
    for (const std::string& path : names)
        CheckFile(path.c_str(), minimum);
}

void CVersionChecker::CheckProgramFolder(const char* pattern, const VersionCheckerMinimum& minimum)
{
    CheckFolder(theConfiguration.GetBinFolder(), pattern, minimum);
}

void CVersionChecker::CheckNamedFile(const char* folder, const char* fileName, const VersionCheckerMinimum& minimum)
{
    CString path;
    path.Format("%s/%s", folder != nullptr ? folder : "", fileName != nullptr ? fileName : "");
    CheckFile(path, minimum);
}

void CVersionChecker::CollectIncompatibleFiles()
{
    // Starts over, so that a second run does not list the files twice.
    m_entries.clear();
    CheckProgramFolder("*.BCDLL", kPluginMinimum);
    CheckProgramFolder("*.EPLDLL", kPluginMinimum);
    CheckProgramFolder("*.IXDLL", kCaptureMinimum);
    CheckProgramFolder("*.ISTDLL", kPluginMinimum);
    // The shared library is the one this process loaded.
    const CString library = GetSharedLibraryFilePath();
    if (!library.IsEmpty())
        CheckFile(library, kSharedLibraryMinimum);
}

CStringArray CVersionChecker::GetLines() const
{
    CStringArray lines;
    for (const _VersionCheckerEntry& e : m_entries) {
        CString line;
        line.Format("%s  (Current: '%lu, %lu, %lu, %lu')  (Minimum Required: '%lu, %lu, %lu, %lu')", e.fileName,
                    static_cast<unsigned long>(e.current[0]), static_cast<unsigned long>(e.current[1]),
                    static_cast<unsigned long>(e.current[2]), static_cast<unsigned long>(e.current[3]),
                    static_cast<unsigned long>(e.minimum[0]), static_cast<unsigned long>(e.minimum[1]),
                    static_cast<unsigned long>(e.minimum[2]), static_cast<unsigned long>(e.minimum[3]));
        lines.Add(line);
    }
    return lines;
}

bool CVersionChecker::Run()
{
    CollectIncompatibleFiles();
    // A non-zero m_versionCheckerValue silences the warning, but the entries have been collected
    // by then.
    if (m_entries.empty() || theConfiguration.m_versionCheckerValue != 0)
        return false;
    COCTRLPOnTheFlyDialog::OkCancelBitmaps bitmaps;
    bitmaps.okBitmap = 146;
    bitmaps.okTransparent = 0xC0C0C0;
    bitmaps.cancelBitmap = 147;
    bitmaps.cancelTransparent = 0xC0C0C0;
    int doNotWarn = 0;
    const CString text = OSPTranslate(
        "One or more incompatible files were detected.  Running the program with these files may result in "
        "unexpected results, system crashes or loss of data.\n\nDid you want to run the program anyway?");
    const BOOL yes = COCTRLPOnTheFlyDialog::ShowListChoiceWithCheckBox(
        MainWindow(), OSPTranslate("Incompatible Files Detected"), text, 13032, 0xFF00FF, CRect(0, 0, 600, 500), 150,
        bitmaps, GetLines(), OSPTranslate("Do not display this warning again."), &doNotWarn, OSPTranslate("Yes"),
        OSPTranslate("No"));
    // A No returns before the check box is looked at, so the warning can be switched off only
    // together with a Yes.
    if (!yes)
        return true;
    if (doNotWarn) {
        theConfiguration.m_versionCheckerValue = 1;
        theConfiguration.Save();
    }
    return false;
}

bool CheckInstalledFileVersions()
{
    CVersionChecker checker;
    return checker.Run();
}

CString GetSharedLibraryFilePath()
{
    Dl_info info{};
    // The address of a library function leads dladdr to the file that holds it, whatever folder it
    // was loaded from.
    if (dladdr(reinterpret_cast<void*>(&Ko_WriteDicomFile), &info) == 0 || info.dli_fname == nullptr)
        return CString();
    std::error_code error;
    // Resolves links, so the version is read from the real file. On failure the path is empty and
    // CollectIncompatibleFiles skips the check.
    const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, error);
    return error ? CString() : CString(path.string().c_str());
}

/*
 * Loads an extension library from a given path, looks up its functions by name and releases it
 * with the object. Before loading, the file and its folder are checked for type, ownership and
 * permissions, and each failure becomes a Windows-style error number for the message. Load may be
 * called again after a failure and tries afresh, but the user is warned only once per object.
 */
#include "capture/extension_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/win_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

// Writable by anyone but its owner, or owned by somebody other than this
// user and root: another account could replace the code we would run.
bool IsWritableByOthers(const struct stat& info)
{
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return true;
    return info.st_uid != 0 && info.st_uid != geteuid();
}

// "/opt/x.so" gives "/opt", "/x.so" gives "/" and a bare "x.so" gives ".".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The loader's text ("<path>: <reason>") tells a missing or incomplete
// dependency from a file that is no shared object for this machine.
DWORD LoaderErrorNumber(const std::string& loaderText, const std::string& path)
{
    std::string reason = loaderText;
    // The path is removed first, so that a file name containing one of the phrases below cannot
    // decide the result.
    if (reason.compare(0, path.size() + 2, path + ": ") == 0)
        reason.erase(0, path.size() + 2);
    if (reason.find("cannot open shared object file") != std::string::npos ||
        reason.find("undefined symbol") != std::string::npos)
        return ERROR_MOD_NOT_FOUND;
    return ERROR_BAD_EXE_FORMAT;
}

}  // namespace

// Returns 0 when the file may be loaded, otherwise an error number.
DWORD CheckExtensionFile(const char* path)
{
    struct stat info {};
    if (!path || !*path || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return ERROR_FILE_NOT_FOUND;
    struct stat folder {};
    // The folder is held to the same rule, because whoever can write to it can swap the file. A
    // file of mode 0664 is refused even if this user owns it.
    if (IsWritableByOthers(info) || stat(FolderOf(path).c_str(), &folder) != 0 || IsWritableByOthers(folder))
        return ERROR_ACCESS_DENIED;
    if (access(path, R_OK) != 0)
        return ERROR_ACCESS_DENIED;
    return 0;
}

CExtensionLibrary::CExtensionLibrary(const char* path) : m_path(path ? path : "") {}

CExtensionLibrary::~CExtensionLibrary() { Free(); }

// The reported flag becomes true only in the call that shows the warning. Later failures return
// false with it left at false.
bool CExtensionLibrary::Load(const ExtensionMountTexts& texts, bool* reported)
{
    if (reported)
        *reported = false;
    if (m_module)
        return true;
    const char* format = nullptr;
    m_lastError = CheckExtensionFile(m_path);
    if (m_lastError != 0) {
        format = texts.notAccessible;
    } else {
        m_module = LoadLibrary(m_path);
        if (m_module)
            return true;
        const std::string loaderText = GetModuleLoadErrorText();
        m_lastError = LoaderErrorNumber(loaderText, m_path.GetString());
        if (!m_failureReported)
            std::fprintf(stderr, "Loading '%s' failed: %s\n", m_path.GetString(), loaderText.c_str());
        format = texts.notLoadable;
    }
    if (!m_failureReported) {
        m_failureReported = true;
        if (reported)
            *reported = true;
        CString text;
        // Both texts must take the path first and then an unsigned long error number.
        text.Format(OSPTranslateFormat(format).GetString(), m_path.GetString(), static_cast<unsigned long>(m_lastError));
        OSPMessageBoxWarning(OSPTranslate(texts.caption), "%s", text.GetString());
    }
    return false;
}

void CExtensionLibrary::Free()
{
    if (m_module)
        FreeLibrary(m_module);
    // Nulling the handle makes a second call harmless and lets Load start again. Pointers obtained
    // from Bind must not be used after this.
    m_module = nullptr;
}

FARPROC CExtensionLibrary::Bind(const char* name) const { return m_module ? GetProcAddress(m_module, name) : nullptr; }

CString CExtensionLibrary::GetFileTitle() const
{
    // Without a slash both searches give -1, so Mid starts at 0 and returns the whole path.
    const int slash = std::max(m_path.ReverseFind('/'), m_path.ReverseFind('\\'));
    return m_path.Mid(slash + 1);
}

}  // namespace qm::capture

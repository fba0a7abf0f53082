// One plug-in file of any extension kind: loaded by full path on first use,
// kept until destroyed, and reported once per run when it cannot be loaded.
// Every extension manager (capture devices, storage, image algorithms ...)
// holds one per file and binds its exports through it.
#pragma once

#include "platform/afx.h"
#include "platform/dynamic_library.h"

namespace qm::capture {

// The warning box of a kind: the caption and the two texts, each with the
// path's "%s" and the system error's "%lu", in that order.
struct ExtensionMountTexts {
    const char* caption;
    const char* notAccessible;  // the file cannot be opened (or is refused)
    const char* notLoadable;    // the loader rejected it
};

class CExtensionLibrary {
public:
    explicit CExtensionLibrary(const char* path);
    virtual ~CExtensionLibrary();
    CExtensionLibrary(const CExtensionLibrary&) = delete;
    CExtensionLibrary& operator=(const CExtensionLibrary&) = delete;

    // Loads the file unless it is loaded. On failure the module stays null
    // and, the first time only, the warning box shows with the error number:
    // 2 (no file), 5 (the file or its folder is writable by other users, so
    // anyone could have put code in it), 126 (a library it needs is missing
    // or lacks a symbol) or 193 (not a shared object of this machine).
    // reported says whether this call showed the box.
    bool Load(const ExtensionMountTexts& texts, bool* reported = nullptr);
    void Free();
    bool IsLoaded() const { return m_module != nullptr; }
    // Null while not loaded or when the file does not export the name.
    FARPROC Bind(const char* name) const;
    template <class Proc>
    Proc BindAs(const char* name) const
    {
        return reinterpret_cast<Proc>(Bind(name));
    }

    const CString& GetPath() const { return m_path; }
    // The part after the last separator, with its extension.
    CString GetFileTitle() const;
    bool WasFailureReported() const { return m_failureReported; }
    DWORD GetLastLoadError() const { return m_lastError; }

private:
    CString m_path;
    HMODULE m_module = nullptr;
    bool m_failureReported = false;
    DWORD m_lastError = 0;
};

// The error number Load gives the file: 0 when it may be loaded, else 2 or
// 5 as above (nothing is loaded here).
DWORD CheckExtensionFile(const char* path);

}  // namespace qm::capture

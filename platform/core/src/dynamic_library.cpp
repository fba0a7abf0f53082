#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win_error.h"

namespace {

// dlerror's text is per thread already, but it is cleared by the next dl*
// call anywhere in that thread (the loader itself calls them): keep a copy.
thread_local std::string t_loaderError;

void TakeLoaderError()
{
    const char* text = dlerror();
    t_loaderError = text ? text : "";
}

}  // namespace

HMODULE LoadLibrary(LPCTSTR path)
{
    t_loaderError.clear();
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // dlopen says only "cannot open shared object file" for both a missing and
    // an unreadable file; callers tell "not installed" from "broken" by these.
    struct stat info {};
    if (stat(path, &info) != 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        if (GetLastError() == ERROR_PATH_NOT_FOUND)
            SetLastError(ERROR_MOD_NOT_FOUND);
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            SetLastError(ERROR_MOD_NOT_FOUND);
        t_loaderError = std::string(path) + ": no such file";
        return nullptr;
    }
    if (access(path, R_OK) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        t_loaderError = std::string(path) + ": not readable";
        return nullptr;
    }
    dlerror();
    HMODULE module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        TakeLoaderError();
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    t_loaderError.clear();
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol) {
        TakeLoaderError();
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dlclose(module) != 0) {
        TakeLoaderError();
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

std::string GetModuleLoadErrorText()
{
    return t_loaderError;
}

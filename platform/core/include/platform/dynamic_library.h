// Loading shared objects by path and binding their exports by name, in the
// shape of the Windows module calls (LoadLibrary, GetProcAddress,
// FreeLibrary) so that callers written against them keep their code paths.
//
// Every load resolves all symbols at once (RTLD_NOW), so a module with an
// unresolved dependency fails here instead of at its first call, and keeps
// its symbols to itself (RTLD_LOCAL), so that two modules exporting the same
// names (two plug-ins of one interface) never bind to each other's code.
// Loads are counted: each LoadLibrary needs its FreeLibrary.
#pragma once

#include <string>

#include "platform/win_types.h"

using HMODULE = void*;
using HINSTANCE = void*;
// An export as the caller casts it to the function type it expects (the
// compilers take void (*)() as the generic function pointer type and allow
// that cast without a warning).
using FARPROC = void (*)();

// Loads the shared object at the path. Null on failure, with the last error
// ERROR_MOD_NOT_FOUND (no such file), ERROR_ACCESS_DENIED (unreadable) or
// ERROR_BAD_EXE_FORMAT (not a loadable object, or a dependency missing);
// GetModuleLoadErrorText then says what the dynamic loader reported.
HMODULE LoadLibrary(LPCTSTR path);

// The export of that exact name (case-sensitive), or null with the last error
// ERROR_PROC_NOT_FOUND. A null module or name gives ERROR_INVALID_HANDLE or
// ERROR_INVALID_PARAMETER.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Drops one load of the module; the code is unmapped after the last one.
// FALSE for a null module.
BOOL FreeLibrary(HMODULE module);

// The dynamic loader's own text for the calling thread's last failed
// LoadLibrary or GetProcAddress (empty when there was none).
std::string GetModuleLoadErrorText();

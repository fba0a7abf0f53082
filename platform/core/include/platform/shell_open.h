// Opening documents, folders, URLs and programs the way the Windows shell's
// "open" verb does: a program file runs with its parameters; anything else
// goes to the desktop's handler through xdg-open. Every process starts from
// an argument vector (posix_spawn), never through a shell, so names and
// parameters with spaces, quotes or ";" arrive as they are.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/win_messages.h"
#include "platform/win_types.h"

// Shell results with their Windows values; above 32 means success.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_BAD_FORMAT = 11;
constexpr INT_PTR SE_ERR_SHARE = 26;
constexpr INT_PTR SE_ERR_ASSOCINCOMPLETE = 27;
constexpr INT_PTR SE_ERR_DDETIMEOUT = 28;
constexpr INT_PTR SE_ERR_DDEFAIL = 29;
constexpr INT_PTR SE_ERR_DDEBUSY = 30;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
constexpr INT_PTR SE_ERR_DLLNOTFOUND = 32;

// The show commands (SW_* of win_messages.h) are accepted and not used:
// windows are the started program's.


namespace qm::platform {

// The result reported for a successful open.
constexpr INT_PTR kShellOpenSucceeded = 42;
// How long an open waits for xdg-open to report whether a handler exists;
// a handler still running after that counts as started.
constexpr DWORD kShellHandlerReportTime = 5000;

// Opens file: a URL ("scheme:..."), a document or folder (given to
// xdg-open), or an executable file, which runs with the parameters in
// folder (the working folder; empty keeps the current one). A relative file
// is looked for in folder, and a bare program name also along PATH.
// Returns the shell result. With process given, the started process (the
// program, or xdg-open for a document) is handed over for waiting;
// otherwise it is left to end on its own and reaped then.
INT_PTR ShellOpen(const std::string& file, const std::vector<std::string>& parameters, const std::string& folder,
                  ChildProcess* process = nullptr);

// Leaves the process to end on its own; it is reaped when it does.
void ReapWhenEnded(ChildProcess&& process);

// The program that hands documents to the desktop ("xdg-open", looked up in
// PATH); replaceable for checks.
void SetShellHandlerProgram(const std::string& program);

}  // namespace qm::platform

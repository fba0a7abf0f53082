#include "utility/program_start.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/shell_open.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/shell_open.h"
#include "utility/translator.h"

namespace {

// Programs start from an absolute path, so the working folder cannot change
// which file runs.
CString AbsolutePath(const char* path)
{
    CString absolute = path != nullptr ? path : "";
    if (absolute.IsEmpty() || absolute[0] == '/')
        return absolute;
    char* current = getcwd(nullptr, 0);
    if (current == nullptr)
        return absolute;
    CString joined = current;
    free(current);
    joined += "/";
    joined += absolute;
    return joined;
}

}  // namespace

BOOL OSPStartProgram(const char* path, const std::vector<std::string>& arguments, const char* folder, BOOL wait)
{
    const CString program = AbsolutePath(path);
    // A file that may not run (a ".BAT" text, a document) goes to nothing else.
    if (!OSPIsProgramFile(program) || access(program, X_OK) != 0) {
        OSPLastError = OSPTranslate("The specified executable name was not valid");
        return FALSE;
    }
    CString workingFolder = folder != nullptr ? folder : "";
    if (workingFolder.IsEmpty())
        workingFolder = OSPGetFolder(program);

    COSPShellExecute shell;
    qm::platform::ChildProcess process;
    shell.SetResult(qm::platform::ShellOpen(program.str(), arguments, workingFolder.str(), wait ? &process : nullptr));
    if (shell.GetResult() <= 32) {
        shell.SetErrorText(program);
        return FALSE;
    }
    if (wait && process.IsStarted())
        process.Wait(INFINITE);
    return TRUE;
}

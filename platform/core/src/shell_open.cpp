#include "platform/shell_open.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/win_error.h"

namespace qm::platform {
namespace {

std::mutex g_handlerLock;
std::string g_handlerProgram = "xdg-open";

std::string HandlerProgram()
{
    std::lock_guard<std::mutex> guard(g_handlerLock);
    return g_handlerProgram;
}

// "scheme:" with a scheme of two or more characters, so "C:\x" is a path.
bool IsUrl(const std::string& text)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The executable of that name along PATH, or empty.
std::string FindInPath(const std::string& name)
{
    const char* path = getenv("PATH");
    if (path == nullptr)
        return std::string();
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string candidate = end > start ? list.substr(start, end - start) : std::string(".");
        candidate.append("/").append(name);
        struct stat status;
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

INT_PTR ResultOfStartError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_BAD_EXE_FORMAT:
        return SE_ERR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return SE_ERR_OOM;
    default:
        return 0;
    }
}

void HandOver(ChildProcess& started, ChildProcess* process)
{
    if (process != nullptr) {
        *process = std::move(started);
        return;
    }
    ReapWhenEnded(std::move(started));
}

INT_PTR OpenWithHandler(const std::string& target, const std::string& folder, ChildProcess* process)
{
    std::string handler = HandlerProgram();
    if (handler.find('/') == std::string::npos && FindInPath(handler).empty())
        return SE_ERR_NOASSOC;
    ChildProcess child;
    DWORD error = child.Start({handler, target}, folder);
    if (error != ERROR_SUCCESS)
        return error == ERROR_FILE_NOT_FOUND ? SE_ERR_NOASSOC : ResultOfStartError(error);
    if (child.Wait(kShellHandlerReportTime) == WAIT_OBJECT_0) {
        DWORD code = 0;
        child.GetExitCode(code);
        // xdg-open: 1 bad arguments, 2 file missing, 3 no tool, 4 action failed.
        switch (code) {
        case 0:
            break;
        case 2:
            return SE_ERR_FNF;
        case 3:
        case 4:
            return SE_ERR_NOASSOC;
        default:
            return 0;
        }
    }
    HandOver(child, process);
    return kShellOpenSucceeded;
}

}  // namespace

void ReapWhenEnded(ChildProcess&& process)
{
    if (!process.IsStarted())
        return;
    // A thread waits for it, so no finished child lingers as a zombie.
    std::thread([child = std::move(process)]() mutable { child.Wait(INFINITE); }).detach();
}

void SetShellHandlerProgram(const std::string& program)
{
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_handlerProgram = program.empty() ? std::string("xdg-open") : program;
}

INT_PTR ShellOpen(const std::string& file, const std::vector<std::string>& parameters, const std::string& folder,
                  ChildProcess* process)
{
    if (file.empty())
        return SE_ERR_FNF;
    if (!folder.empty() && !IsFolder(folder))
        return SE_ERR_PNF;
    if (IsUrl(file))
        return OpenWithHandler(file, folder, process);

    std::string path = file;
    if (path[0] != '/' && !folder.empty())
        path = folder + "/" + path;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        int error = errno;
        if (error == ENOENT && file.find('/') == std::string::npos) {
            std::string found = FindInPath(file);
            if (!found.empty()) {
                path = found;
                error = 0;
                stat(path.c_str(), &status);
            }
        }
        if (error == EACCES)
            return SE_ERR_ACCESSDENIED;
        if (error == ENOTDIR)
            return SE_ERR_PNF;
        if (error != 0)
            return IsFolder(ParentOf(path)) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    if (path[0] != '/') {
        char* current = getcwd(nullptr, 0);
        if (current != nullptr) {
            path = std::string(current) + "/" + path;
            free(current);
        }
    }

    if (S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0) {
        std::vector<std::string> arguments;
        arguments.reserve(parameters.size() + 1);
        arguments.push_back(path);
        arguments.insert(arguments.end(), parameters.begin(), parameters.end());
        ChildProcess child;
        DWORD error = child.Start(arguments, folder);
        if (error != ERROR_SUCCESS)
            return ResultOfStartError(error);
        HandOver(child, process);
        return kShellOpenSucceeded;
    }
    if (access(path.c_str(), R_OK) != 0)
        return SE_ERR_ACCESSDENIED;
    return OpenWithHandler(path, folder, process);
}

}  // namespace qm::platform

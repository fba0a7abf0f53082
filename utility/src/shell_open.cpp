#include "utility/shell_open.h"

#include <string>
#include <vector>

#include "platform/shell_open.h"
#include "utility/command_line_parser.h"
#include "utility/translator.h"

namespace {

std::vector<std::string> SplitParameters(const char* parameters)
{
    std::vector<std::string> arguments;
    if (parameters == nullptr)
        return arguments;
    int position = 0;
    CString token;
    while (COSPCommandLineParser::NextToken(parameters, position, token))
        arguments.emplace_back(token.GetString());
    return arguments;
}

std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

BOOL COSPShellExecute::Open(const char* path, const char* parameters, const char* folder, int /*showCommand*/)
{
    m_result = qm::platform::ShellOpen(Text(path), SplitParameters(parameters), Text(folder));
    SetErrorText(path);
    return m_result > 32 ? TRUE : FALSE;
}

BOOL COSPShellExecute::OpenAndWait(const char* path, const char* parameters, const char* folder,
                                   int showCommand, DWORD milliseconds)
{
    return OpenAndWait(path, SplitParameters(parameters), folder, showCommand, milliseconds);
}

BOOL COSPShellExecute::OpenAndWait(const char* path, const std::vector<std::string>& arguments, const char* folder,
                                   int /*showCommand*/, DWORD milliseconds)
{
    qm::platform::ChildProcess process;
    m_result = qm::platform::ShellOpen(Text(path), arguments, Text(folder), &process);
    if (m_result <= 32) {
        SetErrorText(path);
        return FALSE;
    }
    if (process.IsStarted() && process.Wait(milliseconds) != WAIT_OBJECT_0)
        qm::platform::ReapWhenEnded(std::move(process));
    return TRUE;
}

void COSPShellExecute::SetErrorText(const char* path)
{
    const char* safePath = path != nullptr ? path : "";
    switch (m_result) {
    case 0:
    case SE_ERR_OOM:
        OSPSetLastErrorFormatted("General error occurred.  Either the specified file did not exist, or you may "
                                 "not have permission to run/open the specified file, or the Operating System is out "
                                 "of memory or resources");
        break;
    case SE_ERR_FNF:
        OSPSetLastErrorFormatted("Unable to find the file '%s'", safePath);
        break;
    case SE_ERR_PNF:
        OSPSetLastErrorFormatted("Unable to find the path '%s'", safePath);
        break;
    case SE_ERR_ACCESSDENIED:
        OSPSetLastErrorFormatted("Access to the file is denied");
        break;
    case SE_ERR_BAD_FORMAT:
        OSPSetLastErrorFormatted("Invalid EXE file specified");
        break;
    case SE_ERR_SHARE:
        OSPSetLastErrorFormatted("Sharing violation");
        break;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        OSPSetLastErrorFormatted("No file association was found");
        break;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
        OSPSetLastErrorFormatted("Unable to start application");
        break;
    default:
        break;
    }
}

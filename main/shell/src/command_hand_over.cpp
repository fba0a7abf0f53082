#include "shell/command_hand_over.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/ui/wnd.h"
#include "shell/application_command_line.h"
#include "utility/instance_lock.h"
#include "utility/last_error.h"
#include "utility/shared_memory.h"
#include "utility_ui/single_instance.h"
#include "utility/translator.h"

namespace {

// Captions of the program's editions, searched after the guard's class.
const char* const kEditionCaptions[] = {"Quillmoss KRM", "RIZadiriv"};

void CopyCut(char* field, size_t size, const char* text) {
    if (!text)
        return;
    const size_t length = strnlen(text, size - 1);
    std::memcpy(field, text, length);
}

// The sender lock: held by one second start at a time for its whole
// hand-over; the kernel drops it when the holder ends however it ends.
class SenderLock {
public:
    SenderLock() = default;
    SenderLock(const SenderLock&) = delete;
    SenderLock& operator=(const SenderLock&) = delete;
    ~SenderLock() {
        if (m_fd >= 0)
            close(m_fd);  // drops the lock
    }
    // Waits for as long as the running instance lives: the holder may be
    // waiting for a command that shows the operator a message, for however
    // long that takes, and a command given up here would be lost. FALSE when
    // the running instance ended first.
    bool Take() {
        const std::string path = COSPInstanceLock::LockPath(kCommandLineSenderLock);
        if (path.empty())
            return false;
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return false;
        auto pause = std::chrono::milliseconds(10);
        for (;;) {
            if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (!COSPInstanceLock::FindHolder(kInstanceGuardName, nullptr, nullptr))
                return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(200));
        }
    }

private:
    int m_fd = -1;
};

// What the second start says when a command is not run: it opens no window,
// so its output is the only place.
void ReportHandOverFailure(const CString& text) {
    OSPLastError = text;
    std::fprintf(stderr, "QuillmossKRM: %s\n", text.GetString());
}

// A command that will not reach the running instance: its caller is
// answered where the command names a result file, and told on the output.
void RefuseHandOver(CApplicationCommandLine& commandLine, const CString& name, const CString& value,
                    const CString& reason) {
    commandLine.RefuseCommand(name, value, reason);
    ReportHandOverFailure(reason);
}

CString NotRunReason(const char* format, const CString& name) {
    CString text;
    text.Format(OSPTranslateFormat(format), name.IsEmpty() ? "(without a name)" : name.GetString());
    return text;
}

}  // namespace

void FillCommandLineRecord(tagCommandLineRecord& record, const char* name, const char* parameters) {
    std::memset(&record, 0, sizeof record);
    CopyCut(record.name, sizeof record.name, name);
    CopyCut(record.parameters, sizeof record.parameters, parameters);
}

CString CommandLineRecordName(const tagCommandLineRecord& record) {
    return CString(record.name, static_cast<int>(strnlen(record.name, sizeof record.name)));
}

CString CommandLineRecordParameters(const tagCommandLineRecord& record) {
    return CString(record.parameters, static_cast<int>(strnlen(record.parameters, sizeof record.parameters)));
}

HWND FindRunningMainWindow() {
    if (HWND window = OSPFindInstanceWindow(kInstanceGuardName, nullptr))
        return window;
    for (const char* caption : kEditionCaptions) {
        if (HWND window = OSPFindInstanceWindow(nullptr, caption))
            return window;
    }
    return nullptr;
}

BOOL FitsCommandLineRecord(const char* name, const char* parameters) {
    return (!name || std::strlen(name) < sizeof tagCommandLineRecord::name) &&
           (!parameters || std::strlen(parameters) < sizeof tagCommandLineRecord::parameters);
}

int CheckFirstInstance(COSPSingleInstance& guard, CApplicationCommandLine& commandLine, HICON icon,
                       HCURSOR cursor) {
    if (guard.Create(kInstanceGuardName, icon, cursor, FALSE))
        return 1;
    HWND running = FindRunningMainWindow();
    if (!running) {
        if (commandLine.m_ordered.empty())
            return 0;
        for (const auto& [name, value] : commandLine.m_ordered)
            RefuseHandOver(commandLine, name, value,
                           NotRunReason("The running program has no window to take the command %s", name));
        return -1;
    }
    if (!commandLine.HasMinimizeSwitch())
        OSPActivateInstanceWindow(running);
    return HandOverCommandLine(commandLine, running, WM_QM_COMMAND_RECORD) ? 0 : -1;
}

BOOL HandOverCommandLine(CApplicationCommandLine& commandLine, HWND running, UINT message) {
    if (!running)
        return FALSE;
    if (commandLine.m_ordered.empty())
        return TRUE;
    const char* const ended = "The running program ended before it had run the command %s";
    SenderLock lock;
    if (!lock.Take()) {
        for (const auto& [name, value] : commandLine.m_ordered)
            RefuseHandOver(commandLine, name, value, NotRunReason(ended, name));
        return FALSE;
    }
    COSPSharedMemory block(kCommandLineBlockName, FALSE);
    if (!block.Create(sizeof(tagCommandLineRecord))) {
        const CString reason = OSPLastError;
        for (const auto& [name, value] : commandLine.m_ordered)
            RefuseHandOver(commandLine, name, value, NotRunReason("The command %s could not be handed over: ", name) + reason);
        return FALSE;
    }
    BOOL whole = TRUE;
    BOOL reachable = TRUE;
    for (const auto& [name, value] : commandLine.m_ordered) {
        if (!reachable) {
            RefuseHandOver(commandLine, name, value, NotRunReason(ended, name));
            continue;
        }
        // A text cut to the record could run with another patient or write
        // to another file than the caller named: such a command is not
        // handed over at all.
        if (!FitsCommandLineRecord(name, value)) {
            CString reason;
            reason.Format(OSPTranslateFormat("The command %s is too long to be handed over: its name has %d characters "
                                             "and its value %d, at most %d and %d fit"),
                          name.GetString(), name.GetLength(), value.GetLength(),
                          static_cast<int>(sizeof tagCommandLineRecord::name - 1),
                          static_cast<int>(sizeof tagCommandLineRecord::parameters - 1));
            RefuseHandOver(commandLine, name, value, reason);
            whole = FALSE;
            continue;
        }
        tagCommandLineRecord record;
        FillCommandLineRecord(record, name, value);
        if (!block.WriteAt(0, &record, sizeof record, 0)) {
            RefuseHandOver(commandLine, name, value,
                           NotRunReason("The command %s could not be handed over: ", name) + OSPLastError);
            whole = FALSE;
            continue;
        }
        // Returns only after the running instance read and ran the record,
        // so the next one never overwrites it. Its window answers 1; 0 means
        // it ended, or stopped answering, before it had run the command.
        if (::SendMessage(running, message, 0, 0) != 1) {
            ReportHandOverFailure(NotRunReason(ended, name));
            whole = FALSE;
            reachable = FALSE;
        }
    }
    block.Close();
    return whole;
}

BOOL ReceiveCommandLineRecord(CApplicationCommandLine& commandLine, tagCommandLineRecord* received) {
    COSPSharedMemory block(kCommandLineBlockName, FALSE);
    if (!block.Open())
        return FALSE;
    tagCommandLineRecord record;
    const BOOL read = block.ReadAt(0, &record, sizeof record, 0);
    block.Close();
    if (!read)
        return FALSE;
    if (received)
        *received = record;
    if (commandLine.IsHoldingHandedOverCommands())
        commandLine.HoldCommand(CommandLineRecordName(record), CommandLineRecordParameters(record));
    else
        commandLine.Dispatch(CommandLineRecordName(record), CommandLineRecordParameters(record));
    return TRUE;
}

BOOL CStartupCommandWindow::Install(COSPSingleInstance& guard) {
    m_commandLine.HoldHandedOverCommands();
    if (!GetSafeHwnd() && !Create(nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0))
        return FALSE;
    guard.SetInstanceWindow(this);
    return TRUE;
}

LRESULT CStartupCommandWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_QM_COMMAND_RECORD)
        return CWnd::WindowProc(message, wParam, lParam);
    ReceiveCommandLineRecord(m_commandLine);
    return 1;
}

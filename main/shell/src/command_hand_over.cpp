#include "shell/command_hand_over.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
    bool Take(DWORD waitMs) {
        const std::string path = COSPInstanceLock::LockPath(kCommandLineSenderLock);
        if (path.empty())
            return false;
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    int m_fd = -1;
};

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

int CheckFirstInstance(COSPSingleInstance& guard, CApplicationCommandLine& commandLine, HICON icon,
                       HCURSOR cursor) {
    if (guard.Create(kInstanceGuardName, icon, cursor, FALSE))
        return 1;
    HWND running = FindRunningMainWindow();
    if (!running)
        return 0;
    if (!commandLine.HasMinimizeSwitch())
        OSPActivateInstanceWindow(running);
    HandOverCommandLine(commandLine, running, WM_QM_COMMAND_RECORD);
    return 0;
}

BOOL HandOverCommandLine(CApplicationCommandLine& commandLine, HWND running, UINT message) {
    if (!running)
        return FALSE;
    if (commandLine.m_ordered.empty())
        return TRUE;
    SenderLock lock;
    if (!lock.Take(kSenderLockWaitMs)) {
        OSPLastError = OSPTranslate("Another program is handing over its commands");
        return FALSE;
    }
    COSPSharedMemory block(kCommandLineBlockName, FALSE);
    if (!block.Create(sizeof(tagCommandLineRecord)))
        return FALSE;
    BOOL sent = FALSE;
    for (const auto& [name, value] : commandLine.m_ordered) {
        tagCommandLineRecord record;
        FillCommandLineRecord(record, name, value);
        if (!block.WriteAt(0, &record, sizeof record, 0))
            continue;
        // Returns only after the running instance read and ran the record,
        // so the next one never overwrites it.
        ::SendMessage(running, message, 0, 0);
        sent = TRUE;
    }
    block.Close();
    return sent;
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

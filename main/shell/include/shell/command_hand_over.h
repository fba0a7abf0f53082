// Single instance and command hand-over. Only one instance of the program
// runs for a user; a second start finds the running main window, brings it
// to the front (unless its command line holds "h"), passes each of its
// commands through the shared block "QMKRMCommandLine", one 1312-byte record
// per command, with message 0x426 sent and waited for, and ends. The running
// instance's main window reads the record on 0x426 and dispatches it as if
// it had come from its own command line.
//
// Two second starts at the same moment would overwrite each other's record
// in the one block, so a command could run with another caller's patient: a
// sender holds the exclusive lock "QMKRMCommandLine.sender" for its whole
// hand-over. A second start waits for it as long as the running instance
// lives (the holder's command may wait for the operator), so a command
// handed over behind it is kept and runs after it.
//
// A command is never dropped without a word: one that does not fit the
// record, or that the running instance ended before running, is answered
// with the reason in the result file it names (and its event signalled),
// the reason is printed, and the second start ends non-zero.
#pragma once

#include <cstddef>

#include "platform/afx.h"
#include "platform/ui/wnd.h"
#include "platform/win_messages.h"

class CApplicationCommandLine;
class COSPSingleInstance;

inline constexpr UINT WM_QM_COMMAND_RECORD = 0x426;  // WM_USER + 38: a record waits in the block
inline constexpr const char* kInstanceGuardName = "QuillmossKRM_Instance";
inline constexpr const char* kCommandLineBlockName = "QMKRMCommandLine";
inline constexpr const char* kCommandLineSenderLock = "QMKRMCommandLine.sender";

// One command in the block. Zero-filled, then both texts copied in, cut to
// 31 and 1279 characters: every byte the texts do not cover is 0.
#pragma pack(push, 1)
struct tagCommandLineRecord {
    char name[32];
    char parameters[1280];
};
#pragma pack(pop)
static_assert(sizeof(tagCommandLineRecord) == 1312);
static_assert(offsetof(tagCommandLineRecord, parameters) == 32);

void FillCommandLineRecord(tagCommandLineRecord& record, const char* name, const char* parameters);
// Whether both texts fit the record whole (31 and 1279 characters).
BOOL FitsCommandLineRecord(const char* name, const char* parameters);
// The texts of a record read from outside, never past their fields.
CString CommandLineRecordName(const tagCommandLineRecord& record);
CString CommandLineRecordParameters(const tagCommandLineRecord& record);

// 1 when this process is the first instance (start-up goes on); 0 after
// the commands were handed to the running one; -1 when another instance
// runs but not every command reached it (each was answered and reported as
// above). A first instance
// answers for its commands from here on: until its main window exists, a
// hidden window of its own takes them (CStartupCommandWindow) and holds them.
int CheckFirstInstance(COSPSingleInstance& guard, CApplicationCommandLine& commandLine, HICON icon = nullptr,
                       HCURSOR cursor = nullptr);
// The running main window: by the guard's class, then by the captions of the
// program's editions. Null when none is found.
HWND FindRunningMainWindow();
// Sends every parsed command to the running window, one record and message
// at a time. FALSE when not every command was run there (no window, no
// block, a command too long for the record, or the running instance ended
// first); OSPLastError holds the last reason.
BOOL HandOverCommandLine(CApplicationCommandLine& commandLine, HWND running, UINT message);
// The running side, on WM_QM_COMMAND_RECORD: reads the waiting record and
// dispatches it, or holds it while the command line holds handed-over
// commands (start-up has not ended); the record read goes to received when
// given. FALSE when no record could be read.
BOOL ReceiveCommandLineRecord(CApplicationCommandLine& commandLine, tagCommandLineRecord* received = nullptr);

// The first instance's window for second starts until its main window
// exists: it takes each record on WM_QM_COMMAND_RECORD into the command
// line, which holds it, so that a command handed over while a start-up
// question is open is not lost.
class CStartupCommandWindow : public CWnd {
public:
    explicit CStartupCommandWindow(CApplicationCommandLine& commandLine) : m_commandLine(commandLine) {}
    // Creates the hidden window, makes it the guard's instance window and
    // makes the command line hold handed-over commands.
    BOOL Install(COSPSingleInstance& guard);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CApplicationCommandLine& m_commandLine;
};

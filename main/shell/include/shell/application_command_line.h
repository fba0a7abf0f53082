// CApplicationCommandLine: the program's commands, from its own command line,
// from a second start's hand-over and from batch files, all through one
// dispatcher. Bridging programs use it to select a patient and open a
// screen, start a bridged capture that reports a result, convert or import
// files, list a patient's images and run diagnostics; docs/command-line.md
// is the outside callers' guide.
//
// One global object (theCommandLine), used on the user-interface thread.
// Every command needs a main window (shell/main_dialog.h) without unsaved
// images and, where sign-in is required, a signed-in user.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "databases/image_entry.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "shell/command_result_channel.h"
#include "utility/command_line_parser.h"

class CApplicationCommandLine : public COSPCommandLineParser {
public:
    // Nested batch files deeper than this are refused: a batch file that
    // runs itself would otherwise recurse without end.
    static constexpr int kMaxBatchDepth = 8;

    CApplicationCommandLine();

    // Registers the known switches and parses the arguments (argument 0 is
    // the program); clears the pending flags.
    BOOL Parse(const std::vector<CString>& arguments);
    // The same over the process's own arguments.
    BOOL ParseProcessArguments();
    // Registers the switch table on any parser (batch lines use a fresh one).
    static void RegisterSwitches(COSPCommandLineParser& parser);

    // Dispatches the parsed entries in order until one returns FALSE; with
    // clearAfterwards the list is emptied so they never run twice.
    BOOL RunCommands(BOOL clearAfterwards);
    BOOL Dispatch(const char* name, const char* value);
    // Commands handed over by a second start while this program is still
    // starting (a start-up question may be open) are held, in order, and run
    // by RunHeldCommands when start-up has ended; from then on a handed-over
    // command runs at once.
    void HoldHandedOverCommands() { m_holding = TRUE; }
    BOOL IsHoldingHandedOverCommands() const { return m_holding; }
    void HoldCommand(const char* name, const char* value);
    size_t GetHeldCommandCount() const { return m_held.size(); }
    // Runs the held commands in order and stops holding.
    BOOL RunHeldCommands();
    BOOL HasMinimizeSwitch() const;
    // Answers a command that will not run with the reason, in the result
    // file its value names (a bridged capture's defaults included) and with
    // its event; FALSE when the command names no result target.
    BOOL RefuseCommand(const char* name, const char* value, const char* reason);
    BOOL RunBatchFile(const char* path);

    // A bridged capture's end: writes text as its result, minimises the main
    // window unless the caller asked to keep it, clears the pending flag.
    void SetResult(const char* text);

    // The page interface of the worklist capture and query pages.
    BOOL IsPatientPending() const { return m_patientPending; }
    BOOL IsBridgedCapturePending() const { return m_bridgedCapturePending; }
    BOOL ApplyPatientToPage(UINT pageId, BOOL patientIdOnly);
    BOOL ApplyProgressionToPage(UINT pageId);

    // Fills the patient from a specification "name::primary ID::secondary
    // ID::birth date::sex::species::breed"; TRUE when it held any data.
    BOOL ParsePatient(const char* specification);
    // The patient file of the F command; FALSE when it cannot be opened.
    BOOL ReadPatientFile(const char* path);
    CString GetPatientId() const;
    CString GetOtherPatientId() const;
    // The image-level query template of the patient (zero-filled otherwise).
    _KRMImageEntry BuildPatientTemplate() const;

    const CString& GetFirstName() const { return m_firstName; }
    const CString& GetLastName() const { return m_lastName; }
    const CString& GetPrimaryId() const { return m_primaryId; }
    const CString& GetSecondaryId() const { return m_secondaryId; }
    DATE GetBirthDate() const { return m_birthDate; }
    const CString& GetSex() const { return m_sex; }
    const CString& GetSpecies() const { return m_species; }
    const CString& GetBreed() const { return m_breed; }
    const CString& GetProgression() const { return m_progression; }
    BOOL IsKeepWindow() const { return m_keepWindow; }
    BOOL IsDicomQueryPending() const { return m_dicomQueryPending; }
    const CString& GetDicomQueryServer() const { return m_dicomQueryServer; }
    DWORD GetDicomQueryDays() const { return m_dicomQueryDays; }
    CCommandResultChannel& GetResultChannel() { return m_result; }

    // The runner of TESTDICOMSDK; none installed runs the shared-library
    // self-test CDicomSdkTest (shell/dicom_sdk_test.h).
    using CommandHandler = std::function<BOOL(CApplicationCommandLine& commandLine, const char* value)>;
    void SetDicomSdkTestHandler(CommandHandler handler) { m_dicomSdkTest = std::move(handler); }

private:
    void ClearPatient();
    void ClearDicomQuery();
    BOOL ShowPageFor(UINT pageId, BOOL viewing);
    void MinimizeUnlessKept();
    BOOL RunDatabaseAnswer(const CStringArray& fields, int kind);
    BOOL RunBridgedCapture(const CString& value);
    // The progression dialog of a bridged capture: TRUE with the chosen
    // progression's name taken, FALSE after the result was reported.
    BOOL ChooseProgression();
    BOOL RunConvert(const CStringArray& fields);
    BOOL RunImport(const CStringArray& fields);
    BOOL RunBatchCommands(const CStringArray& fields);
    BOOL AddPatientToDatabase();
    BOOL RunDisplay(const CString& value);
    BOOL RunUidDiagnostics(const CString& value);
    BOOL RunForwardNow();

    CString m_firstName;
    CString m_lastName;
    CString m_primaryId;
    CString m_secondaryId;
    DATE m_birthDate = 0;
    CString m_sex;
    CString m_species;
    CString m_breed;
    BOOL m_patientPending = FALSE;
    BOOL m_dicomQueryPending = FALSE;
    CString m_dicomQueryServer;
    DWORD m_dicomQueryDays = 0;
    BOOL m_bridgedCapturePending = FALSE;
    BOOL m_holding = FALSE;
    std::vector<std::pair<CString, CString>> m_held;
    CString m_progression;
    BOOL m_keepWindow = FALSE;

    CCommandResultChannel m_result;
    CommandHandler m_dicomSdkTest;
    // The batch files now running, by their real path.
    std::vector<std::string> m_runningBatches;
};

// Splits a command value at separator into fields (trimmed when asked).
void SplitCommandFields(const char* value, const char* separator, CStringArray& fields, BOOL trim);

// The program's one command-line object.
extern CApplicationCommandLine theCommandLine;

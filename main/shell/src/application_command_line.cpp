/*
 * Turns command-line switches, batch file lines and held commands into actions on the main window,
 * the databases and result files. RunCommands, RunHeldCommands and RunBatchFile all pass name and
 * value to Dispatch, which checks that the program may act and picks the handler. Handlers that
 * owe the caller an answer first set the target in m_result, an event name and a result file, and
 * then write to it. Patient data and a bridged capture stay pending for a page to take up later,
 * and Dispatch drops both when it accepts another command. The DICOM query settings last longer,
 * serving later commands of the same run.
 */
#include "shell/application_command_line.h"
#include "shell/dicom_sdk_test.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/images_database.h"
#include "dicom_client/forwarding.h"
#include "import_export_interface/image_retrieval.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "utility/date_time_text.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/users.h"
#include "dicom_adapters/modality_tables.h"
#include "dicom_adapters/patient_codes.h"
#include "shell/command_line_dicom_query.h"
#include "shell/command_line_log.h"
#include "shell/import_export_services.h"
#include "shell/ixdll_manager.h"
#include "shell/main_dialog.h"
#include "shell/patient_id_rules.h"
#include "shell/patient_test_directives.h"
#include "shell/process_ct_command.h"
#include "utility/command_line_args.h"
#include "utility/date_parser.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"

CApplicationCommandLine theCommandLine;

namespace {

// These texts are kept untranslated and go through OSPTranslate at the point of use.
constexpr const char* kInvalidParameter = "Invalid parameter specified";
constexpr const char* kInvalidPatient = "Invalid patient data specified";
constexpr const char* kMustLogIn = "User must log in";
constexpr const char* kCancelled = "The user cancelled the operation";
constexpr const char* kBridgedCaptureEvent = "KRMBridgedCaptureEvent";

// Shared by RunBridgedCapture and ResultTargetOf, so that a refused capture answers in the same
// file as an accepted one.
CString BridgedCaptureResultFile() { return OSPGetTempFolder() + "/BridgedCapture.TXT"; }

// Spellings that agree on whether a value follows. One row may hold several different commands,
// such as import and display; Dispatch tells them apart by name.
struct SwitchRow {
    std::vector<const char*> names;
    bool noValue;
};

// The global theCommandLine registers its switches in its constructor, while globals are still
// being built. A local static is built on the first call and so is ready by then. The long names
// stand before the one-letter row, since "p" would otherwise catch "pfl"; for the same reason
// "testdicomsdk" precedes "test" and "querydicomserver" precedes "querydicom".
const std::vector<SwitchRow>& SwitchTable() {
    // Order matters: a switch is recognised by the first name that is a
    // prefix of it.
    static const std::vector<SwitchRow> table = {
        {{"convert", "CONVERT"}, false},
        {{"pfl", "PFL", "patientfilelist", "PATIENTFILELIST"}, false},
        {{"UIDDIAGNOSTICS", "uiddiagnostics"}, false},
        {{"PROCESSCT", "ProcessCT"}, false},
        {{"QUERYDICOMSERVER", "querydicomserver", "QUERYDICOM", "querydicom"}, false},
        {{"QUERYLOCAL", "querylocal"}, true},
        {{"BRIDGEDCAPTURE", "bridgedcapture"}, false},
        {{"testdicomsdk", "TESTDICOMSDK"}, true},
        {{"test", "TEST", "batchcommands", "BATCHCOMMANDS"}, false},
        {{"forwardnow", "FORWARDNOW"}, true},
        {{"import", "IMPORT", "display", "DISPLAY"}, false},
        {{"p", "P", "b", "B", "e", "E", "t", "T", "s", "S", "db", "DB", "c", "C", "v", "V", "f", "F"}, false},
        {{"h", "H"}, true},
    };
    return table;
}

// Compares the whole name, so "P" does not match "PFL" and the order of the tests in Dispatch is
// free, unlike the order of the switch table.
bool Is(const CString& name, const char* command) { return name.CompareNoCase(command) == 0; }

// A field the caller left out reads as empty text, so handlers need not count fields. Only the
// upper end is checked: the index must not be negative.
CString ApplicationCommandLineField(const CStringArray& fields, int index) { return index < fields.GetSize() ? fields[index] : CString(); }

// 0 stands for no birth date and is returned for missing and for unreadable text alike.
DATE ParseBirthDate(const char* text) {
    if (!text || !*text)
        return 0;
    COSPTimeDateStringParse parser;
    if (!parser.ParseAny(text, TRUE))
        return 0;
    return parser.GetDate();
}

// Reduces a word to its capital first letter: " female" gives "F". "other" gives "O" only with
// allowOther, and anything else gives empty text.
CString FirstLetterSex(CString sex, bool allowOther) {
    sex.Trim();
    sex.MakeUpper();
    if (sex.IsEmpty())
        return CString();
    const char c = sex[0];
    if (c == 'M' || c == 'F' || (allowOther && c == 'O'))
        return CString(c);
    return CString();
}

// Where a refused command would have answered: the result target named in
// its value, so that a caller waiting on the event is told why. A bridged
// capture without an event or a result file answers where it would have.
bool ResultTargetOf(const CString& name, const CString& value, CString& eventName, CString& resultFile) {
    // The field positions must agree with those the handlers hand to SetTarget, or a refusal would
    // go somewhere the caller is not waiting.
    CStringArray fields;
    if (Is(name, "BRIDGEDCAPTURE")) {
        SplitCommandFields(value, ";", fields, TRUE);
        eventName = ApplicationCommandLineField(fields, 1);
        resultFile = ApplicationCommandLineField(fields, 2);
        if (eventName.IsEmpty())
            eventName = kBridgedCaptureEvent;
        if (resultFile.IsEmpty())
            resultFile = BridgedCaptureResultFile();
    } else if (Is(name, "CONVERT")) {
        // Here the result file comes before the event: "a.png;b.jpg;r.txt;Ev" answers in r.txt and
        // signals Ev. IMPORT has the same order, in fields 4 and 5, while the other commands name
        // the event first.
        SplitCommandFields(value, ";", fields, TRUE);
        eventName = ApplicationCommandLineField(fields, 3);
        resultFile = ApplicationCommandLineField(fields, 2);
    } else if (Is(name, "PFL") || Is(name, "PATIENTFILELIST") || Is(name, "E") || Is(name, "T") ||
               Is(name, "BATCHCOMMANDS")) {
        SplitCommandFields(value, ";", fields, TRUE);
        eventName = ApplicationCommandLineField(fields, 1);
        resultFile = ApplicationCommandLineField(fields, 2);
    } else if (Is(name, "IMPORT")) {
        SplitCommandFields(value, ";", fields, TRUE);
        eventName = ApplicationCommandLineField(fields, 5);
        resultFile = ApplicationCommandLineField(fields, 4);
    } else {
        // The remaining commands, such as P or DISPLAY, name no result target in their value, so
        // there is nowhere to send a reason.
        return false;
    }
    // Half a target counts as none. A bridged capture always passes, since both of its parts have
    // defaults.
    return !eventName.IsEmpty() && !resultFile.IsEmpty();
}

// A caller's value copied into a record field, cut to what the field holds;
// the cut is logged, since the answer cannot show it.
template <size_t N>
void SetLoggedField(char (&field)[N], const CString& text, const char* what, const char* use) {
    KRMSetFieldText(field, text);
    // One character of the field is reserved for the terminating null: with a 64-character field,
    // a text of 63 passes without a note and one of 64 is logged.
    if (static_cast<size_t>(text.GetLength()) <= N - 1)
        return;
    CString note;
    note.Format(OSPTranslateFormat("The %s of %d characters was cut to %d characters for %s: \"%s\""), what,
                text.GetLength(), static_cast<int>(N - 1), use, text.GetString());
    LogCommandLineNote(note);
}

// True for whatever stat finds, a folder included; null and empty paths give false.
bool FileExists(const char* path) {
    struct stat status {};
    return path && *path && stat(path, &status) == 0;
}

// CONVERT writes JPEG only: a target without an extension is taken as it
// is, one named for another format would be a JPEG under a false name.
bool NamesJpegFile(const CString& path) {
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    // Covers both a name without a dot (-1) and a dot that belongs to a folder: in "/a.b/pic" the
    // dot is at 2 and the last slash at 4, so the file has no extension. A name ending in a dot
    // has an empty extension and is refused below.
    if (dot <= slash)
        return true;
    CString extension = path.Mid(dot + 1);
    extension.MakeLower();
    return extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif";
}

bool ApplicationCommandLineIsFolder(const char* path) {
    struct stat status {};
    return path && *path && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// Keeps empty fields, so positions stay fixed: "a;;b" gives "a", "" and "b". The result has at
// least one field, even for a null or empty value. The separator must not be empty, because find
// would then match in place and the loop would not end.
void SplitCommandFields(const char* value, const char* separator, CStringArray& fields, BOOL trim) {
    fields.RemoveAll();
    const std::string text(value ? value : "");
    const std::string sep(separator);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(sep, start);
        CString field(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (trim)
            field.Trim();
        fields.Add(field);
        if (end == std::string::npos)
            break;
        // Steps over the whole separator, which is two characters long for "::".
        start = end + sep.size();
    }
}

CApplicationCommandLine::CApplicationCommandLine() { RegisterSwitches(*this); }

// Fills two parallel arrays, where flag i belongs to name i. Both are emptied first, so the call
// can be repeated on the same parser without doubling the entries. Batch lines use it for parsers
// of their own.
void CApplicationCommandLine::RegisterSwitches(COSPCommandLineParser& parser) {
    parser.m_switchChars = "/-";
    parser.m_optionNames.RemoveAll();
    parser.m_noValueFlags.RemoveAll();
    for (const SwitchRow& row : SwitchTable()) {
        for (const char* name : row.names) {
            parser.m_optionNames.Add(name);
            parser.m_noValueFlags.Add(row.noValue ? 1u : 0u);
        }
    }
}

BOOL CApplicationCommandLine::Parse(const std::vector<CString>& arguments) {
    RegisterSwitches(*this);
    const BOOL parsed = ParseArguments(arguments, TRUE);
    // A patient or capture left over from earlier commands must not be taken up by a page on
    // behalf of the new command line.
    m_patientPending = FALSE;
    m_dicomQueryPending = FALSE;
    m_bridgedCapturePending = FALSE;
    return parsed;
}

// When the process arguments cannot be parsed the list stays empty, and Parse still runs with it,
// so the pending flags are reset in either case.
BOOL CApplicationCommandLine::ParseProcessArguments() {
    COSPCommandLineArguments& process = OSPGetCommandLineArguments();
    std::vector<CString> arguments;
    if (process.Parse()) {
        for (int i = 0; const char* argument = process.GetArgument(i); ++i)
            arguments.emplace_back(argument);
    }
    return Parse(arguments);
}

// Only looks at the parsed switches; Dispatch accepts H without doing anything. Ask before
// RunCommands is called with clearAfterwards, which empties m_ordered.
BOOL CApplicationCommandLine::HasMinimizeSwitch() const {
    for (const auto& entry : m_ordered) {
        if (entry.first == "h" || entry.first == "H")
            return TRUE;
    }
    return FALSE;
}

// Stores copies, so the caller's buffers may go away, and turns null into empty text. It does not
// look at m_holding itself.
void CApplicationCommandLine::HoldCommand(const char* name, const char* value) {
    m_held.emplace_back(CString(name ? name : ""), CString(value ? value : ""));
}

// Runs the held commands in order of arrival and stops at the first that returns FALSE. The list
// has been taken over by then, so the commands after that one are not kept for a later call.
BOOL CApplicationCommandLine::RunHeldCommands() {
    m_holding = FALSE;
    // Taken first: a held command may open a loop in which more arrive.
    const auto held = std::move(m_held);
    m_held.clear();
    for (const auto& [name, value] : held) {
        if (!Dispatch(name, value))
            return FALSE;
    }
    return TRUE;
}

// TRUE means the reason was written and the caller has its answer. FALSE means the command names
// no complete target, and m_result is then left as it was. The reason is written as given, so pass
// it already translated.
BOOL CApplicationCommandLine::RefuseCommand(const char* name, const char* value, const char* reason) {
    CString eventName, resultFile;
    if (!ResultTargetOf(CString(name ? name : ""), CString(value ? value : ""), eventName, resultFile))
        return FALSE;
    m_result.SetTarget(eventName, resultFile);
    m_result.WriteResult(reason);
    return TRUE;
}

// Runs the parsed switches in the order given and stops at the first that returns FALSE.
BOOL CApplicationCommandLine::RunCommands(BOOL clearAfterwards) {
    // A server query set by an earlier command line must not affect this one, so QUERYDICOM has to
    // stand on the same line as, and before, the command that uses it.
    ClearDicomQuery();
    // Copied first: a command may run a batch file or parse again.
    const auto entries = m_ordered;
    // The lists are emptied before the commands run, not after, so that entries parsed by one of
    // the commands are not wiped.
    if (clearAfterwards) {
        m_ordered.clear();
        m_names.RemoveAll();
        m_values.RemoveAll();
        m_unknownNames.RemoveAll();
        m_unknownValues.RemoveAll();
    }
    for (const auto& [name, value] : entries) {
        if (!Dispatch(name, value))
            return FALSE;
    }
    return TRUE;
}

// Both patient readers start with this, so a failed or partial read never mixes with the previous
// patient.
void CApplicationCommandLine::ClearPatient() {
    m_firstName.Empty();
    m_lastName.Empty();
    m_primaryId.Empty();
    m_secondaryId.Empty();
    m_birthDate = 0;
    m_sex.Empty();
    m_species.Empty();
    m_breed.Empty();
    m_patientPending = FALSE;
}

void CApplicationCommandLine::ClearDicomQuery() {
    m_dicomQueryPending = FALSE;
    m_dicomQueryServer.Empty();
    m_dicomQueryDays = 0;
}

// Reads name::ID::second ID::birth date::sex::species::breed, where trailing fields may be
// missing. "Rex::17::::2015-03-01" has an empty second ID. Fields are split untrimmed; only the
// names and the sex are trimmed afterwards. Returns whether the specification held any patient
// data.
BOOL CApplicationCommandLine::ParsePatient(const char* specification) {
    ClearPatient();
    CStringArray fields;
    SplitCommandFields(specification, "::", fields, FALSE);
    CString name = ApplicationCommandLineField(fields, 0);
    m_primaryId = ApplicationCommandLineField(fields, 1);
    m_secondaryId = ApplicationCommandLineField(fields, 2);
    const CString birthDate = ApplicationCommandLineField(fields, 3);
    const CString sex = ApplicationCommandLineField(fields, 4);
    m_species = ApplicationCommandLineField(fields, 5);
    m_breed = ApplicationCommandLineField(fields, 6);

    // The search starts at the second character, so a leading comma or space does not split the
    // name. A comma wins over a space: "Big Dog, Rex" gives last name BIG DOG and first name REX.
    // Without a comma the first space splits, so "Rex Big Dog" gives the same two names.
    const int comma = name.GetLength() > 1 ? name.Find(',', 1) : -1;
    const int space = name.GetLength() > 1 ? name.Find(' ', 1) : -1;
    if (comma > 0) {
        m_lastName = name.Left(comma);
        m_firstName = name.Mid(comma + 1);
    } else if (space > 0) {
        m_firstName = name.Left(space);
        m_lastName = name.Mid(space + 1);
    } else {
        // A single word serves as both names, so "Rex" is later looked up as "REX^REX".
        m_firstName = name;
        m_lastName = name;
    }
    m_firstName.Trim();
    m_lastName.Trim();
    m_firstName.MakeUpper();
    m_lastName.MakeUpper();
    // Done before the pending test below, so an ID that ends up empty here does not count as
    // patient data.
    if (theConfiguration.m_stripIdPunctuation) {
        NormalizeQueryPatientID(m_primaryId);
        NormalizeQueryPatientID(m_secondaryId);
    }
    m_birthDate = ParseBirthDate(birthDate);
    m_sex = FirstLetterSex(sex, true);
    // The birth date is judged by its text, not by the parsed date: an unreadable date still
    // counts as data given, although m_birthDate stays 0.
    m_patientPending = !m_firstName.IsEmpty() || !m_lastName.IsEmpty() || !m_primaryId.IsEmpty() ||
                       !m_secondaryId.IsEmpty() || !birthDate.IsEmpty() || !m_sex.IsEmpty() ||
                       !m_species.IsEmpty() || !m_breed.IsEmpty();
    return m_patientPending;
}

// Reads one value per line: last name, first name, ID, second ID, birth date, sex, species, breed.
// The last name comes first and no name is split, unlike in ParsePatient. Missing lines leave
// their values empty. TRUE only says that the file could be opened; m_patientPending tells whether
// it held anything.
BOOL CApplicationCommandLine::ReadPatientFile(const char* path) {
    ClearPatient();
    std::ifstream file(path ? path : "", std::ios::binary);
    if (!file)
        return FALSE;
    CString lines[8];
    std::string line;
    for (CString& value : lines) {
        if (!std::getline(file, line))
            break;
        if (line.size() > 1023)
            line.resize(1023);
        CString text;
        for (char c : line) {
            // The file is opened in binary mode and getline removes only the line feed, so the
            // carriage return of a CRLF line is dropped here. Tabs vanish without a space in their
            // place: "a", tab, "b" becomes "ab".
            if (c != '\n' && c != '\r' && c != '\t')
                text += c;
        }
        text.Trim();
        value = text;
    }
    m_lastName = lines[0];
    m_firstName = lines[1];
    m_lastName.MakeUpper();
    m_firstName.MakeUpper();
    m_primaryId = lines[2];
    m_secondaryId = lines[3];
    if (theConfiguration.m_stripIdPunctuation) {
        NormalizeQueryPatientID(m_primaryId);
        NormalizeQueryPatientID(m_secondaryId);
    }
    m_birthDate = ParseBirthDate(lines[4]);
    // "O" is not accepted from a file and leaves the sex empty, while ParsePatient takes it.
    m_sex = FirstLetterSex(lines[5], false);
    m_species = lines[6];
    m_breed = lines[7];
    m_patientPending = !m_firstName.IsEmpty() || !m_lastName.IsEmpty() || !m_primaryId.IsEmpty() ||
                       !m_secondaryId.IsEmpty() || !lines[4].IsEmpty() || !m_sex.IsEmpty() ||
                       !m_species.IsEmpty() || !m_breed.IsEmpty();
    return TRUE;
}

// The configuration names the preferred ID and the other one steps in when that is empty: with
// only the second ID "55" given, either setting yields 55. The prefix is added last, and only when
// it is switched on and a rule is defined.
CString CApplicationCommandLine::GetPatientId() const {
    CString id;
    if (theConfiguration.m_primaryIdTakesPrecedence)
        id = m_primaryId.IsEmpty() ? m_secondaryId : m_primaryId;
    else
        id = m_secondaryId.IsEmpty() ? m_primaryId : m_secondaryId;
    if (theConfiguration.m_prefixBridged && IsPatientIDPrefixRuleDefined())
        id = ApplyPatientIDPrefix(id);
    return id;
}

// Chooses the ID that GetPatientId did not. The choice is repeated here without the prefix,
// because a prefixed ID would no longer compare equal to either member.
CString CApplicationCommandLine::GetOtherPatientId() const {
    CString unprefixed;
    if (theConfiguration.m_primaryIdTakesPrecedence)
        unprefixed = m_primaryId.IsEmpty() ? m_secondaryId : m_primaryId;
    else
        unprefixed = m_secondaryId.IsEmpty() ? m_primaryId : m_secondaryId;
    // With IDs A1 and B2 and the primary one preferred, the chosen ID is A1 and the other becomes
    // B2; with the second preferred it is A1. When only one ID was given, the other is empty.
    CString other = m_primaryId != unprefixed ? m_primaryId : m_secondaryId;
    if (theConfiguration.m_prefixBridged && IsPatientIDPrefixRuleDefined())
        other = ApplyPatientIDPrefix(other);
    return other;
}

// The record starts zeroed and takes only what the query uses. The breed and the other patient ID
// are not part of it.
_KRMImageEntry CApplicationCommandLine::BuildPatientTemplate() const {
    _KRMImageEntry entry{};
    const char* use = "the image database's query";
    SetLoggedField(entry.patientId, GetPatientId(), "patient ID", use);
    // Without either name the name does not restrict the query: "^" would
    // match no stored name.
    if (!m_lastName.IsEmpty() || !m_firstName.IsEmpty()) {
        CString name;
        name.Format("%s^%s", static_cast<const char*>(m_lastName), static_cast<const char*>(m_firstName));
        SetLoggedField(entry.patientName, name, "patient's name", use);
    }
    SetLoggedField(entry.patientSex, m_sex, "patient's sex", use);
    SetLoggedField(entry.speciesDescription, m_species, "species", use);
    entry.patientBirthDate = m_birthDate;
    return entry;
}

BOOL CApplicationCommandLine::ShowPageFor(UINT pageId, BOOL viewing) {
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    if (!dialog)
        return FALSE;
    // The main page leaves the viewing mode as it is. For other pages the mode is set before the
    // page is shown.
    if (pageId != kPageMain)
        dialog->SetViewingMode(viewing);
    return dialog->ShowPage(pageId);
}

// m_keepWindow comes from the fifth field of BRIDGEDCAPTURE and is set anew by each such command.
void CApplicationCommandLine::MinimizeUnlessKept() {
    if (m_keepWindow)
        return;
    if (IQuillmossKRMDlg* dialog = QMGetMainDialog())
        dialog->Minimize();
}

// Answers a bridged capture once: the first call writes the text and drops the flag, and further
// calls do nothing until another capture is pending.
void CApplicationCommandLine::SetResult(const char* text) {
    if (!m_bridgedCapturePending)
        return;
    m_result.WriteResult(text);
    MinimizeUnlessKept();
    m_bridgedCapturePending = FALSE;
}

// Hands the pending patient to one page and then drops the flag, so a second page does not get it
// again. With unsaved images in the window nothing is changed and the patient stays pending.
BOOL CApplicationCommandLine::ApplyPatientToPage(UINT pageId, BOOL patientIdOnly) {
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    if (!dialog || dialog->HasUnsavedImages() || !m_patientPending)
        return FALSE;
    const CString id = GetPatientId();
    if (patientIdOnly)
        dialog->SetPatientFields(pageId, "", "", id, 0, "", "", "");
    else
        dialog->SetPatientFields(pageId, m_firstName, m_lastName, id, m_birthDate, m_sex, m_species, m_breed);
    m_patientPending = FALSE;
    return TRUE;
}

// Leaves m_bridgedCapturePending set, since SetResult still needs it to report the end of the
// capture.
BOOL CApplicationCommandLine::ApplyProgressionToPage(UINT pageId) {
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    if (!dialog || dialog->HasUnsavedImages() || !m_bridgedCapturePending)
        return FALSE;
    dialog->SetModalityProgressionField(pageId, m_progression);
    return TRUE;
}

BOOL CApplicationCommandLine::AddPatientToDatabase() {
    _KRMPatientEntry entry{};
    const char* use = "the patients database";
    SetLoggedField(entry.patientId, GetPatientId(), "patient ID", use);
    CString name;
    name.Format("%s^%s", static_cast<const char*>(m_lastName), static_cast<const char*>(m_firstName));
    SetLoggedField(entry.patientName, name, "patient's name", use);
    entry.birthDate = m_birthDate;
    SetLoggedField(entry.otherPatientIds, GetOtherPatientId(), "other patient ID", use);
    SetLoggedField(entry.sex, m_sex, "patient's sex", use);
    // The record takes the code from the species and breed tables, not the text the caller gave. A
    // description the tables do not know is stored as empty text.
    const DicomCodeEntry* species = FindSpeciesEntryByDescription(m_species);
    const DicomCodeEntry* breed = FindBreedEntryByDescription(m_breed);
    KRMSetFieldText(entry.speciesDescription, species ? species->code : "");
    KRMSetFieldText(entry.breedDescription, breed ? breed->code : "");
    thePatientsDatabase.AddOrUpdatePatient(&entry);
    return TRUE;
}

// Answers PFL ('P'), E and T from a value such as "Rex::17;Ev;r.txt": semicolons separate the
// patient, the event and the result file, and "::" separates the parts of the patient. Further
// fields are passed on for P and T only.
BOOL CApplicationCommandLine::RunDatabaseAnswer(const CStringArray& fields, int kind) {
    const CString specification = ApplicationCommandLineField(fields, 0);
    const CString eventName = ApplicationCommandLineField(fields, 1);
    const CString resultFile = ApplicationCommandLineField(fields, 2);
    m_result.SetTarget(eventName, resultFile);
    // With half a target there is no proper place for a reason, so the answer is a signal alone.
    if (eventName.IsEmpty() || resultFile.IsEmpty()) {
        m_result.Signal();
        return FALSE;
    }
    // A specification without patient data would query with an empty
    // template and list every patient's images; an empty one is refused in
    // the file as well, so that the caller is told why nothing came.
    if (specification.IsEmpty() || !ParsePatient(specification)) {
        m_result.WriteResult(OSPTranslate(kInvalidPatient));
        return FALSE;
    }
    // A server query requested by an earlier command runs before the database is read. It is given
    // m_primaryId, without the precedence and prefix rules of GetPatientId, and its outcome does
    // not stop the database answer.
    if (m_dicomQueryPending)
        RunDicomQueryByServerName(m_dicomQueryServer, m_firstName, m_lastName, m_primaryId, m_birthDate, m_sex,
                                  m_dicomQueryDays);
    const _KRMImageEntry patient = BuildPatientTemplate();
    if (kind == 'P')
        m_result.WritePatientFileList(patient, ApplicationCommandLineField(fields, 3));
    else if (kind == 'E')
        m_result.WriteTeethSummary(patient);
    else
        m_result.WriteImagesByTeeth(patient, ApplicationCommandLineField(fields, 3), ApplicationCommandLineField(fields, 4));
    return TRUE;
}

// Starts a capture whose answer usually comes later, through SetResult. Where this method or
// ChooseProgression gives up, the caller is answered at once, because no capture page will do it.
BOOL CApplicationCommandLine::RunBridgedCapture(const CString& value) {
    CStringArray fields;
    SplitCommandFields(value, ";", fields, TRUE);
    const CString specification = ApplicationCommandLineField(fields, 0);
    CString eventName = ApplicationCommandLineField(fields, 1);
    CString resultFile = ApplicationCommandLineField(fields, 2);
    const CString progression = ApplicationCommandLineField(fields, 3);
    const CString keep = ApplicationCommandLineField(fields, 4);
    if (resultFile.IsEmpty())
        resultFile = BridgedCaptureResultFile();
    // An answer left from an earlier capture must not be read as the answer to this one.
    std::remove(resultFile);
    if (eventName.IsEmpty())
        eventName = kBridgedCaptureEvent;
    // Set before the first exit below, as MinimizeUnlessKept reads it on those paths too.
    m_keepWindow = keep.CompareNoCase("TRUE") == 0 || keep.CompareNoCase("T") == 0;
    m_result.SetTarget(eventName, resultFile);
    // A missing specification is answered by the signal alone; one without usable patient data
    // gets a text as well.
    if (specification.IsEmpty()) {
        m_result.Signal();
        MinimizeUnlessKept();
        return FALSE;
    }
    if (!ParsePatient(specification)) {
        m_result.WriteResult(OSPTranslate(kInvalidPatient));
        MinimizeUnlessKept();
        return FALSE;
    }
    // The literal word PROGRESSION asks the user to choose; other text is taken as the modality
    // itself, replaced by its description when descriptive names are on and the modality is known.
    if (progression.CompareNoCase("PROGRESSION") == 0) {
        if (!ChooseProgression())
            return FALSE;
    } else if (theConfiguration.m_descriptiveModalityNames && IsKnownModality(progression, true))
        m_progression = GetModalityDescription(progression);
    else
        m_progression = progression;
    // Must be set before the page is shown: ApplyProgressionToPage and SetResult do nothing
    // without it.
    m_bridgedCapturePending = TRUE;
    if (!ShowPageFor(kPageWorklist, FALSE)) {
        // No capture screen to report a result later: answer now rather
        // than leave the caller waiting.
        m_bridgedCapturePending = FALSE;
        m_result.WriteResult(OSPTranslate(kCancelled));
        return FALSE;
    }
    return TRUE;
}

// On success m_progression holds the name of the loaded progression. On failure the answer has
// already been written, so the caller only has to return.
BOOL CApplicationCommandLine::ChooseProgression() {
    // The progression choice belongs to the capture layer; without it the
    // caller is told so rather than left waiting.
    IShellIXDLLManager* extensions = GetShellIXDLLManager();
    if (!extensions) {
        m_result.WriteResult(OSPTranslate("The progression selection is not available"));
        MinimizeUnlessKept();
        return FALSE;
    }
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    CString path;
    // Without a main window the selection runs without a parent. Any result other than IDOK counts
    // as cancelled.
    if (extensions->SelectProgression(dialog ? CWnd::FromHandle(dialog->GetMainWindow()) : nullptr, path) != IDOK) {
        m_result.WriteResult(OSPTranslate(kCancelled));
        MinimizeUnlessKept();
        return FALSE;
    }
    CString name;
    if (!extensions->LoadProgression(path, name)) {
        CString text;
        text.Format(OSPTranslateFormat("An invalid progression was specified '%s'"), path.GetString());
        m_result.WriteResult(text);
        MinimizeUnlessKept();
        return FALSE;
    }
    m_progression = name;
    return TRUE;
}

// Expects source;target;result file;event;size;quality. Each check writes its own reason, and
// nothing is converted until all have passed.
BOOL CApplicationCommandLine::RunConvert(const CStringArray& fields) {
    const CString source = ApplicationCommandLineField(fields, 0);
    const CString target = ApplicationCommandLineField(fields, 1);
    m_result.SetTarget(ApplicationCommandLineField(fields, 3), ApplicationCommandLineField(fields, 2));
    if (source.IsEmpty() || target.IsEmpty() || ApplicationCommandLineField(fields, 3).IsEmpty()) {
        m_result.WriteResult(OSPTranslate(kInvalidParameter));
        return FALSE;
    }
    if (!FileExists(source)) {
        m_result.WriteResult(OSPTranslate("Source filename did not exist"));
        return FALSE;
    }
    CString size = ApplicationCommandLineField(fields, 4);
    CString lower = size;
    lower.MakeLower();
    // The words are searched for anywhere in the text, in any letter case, and the first match in
    // this order wins: "Large" becomes "1024x1024". Other text goes on to be parsed as a width and
    // height.
    if (lower.Find("stamp") >= 0)
        size = "256x256";
    else if (lower.Find("small") >= 0)
        size = "128x128";
    else if (lower.Find("medium") >= 0)
        size = "512x512";
    else if (lower.Find("large") >= 0)
        size = "1024x1024";
    // No size is the full picture; a size that is given must be a box it can
    // be fitted into, never taken as "full size" in silence.
    int32_t width = 0, height = 0;
    // Trims size in place, and an empty size skips the parsing, so width and height stay 0 for the
    // full picture. "0x480" is refused, since an explicit size needs both sides above 0.
    if (!size.Trim().IsEmpty() && (!OSPParseSize(size, width, height) || width <= 0 || height <= 0)) {
        CString text;
        text.Format(OSPTranslateFormat("The size '%s' cannot be used: give stamp, small, medium, large or a width and "
                                       "height such as 640x480"),
                    ApplicationCommandLineField(fields, 4).GetString());
        m_result.WriteResult(text);
        return FALSE;
    }
    if (!NamesJpegFile(target)) {
        m_result.WriteResult(OSPTranslate("The target must be a JPEG file (.jpg or .jpeg): only JPEG pictures are "
                                          "written"));
        return FALSE;
    }
    // An empty or non-numeric quality becomes 0 and is passed on like that.
    const int quality = static_cast<int>(std::strtol(ApplicationCommandLineField(fields, 5), nullptr, 10));
    if (ConvertImageFile(source, target, width, height, quality)) {
        m_result.WriteResult(OSPTranslate("Success"));
        return TRUE;
    }
    m_result.WriteResult(OSPLastError);
    return FALSE;
}

BOOL CApplicationCommandLine::RunImport(const CStringArray& fields) {
    const CString folder = ApplicationCommandLineField(fields, 0);
    const CString second = ApplicationCommandLineField(fields, 1);
    m_result.SetTarget(ApplicationCommandLineField(fields, 5), ApplicationCommandLineField(fields, 4));
    if (folder.IsEmpty() || second.IsEmpty()) {
        m_result.WriteResult(OSPTranslate(kInvalidParameter));
        return FALSE;
    }
    if (!ApplicationCommandLineIsFolder(folder)) {
        m_result.WriteResult(OSPTranslate("Source path did not exist"));
        return FALSE;
    }
    // Only the exact capitals "FALSE" switch an option off; a missing field or "false" leaves it
    // on.
    const BOOL first = ApplicationCommandLineField(fields, 2) != "FALSE";
    const BOOL fourthFalse = ApplicationCommandLineField(fields, 3) == "FALSE";
    CString result;
    // The fourth field sets two opposite arguments: "FALSE" passes FALSE and TRUE, anything else
    // TRUE and FALSE. They are never both on.
    const BOOL ran = ImportImages(folder, second, first, fourthFalse ? FALSE : TRUE, fourthFalse ? TRUE : FALSE, result);
    m_result.WriteResult(result);
    return ran;
}

BOOL CApplicationCommandLine::RunBatchCommands(const CStringArray& fields) {
    const CString batch = ApplicationCommandLineField(fields, 0);
    const CString eventName = ApplicationCommandLineField(fields, 1);
    const CString resultFile = ApplicationCommandLineField(fields, 2);
    m_result.SetTarget(eventName, resultFile);
    if (batch.IsEmpty() || eventName.IsEmpty()) {
        m_result.WriteResult(OSPTranslate(kInvalidParameter));
        return FALSE;
    }
    // TRUE means the batch file was read to its end, not that each command in it succeeded.
    const BOOL ran = RunBatchFile(batch);
    // Copied at once, before later calls can replace the shared error text.
    const CString error = OSPLastError;
    // A command in the batch may have pointed m_result at its own event and file, so the batch's
    // target is set again before its answer is written.
    m_result.SetTarget(eventName, resultFile);
    m_result.WriteResult(ran ? OSPTranslate("Success") : error);
    return ran;
}

// Runs the file line by line through Dispatch. It can be entered again from within, since a line
// may hold BATCHCOMMANDS; m_runningBatches is the chain of files currently open.
BOOL CApplicationCommandLine::RunBatchFile(const char* path) {
    if (!FileExists(path)) {
        OSPLastError = OSPTranslate("Specified batch file does not exist");
        return FALSE;
    }
    char resolved[PATH_MAX];
    // The resolved path makes one file reached by a relative name or a symbolic link compare
    // equal, so a chain of A, B and A again stops at the second A. If it cannot be resolved, the
    // path is compared as given.
    const std::string key = realpath(path, resolved) ? resolved : path;
    for (const std::string& running : m_runningBatches) {
        if (running == key) {
            OSPLastError = OSPTranslate("Specified batch file is already running");
            return FALSE;
        }
    }
    if (static_cast<int>(m_runningBatches.size()) >= kMaxBatchDepth) {
        OSPLastError = OSPTranslate("Too many nested batch files");
        return FALSE;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        OSPLastError = OSPTranslate("Unable to open batch file");
        return FALSE;
    }
    // Entered only after every early exit, so this one push is matched by the one pop after the
    // loop.
    m_runningBatches.push_back(key);
    std::string line;
    while (std::getline(file, line)) {
        CString text(line);
        text.Trim();
        // Blank lines and lines starting with a semicolon are skipped.
        if (text.IsEmpty() || text[0] == ';')
            continue;
        // Each line gets its own parser, so the switches held in this object's m_ordered are not
        // touched.
        COSPCommandLineParser parser;
        RegisterSwitches(parser);
        parser.Parse(text, FALSE);
        for (const auto& [name, value] : parser.m_ordered) {
            // Ends this line only; the next line of the file still runs, whereas RunCommands gives
            // up altogether.
            if (!Dispatch(name, value))
                break;
        }
    }
    m_runningBatches.pop_back();
    return TRUE;
}

// Takes up to three fields separated by "::". An empty study or a search without images still
// returns TRUE, so the commands that follow are run.
BOOL CApplicationCommandLine::RunDisplay(const CString& value) {
    CStringArray fields;
    SplitCommandFields(value, "::", fields, TRUE);
    const CString study = ApplicationCommandLineField(fields, 0);
    if (study.IsEmpty())
        return TRUE;
    CKoDicomImageWrapperList images;
    RetrieveFromLocalDatabase(study, ApplicationCommandLineField(fields, 1), ApplicationCommandLineField(fields, 2), images, FALSE);
    if (images.GetCount() == 0)
        return TRUE;
    images.NormaliseAnatomicCodes(FALSE);
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    // Reached only when images were found, so a search without a result leaves the present ones in
    // place. Dispatch has already made sure that the window exists.
    dialog->DeleteTemporaryImages();
    dialog->TakeImages(images);
    ShowPageFor(kPageViewImages, TRUE);
    return TRUE;
}

// Looks up each UID of a list in the given database and writes a line per entry to a results file.
// Faults are shown in a message box, and TRUE is returned even then, so later commands still run.
BOOL CApplicationCommandLine::RunUidDiagnostics(const CString& value) {
    CStringArray fields;
    SplitCommandFields(value, ";", fields, TRUE);
    const CString folder = ApplicationCommandLineField(fields, 0), listFile = ApplicationCommandLineField(fields, 1), resultsFile = ApplicationCommandLineField(fields, 2);
    const char* caption = "UID Diagnostics";
    CWaitCursor wait;
    auto warn = [&](const char* format, const CString& name) {
        CString text;
        text.Format(OSPTranslateFormat(format), name.GetString());
        MessageBox(nullptr, text, OSPTranslate(caption), MB_OK | MB_ICONWARNING);
        return TRUE;
    };
    std::ifstream list(listFile.GetString(), std::ios::binary);
    if (listFile.IsEmpty() || !list)
        return warn("Could not open the UID list '%s'", listFile);
    // Opening for writing empties an existing results file, and this happens before the database
    // is tried. From here on each exit has to close the file.
    FILE* results = resultsFile.IsEmpty() ? nullptr : std::fopen(resultsFile, "wb");
    if (!results)
        return warn("Could not open the results file '%s'", resultsFile);
    CKRMDatabaseImages images;
    if (folder.IsEmpty() || !images.MountDB(folder, 0, TRUE)) {
        std::fclose(results);
        return warn("Could not open the database file '%s'", folder);
    }
    const CString notFound = OSPTranslate("<Not Found>");
    std::string line;
    while (std::getline(list, line)) {
        // Only the text before the first colon is the UID: "1.2.3:abc" looks up 1.2.3. A line
        // without a colon yields an empty UID and is reported as not found.
        const size_t colon = line.find(':');
        const CString uid(colon == std::string::npos ? std::string() : line.substr(0, colon));
        _KRMImageRecord record;
        CString name = notFound, id = notFound, date = notFound;
        if (!uid.IsEmpty() && images.GetImageEntry_ByImageUID(uid, &record, TRUE) >= 0) {
            name = KRMFieldText(record.entry.patientName);
            id = KRMFieldText(record.entry.patientId);
            date = OSPFormatDate(3328, record.entry.studyDateTime);
        }
        // One output line for each input line, in the same order: UID, tab, name with the ID in
        // brackets, tab, study date.
        std::fprintf(results, "%s\t%s (%s)\t%s\n", uid.GetString(), name.GetString(), id.GetString(), date.GetString());
    }
    std::fclose(results);
    images.Close();
    CString done;
    done.Format(OSPTranslateFormat("Results successfully written to '%s'"), resultsFile.GetString());
    MessageBox(nullptr, done, OSPTranslate(caption), MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

BOOL CApplicationCommandLine::RunForwardNow() {
    if (!theImageDatabase.IsOpen())
        return FALSE;
    // Without the audit trail a site that demands it may not forward.
    if (theConfiguration.m_enableAuditTrails && theConfiguration.m_requireAuditTrailConnection &&
        !theAuditTrail.IsActive())
        return FALSE;
    // Recorded before the forwarding starts, so the entry exists however the forwarding ends.
    theAuditTrail.RecordMessage(14, "Forwarding images");
    ForwardImagesInteractive(0);
    return TRUE;
}

// FALSE tells the caller to stop: RunCommands and RunHeldCommands then drop the remaining
// commands, and a batch file skips the rest of the line.
BOOL CApplicationCommandLine::Dispatch(const char* commandName, const char* commandValue) {
    const CString name(commandName ? commandName : "");
    const CString value(commandValue ? commandValue : "");
    IQuillmossKRMDlg* dialog = QMGetMainDialog();
    // Unsaved images block every command, since a command could change the patient or the page
    // beneath them. Past this test the handlers may rely on the window being there.
    if (!dialog || dialog->HasUnsavedImages())
        return FALSE;
    // The hand-over arrives inside the sign-in loop too: nobody may drive
    // the program before a user has signed in.
    if (theConfiguration.m_requireLogin && !theUsers.HasCurrentUser()) {
        RefuseCommand(name, value, OSPTranslate(kMustLogIn));
        return FALSE;
    }
    // Done after the checks above, so a refused command leaves a waiting patient or capture alone,
    // while an accepted one replaces it.
    m_patientPending = FALSE;
    m_bridgedCapturePending = FALSE;

    // For these commands the whole value is the patient specification. F reads its patient from a
    // file instead, and the commands with semicolon fields parse theirs in their own handlers.
    if (Is(name, "P") || Is(name, "B") || Is(name, "S") || Is(name, "DB") || Is(name, "V") || Is(name, "C"))
        ParsePatient(value);

    CStringArray fields;
    if (Is(name, "P") || Is(name, "F")) {
        if (Is(name, "F") && !ReadPatientFile(value))
            return FALSE;
        // The configuration decides where P and F lead: 0 to the query page, 1 to the worklist,
        // any other value to the main page.
        switch (theConfiguration.m_commandLineOption) {
        case 0: ShowPageFor(kPageViewQuery, TRUE); break;
        case 1: ShowPageFor(kPageWorklist, FALSE); break;
        default: ShowPageFor(kPageMain, FALSE); break;
        }
        return TRUE;
    }
    if (Is(name, "B") || Is(name, "V")) {
        ShowPageFor(kPageViewQuery, TRUE);
        return TRUE;
    }
    if (Is(name, "C")) {
        ShowPageFor(kPageWorklist, FALSE);
        return TRUE;
    }
    // Shows no page: the patient read above stays pending until ApplyPatientToPage hands it over.
    if (Is(name, "S"))
        return TRUE;
    if (Is(name, "DB"))
        return AddPatientToDatabase();
    if (Is(name, "H"))
        return TRUE;
    if (Is(name, "CONVERT")) {
        SplitCommandFields(value, ";", fields, TRUE);
        return RunConvert(fields);
    }
    if (Is(name, "PFL") || Is(name, "PATIENTFILELIST") || Is(name, "E") || Is(name, "T")) {
        SplitCommandFields(value, ";", fields, TRUE);
        return RunDatabaseAnswer(fields, Is(name, "E") ? 'E' : Is(name, "T") ? 'T' : 'P');
    }
    // Cancels a server query set earlier in the same run, so the answers that follow come from the
    // database alone.
    if (Is(name, "QUERYLOCAL")) {
        ClearDicomQuery();
        return TRUE;
    }
    // Only notes the query; a later PFL, E or T in the same run carries it out. The value is the
    // number of days, "7" giving 7 and empty text 0, and the server name stays empty.
    if (Is(name, "QUERYDICOM")) {
        ClearDicomQuery();
        m_dicomQueryPending = TRUE;
        m_dicomQueryDays = static_cast<DWORD>(std::strtoul(CString(value).Trim(), nullptr, 10));
        return TRUE;
    }
    if (Is(name, "QUERYDICOMSERVER")) {
        SplitCommandFields(value, ";", fields, TRUE);
        ClearDicomQuery();
        m_dicomQueryPending = TRUE;
        m_dicomQueryServer = ApplicationCommandLineField(fields, 0);
        m_dicomQueryDays = static_cast<DWORD>(std::strtoul(ApplicationCommandLineField(fields, 1), nullptr, 10));
        return TRUE;
    }
    if (Is(name, "BRIDGEDCAPTURE"))
        return RunBridgedCapture(value);
    if (Is(name, "BATCHCOMMANDS")) {
        SplitCommandFields(value, ";", fields, TRUE);
        return RunBatchCommands(fields);
    }
    if (Is(name, "IMPORT")) {
        SplitCommandFields(value, ";", fields, TRUE);
        return RunImport(fields);
    }
    if (Is(name, "DISPLAY"))
        return RunDisplay(value);
    if (Is(name, "UIDDIAGNOSTICS"))
        return RunUidDiagnostics(value);
    if (Is(name, "FORWARDNOW"))
        return RunForwardNow();
    if (Is(name, "PROCESSCT"))
        return RunProcessCT(value);
    if (Is(name, "TEST"))
        return RunTestDirectives(*this, value);
    if (Is(name, "TESTDICOMSDK"))
    {
        // A test function set in m_dicomSdkTest takes the place of the built-in one, and its
        // result becomes the command's result.
        if (m_dicomSdkTest)
            return m_dicomSdkTest(*this, value);
        CDicomSdkTest test;
        test.Run();
        return TRUE;
    }
    // A name that matches no command counts as a failure and so ends the run of commands.
    return FALSE;
}

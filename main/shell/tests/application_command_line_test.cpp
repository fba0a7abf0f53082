// The dispatcher against a recording main window: parsing of switches and
// patient specifications, the screens commands open, refusals, batch files,
// bridged capture and conversion results.
#include "shell/application_command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/users.h"
#include "Ko/DicomFile.h"
#include "recording_main_dialog.h"
#include "shell/ixdll_manager.h"
#include "shell_test_support.h"
#include "shell/import_export_services.h"
#include "testsupport/isolated_folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"

namespace {

using qm::test::RecordingMainDialog;

// A file that cannot be opened reads as an empty string, so a test that needs it to be absent must
// check that separately.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own parser and temporary folder. theConfiguration is shared by the whole
// process, so SetUp keeps a copy and sets six options to known values, and TearDown puts them back
// along with the two prefix fields that one test changes. A test that writes a further field has
// to add it to TearDown.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = theConfiguration;
        theConfiguration.m_commandLineOption = 2;
        theConfiguration.m_stripIdPunctuation = 0;
        theConfiguration.m_primaryIdTakesPrecedence = 1;
        theConfiguration.m_prefixBridged = 0;
        theConfiguration.m_requireLogin = 0;
        theConfiguration.m_descriptiveModalityNames = 0;
    }
    void TearDown() override
    {
        theConfiguration.m_commandLineOption = saved.m_commandLineOption;
        theConfiguration.m_stripIdPunctuation = saved.m_stripIdPunctuation;
        theConfiguration.m_primaryIdTakesPrecedence = saved.m_primaryIdTakesPrecedence;
        theConfiguration.m_prefixBridged = saved.m_prefixBridged;
        theConfiguration.m_requireLogin = saved.m_requireLogin;
        theConfiguration.m_descriptiveModalityNames = saved.m_descriptiveModalityNames;
        theConfiguration.m_patientIdPrefix = saved.m_patientIdPrefix;
        theConfiguration.m_patientIdPrefixFormat = saved.m_patientIdPrefixFormat;
    }
    // Puts a program name in front, since Parse expects a full argument list. Each call is
    // compared with a complete list of pairs, so Parse must drop what an earlier call left in
    // m_ordered.
    std::vector<std::pair<std::string, std::string>> Parsed(std::vector<CString> arguments)
    {
        arguments.insert(arguments.begin(), "QuillmossKRM");
        EXPECT_TRUE(commandLine.Parse(arguments));
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, value] : commandLine.m_ordered)
            out.emplace_back(name.str(), value.str());
        return out;
    }

    CProgramConfigurationFields saved;
    CApplicationCommandLine commandLine;
    qm::test::TempFolder folder{"qm-command-line"};
};

// A pair is a switch name and its value. Text attached to a known value switch becomes the value,
// so /CONVERTx gives CONVERT and x. The unknown /Xyz keeps its whole name and takes a following
// a;b as its value, but not a following /h. A token that no switch claims stays in its place under
// an empty name.
TEST_F(CommandLineTest, SwitchesByPrefixAndUnknownOnesInPlace)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Parsed({"/CONVERTx"}), (Pairs{{"CONVERT", "x"}}));
    // Prefixes are case-sensitive: "C" is the first known prefix of "Convert".
    EXPECT_EQ(Parsed({"/Convert", "a;b", "/h"}), (Pairs{{"C", "onvert"}, {"", "a;b"}, {"h", ""}}));
    EXPECT_EQ(Parsed({"/Xyz", "a;b", "/h"}), (Pairs{{"Xyz", "a;b"}, {"h", ""}}));
    EXPECT_EQ(Parsed({"/Xyz", "/h"}), (Pairs{{"Xyz", ""}, {"h", ""}}));
    // A value switch takes the next token whatever it starts with.
    EXPECT_EQ(Parsed({"-P", "/h"}), (Pairs{{"P", "/h"}}));
    EXPECT_EQ(Parsed({"/hello", "/QUERYLOCALx", "plain"}), (Pairs{{"hello", ""}, {"QUERYLOCALx", ""}, {"", "plain"}}));
    // The name hello begins with an h but does not count as the minimize switch; /H alone does.
    EXPECT_TRUE(commandLine.HasMinimizeSwitch() == FALSE);
    Parsed({"/P", "SMITH", "/H"});
    EXPECT_TRUE(commandLine.HasMinimizeSwitch());
}

// One specification and what the getters must return after it. pending is the expected result of
// ParsePatient: whether the text held patient data.
struct PatientCase {
    const char* specification;
    const char* first;
    const char* last;
    const char* primary;
    const char* secondary;
    const char* sex;
    bool pending;
};

// Two colons separate the fields: name, primary id, secondary id, birth date, sex, and a sixth
// that holds dog below. With a comma the last name comes first; without one the first space
// splits, so John Paul Doe gives JOHN and PAUL DOE. A single word fills both names, as does a name
// with nothing before its comma. The sex is reduced to one letter; unknown gives an empty one,
// which does not count as data.
TEST_F(CommandLineTest, PatientSpecifications)
{
    const PatientCase cases[] = {
        {"SMITH, JOHN::12::34::19700101::male", "JOHN", "SMITH", "12", "34", "M", true},
        {"smith", "SMITH", "SMITH", "", "", "", true},
        {"John Paul Doe::1", "JOHN", "PAUL DOE", "1", "", "", true},
        {",JOHN::::::::o", ",JOHN", ",JOHN", "", "", "O", true},
        {"::::::x", "", "", "", "", "", true},  // the birth date text counts as data
        {"::::", "", "", "", "", "", false},
        {"", "", "", "", "", "", false},
        {"::::::::unknown", "", "", "", "", "", false},
        {"::::::::::dog", "", "", "", "", "", true},
    };
    for (const PatientCase& c : cases) {
        EXPECT_EQ(commandLine.ParsePatient(c.specification) != FALSE, c.pending) << c.specification;
        EXPECT_STREQ(commandLine.GetFirstName(), c.first) << c.specification;
        EXPECT_STREQ(commandLine.GetLastName(), c.last) << c.specification;
        EXPECT_STREQ(commandLine.GetPrimaryId(), c.primary) << c.specification;
        EXPECT_STREQ(commandLine.GetSecondaryId(), c.secondary) << c.specification;
        EXPECT_STREQ(commandLine.GetSex(), c.sex) << c.specification;
    }
    ASSERT_TRUE(commandLine.ParsePatient("SMITH, JOHN::12::34::19700101::male"));
    // The date is a count of days from 30 December 1899, which makes 1 January 1970 day 25569.
    EXPECT_DOUBLE_EQ(commandLine.GetBirthDate(), 25569.0);
}

// With both ids given, m_primaryIdTakesPrecedence decides which is the patient id, and the
// remaining one becomes the other id. A single id is used whatever the setting: A::12 gives 12
// even when the secondary comes first, and the other id stays empty.
TEST_F(CommandLineTest, PatientIdPrecedencePrefixAndOtherId)
{
    struct Case {
        int primaryFirst;
        const char* specification;
        const char* id;
        const char* other;
    } cases[] = {
        {1, "A::12::34", "12", "34"},
        {0, "A::12::34", "34", "12"},
        {1, "A::::34", "34", ""},
        {0, "A::12", "12", ""},
    };
    for (const Case& c : cases) {
        theConfiguration.m_primaryIdTakesPrecedence = c.primaryFirst;
        commandLine.ParsePatient(c.specification);
        EXPECT_STREQ(commandLine.GetPatientId(), c.id) << c.specification << " " << c.primaryFirst;
        EXPECT_STREQ(commandLine.GetOtherPatientId(), c.other) << c.specification << " " << c.primaryFirst;
    }
    theConfiguration.m_primaryIdTakesPrecedence = 1;
    theConfiguration.m_prefixBridged = 1;
    theConfiguration.m_patientIdPrefix = "VETAB-";
    // The format describes the prefix, five capital letters and a hyphen, which VETAB- fits. Both
    // ids then come out prefixed.
    theConfiguration.m_patientIdPrefixFormat = "%A%A%A%A%A-";
    commandLine.ParsePatient("A::12::34");
    EXPECT_STREQ(commandLine.GetPatientId(), "VETAB-12");
    EXPECT_STREQ(commandLine.GetOtherPatientId(), "VETAB-34");
    theConfiguration.m_stripIdPunctuation = 1;
    // Stripping spares the prefix: VETAB-1.2/3 keeps the hyphen of VETAB- but loses the dot and
    // the slash. The space in 3 4 goes as well.
    commandLine.ParsePatient("A::VETAB-1.2/3::3 4");
    EXPECT_STREQ(commandLine.GetPrimaryId(), "VETAB-123");
    EXPECT_STREQ(commandLine.GetSecondaryId(), "34");
}

struct ScreenCase {
    const char* name;
    int option;
    std::vector<std::string> calls;
};

// For P the option picks the page: 0 gives 153, 1 gives 132 and 2 gives 129. B and v open 153
// under option 1, where P would go to 132, and C opens 132 under option 0, where P would go to
// 153. S opens nothing and only leaves the patient pending.
TEST_F(CommandLineTest, ScreensOpenedByPatientCommands)
{
    const ScreenCase cases[] = {
        {"P", 0, {"ShowPage 153 viewing"}},
        {"p", 1, {"ShowPage 132 capture"}},
        {"P", 2, {"ShowPage 129 viewing"}},  // the start page leaves the mode alone
        {"B", 1, {"ShowPage 153 viewing"}},
        {"v", 1, {"ShowPage 153 viewing"}},
        {"C", 0, {"ShowPage 132 capture"}},
        {"S", 0, {}},
    };
    for (const ScreenCase& c : cases) {
        RecordingMainDialog dialog;
        // Start in the other mode, so that a mode the command sets shows.
        dialog.viewing = c.calls.empty() || c.calls[0].find("viewing") == std::string::npos ||
                         c.calls[0].find("129") != std::string::npos;
        theConfiguration.m_commandLineOption = c.option;
        EXPECT_TRUE(commandLine.Dispatch(c.name, "SMITH, JOHN::12::34::19700101::male")) << c.name;
        EXPECT_EQ(dialog.calls, c.calls) << c.name << " " << c.option;
        EXPECT_TRUE(commandLine.IsPatientPending()) << c.name;
        // The patient is handed over once: the fields reach the page, the pending mark goes, and a
        // second call returns FALSE.
        EXPECT_TRUE(commandLine.ApplyPatientToPage(kPageWorklist, FALSE));
        EXPECT_EQ(dialog.calls.back(), "SetPatientFields 132 JOHN|SMITH|12|25569|M||") << c.name;
        EXPECT_FALSE(commandLine.IsPatientPending());
        EXPECT_FALSE(commandLine.ApplyPatientToPage(kPageWorklist, FALSE));
    }
}

TEST_F(CommandLineTest, RefusalsStopTheLine)
{
    // No main window: every command is refused.
    EXPECT_FALSE(commandLine.Dispatch("S", "SMITH"));
    EXPECT_FALSE(commandLine.Dispatch("H", ""));

    RecordingMainDialog dialog;
    EXPECT_TRUE(commandLine.Dispatch("H", ""));
    EXPECT_FALSE(commandLine.Dispatch("NOSUCHCOMMAND", ""));
    // With unsaved work the line is refused: no page opens, and RunCommands(TRUE) leaves the list
    // empty.
    dialog.unsaved = TRUE;
    Parsed({"/S", "JONES", "/P", "SMITH"});
    EXPECT_FALSE(commandLine.RunCommands(TRUE));
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_TRUE(commandLine.m_ordered.empty());

    dialog.unsaved = FALSE;
    // S runs, XYZ is refused and P is not reached, or the last name would be SMITH.
    // RunCommands(FALSE) leaves all three entries in the list.
    Parsed({"/S", "JONES", "/XYZ", "/P", "SMITH"});
    EXPECT_FALSE(commandLine.RunCommands(FALSE));
    EXPECT_STREQ(commandLine.GetLastName(), "JONES");
    EXPECT_EQ(commandLine.m_ordered.size(), 3u);
}

// The PFL value is a patient, an event name and a result file, separated by semicolons. With
// nobody signed in the command is refused, but the caller still gets an answer: the reason in the
// file and a signalled event. P names no such channel and is just refused.
TEST_F(CommandLineTest, NobodySignedInRefusesAndAnswersTheCaller)
{
    RecordingMainDialog dialog;
    theConfiguration.m_requireLogin = 1;
    ASSERT_FALSE(theUsers.HasCurrentUser());
    const std::string result = (folder / "result.txt").string();
    const std::string event = "QMTestLoginEvent" + std::to_string(getpid());
    EXPECT_FALSE(commandLine.Dispatch("PFL", ("SMITH::1;" + event + ";" + result).c_str()));
    EXPECT_EQ(ReadFile(result), "User must log in");
    EXPECT_FALSE(commandLine.Dispatch("P", "SMITH::1"));
    EXPECT_TRUE(dialog.calls.empty());
    // Opened by name only after Dispatch, so the event must already be signalled; the timeout of 0
    // tests its state without waiting.
    HANDLE signalled = CreateEvent(nullptr, FALSE, FALSE, event.c_str());
    EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_OBJECT_0);
    CloseHandle(signalled);
}

// Converts by copying the file and remembers the size it was asked for.
class CopyingConverter : public IImportExportServices {
public:
    // Requests are kept as text, such as 640x480 q0. The reason left in OSPLastError is what the
    // command writes to the caller's result file when the conversion fails.
    BOOL ConvertImageFile(const char* source, const char* target, int width, int height, int quality) override
    {
        asked.push_back(std::to_string(width) + "x" + std::to_string(height) + " q" + std::to_string(quality));
        std::error_code error;
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            OSPLastError = "cannot write the target";
            return FALSE;
        }
        return TRUE;
    }
    BOOL ImportImages(const char*, const char*, BOOL, BOOL, BOOL, CString&) override { return FALSE; }
    BOOL ExportImageFile(const char*, const char*) override { return FALSE; }
    std::vector<std::string> asked;
};

// The value holds source, target, result file, event, size and quality, of which the last two may
// be left out. A failure must return FALSE and also tell the caller why, provided that both the
// result file and the event are named.
TEST_F(CommandLineTest, ConvertResults)
{
    RecordingMainDialog dialog;
    const std::string source = (folder / "in.bmp").string();
    std::ofstream(source) << "pixels";
    const std::string result = (folder / "convert.txt").string();
    const std::string event = "QMTestConvert" + std::to_string(getpid());
    // The old result is removed first, so that a text left by the previous run cannot pass for the
    // answer to this one.
    auto run = [&](const std::string& value) {
        std::filesystem::remove(result);
        const BOOL ran = commandLine.Dispatch("CONVERT", value.c_str());
        return std::make_pair(ran != FALSE, ReadFile(result));
    };
    const std::string target = (folder / "out.jpg").string();
    // Nothing installed: the caller learns why.
    EXPECT_EQ(run(source + ";" + target + ";" + result + ";" + event + ";small;80"),
              std::make_pair(false, std::string("This function is not installed in this program.")));

    CopyingConverter converter;
    InstallImportExportServices(&converter);
    EXPECT_EQ(run(source + ";" + target + ";" + result + ";" + event + ";Large Stamp;80"),
              std::make_pair(true, std::string("Success")));
    EXPECT_EQ(run(source + ";" + target + ";" + result + ";" + event + ";640 x 480;"),
              std::make_pair(true, std::string("Success")));
    EXPECT_EQ(run(source + ";" + target + ";" + result + ";" + event + ";medium"),
              std::make_pair(true, std::string("Success")));
    EXPECT_EQ(run(source + ";" + target + ";" + result + ";" + event + ";"),
              std::make_pair(true, std::string("Success")));
    // What the four requests came to: Large Stamp is 256 by 256, 640 x 480 is read despite its
    // spaces, medium is 512 by 512, and an empty size asks for 0x0. A missing or empty quality
    // becomes 0. The empty size is accepted, while a written 0x0 is refused below.
    EXPECT_EQ(converter.asked, (std::vector<std::string>{"256x256 q80", "640x480 q0", "512x512 q0", "0x0 q0"}));
    // A size that gives no box, or a target named for another format, is
    // refused before anything is converted.
    for (const char* size : {"bogus", "0x0", "640x0", "-4x3", "12"}) {
        const auto [ran, text] = run(source + ";" + target + ";" + result + ";" + event + ";" + size);
        EXPECT_FALSE(ran) << size;
        EXPECT_EQ(text.rfind(std::string("The size '") + size + "' cannot be used", 0), 0u) << text;
    }
    // Only the extension of the file name itself counts: in dir.jpg/out.dcm the folder's .jpg does
    // not help.
    for (const char* name : {"out.png", "out.BMP", "out.tif", "dir.jpg/out.dcm"}) {
        EXPECT_EQ(run(source + ";" + (folder / name).string() + ";" + result + ";" + event + ";small"),
                  std::make_pair(false, std::string("The target must be a JPEG file (.jpg or .jpeg): only JPEG "
                                                    "pictures are written")))
            << name;
    }
    for (const char* name : {"out.JPEG", "out.jpe", "no-extension"})
        EXPECT_TRUE(run(source + ";" + (folder / name).string() + ";" + result + ";" + event + ";small").first) << name;
    // Four conversions from before and three accepted names make 7, so none of the refused
    // requests reached the converter.
    EXPECT_EQ(converter.asked.size(), 7u);
    EXPECT_EQ(run((folder / "missing.bmp").string() + ";" + target + ";" + result + ";" + event),
              std::make_pair(false, std::string("Source filename did not exist")));
    EXPECT_EQ(run(source + ";;" + result + ";" + event), std::make_pair(false, std::string("Invalid parameter specified")));
    EXPECT_EQ(run(source + ";" + (folder / "no" / "dir.jpg").string() + ";" + result + ";" + event),
              std::make_pair(false, std::string("cannot write the target")));
    // Without the event name the channel stays inactive: nothing is written.
    EXPECT_EQ(run(source + ";" + target + ";" + result), std::make_pair(false, std::string()));
    EXPECT_FALSE(std::filesystem::exists(result));
    // converter is a local object, so the installed pointer has to go before the test returns. The
    // checks above are EXPECTs, which carry on after a failure; an ASSERT could skip this line.
    InstallImportExportServices(nullptr);
}

// A refused line does not end the file. The comment and the blank line do nothing, the spaces
// around /V are ignored, and /XYZ is refused, so its /C does not run. The file's call to itself
// does not run it again and takes AFTERSELF down with it, but /C LAST still runs. That leaves two
// opened pages, and the overall answer is Success.
TEST_F(CommandLineTest, BatchFilesLineByLineWithoutRecursion)
{
    RecordingMainDialog dialog;
    const std::string batch = (folder / "run.txt").string();
    const std::string result = (folder / "batch.txt").string();
    const std::string event = "QMTestBatch" + std::to_string(getpid());
    std::ofstream(batch) << "; a comment /C SKIPPED\n"
                            "  /V VIEWED  \n"
                            "/XYZ /C NOTRUN\n"
                            "\n"
                            "/BATCHCOMMANDS \"" + batch + ";" + event + ";" + result + "\" /C AFTERSELF\n"
                            "/C LAST\n";
    ASSERT_TRUE(commandLine.Dispatch("BATCHCOMMANDS", (batch + ";" + event + ";" + result).c_str()));
    EXPECT_EQ(ReadFile(result), "Success");
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"ShowPage 153 viewing", "ShowPage 132 capture"}));
    EXPECT_STREQ(commandLine.GetLastName(), "LAST");

    // A chain of batch files deeper than the limit stops.
    for (int i = 0; i < 12; ++i) {
        std::ofstream((folder / ("chain" + std::to_string(i) + ".txt")).string())
            << "/S DEPTH" << i << "\n/BATCHCOMMANDS \"" << (folder / ("chain" + std::to_string(i + 1) + ".txt")).string()
            << ";" << event << ";" << result << "\"\n";
    }
    // chain0 to chain7 run, eight files deep, and the commands of chain8 do not, so the last name
    // is DEPTH7. The call still returns TRUE.
    EXPECT_TRUE(commandLine.RunBatchFile((folder / "chain0.txt").string().c_str()));
    EXPECT_STREQ(commandLine.GetLastName(), "DEPTH7");

    // Called directly, a missing file leaves its reason in OSPLastError; through Dispatch the same
    // reason goes to the result file.
    EXPECT_FALSE(commandLine.RunBatchFile((folder / "none.txt").string().c_str()));
    EXPECT_STREQ(OSPLastError, "Specified batch file does not exist");
    EXPECT_FALSE(commandLine.Dispatch("BATCHCOMMANDS", ((folder / "none.txt").string() + ";" + event + ";" + result).c_str()));
    EXPECT_EQ(ReadFile(result), "Specified batch file does not exist");
    EXPECT_FALSE(commandLine.Dispatch("BATCHCOMMANDS", (";" + event + ";" + result).c_str()));
    EXPECT_EQ(ReadFile(result), "Invalid parameter specified");
}

// The value holds the patient, event name, result file, progression and a last field that is empty
// or t. The capture stays pending after Dispatch until SetResult writes the answer; a later
// SetResult then changes nothing.
TEST_F(CommandLineTest, BridgedCapture)
{
    RecordingMainDialog dialog;
    const std::string result = (folder / "bridge.txt").string();
    const std::string event = "QMTestBridge" + std::to_string(getpid());

    // An empty result file goes to the temporary folder, an old one removed first.
    const std::string fallback = (OSPGetTempFolder() + "/BridgedCapture.TXT").GetString();
    // A leftover answer must be gone once the command has started, or the waiting caller could
    // take it for the new one.
    std::ofstream(fallback) << "old";
    ASSERT_TRUE(commandLine.Dispatch("BRIDGEDCAPTURE", "SMITH, JOHN::12;;;Intraoral;"));
    EXPECT_FALSE(std::filesystem::exists(fallback));
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"ShowPage 132 capture"}));
    EXPECT_TRUE(commandLine.IsBridgedCapturePending());
    EXPECT_STREQ(commandLine.GetResultChannel().GetEventName(), "KRMBridgedCaptureEvent");
    EXPECT_TRUE(commandLine.ApplyProgressionToPage(kPageWorklist));
    EXPECT_EQ(dialog.calls.back(), "SetModalityProgressionField 132 Intraoral");
    commandLine.SetResult("Success");
    EXPECT_EQ(ReadFile(fallback), "Success");
    EXPECT_EQ(dialog.calls.back(), "Minimize");
    EXPECT_FALSE(commandLine.IsBridgedCapturePending());
    // This file lies outside the fixture's folder, so the test removes it itself.
    std::filesystem::remove(fallback);

    dialog.calls.clear();
    ASSERT_TRUE(commandLine.Dispatch("BRIDGEDCAPTURE", ("SMITH::1;" + event + ";" + result + ";IO;t").c_str()));
    commandLine.SetResult("The user cancelled the operation");
    EXPECT_EQ(ReadFile(result), "The user cancelled the operation");
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"ShowPage 132 capture"}));  // kept, not minimised
    commandLine.SetResult("Success");  // nothing pending any more
    EXPECT_EQ(ReadFile(result), "The user cancelled the operation");

    dialog.calls.clear();
    EXPECT_FALSE(commandLine.Dispatch("BRIDGEDCAPTURE", ("::::;" + event + ";" + result).c_str()));
    EXPECT_EQ(ReadFile(result), "Invalid patient data specified");
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"Minimize"}));
    // The word progression in the fourth field is not taken as the name of one; here the command
    // fails with a reason instead.
    EXPECT_FALSE(commandLine.Dispatch("BRIDGEDCAPTURE", ("SMITH;" + event + ";" + result + ";progression").c_str()));
    EXPECT_EQ(ReadFile(result), "The progression selection is not available");

    theConfiguration.m_descriptiveModalityNames = 1;
    ASSERT_TRUE(commandLine.Dispatch("BRIDGEDCAPTURE", ("SMITH;" + event + ";" + result + ";io").c_str()));
    // With descriptive names on, io is replaced by another text; the test does not fix which.
    EXPECT_STRNE(commandLine.GetProgression(), "io");
}

}  // namespace

namespace {

// The value holds the input, a field left empty here, and a status file. A failure does not make
// Dispatch return FALSE: it is told by one warning box and by the status file, with ERROR on the
// first line and the reason on the second.
TEST_F(CommandLineTest, ProcessCTWithoutCaptureExtensionsReportsEachFailure)
{
    RecordingMainDialog dialog;
    shell_test::MessageBoxes boxes;
    ASSERT_EQ(GetShellIXDLLManager(), nullptr);
    const std::filesystem::path empty = folder / "empty";
    std::filesystem::create_directories(empty);
    // The folder holds a file, but not a DICOM one. Its 300 characters reach past the 128-byte
    // preamble to where the DICM mark would stand, so it is not ruled out by length alone.
    std::ofstream(empty / "notes.txt") << std::string(300, 'n');
    const std::filesystem::path ct = folder / "ct.dcm";
    {
        // SOP class, instance UID and modality mark the file as a CT image. It has no pixels, yet
        // it loads and gets as far as the search for an IXDLL.
        Ko::Dicom::Dataset dataset;
        dataset.GetOrCreate(0x00080016).SetString(0, "1.2.840.10008.5.1.4.1.1.2");
        dataset.GetOrCreate(0x00080018).SetString(0, "1.2.826.0.1.3680043.2.1143.80.1");
        dataset.GetOrCreate(0x00080060).SetString(0, "CT");
        ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(ct.c_str()).Get()), 0);
    }
    struct Case {
        std::filesystem::path input;
        std::string box;     // the warning's text begins so
        std::string status;  // the status file's second line begins so
    };
    const Case cases[] = {
        {empty, "Process CT: Error!  There were no DICOM CT files to process in '" + empty.string() + "'.",
         "There were no DICOM CT files to process"},
        {folder / "missing.dcm", "Process CT: The DICOM file could not be loaded.  ",
         "The DICOM file could not be loaded.  "},
        {ct, "Process CT: A viable IXDLL could not be located to process the DICOM CT image",
         "A viable IXDLL could not be located to process the DICOM CT image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.string());
        boxes.shown.clear();
        const std::filesystem::path status = folder / "status.txt";
        std::filesystem::remove(status);
        EXPECT_TRUE(commandLine.Dispatch("PROCESSCT", (c.input.string() + ";;" + status.string()).c_str()));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].rfind(c.box, 0), 0u) << boxes.shown[0];
        const std::string written = ReadFile(status);
        EXPECT_EQ(written.rfind("ERROR\n" + c.status, 0), 0u) << written;
        EXPECT_EQ(written.substr(written.size() - 3), "\n\n\n");
    }
    // Without a status file only the warning tells.
    boxes.shown.clear();
    EXPECT_TRUE(commandLine.Dispatch("PROCESSCT", ct.c_str()));
    EXPECT_EQ(boxes.shown.size(), 1u);
    // The run goes on with the next command.
    commandLine.m_ordered.clear();
    // PROCESSCT returns TRUE despite its failure, so RunCommands reaches QUERYDICOM; a refusal
    // would have ended the line, as in RefusalsStopTheLine.
    commandLine.m_ordered.push_back({"PROCESSCT", ct.c_str()});
    commandLine.m_ordered.push_back({"QUERYDICOM", "3"});
    EXPECT_TRUE(commandLine.RunCommands(TRUE));
    EXPECT_TRUE(commandLine.IsDicomQueryPending());
}

}  // namespace

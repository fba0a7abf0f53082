// Launching other applications for an image: image and patient variables,
// the image files made for the program (checked by identify and dcmdump),
// each expanded value arriving as one unchanged argument, the temporary
// files deleted at the end, the wait for the program and the running-window
// check on a private Xvfb.
#include <signal.h>

#include "controls/graphic_button_list.h"
#include "other_app_test_support.h"
#include "platform/process.h"
#include "shell/image_variables.h"
#include "testsupport/event_loop.h"
#include "utility/id_masker.h"
#include "utility_ui/instance_x11_windows.h"

namespace {

namespace fs = std::filesystem;
using qm::test::OtherAppTest;
using qm::test::RunCommand;

// Looks in /usr/bin alone, the folder from which the tests run these tools by full path, so a copy
// elsewhere on the PATH counts as absent.
bool Installed(const char* program) { return fs::exists(std::string("/usr/bin/") + program); }

// The folder has to exist: without an error code argument the iterator throws when it cannot open
// it. A test that expects no files therefore also relies on the folder being there.
std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Directory iteration has no defined order. The slice test pairs files[i] with the name ending
    // in i + 1, which works only on sorted paths.
    std::sort(files.begin(), files.end());
    return files;
}

// Adds the tool check, the variable hook and the JPEG export service to the base fixture. A test
// then defines a program with AddDefinition, launches it through theOtherApplications and compares
// what Recorded() returns with the arguments it expects.
class OtherApplicationLaunchTest : public OtherAppTest {
protected:
    void SetUp() override
    {
        OtherAppTest::SetUp();
        // pydicom is a Python module with no program of its own to look for, so importing it and
        // checking the exit code is the test for it.
        QM_REQUIRE_PEER(Installed("identify") && Installed("dcmdump") &&
                            RunCommand({"/usr/bin/python3", "-c", "import pydicom"}).exitCode == 0,
                        "identify, dcmdump or pydicom");
        // Connects OSPExpandVariables to the image: the engine finds the "<<...>>" names and the
        // hook supplies their values. The tests that call ExpandImageVariable directly leave the
        // engine out.
        OSPSetVariableHook(ExpandImageVariableHook);
        // Done anew for each test, so the test that installs nullptr does not leave the next one
        // without an export service.
        InstallImportExportServices(&m_export);
    }

    // The returned index is that of the last entry, so it is right only when the definition was
    // added at the end, as happens with a name that is new to the list. It goes stale once the
    // list is sorted, which AddLaunchButtons does.
    int AddDefinition(const char* name, const char* commandLine, BOOL wait = TRUE)
    {
        COSPOtherApplicationEntry entry;
        entry.m_name = name;
        entry.m_program = MakeRecorder().c_str();
        entry.m_arguments = commandLine;
        // Waiting is the default because the tests read the record straight after the launch
        // returns; without the wait the program might not have written it yet.
        entry.m_waitForExit = wait;
        theOtherApplications.GetList().AddOrReplace(entry);
        return theOtherApplications.GetList().GetCount() - 1;
    }

    qm::test::JpegExportForTest m_export;
};

TEST_F(OtherApplicationLaunchTest, HostileValuesArriveAsOneUnchangedArgumentEach)
{
    const Ko::Dicom::Dataset dataset = Dataset("hostile");
    ASSERT_TRUE(!!dataset);
    // Only the file name is quoted in the definition. The family name has spaces and quotes and
    // stands unquoted, so the count of three arguments shows that the command line is not split
    // again after the values are put in.
    const int index =
        AddDefinition("Recorder", "\"<<TEMPFILE(JPEG; UNIQUEFILENAME; NONE; KRMExport.JPG)>>\" <<LastName>> <<DOB>>");
    ASSERT_TRUE(theOtherApplications.LaunchByIndex(index, &dataset)) << OSPLastError.GetString();
    // The wait ended after the program did.
    EXPECT_TRUE(fs::exists(Record().string() + ".done"));
    const std::vector<std::string> arguments = Recorded();
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(fs::path(arguments[0]).parent_path(), m_folder / "tmp");
    EXPECT_EQ(fs::path(arguments[0]).filename(), "KRMExport.JPG");
    EXPECT_EQ(arguments[1], "O'Brien \"Q\"; $(touch pwned) x");
    EXPECT_EQ(arguments[2], "19700528");
    // The family name holds a command substitution. A shell anywhere between the launch and the
    // program would run it and create "pwned", either in the test's folder or in the current one,
    // so both places are checked.
    EXPECT_FALSE(fs::exists(m_folder / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    const qm::test::CommandResult identified = RunCommand({"/usr/bin/identify", Record().string() + ".first"});
    EXPECT_EQ(identified.exitCode, 0) << identified.output;
    // identify prints format and size side by side, so one search confirms both that the content
    // is JPEG and that it measures 24 by 16.
    EXPECT_NE(identified.output.find("JPEG 24x16"), std::string::npos) << identified.output;
    // Comparing the whole vector checks the number of exports as well as the quality: a second
    // export during this launch would add an entry and fail here.
    EXPECT_EQ(m_export.qualities, (std::vector<int>{100}));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder / "tmp"), fs::directory_iterator()), 1);  // no source left

    // A second launch gets a name of its own; the end of the program deletes both.
    ASSERT_TRUE(theOtherApplications.LaunchByName("RECORDER", &dataset));
    // The first file is still in the folder, so its name is taken and "_2" goes in before the
    // extension. The launch also found "Recorder" by "RECORDER", so the lookup by name ignores
    // case.
    EXPECT_EQ(fs::path(Recorded()[0]).filename(), "KRMExport_2.JPG");
    // Shows that the file outlived both launches, so that its absence below is the work of CleanUp
    // and not of an earlier deletion.
    ASSERT_TRUE(fs::exists(m_folder / "tmp" / "KRMExport.JPG"));
    m_tracker.CleanUp();
    EXPECT_FALSE(fs::exists(m_folder / "tmp" / "KRMExport.JPG"));
    EXPECT_FALSE(fs::exists(m_folder / "tmp" / "KRMExport_2.JPG"));
}

TEST_F(OtherApplicationLaunchTest, LaunchChoicesAndTheirFailures)
{
    const int index = AddDefinition("Recorder", "<<ID>> <<NoSuchName>>");
    OSPLastError = "untouched";
    // An index past the end fails without touching OSPLastError, which the marker text set above
    // makes visible. An unknown name fails too, but does set a message.
    EXPECT_FALSE(theOtherApplications.LaunchByIndex(index + 1, nullptr));
    EXPECT_STREQ(OSPLastError, "untouched");
    EXPECT_FALSE(theOtherApplications.LaunchByName("Nobody", nullptr));
    EXPECT_STREQ(OSPLastError, "No application of the given name could be located");

    // Without an image the patient values are empty and the program starts.
    ASSERT_TRUE(theOtherApplications.LaunchByName("recorder", nullptr));
    // The known variable without a value stays in place as an empty argument, and the unknown one
    // becomes its bare name. Dropping the empty argument would move the later ones forward by one
    // position.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"", "NoSuchName"}));

    // A file that cannot be made leaves its variable empty; the program still starts.
    COSPOtherApplicationEntry* entry = theOtherApplications.GetList().GetAt(index);
    // GetAt gives a pointer to the definition in the list, so the change applies to the next
    // launch. The file name has no folder part, and that is what makes creating the file fail.
    entry->m_arguments = "\"<<FILE(JPEG; NONE; NONE; nofolder.JPG)>>\" after";
    const Ko::Dicom::Dataset dataset = Dataset("hostile");
    ASSERT_TRUE(theOtherApplications.LaunchByIndex(index, &dataset));
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"", "after"}));

    // Nothing installed to write JPEG files: the same.
    InstallImportExportServices(nullptr);
    // TEMPFILE puts the file in the tracker's folder, so the missing folder part that stopped the
    // FILE case above does not matter here and the failure comes from the missing service.
    entry->m_arguments = "\"<<TEMPFILE(JPEG; NONE; NONE; a.JPG)>>\"";
    ASSERT_TRUE(theOtherApplications.LaunchByIndex(index, &dataset));
    // One empty argument, not an empty list: the quotes around the variable still count as an
    // argument when nothing is between them.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{""}));
    EXPECT_STREQ(OSPLastError, "This function is not installed in this program.");

    // The file exists when the launch is tried, so the refusal is about it not being a program and
    // not about a missing path.
    entry->m_program = (m_folder / "viewer.txt").c_str();
    std::ofstream(m_folder / "viewer.txt") << "not a program";
    EXPECT_FALSE(theOtherApplications.LaunchByIndex(index, nullptr));
    EXPECT_STREQ(OSPLastError, "The specified executable name was not valid");
}

TEST_F(OtherApplicationLaunchTest, ImageVariablesWithAndWithoutAnImage)
{
    const Ko::Dicom::Dataset dataset = Dataset("hostile");
    ASSERT_TRUE(!!dataset);
    // The expected masked values come from the masker itself, so the test does not depend on their
    // form. The table below keeps plain pointers into these two strings, which therefore must stay
    // alive and unchanged until the loop ends.
    const CString masked = OSPGetIDMasker().MaskID("123-45-6789");
    const CString sampleMasked = OSPGetIDMasker().MaskID("111-22-3333");
    // Each name is tried with an image and in sample mode. "studyuid" in lower case shows that
    // case is ignored. From the ID 123-45-6789, UnformattedID drops the dashes and gives
    // 123456789, while Last4ID gives 6789. DOB reads 19700528 from the image, but the sample is
    // written as 5/28/1970.
    const struct {
        const char* name;
        const char* withImage;
        const char* sample;
    } cases[] = {
        {"ImageUID", "1.2.826.0.1.3680043.2.1143.59.1", "3.3.3.3.3.3"},
        {"SeriesUID", "1.2.826.0.1.3680043.2.1143.59.200", "2.2.2.2.2.2"},
        {"studyuid", "1.2.826.0.1.3680043.2.1143.59.100", "1.1.1.1.1.1"},
        {"Name", "O'Brien \"Q\"; $(touch pwned) x^Jane Mary", "LASTNAME^FIRSTNAME"},
        {"FirstName", "Jane Mary", "FIRSTNAME"},
        {"LastName", "O'Brien \"Q\"; $(touch pwned) x", "LASTNAME"},
        {"ID", "123-45-6789", "111-22-3333"},
        {"MaskedID", masked, sampleMasked},
        {"UnformattedID", "123456789", "111223333"},
        {"Last4ID", "6789", "3333"},
        {"Sex", "F", "M"},
        {"DOB", "19700528", "5/28/1970"},
        {"DOBYear", "1970", "1970"},
        {"DOBMonth", "05", "05"},
        {"DOBDay", "28", "28"},
        {"Unknown Thing", "Unknown Thing", "Unknown Thing"},
    };
    for (const auto& c : cases) {
        // The old text shows that the call replaces the value instead of leaving or extending it.
        CString value = "stale";
        EXPECT_EQ(ExpandImageVariable(value, c.name, FALSE, &dataset), 1);
        EXPECT_STREQ(value, c.withImage) << c.name;
        EXPECT_EQ(ExpandImageVariable(value, c.name, TRUE, nullptr), 1);
        EXPECT_STREQ(value, c.sample) << c.name;
        // Neither image nor sample mode: a known name gives an empty value and an unknown one its
        // own text, and both return 1. The return value alone does not tell a caller whether a
        // value was found.
        EXPECT_EQ(ExpandImageVariable(value, c.name, FALSE, nullptr), 1);
        EXPECT_STREQ(value, std::string(c.name) == "Unknown Thing" ? "Unknown Thing" : "") << c.name;
    }
    // The engine in front of the hook: a missing ">>" gives the bare name.
    CString line;
    // The image travels through the engine as an integer holding the address of the dataset, so
    // the dataset must outlive the call. Zero stands for no image.
    EXPECT_TRUE(OSPExpandVariables("x <<LastName", reinterpret_cast<uintptr_t>(&dataset), FALSE, line));
    EXPECT_STREQ(line, "x LastName");
    EXPECT_TRUE(OSPExpandVariables("<<What Ever>>", 0, FALSE, line));
    EXPECT_STREQ(line, "What Ever");

    // Case and surrounding blanks do not matter. Unknown words such as "JPEG", and the empty word,
    // give 0 just as "NONE" does, so a misspelt keyword cannot be told from a request for no
    // compression.
    const struct {
        const char* word;
        int32_t kind;
    } kinds[] = {{"CURRENT", -1}, {" current ", -1}, {"NONE", 0}, {"RLE", 1}, {"JPEGLOSSLESS", 2},
                 {"jpglossless", 2}, {"J2K", 6}, {"JPEG2000", 6}, {"JPG2000", 6}, {"JPEG", 0}, {"", 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(GetCompressionKindFromKeyword(k.word), k.kind) << k.word;
}

TEST_F(OtherApplicationLaunchTest, FileSpecificationFailuresSayWhy)
{
    const Ko::Dicom::Dataset dataset = Dataset("hostile");
    const std::string hint = "Should be of the form PARAMETER(format; compression; filename)";
    // The first three parts count as found only when a semicolon ends them. That is why
    // "FILE(JPEG)" is refused for its format although one is written there, "FILE(JPEG; NONE)" for
    // its flags, and three parts without a last semicolon for the compression.
    const struct {
        const char* specification;
        const Ko::Dicom::Dataset* dataset;
        std::string message;
    } cases[] = {
        {"FILE JPEG", &dataset,
         "The target filename could not be generated.  The file specification 'FILE JPEG' is invalid.  "
         "Unable to find filename specification.  " + hint},
        {"FILE(; NONE; NONE; a.JPG)", &dataset,
         "The target filename could not be generated.  The file specification 'FILE(; NONE; NONE; a.JPG)' is "
         "invalid.  Unable to find filename format specification.  " + hint},
        {"FILE(JPEG)", &dataset,
         "The target filename could not be generated.  The file specification 'FILE(JPEG)' is invalid.  "
         "Unable to find filename format specification.  " + hint},
        {"FILE(JPEG; NONE)", &dataset,
         "The target filename could not be generated.  The file specification 'FILE(JPEG; NONE)' is invalid.  "
         "Unable to find filename flag specification.  " + hint},
        {"FILE(JPEG; NONE; NONE)", &dataset,
         "The target filename could not be generated.  The file specification 'FILE(JPEG; NONE; NONE)' is "
         "invalid.  Unable to find filename compression specification.  " + hint},
        {"FILE(JPEG; NONE; NONE; )", &dataset,
         "The target filename could not be generated.  The file specification 'FILE(JPEG; NONE; NONE; )' is "
         "invalid.  Unable to find filename file specification.  " + hint},
        {"FILE(JPEG; NONE; NONE; /x/a.JPG)", nullptr,
         "The target filename could not be generated.  No image is currently available."},
        {"FILE(JPEG; NONE; NONE; a.JPG)", &dataset, "The folder for the file 'a.JPG' could not be created"},
    };
    for (const auto& c : cases) {
        CString output = "stale";
        EXPECT_FALSE(CreateImageFileForSpecification(c.specification, FALSE, c.dataset, output)) << c.specification;
        // A failure empties the output, so a caller that ignores the return value gets no leftover
        // path. The reason is found in OSPLastError.
        EXPECT_STREQ(output, "");
        EXPECT_EQ(std::string(OSPLastError.GetString()), c.message) << c.specification;
        // A file that cannot be made returns 0, unlike an unknown variable name, which returns 1
        // with its own text as the value.
        EXPECT_EQ(ExpandImageVariable(output, c.specification, FALSE, c.dataset), 0);
    }
    // Unknown formats write nothing and give the path.
    CString output;
    const fs::path png = m_folder / "other" / "a.PNG";
    // TRUE means here that a path was produced, not that a file exists at it; the program would be
    // given the name of a file that nobody wrote.
    EXPECT_TRUE(CreateImageFileForSpecification(("FILE(PNG; NONE; NONE; " + png.string() + ")").c_str(), FALSE,
                                                &dataset, output));
    EXPECT_STREQ(output, png.c_str());
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(OtherApplicationLaunchTest, PermanentAndSampleFiles)
{
    const Ko::Dicom::Dataset threeFrames = Dataset("threeframe");
    ASSERT_TRUE(!!threeFrames);
    // Neither of these two folder levels exists yet, so the first real export has to create both.
    const fs::path exports = m_folder / "exports" / "new";
    const uintptr_t user = reinterpret_cast<uintptr_t>(&threeFrames);

    // Sample mode: the path that would be made, nothing written.
    CString line;
    // Sample mode needs no image: the user value is 0. UNIQUEFILENAME adds no number as long as
    // the plain name is free.
    ASSERT_TRUE(OSPExpandVariables("<<TEMPFILE(JPEG; UNIQUEFILENAME; NONE; KRMExport.JPG)>>", 0, TRUE, line));
    EXPECT_STREQ(line, (m_folder / "tmp" / "KRMExport.JPG").c_str());
    ASSERT_TRUE(OSPExpandVariables("<<TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DCM)>>", user, TRUE, line));
    ASSERT_TRUE(OSPExpandVariables(("<<FILE(JPEG; NONE; NONE; " + exports.string() + "/<<LastName>>.JPG)>>").c_str(),
                                   user, TRUE, line));
    // Covers the three sample expansions together, including the two that were given a real image
    // and could have written files.
    EXPECT_TRUE(FilesUnder(m_folder / "tmp").empty());
    EXPECT_FALSE(fs::exists(exports));

    // A family name with "/" and ":" names a file, not a folder; the folder is made.
    const std::string jpeg = "<<FILE(JPEG; NONE; NONE; " + exports.string() + "/<<LastName>>.JPG)>>";
    ASSERT_TRUE(OSPExpandVariables(jpeg.c_str(), user, FALSE, line)) << OSPLastError.GetString();
    // The "/" and ":" of the family name each became an underscore, while the separators written
    // in the specification still divide folders. Replacing them after the path is put together
    // would destroy the folder part as well.
    EXPECT_STREQ(line, (exports / "AC_DC_Band.JPG").c_str());
    EXPECT_EQ(RunCommand({"/usr/bin/identify", line.GetString()}).exitCode, 0);
    // An existing file is replaced; with UNIQUEFILENAME it is not.
    std::ofstream(exports / "AC_DC_Band.JPG", std::ios::trunc) << "old";
    ASSERT_TRUE(OSPExpandVariables(jpeg.c_str(), user, FALSE, line));
    // identify would reject the text "old", so an exit code of 0 shows that a real image took its
    // place under the same name.
    EXPECT_EQ(RunCommand({"/usr/bin/identify", line.GetString()}).exitCode, 0);
    const std::string unique = "<<FILE(JPEG; GenerateUniqueFilename; NONE; " + exports.string() + "/<<LastName>>.JPG)>>";
    ASSERT_TRUE(OSPExpandVariables(unique.c_str(), user, FALSE, line));
    // Numbering starts at 2 and goes on to the first free name: with the plain name taken the file
    // becomes _2, and with _2 taken as well the next one becomes _3.
    EXPECT_STREQ(line, (exports / "AC_DC_Band_2.JPG").c_str());
    ASSERT_TRUE(OSPExpandVariables(unique.c_str(), user, FALSE, line));
    EXPECT_STREQ(line, (exports / "AC_DC_Band_3.JPG").c_str());

    // A permanent DICOM copy keeps its frames and is not the tracker's.
    const std::string dicom = "<<FILE(DICOM; NONE; CURRENT; " + exports.string() + "/<<LastName>>.DCM)>>";
    ASSERT_TRUE(OSPExpandVariables(dicom.c_str(), user, FALSE, line));
    EXPECT_STREQ(line, (exports / "AC_DC_Band.DCM").c_str());
    const std::string dump = RunCommand({"/usr/bin/dcmdump", line.GetString()}).output;
    // (0028,0008) is the DICOM attribute for the number of frames; the value 3 shows that the copy
    // was not split into slices.
    EXPECT_NE(dump.find("(0028,0008) IS [3]"), std::string::npos) << dump;
    m_tracker.CleanUp();
    EXPECT_TRUE(fs::exists(exports / "AC_DC_Band.DCM"));
}

TEST_F(OtherApplicationLaunchTest, MultiFrameImagesBecomeAFolderOfSlices)
{
    const Ko::Dicom::Dataset threeFrames = Dataset("threeframe");
    ASSERT_TRUE(!!threeFrames);
    CString line;
    ASSERT_TRUE(OSPExpandVariables("<<TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DCM)>>",
                                   reinterpret_cast<uintptr_t>(&threeFrames), FALSE, line))
        << OSPLastError.GetString();
    const fs::path first = line.GetString();
    // The variable expands to the path of the first slice, not to the folder, so the program
    // receives a file it can open and finds the others beside it.
    EXPECT_EQ(first.filename(), "Slice0001.DCM");
    const fs::path workFolder = first.parent_path();
    // The slices get a work folder of their own below the tracker's folder, so slices of different
    // images with equal names do not mix.
    EXPECT_EQ(workFolder.parent_path(), m_folder / "tmp");
    const std::vector<fs::path> files = FilesUnder(workFolder);
    ASSERT_EQ(files.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(files[static_cast<size_t>(i)].filename(), "Slice000" + std::to_string(i + 1) + ".DCM");
        const std::string dump = RunCommand({"/usr/bin/dcmdump", files[static_cast<size_t>(i)].string()}).output;
        EXPECT_EQ(dump.find("(0028,0008) IS [3]"), std::string::npos) << dump;
        EXPECT_NE(dump.find("(7fe0,0010) OB"), std::string::npos) << dump;
        // 24 x 16 pixels at one byte each make 384 bytes. If the three frames were still together
        // the length would be 1152.
        EXPECT_NE(dump.find("# 384,"), std::string::npos) << dump;  // one 24 x 16 frame
    }
    m_tracker.CleanUp();
    EXPECT_FALSE(fs::exists(files[0]));

    // One frame: one file under the unique name in the tracker's folder.
    const Ko::Dicom::Dataset single = Dataset("hostile");
    ASSERT_TRUE(OSPExpandVariables("<<TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DCM)>>",
                                   reinterpret_cast<uintptr_t>(&single), FALSE, line));
    // With a single frame the same specification needs neither a work folder nor a number in the
    // name.
    EXPECT_STREQ(line, (m_folder / "tmp" / "Slice.DCM").c_str());
    EXPECT_EQ(RunCommand({"/usr/bin/dcmdump", line.GetString()}).exitCode, 0);
}

TEST_F(OtherApplicationLaunchTest, LaunchMenuListsEnabledDefinitionsByName)
{
    COCTRLPGraphicButtonListCtrl buttons;
    theOtherApplications.AddLaunchButtons(buttons);
    EXPECT_EQ(buttons.GetCount(), 0);  // nothing defined
    AddDefinition("Zeta", "");
    AddDefinition("alpha", "");
    AddDefinition("Beta", "");
    // Goes by position, so it must come before AddLaunchButtons sorts the list; at this point
    // Zeta, added first, is at 0.
    theOtherApplications.GetList().SetEnabled(0, FALSE);  // Zeta
    buttons.AddButton(7, 0, "Existing", nullptr, 0, TRUE, 0, 0, nullptr, nullptr, 0xFFFFFFFF);
    theOtherApplications.AddLaunchButtons(buttons);
    ASSERT_EQ(buttons.GetCount(), 3);  // the existing one, a separator, the menu
    EXPECT_EQ(buttons.GetIdAt(1), COCTRLPGraphicButtonListCtrl::kSeparatorId);
    EXPECT_EQ(buttons.GetIdAt(2), kLaunchApplicationButtonId);
    EXPECT_STREQ(buttons.GetButtonName(kLaunchApplicationButtonId), "Launch Application");
    // Sorted by exact comparison: capitals first.
    EXPECT_STREQ(theOtherApplications.GetName(0), "Beta");
    // Zeta was at 0 before the buttons were added and is at 1 now: building the menu reorders the
    // list itself, and indexes taken earlier no longer fit.
    EXPECT_STREQ(theOtherApplications.GetName(1), "Zeta");
    EXPECT_STREQ(theOtherApplications.GetName(2), "alpha");
    COCTRLPGraphicButtonListCtrl* menu = buttons.GetSubList(kLaunchApplicationButtonId);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(menu->GetIdAt(0), kLaunchApplicationButtonId + 0);
    // The id is the base plus the position in the sorted list, not in the menu. Zeta at 1 is
    // disabled and left out, so alpha, second in the menu, has offset 2. Using the menu position
    // would launch the wrong program.
    EXPECT_EQ(menu->GetIdAt(1), kLaunchApplicationButtonId + 2);
    EXPECT_EQ(menu->GetButtonData(kLaunchApplicationButtonId + 2), 2u);
    EXPECT_STREQ(menu->GetButtonName(kLaunchApplicationButtonId + 2), "alpha");
}

// Starts its own X server and one xmessage window on it, so the search for a running window sees
// known windows and not those of the user's desktop.
class RunningWindowTest : public OtherApplicationLaunchTest {
protected:
    void SetUp() override
    {
        OtherApplicationLaunchTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the X server would be started anyway.
        if (IsSkipped() || HasFatalFailure())
            return;
        QM_REQUIRE_PEER(Installed("Xvfb") && Installed("xmessage"), "Xvfb or xmessage");
        fs::create_directories(m_folder / "runtime");
        // The XDG rules ask that the runtime folder be accessible to its owner alone, so the
        // permissions are replaced and not added to.
        fs::permissions(m_folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (m_folder / "runtime").c_str(), 1);
        // Starting from the process id spreads test runs that go on at the same time over 130 to
        // 189. Process 1234, for example, starts at 130 + 34 = 164 and moves up while numbers are
        // taken.
        for (int display = 130 + static_cast<int>(getpid() % 60); display < 250 && m_display.empty(); ++display) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
                fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                continue;
            const std::string name = ":" + std::to_string(display);
            qm::platform::ChildProcess server;
            // A server that cannot be started at all would fail under the next number too, so the
            // search ends and the assertion below reports it.
            if (server.Start({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24"}) !=
                ERROR_SUCCESS)
                break;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            const bool up = qm::test::RunUntil([&] { return fs::exists(socket) || server.Wait(0) == WAIT_OBJECT_0; },
                                               20000);
            // The socket may belong to another server that took the number after the check above,
            // in which case ours exits. Asking again whether it still runs catches this, and the
            // loop tries the next number.
            if (up && server.Wait(0) != WAIT_OBJECT_0) {
                // The local object ends with this pass of the loop; the member keeps the process
                // so that TearDown can stop it.
                m_server = std::move(server);
                m_display = name;
            }
        }
        ASSERT_FALSE(m_display.empty());
        setenv("DISPLAY", m_display.c_str(), 1);
        const auto start = [&] {
            return m_program.Start({"/usr/bin/xmessage", "-name", "qmviewer", "-title", "Volume Viewer 3D", "hi"}) ==
                   ERROR_SUCCESS;
        };
        ASSERT_TRUE(start());
        // A server whose socket is there may refuse its first client: start again.
        ASSERT_TRUE(qm::test::RunUntil([&] {
            // Waits until the window is listed, not just until the program runs; otherwise the
            // first case could search before there is a window to find.
            if (m_program.Wait(0) == WAIT_OBJECT_0)
                start();
            for (const OSPX11TopLevelWindow& window : OSPListX11TopLevelWindows()) {
                if (window.instanceName == CString("qmviewer"))
                    return true;
            }
            return false;
        }));
    }
    void TearDown() override
    {
        m_program.Terminate();
        // TearDown also runs after a SetUp that was skipped or failed, when there may be no
        // server. The client is ended first, while its server is still there.
        if (m_server.IsStarted()) {
            // SIGTERM lets Xvfb remove its socket and lock file. Left behind, they would make the
            // display number look taken to later runs.
            kill(m_server.GetId(), SIGTERM);
            m_server.Wait(20000);
        }
        OtherApplicationLaunchTest::TearDown();
    }

    // Takes the old value when the fixture is constructed, before SetUp changes the variable.
    qm::test::SavedEnvironment m_runtime{"XDG_RUNTIME_DIR"};
    qm::platform::ChildProcess m_server, m_program;
    std::string m_display;
};

TEST_F(RunningWindowTest, ARunningInstanceIsActivatedInsteadOfStartingAnother)
{
    InstallOtherApplicationWindowFinder();
    const int index = AddDefinition("Viewer", "started");
    COSPOtherApplicationEntry* entry = theOtherApplications.GetList().GetAt(index);
    entry->m_onlyIfNotRunning = TRUE;
    // The window is titled "Volume Viewer 3D" and its instance name is "qmviewer". The class text
    // is compared with the window class and with the instance name, which is why "qmview" finds
    // it.
    const struct {
        const char* title;
        const char* windowClass;
        bool started;
    } cases[] = {
        {"viewer 3d", "XMESSAGE", false},  // both contained, case ignored
        {"", "qmview", false},             // the instance name, an empty title not compared
        {"VOLUME", "", false},
        {"viewer 3d", "other", true},      // both must match
        {"Nothing Like It", "", true},
        {"", "", true},                    // nothing to search for: always a new instance
    };
    for (const auto& c : cases) {
        // A record left by an earlier case that did start the program would look like a new start.
        fs::remove(Record());
        entry->m_windowTitle = c.title;
        entry->m_windowClass = c.windowClass;
        EXPECT_TRUE(theOtherApplications.LaunchByIndex(index, nullptr)) << c.title << "/" << c.windowClass;
        // The launch reports success whether it activates the window or starts the program, so the
        // record is what tells the two apart.
        EXPECT_EQ(fs::exists(Record()), c.started) << c.title << "/" << c.windowClass;
    }
}

}  // namespace

// The hand-overs of the viewing pages, clicked in their command lists: the
// storage test plug-in (copied into the data root's program folder) lists
// the files it was given, the other application is a shell script that
// records its arguments, and the audit events arrive at the Python audit
// listener. The export permission is checked with the real user database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "capture/istdll_manager.h"
#include "import_export/install.h"
#include "pages/document_templates.h"
#include "pages/single_image_commands.h"
#include "pages/single_image_page.h"
#include "shell/startup_steps.h"
#include "dicom_adapters/dicom_values.h"
#include "page_fixture.h"
#include "imaging_ui/thumbnail_button.h"
#include "page_test_files.h"
#include "pages/hand_over_commands.h"
#include "shell/image_variables.h"
#include "shell/other_applications.h"
#include "testsupport/peer.h"
#include "utility/application_variables.h"
#include "viewing_peers.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// A file that doesn't exist gives an empty vector, because the first getline on the unopened
// stream fails. A missing plugin.log or record therefore reads as nothing handed over, not as an
// error.
std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs each hand-over with the outside world replaced: the plug-in's log and the recorder's output
// go to files in a temporary folder, and message boxes are answered at once. A test prepares
// plug-ins and applications, makes the dialog, opens the images, shows a page, clicks through the
// command lists and then reads those files.
class HandOverCommands : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("dcmdump"), "dcmtk and python3-pydicom");
        // Both paths travel through the process environment. The recorder script expands QM_RECORD
        // when it runs, so the variable has to be set before an application is started.
        setenv("CAPTURE_TEST_LOG", (data.path() / "plugin.log").c_str(), 1);
        setenv("QM_RECORD", (data.path() / "record").c_str(), 1);
        // Each box is answered with its default button, so none waits for a user. Its caption is
        // kept in boxes, which the tests expect to be empty after a successful hand-over.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return qm::platform::ui::DefaultMessageBoxButton(request.type);
        });
        // The application list is shared by the whole process. It is emptied before and after each
        // test, so definitions left by one test don't add buttons or shift the indexes in the
        // next.
        theOtherApplications.GetList().RemoveAll();
        OSPSetVariableHook(ExpandImageVariableHook);
    }
    void TearDown() override
    {
        // The page fixture goes first, so the plug-ins, the application definitions and the
        // variable hook are still in place while it is torn down.
        PageFixture::TearDown();
        qm::capture::GetISTDLLManager().UnloadAll();
        theOtherApplications.GetList().RemoveAll();
        OSPSetVariableHook(nullptr);
    }
    // Four images of the DICOMDIR set opened from their files.
    void OpenImages()
    {
        // A failed ASSERT only returns from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The four images are also the number that the
        // audit texts and the test without a selection count on.
        ASSERT_TRUE(MakePageFiles("dicomdir", data.path().string()));
        for (const char* name : {"cr1.dcm", "cr2.dcm", "cr3.dcm", "cr4.dcm"})
            ASSERT_NE(Images().AddFromFile((data.path() / name).c_str()), nullptr) << name;
    }
    // The page shown with the images at the indexes selected by Ctrl+clicks on their thumbnails.
    CPageViewImages& ShowSelecting(std::initializer_list<int> selected)
    {
        CPageViewImages& page = Show(TRUE);
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        for (int index : selected) {
            CWnd* cell = nullptr;
            // The image index is the entry's first key, not its position in the strip, so the
            // entries are searched for it. key1 starts at -1, which matches none of the indexes
            // asked for.
            for (int i = 0; i < strip.GetEntryCount() && !cell; ++i) {
                int32_t key1 = -1, key2 = 0;
                strip.GetEntryKeys(i, -1, 0, &key1, &key2);
                if (key1 != index)
                    continue;
                // Cells exist only for the visible part of the strip. The entry is scrolled into
                // view and the cells are reassigned before FindCell is asked which one shows it;
                // if it finds none, cell stays null and the check below fails.
                strip.EnsureVisible(i);
                strip.AssignEntriesToCells();
                int at = -1;
                if (strip.FindCell(i, &at))
                    cell = strip.GetCell(at);
            }
            // EXPECT and a continue are used because ASSERT can't be used in a function that
            // returns a value. A missing cell is reported and the remaining indexes are still
            // clicked.
            EXPECT_NE(cell, nullptr) << index << " of " << strip.GetEntryCount();
            if (!cell)
                continue;
            CRect rect;
            cell->GetClientRect(&rect);
            // With Ctrl held, a click adds to the selection instead of replacing it, so the clicks
            // add up: {0, 1} ends with two images selected, which the count below confirms.
            Click(*cell, rect.CenterPoint(), Qt::ControlModifier);
            Settle();
        }
        EXPECT_EQ(page.GetSelectedCount(), static_cast<int>(selected.size()));
        return page;
    }
    // Call this before the page is shown: the command group for plug-ins depends on what lies in
    // the program folder at that visit, as the last test shows.
    void InstallStoragePlugIn()
    {
        fs::copy_file(fs::path(CAPTURE_TEST_PLUGIN_DIR) / "StorageA.ISTDLL", root.path() / "Bin" / "StorageA.ISTDLL",
                      fs::copy_options::overwrite_existing);
    }
    // An enabled definition running a script that writes each argument on a line.
    int AddRecorder(const char* name, const char* arguments, bool executable = true)
    {
        const fs::path script = data.path() / (std::string(name) + ".sh");
        // The quoted "$@" keeps an argument with blanks on one line. The redirection creates the
        // file even without arguments and replaces an earlier one, so the existence of the record
        // proves a launch and its content belongs to the latest. The temporary stream closes at
        // the end of this statement, before the script can be run.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$QM_RECORD\"\n";
        chmod(script.c_str(), executable ? 0755 : 0644);
        COSPOtherApplicationEntry entry;
        entry.m_name = name;
        entry.m_program = script.c_str();
        entry.m_arguments = arguments;
        // The tests read the record straight after the click, without polling, so the launch has
        // to last until the script has ended.
        entry.m_waitForExit = TRUE;
        theOtherApplications.GetList().AddOrReplace(entry);
        // The new entry is the last one because SetUp emptied the list and each test adds a single
        // name; the index is then 0.
        return theOtherApplications.GetList().GetCount() - 1;
    }
    // "Image Operations" (the same id on both viewing pages), the group, then its entry by caption.
    void ClickHandOver(COCTRLPGraphicButtonListCtrl& root, UINT group, const char* caption)
    {
        static_assert(UINT{qm::pages::kCommandImageOperations} == UINT{qm::pages::kSingleImageOperations});
        ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageOperations));
        // Each sublist is fetched after the click on its parent and checked for null, so a missing
        // group fails here with a clear message instead of crashing the test.
        COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
        ASSERT_NE(operations, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, group));
        COCTRLPGraphicButtonListCtrl* sub = operations->GetSubList(group);
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->GetSafeHwnd() && sub->IsWindowVisible());
        // Zero means that the caption wasn't found. If several buttons had the same caption, the
        // last one would be clicked.
        UINT id = 0;
        for (int i = 0; i < sub->GetCount(); ++i)
            if (sub->GetButtonName(sub->GetIdAt(i)) == caption)
                id = sub->GetIdAt(i);
        ASSERT_NE(id, 0u) << caption;
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*sub, id));
    }
    std::vector<std::string> PlugInFiles()
    {
        std::vector<std::string> files;
        // rfind with position 0 matches only at the start of the line. A line "file a.dcm" passes
        // and substr(5) leaves "a.dcm"; other log lines are skipped.
        for (const std::string& line : Lines(data.path() / "plugin.log"))
            if (line.rfind("file ", 0) == 0)
                files.push_back(line.substr(5));
        return files;
    }

    TempFolder data{"qm-hand-over"};
    SavedEnvironment environment{"CAPTURE_TEST_LOG", "QM_RECORD", "CAPTURE_TEST_COPY"};
};

TEST_F(HandOverCommands, ThePlugInGetsTheSelectedImagesAndTheApplicationTheFirstOne)
{
    InstallStoragePlugIn();
    // The blank between the two variables separates two arguments, so the record is expected to
    // hold two lines: the image's UID and the patient's last name.
    const int recorder = AddRecorder("Recorder", "<<ImageUID>> <<LastName>>");
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenImages());
    // Connected before the first click, because the first packet that arrives is taken to be the
    // plug-in's event, and the next wait expects exactly two.
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    // Set before the page is shown, since ShowSelecting clicks cells of the thumbnail strip.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails; });
    CPageViewImages& page = ShowSelecting({0, 1});

    // The plug-in's folder holds the two selected images, which dcmdump reads.
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstExtensionCommand, "a"));
    const std::vector<std::string> files = PlugInFiles();
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(Lines(data.path() / "plugin.log"));
    ASSERT_TRUE(RunUntil([&] { return !audit.PacketsOfType(0).empty(); }, 30000)) << audit.Output();
    // The list's event names the study and counts the open images.
    EXPECT_NE(PacketField(audit.PacketsOfType(0).back(), "text").find("; Access extension from images display: a: 4 image(s)"),
              std::string::npos)
        << audit.PacketsOfType(0).back();

    // The application gets the first selected image; its event follows.
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstApplicationCommand, "Recorder"));
    // Two images are selected, but the application gets values of the first alone. Tag 0008,0018
    // is the SOP Instance UID.
    EXPECT_EQ(Lines(data.path() / "record"),
              (std::vector<std::string>{GetDicomString(*Images()[0], 0x00080018).GetString(), "PAGE"}));
    ASSERT_TRUE(RunUntil([&] { return audit.PacketsOfType(0).size() == 2; }, 30000)) << audit.Output();
    EXPECT_NE(PacketField(audit.PacketsOfType(0).back(), "text").find("; Launch Other Application: 4 image(s)"),
              std::string::npos)
        << audit.PacketsOfType(0).back();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

    // A definition whose program cannot run is reported.
    fs::remove(data.path() / "record");
    // The definition is changed in place while the page stays open, so the same button now leads
    // to a program that doesn't exist. The old record was removed first; otherwise it would look
    // like a launch.
    theOtherApplications.GetList().GetAt(recorder)->m_program = (data.path() / "missing.sh").c_str();
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstApplicationCommand, "Recorder"));
    EXPECT_TRUE(Saw("Unable To Invoke Application"));
    EXPECT_FALSE(fs::exists(data.path() / "record"));
}

// The single-image page hands its one image on: to the plug-in (which gets
// a folder of that image alone), to an application (a failure boxed), and
// to a document template (the word processor a script, a failure boxed);
// each records its event at the audit listener.
TEST_F(HandOverCommands, TheSingleImagePageHandsItsImageToThePlugInTheApplicationAndTheTemplate)
{
    InstallStoragePlugIn();
    const int recorder = AddRecorder("Recorder", "<<ImageUID>>");
    const fs::path copies = data.path() / "copies";
    fs::create_directories(copies);
    // The handed-over file is read from this folder further down, not from the folder the plug-in
    // was given.
    setenv("CAPTURE_TEST_COPY", copies.c_str(), 1);
    // One template and a word processor that records its arguments.
    fs::create_directories(root.path() / "Bin" / "DocumentTemplates");
    std::ofstream(root.path() / "Bin" / "DocumentTemplates" / "Report.DOC") << "report template";
    const fs::path word = data.path() / "Word" / "WINWORD.EXE";
    const fs::path argv = data.path() / "argv.txt";
    fs::create_directories(word.parent_path());
    // The list appears whole: the test may look at it the moment it exists.
    std::ofstream(word) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << argv.string()
                        << ".part && mv " << argv.string() << ".part " << argv.string() << "\n";
    fs::permissions(word, fs::perms::owner_all);
    // The word processor, the template file and these settings are all in place before the startup
    // step runs, and the dialog is made after it.
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_documentTemplateFileName = word.c_str();
        f.m_documentTemplateTemporaryFile = 1;
        f.m_includeLabelsInDocumentTemplates = 0;
    });
    qm::import_export::InstallImportExport();
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kDocumentTemplatesStep));
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenImages());
    AuditPeer audit(data.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    // The second image is chosen, so a page that simply took the first would fail. The selection
    // comes before ShowPage, and the check of GetCurrentWrapper confirms that the page followed
    // it.
    Images().Select(1, true, TRUE);
    dialog->SetViewingMode(TRUE);
    ASSERT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
    Settle();
    auto* page = dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetCurrentWrapper(), Images()[1]);
    const std::string sop = GetDicomString(*Images()[1], 0x00080018).GetString();
    // Packets add up over the test, so each call names the total expected so far and returns the
    // text of the newest. A timeout is recorded as a failure but doesn't end the test; the empty
    // string keeps back() from being called on an empty list.
    const auto lastEvent = [&](size_t count) {
        EXPECT_TRUE(RunUntil([&] { return audit.PacketsOfType(0).size() == count; }, 30000)) << audit.Output();
        return audit.PacketsOfType(0).empty() ? std::string() : PacketField(audit.PacketsOfType(0).back(), "text");
    };

    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page->GetCommands(), qm::pages::kFirstExtensionCommand, "a"));
    const std::vector<std::string> log = Lines(data.path() / "plugin.log");
    ASSERT_EQ(PlugInFiles().size(), 1u) << ::testing::PrintToString(log);
    EXPECT_EQ(log.front().substr(log.front().size() - 2), " 1") << "handed over as one image";
    const fs::path copy = copies / PlugInFiles().front();
    // dcmdump prints only the SOP Instance UID of the copied file. Finding the selected image's
    // UID there proves which image was handed over, whatever the file is called.
    EXPECT_NE(RunCommand({"dcmdump", "-q", "+P", "0008,0018", copy.string()}).output.find(sop), std::string::npos);
    EXPECT_NE(lastEvent(1).find("Access extension: a"), std::string::npos) << audit.Output();

    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page->GetCommands(), qm::pages::kFirstApplicationCommand, "Recorder"));
    EXPECT_EQ(Lines(data.path() / "record"), std::vector<std::string>{sop});
    EXPECT_NE(lastEvent(2).find("Launch other app: Recorder"), std::string::npos) << audit.Output();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    fs::remove(data.path() / "record");
    theOtherApplications.GetList().GetAt(recorder)->m_program = (data.path() / "missing.sh").c_str();
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page->GetCommands(), qm::pages::kFirstApplicationCommand, "Recorder"));
    EXPECT_TRUE(Saw("Unable To Invoke Application"));
    EXPECT_FALSE(fs::exists(data.path() / "record"));
    // A failed launch sends an event too. Waiting for it here keeps the count right for the
    // template, whose event is the fourth.
    lastEvent(3);

    // The failed launch left its caption here; it has to go before the template's success is
    // checked by an empty list.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page->GetCommands(), kDocumentTemplateGroupId, "Report"));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(argv); }, 30000));
    const std::vector<std::string> args = Lines(argv);
    ASSERT_FALSE(args.empty());
    // Only the file name is compared, because the template may be opened from a temporary folder.
    EXPECT_EQ(fs::path(args[0]).filename(), "Report.DOC");
    EXPECT_NE(lastEvent(4).find("Spawn Document: Report"), std::string::npos) << audit.Output();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    fs::remove(argv);
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_documentTemplateFileName = (data.path() / "missing" / "WINWORD.EXE").c_str();
    });
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page->GetCommands(), kDocumentTemplateGroupId, "Report"));
    EXPECT_TRUE(Saw("Unable To Spawn Document"));
    EXPECT_FALSE(fs::exists(argv));
    // TearDown leaves the document templates alone, so this test resets them itself.
    InstallDocumentTemplates(nullptr);
}

// The two hand-overs treat an empty selection differently: the plug-in falls back to all four open
// images, while the application isn't started and no box says so.
TEST_F(HandOverCommands, WithoutSelectionThePlugInGetsEveryImageAndNoApplicationStarts)
{
    InstallStoragePlugIn();
    AddRecorder("Recorder", "<<ImageUID>>");
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenImages());
    CPageViewImages& page = Show(TRUE);
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstExtensionCommand, "a"));
    EXPECT_EQ(PlugInFiles().size(), 4u);
    ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstApplicationCommand, "Recorder"));
    EXPECT_FALSE(fs::exists(data.path() / "record"));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(HandOverCommands, AUserWithoutTheExportPermissionHandsNothingOver)
{
    InstallStoragePlugIn();
    AddRecorder("Recorder", "<<ImageUID>>");
    CopyPermissionUsers users;
    ASSERT_TRUE(users.opened);
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenImages());
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails; });
    CPageViewImages& page = ShowSelecting({0});
    // The second user is the counter-check: with the same page, selection and buttons, one file
    // and a launch show that the first user's zero comes from the permission.
    const struct {
        const char* user;
        const char* password;
        size_t files;
        bool launched;
    } cases[] = {{"clerk", "Clerk#1", 0, false}, {"tech", "Tech#1", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Results of the previous user must not count for this one. On the first turn there is
        // nothing to remove, which fs::remove reports by its return value rather than by throwing.
        fs::remove(data.path() / "plugin.log");
        fs::remove(data.path() / "record");
        // The page isn't shown again between the users, so the permission has to take effect for
        // whoever is logged in at the click.
        ASSERT_TRUE(users.LogIn(c.user, c.password));
        ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstExtensionCommand, "a"));
        EXPECT_EQ(PlugInFiles().size(), c.files);
        ASSERT_NO_FATAL_FAILURE(ClickHandOver(page.GetCommands(), qm::pages::kFirstApplicationCommand, "Recorder"));
        EXPECT_EQ(fs::exists(data.path() / "record"), c.launched);
    }
}

TEST_F(HandOverCommands, WithoutPlugInsOrApplicationsTheGroupsAreNotThere)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenImages());
    CPageViewImages& page = Show(TRUE);
    COCTRLPGraphicButtonListCtrl* operations = page.GetCommands().GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(operations, nullptr);
    EXPECT_EQ(operations->GetSubList(qm::pages::kFirstExtensionCommand), nullptr);
    EXPECT_EQ(operations->GetSubList(qm::pages::kFirstApplicationCommand), nullptr);

    // A plug-in copied into the program's folder while the page is away is
    // offered at the next visit, without a restart.
    InstallStoragePlugIn();
    // Leaving the page and showing it again is what brings in the new plug-in. The sublist is then
    // looked up afresh instead of using the pointer from the first visit.
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    CPageViewImages& again = Show(TRUE);
    operations = again.GetCommands().GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(operations, nullptr);
    EXPECT_NE(operations->GetSubList(qm::pages::kFirstExtensionCommand), nullptr);
}

}  // namespace
}  // namespace qm::test

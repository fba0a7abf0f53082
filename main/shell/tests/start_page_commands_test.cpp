// The start page's commands clicked as the operator clicks them: the Advanced
// User Tools button opens the tools list, an entry (or an entry of the
// forwarding sub-list) is clicked, and what the command does is seen in the
// window it opens, the boxes it shows, the program it starts and the audit
// trail's local log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "configuration/program_configuration.h"
#include "dicom_client/background_threads.h"
#include "dicom_client/failed_forwards_dlg.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/forwarded_image_list_dlg.h"
#include "dicom_client/forwarding.h"
#include "databases/audit_trail_interface.h"
#include "dicom_adapters/uid_generation.h"
#include "main_dialog_fixture.h"
#include "platform/ui/property_sheet.h"
#include "shell/main_pages.h"
#include "shell/page_main.h"
#include "shell/start_page_tools.h"
#include "testsupport/graphic_button_driving.h"
#include "testsupport/peer_process.h"

namespace fs = std::filesystem;
using namespace main_dialog_test;

namespace {

class StartPageCommands : public MainDialog {
protected:
    void SetUp() override
    {
        MainDialog::SetUp();
        // A second page to leave the start page for and come back from.
        qm::shell::SetMainPageFactory(kPageViewQuery, [](CQuillmossKRMDlg&) {
            return std::make_unique<CPropertyPage>(static_cast<UINT>(kPageViewQuery), "Query");
        });
    }
    void TearDown() override
    {
        MainDialog::TearDown();
        qm::shell::SetMainPageFactory(kPageViewQuery, nullptr);
    }
    // The operator goes to another page and back: the start page is
    // activated again.
    static void ComeBack(CQuillmossKRMDlg& dialog)
    {
        ASSERT_TRUE(dialog.ShowPage(kPageViewQuery));
        ASSERT_TRUE(dialog.ShowPage(kPageMain));
    }
    // The tools list opened by its button and the entry clicked; an entry of
    // the forwarding sub-list is reached through its "Forward images" entry.
    static void ClickTool(CPageMain& page, UINT id, bool inForwarding = false)
    {
        shell_test::Click(page.GetToolsButton());
        COCTRLPGraphicButtonListCtrl* list = page.GetToolsList();
        ASSERT_NE(list, nullptr);
        if (inForwarding) {
            qm::test::ClickGraphicButton(*list, CPageMain::IDC_FORWARD_IMAGES);
            list = page.GetForwardingList();
            ASSERT_NE(list, nullptr);
        }
        qm::test::ClickGraphicButton(*list, id);
    }
    static bool Offered(CPageMain& page, const std::string& caption)
    {
        const std::vector<std::string> tools = Captions(page.GetToolsList());
        return std::find(tools.begin(), tools.end(), caption) != tools.end();
    }
    static void KeepAuditTrailLocal(CProgramConfigurationFields& f)
    {
        f.m_enableAuditTrails = 1;
        f.m_auditTrailMode = 1;
        f.m_requireAuditTrailConnection = 1;
        f.m_discoveryOption = 0;
    }
};

TEST_F(StartPageCommands, TheForwardingListOpensTheFailedForwardsWhileTheBackgroundForwardingHolds)
{
    Configure([](CProgramConfigurationFields& f) {
        KeepAuditTrailLocal(f);
        f.m_enableImageForwarding = 1;
        f.m_continuouslyForwardImages = 0;
    });
    bool heldWhileOpen = false, heldAfter = true;
    int failedShown = 0, listShown = 0;
    answers->Set("Failed Forwards", [&](CDialog& dialog) {
        ++failedShown;
        heldWhileOpen = ForwardingPaused().load();
        shell_test::Click(static_cast<CFailedForwardsDlg&>(dialog).GetOkButton());
    });
    answers->Set("Images To Be Forwarded", [&](CDialog& dialog) {
        ++listShown;
        shell_test::Click(static_cast<CForwardedImageListDlg&>(dialog).GetDoneButton());
    });
    std::string statusAfter;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_FIX_FORWARDING_ERRORS, true));
        heldAfter = ForwardingPaused().load();
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_LIST_FORWARDING, true));
        statusAfter = page.GetForwardButton().GetHelpText().GetString();
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(failedShown, 1);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(heldAfter);
    EXPECT_EQ(listShown, 1);
    EXPECT_EQ(statusAfter, "Forwards images to the target DICOM servers\n<No Files To Forward>; <No Failures>");
    const std::string log = AuditLogText();
    EXPECT_EQ(Occurrences(log, "Fixing forwarding errors"), 1u);
    EXPECT_EQ(Occurrences(log, "Selecting images to forward"), 1u);
}

TEST_F(StartPageCommands, ForwardImagesSendsNowOnlyWhileNoBackgroundStoringRuns)
{
    Configure([](CProgramConfigurationFields& f) {
        KeepAuditTrailLocal(f);
        f.m_enableImageForwarding = 1;
        f.m_continuouslyForwardImages = 0;
    });
    std::vector<std::string> boxesWhileRunning;
    size_t recordedAlone = 0;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        ASSERT_TRUE(page.GetForwardButton().IsWindowVisible());
        shell_test::Click(page.GetForwardButton());
        recordedAlone = Occurrences(AuditLogText(), "Forwarding images");
        CTHREAD_StoreImages& store = theBackgroundThreads().StoreImages();
        ASSERT_TRUE(store.Start(3));
        const size_t before = boxes.shown.size();
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::IDC_FORWARD_IMAGES, true));
        boxesWhileRunning.assign(boxes.shown.begin() + static_cast<std::ptrdiff_t>(before), boxes.shown.end());
        store.RequestStop(5000);
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(recordedAlone, 1u);
    ASSERT_EQ(boxesWhileRunning.size(), 1u);
    EXPECT_EQ(boxesWhileRunning[0].rfind("Store DICOM Images: The background storage process is already running.", 0),
              0u);
    // The refused forward records nothing.
    EXPECT_EQ(Occurrences(AuditLogText(), "Forwarding images"), 1u);
}

TEST_F(StartPageCommands, DataCorrectionNeedsTheAuditTrailConnectionWhenTheSiteRequiresIt)
{
    // An audit trail server where nothing listens: never connected.
    const int port = qm::test::FreeLoopbackPort();
    Configure([port](CProgramConfigurationFields& f) {
        f.m_enableAuditTrails = 1;
        f.m_auditTrailMode = 0;
        f.m_auditTrailAddress = "127.0.0.1";
        f.m_auditTrailPort = port;
        f.m_requireAuditTrailConnection = 1;
        f.m_displayDataCorrection = 1;
        f.m_dataCorrectionNeedsPermission = 0;
        f.m_discoveryOption = 0;
    });
    qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    const auto kept = tools.dataCorrection;
    int opened = 0;
    tools.dataCorrection = [&](CWnd*, const qm::shell::DataCorrectionAllowances&) { ++opened; };
    std::vector<int> openedAfter;
    bool errorShown = false;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_DATA_CORRECTION));
        openedAfter.push_back(opened);
        errorShown = boxes.Saw("Audit Trail Error");
        // Without the requirement the tool opens unconnected.
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_requireAuditTrailConnection = 0; });
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_DATA_CORRECTION));
        openedAfter.push_back(opened);
    };
    EXPECT_FALSE(app.InitInstance());
    tools.dataCorrection = kept;
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(openedAfter, (std::vector<int>{0, 1}));
}

TEST_F(StartPageCommands, TheImportsAreOfferedWhileAPlugInIsLoadedAndRecordTheirEvents)
{
    Configure([](CProgramConfigurationFields& f) { KeepAuditTrailLocal(f); });
    qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    const qm::shell::StartPageTools kept = tools;
    int patientLists = 0, worklists = 0, patientPlugIns = 0, worklistPlugIns = 0, rescans = 0;
    tools.importPatientList = [&](CWnd*) { ++patientLists; };
    tools.importWorklist = [&](CWnd*) { ++worklists; };
    tools.patientListExtensionCount = [&] { return patientPlugIns; };
    tools.worklistExtensionCount = [&] { return worklistPlugIns; };
    tools.rescanImportExtensions = [&] {
        ++rescans;
        // A plug-in copied into the program folder is found by the next scan.
        patientPlugIns = worklistPlugIns = 1;
    };
    std::vector<bool> offeredBefore, offeredAfter;
    int rescansAtStart = 0;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        rescansAtStart = rescans;
        offeredBefore = {Offered(page, "Import Patient List"), Offered(page, "Import Worklist")};
        ASSERT_NO_FATAL_FAILURE(ComeBack(dialog));
        offeredAfter = {Offered(page, "Import Patient List"), Offered(page, "Import Worklist")};
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_IMPORT_PATIENT_LIST));
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_IMPORT_WORKLIST));
    };
    EXPECT_FALSE(app.InitInstance());
    tools = kept;
    ASSERT_TRUE(reachedMainDialog);
    // The first activation scanned before the list was built.
    EXPECT_GE(rescansAtStart, 1);
    EXPECT_EQ(offeredBefore, (std::vector<bool>{true, true}));
    EXPECT_EQ(offeredAfter, (std::vector<bool>{true, true}));
    EXPECT_EQ(patientLists, 1);
    EXPECT_EQ(worklists, 1);
    const std::string log = AuditLogText();
    EXPECT_EQ(Occurrences(log, "Importing patient list"), 1u);
    EXPECT_EQ(Occurrences(log, "Importing worklist list"), 1u);
}

TEST_F(StartPageCommands, WithoutAnyPlugInNeitherImportIsOffered)
{
    Configure([](CProgramConfigurationFields& f) { KeepAuditTrailLocal(f); });
    qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    const qm::shell::StartPageTools kept = tools;
    tools.importPatientList = [](CWnd*) {};
    tools.importWorklist = [](CWnd*) {};
    tools.patientListExtensionCount = [] { return 0; };
    tools.worklistExtensionCount = [] { return 0; };
    std::vector<bool> offered;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        offered = {Offered(page, "Import Patient List"), Offered(page, "Import Worklist")};
    };
    EXPECT_FALSE(app.InitInstance());
    tools = kept;
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_EQ(offered, (std::vector<bool>{false, false}));
}

TEST_F(StartPageCommands, CleanDatabaseIsOfferedWhenCleaningIsOnAndAsksFirst)
{
    Configure([](CProgramConfigurationFields& f) {
        KeepAuditTrailLocal(f);
        f.m_enableDatabaseClearing = 1;
    });
    bool offered = false;
    std::vector<std::string> shown;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        offered = Offered(page, "Clean Database");
        const size_t before = boxes.shown.size();
        boxes.answers.assign(boxes.next, IDOK);
        boxes.answers.push_back(IDYES);
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_CLEAN_DATABASE));
        shown.assign(boxes.shown.begin() + static_cast<std::ptrdiff_t>(before), boxes.shown.end());
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_TRUE(offered);
    // The question, then the answer for an empty database.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Are you sure that you want to clean the database?"), std::string::npos);
    EXPECT_NE(shown[1].find("There are currently no image files to clean."), std::string::npos);
    EXPECT_EQ(Occurrences(AuditLogText(), "Cleaning the database"), 1u);
}

TEST_F(StartPageCommands, WithoutCleaningTheToolIsNotOffered)
{
    Configure([](CProgramConfigurationFields& f) { f.m_enableDatabaseClearing = 0; });
    bool offered = true;
    inspect = [&](CQuillmossKRMDlg& dialog) { offered = Offered(dialog.GetStartPage(), "Clean Database"); };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_FALSE(offered);
}

TEST_F(StartPageCommands, TheReportGeneratorStartsOverTheDatabaseAndThePageWaitsForIt)
{
    Configure([](CProgramConfigurationFields& f) {
        KeepAuditTrailLocal(f);
        f.m_displayReportGeneratorLink = 1;
        f.m_reportGeneratorNeedsPermission = 0;
    });
    const fs::path program = isolated.root() / "Bin" / "KRM Report Generator.exe";
    const fs::path record = isolated.root() / "report-generator.txt";
    std::vector<bool> offered;
    std::string recordedOnReturn;
    std::string databaseFolder;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        CPageMain& page = dialog.GetStartPage();
        offered.push_back(Offered(page, "Report Generator"));
        {
            // Writes its arguments and folder only after a pause: the page has
            // waited when they are there as the click returns.
            std::ofstream out(program);
            out << "#!/bin/sh\nsleep 1\n{ printf '%s|' \"$@\"; echo; pwd; } > '" << record.string() << "'\n";
        }
        fs::permissions(program, fs::perms::owner_all);
        ASSERT_NO_FATAL_FAILURE(ComeBack(dialog));
        offered.push_back(Offered(page, "Report Generator"));
        databaseFolder = theConfiguration.GetDatabaseFolder(TRUE).GetString();
        ASSERT_NO_FATAL_FAILURE(ClickTool(page, CPageMain::ID_REPORT_GENERATOR));
        std::ifstream in(record);
        recordedOnReturn.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    // Offered only once its program file is there.
    EXPECT_EQ(offered, (std::vector<bool>{false, true}));
    EXPECT_EQ(recordedOnReturn, "/d|" + databaseFolder + "|\n" + (isolated.root() / "Bin").string() + "\n");
    EXPECT_EQ(Occurrences(AuditLogText(), "Invoked Report Generator"), 1u);
}

TEST_F(StartPageCommands, ActivationOffersTheFallBinsLeftoversForStoring)
{
    const fs::path base = isolated.root() / "Fallbin";
    fs::path copy;
    qm::shell::SetStartupStepAction(qm::shell::kCaptureScriptsStep, [base, &copy] {
        theConfiguration.Change([base](CProgramConfigurationFields& f) { f.m_fallBinFolder = base.c_str(); });
        copy = fs::path(GetFallbinFolder().GetString()) / "1.2.3.DIC";
        std::ofstream(copy) << "left by an abnormal end";
    });
    bool asked = false;
    inspect = [&](CQuillmossKRMDlg&) { asked = boxes.Saw("Fall Bin Images Exist"); };
    // No: the copy stays for the next start.
    boxes.answers = {IDNO, IDNO, IDNO};
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(StartPageCommands, ActivationWarnsWhenTheUidServerCouldNotBeReached)
{
    // A UID server where nothing answers: the next UID is made locally.
    const int port = qm::test::FreeLoopbackPort();
    Configure([port](CProgramConfigurationFields& f) {
        f.m_externalUidGeneration = 1;
        f.m_externalUidSetting.Format("127.0.0.1:%d", port);
        f.m_discoveryOption = 0;
    });
    std::vector<bool> warned;
    inspect = [&](CQuillmossKRMDlg& dialog) {
        warned.push_back(boxes.Saw("External UID Generation Server Could Not Be Reached"));
        EXPECT_FALSE(GenerateUid().IsEmpty());
        ASSERT_NO_FATAL_FAILURE(ComeBack(dialog));
        warned.push_back(boxes.Saw("External UID Generation Server Could Not Be Reached"));
    };
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    // Not before any UID was asked for; once one was made without the server.
    EXPECT_EQ(warned, (std::vector<bool>{false, true}));
}

}  // namespace

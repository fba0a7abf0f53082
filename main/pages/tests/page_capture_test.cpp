// Capture from the retrieved-images page inside a real main dialog: the
// context a run prepares for each kind and situation, the checks of the
// capture-into-series and continuous-series commands, and whole runs started
// by clicks on the capture commands, through the capture road's test
// plug-ins (chosen in the device dialog by a click, or named by a script
// step). The plug-ins write the records they were handed to a log, read back
// with python3's struct; the images they deliver are made by pydicom.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "capture/capture_road.h"
#include "capture/capture_scripts.h"
#include "capture/capture_scripts_dlg.h"
#include "capture/host_callbacks.h"
#include "capture/ixdll_manager.h"
#include "capture/select_capture_device_dlg.h"
#include "controls/tree_control.h"
#include "databases/enter_user_dlg.h"
#include "databases/permissions.h"
#include "databases/users.h"
#include "dicom_adapters/image_type.h"
#include "dicom_client/background_downloader.h"
#include "dicom_client/server_list.h"
#include "../../dicom_client/tests/get_retrieval.h"
#include "../../dicom_client/tests/peer_support.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "import_export/install.h"
#include "pages/page_view_images.h"
#include "pages/page_worklist.h"
#include "pages/pending_capture_choice.h"
#include "pages/retrieved_images_commands.h"
#include "pages/retrieved_images_settings.h"
#include "platform/ole_date_time.h"
#include "capture_plugins.h"
#include "page_fixture.h"
#include "query_page_fixture.h"
#include "test_datasets.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer_process.h"
#include "utility/critical_processes.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using Record = CaptureRecord;

// The tests compare the UIDs of the current study context with these two to tell a continued study
// or series from a newly started one.
constexpr const char* kStudy = "1.2.826.0.1.3680043.10.1111.1";
constexpr const char* kSeries = "1.2.826.0.1.3680043.10.1111.2";

// Gives eight digits, year first, the form of a DICOM date value. The time of day is dropped, so
// tests that need one set the time element themselves.
std::string DateText(const COleDateTime& date) { return std::string(date.Format("%Y%m%d").GetString()); }

// Runs the real page in a real main dialog. Much of what it touches is shared by the whole process
// (configuration, study context, scripts, loaded plug-ins, environment variables), so SetUp puts
// it into a known state and TearDown clears it again for the next test.
class CaptureOnThePage : public QueryPageFixture {
protected:
    void SetUp() override
    {
        QueryPageFixture::SetUp();
        // The plug-ins learn through the environment where to log and how to behave. The three
        // optional variables are cleared so that a value from outside the test cannot change what
        // a plug-in delivers or returns.
        setenv("CAPTURE_TEST_LOG", Log().c_str(), 1);
        unsetenv("CAPTURE_TEST_IMAGES");
        unsetenv("CAPTURE_TEST_STATUS");
        unsetenv("CAPTURE_TEST_THREAD");
        // This gives the baseline before there is a dialog; MakeCaptureDialog applies it a second
        // time once the dialog exists.
        Configure();
        qm::pages::GetRetrievedImagesSettings() = qm::pages::RetrievedImagesSettings{};
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_floatingViews = 0;
            f.m_retrievedImagesPageRect = RECT{};
        });
        // The page's commands reach import, export and the capture host through these installed
        // services, so they are put in place before a test can make a dialog or start a capture.
        qm::import_export::InstallImportExport();
        qm::capture::InstallHostCallbacks();
        qm::capture::InstallCaptureSessionServices();
    }
    void Configure()
    {
        // The neutral baseline: station type 0, no login, no authentication before a capture, no
        // external UIDs and no immediate saving. A test that needs one of these switched on passes
        // it to MakeCaptureDialog or changes it afterwards.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_stationType = 0;
            f.m_autoSaveToFallBin = 0;
            f.m_saveImagesImmediatelyAfterCapture = 0;
            f.m_newStudiesForExisting = 0;
            f.m_externalUidGeneration = 0;
            f.m_captureIntegrityChecks = 0;
            f.m_requireRetakeReasons = 0;
            f.m_discipline = 1;
            f.m_requireLogin = 0;
            f.m_authenticateBeforeEachCapture = 0;
        });
    }
    // Making the dialog reads the per-computer settings again: the test's come back after it.
    void MakeCaptureDialog(const std::function<void(CProgramConfigurationFields&)>& settings = {})
    {
        // The order matters: the dialog is made first because that reads settings, then the
        // baseline goes over them, and the test's own changes come last so that the baseline
        // cannot undo them.
        MakeDialog();
        Configure();
        if (settings)
            theConfiguration.Change(settings);
    }
    void TearDown() override
    {
        // The plug-ins are unloaded and the shared capture state is emptied while the base fixture
        // is still up; its own TearDown comes last.
        qm::capture::GetIXDLLManager().UnloadAll();
        qm::capture::GetCaptureScripts().RemoveAll();
        theCurrentStudyContext().Reset();
        qm::pages::ClearPendingCaptureChoice();
        qm::pages::GetRetrievedImagesSettings() = qm::pages::RetrievedImagesSettings{};
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_floatingViews = 0;
            f.m_retrievedImagesPageRect = RECT{};
        });
        QueryPageFixture::TearDown();
    }

    fs::path Log() const { return root.path() / "plugin.log"; }
    void Install(std::initializer_list<const char*> plugins) { InstallCapturePlugIns(root.path(), plugins); }
    void Deliver(const std::vector<std::string>& uids) { DeliverCaptureImages(root.path() / "delivered", uids); }
    std::vector<Record> Records() { return ReadCaptureRecords(Log()); }
    // Without automaticCapture the capture the page starts 100 ms after it
    // shows is stopped before the events run, which on a busy machine can
    // take longer.
    CPageViewImages& ShowImages(BOOL retrieved, bool automaticCapture = true)
    {
        // A test that needs special settings makes the dialog itself before calling this;
        // otherwise one with the baseline is made on the first call and used again by later calls.
        if (!dialog)
            MakeCaptureDialog();
        // The mode is set before the page is shown, so it is already in place when the page
        // activates. TRUE stands for retrieved images, FALSE for a patient who is to be captured.
        dialog->SetViewingMode(retrieved);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImages::IDD));
        page = dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage());
        EXPECT_NE(page, nullptr);
        // The cancelling has to come before SettleQuery, because the capture armed by the
        // activation would be started by the events that SettleQuery runs.
        if (page && !automaticCapture)
            page->Capture().CancelAutomaticCapture();
        SettleQuery();
        return *page;
    }
    CKoDicomImageWrapperList& Images() { return dialog->GetCurrentImages(); }
    // An open image of the study and series above; the number makes its SOP Instance UID.
    CKoDicomImageWrapper* OpenImage(int number, Attributes attributes = {})
    {
        // These defaults describe one patient and an intraoral image with series number 2 and
        // instance number 4. The caller's attributes are set afterwards and so replace a default
        // with the same tag.
        CKoDicomImageWrapper* wrapper = MakeImageWrapper(number, 64, 48, {{0x00080060, "IO"}, {0x00100010, "MOSS^ANN"},
                                                                         {0x00100020, "P-7"}, {0x00200011, "2"},
                                                                         {0x00200013, "4"}});
        SetAttributes(*wrapper, attributes);
        // The open list takes the wrapper, and Images().DeleteAll() deletes it; the pointer
        // returned here is for looking at and changing the image while it is open.
        Images().Add(wrapper);
        return wrapper;
    }
    // Finds the entry by its command ID rather than by position, so the tests do not depend on the
    // order of the buttons. An ID that is not in the list fails the test here instead of clicking
    // somewhere else. The events the click caused are run before returning.
    void ClickCommand(COCTRLPGraphicButtonListCtrl& list, UINT id)
    {
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "command " << id;
        CRect rect = list.GetEntryScreenRect(index);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        SettleQuery();
    }
    // Opens the capture group and clicks the entry.
    void ClickCapture(UINT id)
    {
        // A failed ASSERT inside a helper only returns from that helper. The surrounding macro
        // makes the failure end this function too, so the sub-list is not looked for after a
        // failed click.
        ASSERT_NO_FATAL_FAILURE(ClickCommand(page->GetCommands(), qm::pages::kCommandCapture));
        COCTRLPGraphicButtonListCtrl* capture = page->GetCommands().GetSubList(qm::pages::kCommandCapture);
        ASSERT_NE(capture, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*capture, id));
    }
    static void ChooseDevice(qm::capture::CSelectCaptureDeviceDlg& device, const char* name)
    {
        ChooseCaptureDevice(device, name);
    }
    // The number of captures registered as running. The tests expect 1 while the device dialog is
    // open and 0 after a run, however it ended, so an entry left behind shows up at once.
    int CriticalProcesses() { return OSPGetCriticalProcessManager().GetCount("Processing Images"); }

    CPageViewImages* page = nullptr;
    // As a member this is constructed before SetUp changes the four variables and destroyed after
    // TearDown, so it spans all the changes a test makes to them.
    SavedEnvironment environment{"CAPTURE_TEST_LOG", "CAPTURE_TEST_IMAGES", "CAPTURE_TEST_STATUS", "CAPTURE_TEST_THREAD"};
};

TEST_F(CaptureOnThePage, TheContextEachKindPrepares)
{
    MakeCaptureDialog();
    // What the context should hold after the call, compared with the open images and with the
    // context before it: the same UIDs, a new study and series, a new series in the images' study,
    // the images' own series, or a new series in the study the context already had.
    enum Start { Untouched, NewStudy, NewSeriesInStudy, ContinueSeries, NewSeriesInContext };
    struct Case {
        const char* name;
        // As the row names show, 0 is a new capture, 1 a capture into an existing series, 2 a
        // continuous series and 3 a script.
        int kind;
        BOOL retrieved;
        int images;            // open images of the one patient, in the first study unless secondStudy
        bool secondStudy;      // the second image is of another study
        bool contextFirst;     // the context already holds a capture of this visit
        int newStudiesOption;  // "Create new studies when capturing new images into an existing study"
        Start start;
        int seriesNumber;      // -1: not looked at
        int nextInstance;      // -1: not looked at
        // Expected values of the two flags the call returns. In the table both are set where a
        // series is continued, only the study flag where a new series joins an existing study, and
        // neither where a study is started or the context is left alone.
        BOOL stampStudy, stampSeries;
    } cases[] = {
        {"into series", 1, TRUE, 2, false, false, 0, ContinueSeries, 2, 5, TRUE, TRUE},
        {"continuous, no context", 2, TRUE, 1, false, false, 0, NewStudy, 1, -1, FALSE, FALSE},
        {"continuous, in the context", 2, TRUE, 2, false, true, 0, NewSeriesInContext, 3, -1, TRUE, FALSE},
        {"script over open images", 3, FALSE, 2, false, false, 0, NewSeriesInStudy, 3, -1, TRUE, FALSE},
        {"script, nothing open", 3, FALSE, 0, false, false, 0, Untouched, -1, -1, FALSE, FALSE},
        {"new, captured, nothing open", 0, FALSE, 0, false, false, 0, Untouched, -1, -1, FALSE, FALSE},
        {"new, captured over open images", 0, FALSE, 1, false, false, 0, NewSeriesInStudy, 3, -1, TRUE, FALSE},
        {"new, two studies, no context", 0, TRUE, 2, true, false, 0, NewStudy, 1, -1, FALSE, FALSE},
        {"new, two studies, in the context", 0, TRUE, 2, true, true, 0, NewSeriesInContext, -1, -1, TRUE, FALSE},
        {"new, one study, new studies on", 0, TRUE, 1, false, false, 1, NewStudy, 1, -1, FALSE, FALSE},
        {"new, one study, new studies off", 0, TRUE, 2, false, false, 0, NewSeriesInStudy, 3, -1, TRUE, FALSE},
        {"new, one study, off, in the context", 0, TRUE, 1, false, true, 0, NewSeriesInContext, -1, -1, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Images and context are cleared for each row, so that neither the highest series number
        // nor the patient of the row before can influence this one.
        Images().DeleteAll();
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_newStudiesForExisting = c.newStudiesOption; });
        CCurrentStudyContext& context = theCurrentStudyContext();
        context.Reset();
        // Image 2 gets instance number 4 and the others 1. With two images the highest is 4, which
        // is why the row that continues the series expects 5 as the next instance number.
        for (int i = 1; i <= c.images; ++i)
            OpenImage(i, {{0x00200013, i == 2 ? "4" : "1"}});
        if (c.secondStudy)
            SetAttributes(*Images()[1], {{0x0020000D, "1.2.826.0.1.3680043.10.1111.9"}});
        // Rows without open images need a patient from somewhere, so their context starts from
        // this small worklist dataset. Rows with images but no earlier capture keep the empty
        // context left by Reset.
        Ko::Dicom::Dataset worklist = MakeDataset({{0x00100010, "MOSS^ANN"}, {0x00100020, "P-7"}});
        if (c.contextFirst)
            context.StartNewStudyForPatient(*Images()[0]);
        else if (c.images == 0)
            context.StartFromDataset(worklist);
        // Taken before the page is shown, so an Untouched row also fails if the activation itself
        // changes the context.
        const CString studyBefore = context.GetStudyInstanceUid();
        const CString seriesBefore = context.GetSeriesInstanceUid();
        const int32_t seriesNumberBefore = context.GetSeriesNumber();
        // The automatic capture is cancelled because it could prepare the context itself before
        // the call under test.
        ShowImages(c.retrieved, false);
        // The last open image stands for the series to capture into; with two images that is the
        // one with instance number 4. It is null when nothing is open.
        CKoDicomImageWrapper* seriesImage = c.images > 0 ? Images()[c.images - 1] : nullptr;
        // 2 is neither TRUE nor FALSE, so a flag that the call leaves unset fails the comparison
        // below.
        BOOL stampStudy = 2, stampSeries = 2;
        ASSERT_TRUE(page->Capture().PrepareCaptureContext(c.kind, seriesImage, stampStudy, stampSeries));
        EXPECT_EQ(stampStudy, c.stampStudy);
        EXPECT_EQ(stampSeries, c.stampSeries);
        const std::string study = context.GetStudyInstanceUid().GetString();
        const std::string series = context.GetSeriesInstanceUid().GetString();
        switch (c.start) {
        case Untouched:
            EXPECT_EQ(study, studyBefore.GetString());
            EXPECT_EQ(series, seriesBefore.GetString());
            EXPECT_EQ(context.GetSeriesNumber(), seriesNumberBefore);
            break;
        case NewStudy:
            EXPECT_NE(study, kStudy);
            EXPECT_NE(series, kSeries);
            break;
        // Only the study is kept. The images have series number 2, so the rows of this kind expect
        // the new series to be number 3.
        case NewSeriesInStudy:
            EXPECT_EQ(study, kStudy);
            EXPECT_NE(series, kSeries);
            break;
        case ContinueSeries:
            EXPECT_EQ(study, kStudy);
            EXPECT_EQ(series, kSeries);
            break;
        // Compared with the context's earlier study and not with kStudy, because
        // StartNewStudyForPatient gave the context a study of its own.
        case NewSeriesInContext:
            EXPECT_EQ(study, studyBefore.GetString());
            EXPECT_NE(series, seriesBefore.GetString());
            break;
        }
        // Whether the patient came from an open image or from the context, the patient ID has to
        // survive. Untouched rows are left out, since there the UIDs and the series number already
        // show that nothing was changed.
        if (c.start != Untouched) {
            EXPECT_EQ(std::string(GetDicomString(context, 0x00100020).GetString()), "P-7");
        }
        if (c.seriesNumber >= 0) {
            EXPECT_EQ(context.GetSeriesNumber(), c.seriesNumber);
        }
        if (c.nextInstance >= 0) {
            EXPECT_EQ(context.GetNextInstanceNumber(), c.nextInstance);
        }
    }
    // Two patients open: refused with the warning, the context untouched.
    Images().DeleteAll();
    OpenImage(1);
    // A different patient ID and name make this a second patient, although the image shares its
    // study and series with the first.
    OpenImage(2, {{0x00100020, "P-8"}, {0x00100010, "MOSS^BOB"}});
    theCurrentStudyContext().Reset();
    ShowImages(TRUE);
    // Cleared after the page is shown, so the warning looked for below can only come from the call
    // under test.
    boxes.clear();
    BOOL stampStudy = FALSE, stampSeries = FALSE;
    EXPECT_FALSE(page->Capture().PrepareCaptureContext(0, nullptr, stampStudy, stampSeries));
    EXPECT_TRUE(Saw("More Than One Patient Is Opened"));
    EXPECT_FALSE(theCurrentStudyContext().HasTemplate());
}

TEST_F(CaptureOnThePage, TheChecksOfTheSeriesCommands)
{
    MakeCaptureDialog();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const std::string today = DateText(now);
    // The first of the month exists in every month, so a run on 29 February still gives a valid
    // date in the year before.
    const std::string lastYear = DateText(COleDateTime(now.GetYear() - 1, now.GetMonth(), 1, 12, 0, 0));
    // The two ages lie on either side of a year: 11 * 30.4 is about 334 days and 13 * 30.44 about
    // 396. The older one divided by 365 is roughly 1.08, which the refusal shows as 1.1 years.
    const COleDateTime elevenMonths(now.m_dt - 11 * 30.4);
    const COleDateTime thirteenMonths(now.m_dt - 13 * 30.44);
    // The rule numbers are 0 to refuse, 1 to ask when the images are not from today, 2 for the
    // same day only and 3 to allow in any case. The last row shows that another value refuses
    // without a message.
    struct IntoSeries {
        const char* name;
        std::string acquired;  // empty: no acquisition date
        int rule;
        // The replies for the message boxes the check brings up. Rows that expect no question
        // leave the list empty.
        std::vector<int> answers;
        BOOL allowed;
        const char* box;  // nullptr: none
    } intoSeries[] = {
        {"no acquisition date", "", 3, {}, FALSE, nullptr},
        {"do not allow", today, 0, {}, FALSE, "Capture Additional Images Into This Series"},
        {"prompt, today", today, 1, {}, TRUE, nullptr},
        {"prompt, last year, Yes", lastYear, 1, {IDYES}, TRUE, "Capture Additional Images Into This Series"},
        {"prompt, last year, No", lastYear, 1, {IDNO}, FALSE, "Capture Additional Images Into This Series"},
        {"same day only, today", today, 2, {}, TRUE, nullptr},
        {"same day only, last year", lastYear, 2, {}, FALSE, "Capture Additional Images Into This Series"},
        {"always", lastYear, 3, {}, TRUE, nullptr},
        {"an unknown rule", today, 7, {}, FALSE, nullptr},
    };
    for (const IntoSeries& c : intoSeries) {
        SCOPED_TRACE(c.name);
        Images().DeleteAll();
        CKoDicomImageWrapper* image = OpenImage(1);
        // The acquisition and the series date are set together, so both agree on the day. Without
        // a date the check refuses even under rule 3, as the first row shows.
        if (!c.acquired.empty())
            SetAttributes(*image, {{0x00080022, c.acquired.c_str()}, {0x00080021, c.acquired.c_str()},
                                   {0x00080032, "101500"}, {0x00080031, "101500"}});
        ShowImages(TRUE);
        // The check takes no image as an argument and works from the selection, so the image has
        // to be selected after the page has taken it in.
        image->SetSelected(true, TRUE);
        theConfiguration.Change([&c](CProgramConfigurationFields& f) { f.m_imagingExtensionOption = c.rule; });
        boxes.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(page->Capture().CheckCaptureIntoSeries(), c.allowed);
        // Only the first box is compared. An empty text on both sides means that no box was
        // expected and none came.
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.front(), c.box ? std::string(c.box) : std::string());
    }

    // The source of a continuous series has to be an intraoral image with teeth that is not too
    // old. Lower-case io in the first row shows that the case of the modality does not matter, and
    // the third that an image without a date is accepted.
    struct Continuous {
        const char* name;
        const char* modality;
        bool teeth;
        std::string acquired;
        BOOL allowed;
        const char* text;  // a part of the message
    } continuous[] = {
        {"an intraoral image of 11 months", "io", true, DateText(elevenMonths), TRUE, ""},
        {"of 13 months", "IO", true, DateText(thirteenMonths), FALSE, "too old (1.1 years)"},
        {"without a date", "IO", true, "", TRUE, ""},
        {"a panoramic image", "PX", true, "", FALSE, "NOT an IO image"},
        {"without teeth", "IO", false, "", FALSE, "does not have any teeth"},
    };
    for (const Continuous& c : continuous) {
        SCOPED_TRACE(c.name);
        Images().DeleteAll();
        CKoDicomImageWrapper* image = OpenImage(1, {{0x00080060, c.modality}});
        if (c.teeth)
            SetTeeth(*image, 0x3);
        if (!c.acquired.empty())
            SetAttributes(*image, {{0x00080022, c.acquired.c_str()}, {0x00080032, "090000"}});
        ShowImages(TRUE);
        boxes.clear();
        texts.clear();
        // The second argument decides whether a refusal is explained to the user. The quiet call
        // comes first, so that the empty box list proves its silence, and the second has to reach
        // the same verdict with the message.
        EXPECT_EQ(page->Capture().CheckContinuousSeriesSource(image, FALSE), c.allowed);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(page->Capture().CheckContinuousSeriesSource(image, TRUE), c.allowed);
        if (!c.allowed) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Capture New Continuous Series From An Image");
            EXPECT_NE(texts[0].find(c.text), std::string::npos) << texts[0];
        }
    }

    // Two selected images of different series, in the mixed-modality view.
    InstallTestLayouts();
    // The open images are reached through the dialog, so they are deleted while it still exists;
    // after that it is destroyed and a new one is made.
    Images().DeleteAll();
    dialog->DestroyWindow();
    dialog.reset();
    MakeCaptureDialog();
    // The view is chosen after the dialog is made, because making it reads settings again, and
    // before the page is shown, because the activation sets up the view.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewMixedModality; });
    OpenImage(1);
    OpenImage(2, {{0x0020000E, "1.2.826.0.1.3680043.10.1111.3"}});
    ShowImages(TRUE);
    // Ends the test here if another view came up, since the selection across two series below
    // relies on the mixed-modality view.
    ASSERT_EQ(page->GetViewMode(), qm::pages::ViewMixedModality);
    Images()[0]->SetSelected(true, TRUE);
    Images()[1]->SetSelected(true, TRUE);
    boxes.clear();
    texts.clear();
    // Two selected series leave no single target, so the result is null with one message. Once the
    // second image is deselected, the remaining one is returned to stand for its series.
    EXPECT_EQ(page->Capture().GetSeriesToCaptureInto(TRUE, "Capture Additional Images Into Series"), nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("You have more than one series selected."), std::string::npos);
    Images()[1]->SetSelected(false, TRUE);
    EXPECT_EQ(page->Capture().GetSeriesToCaptureInto(TRUE, "Capture Additional Images Into Series"), Images()[0]);
}

TEST_F(CaptureOnThePage, ANewSeriesThroughThePlugInChosenByAClick)
{
    // Two plug-ins are needed for the device dialog to appear; with a single one the capture goes
    // ahead without asking.
    Install({"SensorA", "SensorB"});
    MakeCaptureDialog();
    // These values come back in the plug-in's record: series number 2 leads to number 3 for the
    // new series, the other patient ID appears under others and the sex under sex.
    OpenImage(1, {{0x00200011, "2"}, {0x00101000, "OLD-7"}, {0x00100040, "F"}});
    ShowImages(TRUE);
    ASSERT_NO_FATAL_FAILURE(Deliver({"1.2.826.0.1.3680043.10.1111.801", "1.2.826.0.1.3680043.10.1111.802"}));
    // The first function makes the click that opens the modal dialog, and the second runs while it
    // is open. The first therefore gets control back only after the dialog has closed and the
    // capture has run.
    InDialog<qm::capture::CSelectCaptureDeviceDlg>(
        [&] { ClickCapture(qm::pages::kCommandCaptureNew); },
        [&](qm::capture::CSelectCaptureDeviceDlg& device) {
            // The capture counts as running while the user is still choosing the device, not just
            // once the plug-in is called.
            EXPECT_EQ(CriticalProcesses(), 1);
            ChooseDevice(device, "Sensor B");
        });
    SettleQuery();
    EXPECT_EQ(CriticalProcesses(), 0);
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const Record& call = records[0];
    EXPECT_EQ(call.at("call"), "IXDLLCaptureImagesInto");
    EXPECT_EQ(call.at("study"), kStudy);
    EXPECT_NE(call.at("series"), kSeries);
    // An empty series UID would also differ from kSeries, so this is checked separately.
    EXPECT_FALSE(call.at("series").empty());
    EXPECT_EQ(call.at("number"), "3");
    // The context is read after the run, when the two delivered images have already moved its next
    // number on by two. If the plug-in was told 1, the context now stands at 3, and 3 - 2 gives 1
    // again.
    EXPECT_EQ(call.at("next"), std::to_string(theCurrentStudyContext().GetNextInstanceNumber() - 2));
    // A new capture chosen by hand names no modality; the script and the automatic capture in
    // later tests do.
    EXPECT_EQ(call.at("modality"), "");
    EXPECT_EQ(call.at("discipline"), "1");
    EXPECT_EQ(call.at("name"), "MOSS^ANN");
    EXPECT_EQ(call.at("id"), "P-7");
    EXPECT_EQ(call.at("others"), "OLD-7");
    EXPECT_EQ(call.at("sex"), "F");
    // Both images joined the open list in the new series of the patient's study.
    ASSERT_EQ(Images().GetCount(), 3);
    for (const char* uid : {"1.2.826.0.1.3680043.10.1111.801", "1.2.826.0.1.3680043.10.1111.802"}) {
        CKoDicomImageWrapper* captured = Images().FindBySopInstanceUid(uid);
        ASSERT_NE(captured, nullptr) << uid;
        EXPECT_EQ(std::string(GetDicomString(*captured, 0x0020000E).GetString()), call.at("series"));
        EXPECT_EQ(std::string(GetDicomString(*captured, 0x00100020).GetString()), "P-7");
        // The image is already in the database although the capture still counts as unsaved
        // further down, so the two states must not be taken for the same thing.
        EXPECT_TRUE(theImageDatabase.FindImage(uid, nullptr)) << uid;
    }
    EXPECT_TRUE(page->Capture().WereImagesCaptured());
    EXPECT_TRUE(dialog->IsCaptureInProgress()) << "not saved by the setting: the capture is unsaved";

    // Cancel in the device dialog: nothing is captured, nothing is left running.
    fs::remove(Log());
    // The log was removed just before, so a record found after Cancel could only come from this
    // second attempt.
    InDialog<qm::capture::CSelectCaptureDeviceDlg>([&] { ClickCapture(qm::pages::kCommandCaptureNew); },
                                                   [&](qm::capture::CSelectCaptureDeviceDlg& device) {
                                                       ClickButton(device.GetCancelButton());
                                                   });
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(Images().GetCount(), 3);
    EXPECT_EQ(CriticalProcesses(), 0);
}

TEST_F(CaptureOnThePage, SavedStraightAfterTheCaptureByTheSetting)
{
    Install({"SensorA"});
    for (int saveAtOnce : {0, 1}) {
        SCOPED_TRACE(saveAtOnce ? "saved at once" : "left unsaved");
        // The second pass needs a new dialog with its own empty list; otherwise the two images of
        // the first pass would still be counted.
        if (dialog) {
            dialog->DestroyWindow();
            dialog.reset();
        }
        // The setting is passed in here because MakeCaptureDialog applies the baseline, which
        // would put a value set earlier back to 0.
        MakeCaptureDialog(
            [&](CProgramConfigurationFields& f) { f.m_saveImagesImmediatelyAfterCapture = saveAtOnce; });
        theCurrentStudyContext().StartFromDataset(MakeDataset({{0x00100010, "MOSS^ANN"}, {0x00100020, "P-7"}}));
        // The one plug-in is used without asking.
        const std::string uid = "1.2.826.0.1.3680043.10.1111.9" + std::to_string(saveAtOnce);
        // The UIDs differ between the passes, ending in 901 and 902 and then in 911 and 912, so
        // the database lookup below cannot be satisfied by images of the pass before.
        ASSERT_NO_FATAL_FAILURE(Deliver({uid + "1", uid + "2"}));
        // A patient from the worklist with nothing open arms the automatic capture. It is
        // cancelled so that the two images counted below come from the click alone.
        ShowImages(FALSE, false);
        ClickCapture(qm::pages::kCommandCaptureNew);
        ASSERT_EQ(Images().GetCount(), 2);
        // The same capture is still in progress when the setting is off and finished when it is
        // on; the images are in the database either way.
        EXPECT_EQ(dialog->IsCaptureInProgress(), saveAtOnce == 0);
        for (const std::string& sop : {uid + "1", uid + "2"})
            EXPECT_TRUE(theImageDatabase.FindImage(sop.c_str(), nullptr)) << sop;
    }
}

// With external UIDs configured but the UID server not reached, the operator
// decides whether the capture goes on with a local UID.
TEST_F(CaptureOnThePage, AnUnreachedUidServerAsksFirst)
{
    Install({"SensorA"});
    MakeCaptureDialog([](CProgramConfigurationFields& f) { f.m_externalUidGeneration = 1; });
    OpenImage(1);
    ShowImages(TRUE);
    // No comes first and must stop the run before the plug-in is called; Yes lets the same command
    // through. The log is removed each time, so the count belongs to one answer.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        fs::remove(Log());
        boxes.clear();
        answers = {answer};
        ClickCapture(qm::pages::kCommandCaptureNew);
        EXPECT_TRUE(Saw("WARNING! External UID Generator Could Not Be Reached"));
        // Counts calls of the plug-in and not images, since this test sets up none for delivery.
        EXPECT_EQ(Records().size(), answer == IDYES ? 1u : 0u);
        EXPECT_EQ(CriticalProcesses(), 0);
    }
}

TEST_F(CaptureOnThePage, AThreeStepScriptCapturesThreeTimesWithItsPlugIns)
{
    Install({"SensorA", "SensorB", "Camera"});
    qm::capture::CCaptureScripts& scripts = qm::capture::GetCaptureScripts();
    scripts.IsUnchanged();
    scripts.RemoveAll();
    auto* script = new qm::capture::CCaptureScript;
    script->m_name = "Exam";
    // The file name is in lower case on purpose of the test: the first step still has to find its
    // plug-in, so the names must be matched without regard to case.
    script->AddStep("IO", "", "sensora.ixdll");
    script->AddStep("PX", "", "SensorB.IXDLL");
    script->AddStep("XC", "", "Camera.IXDLL");
    scripts.Add(script);
    // Saved before the page runs, since the chooser opened below offers the stored scripts and the
    // test picks its first row.
    ASSERT_TRUE(scripts.Save());
    MakeCaptureDialog();
    OpenImage(1);
    ShowImages(TRUE);
    InDialog<qm::capture::CCaptureScriptsDlg>([&] { ClickCapture(qm::pages::kCommandCaptureScript); },
                                              [&](qm::capture::CCaptureScriptsDlg& chooser) {
                                                  ClickListRow(chooser.GetList(), 0);
                                                  ClickButton(chooser.GetOkButton());
                                              });
    SettleQuery();
    // No device dialog was shown: a modal one would have stopped the script here.
    const std::vector<Record> records = Records();
    // One record for each step, in the order of the steps; the modality in each tells which step
    // made the call.
    ASSERT_EQ(records.size(), 3u);
    const char* modalities[] = {"IO", "PX", "XC"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(records[i].at("modality"), modalities[i]) << i;
    // The parsed records do not show here which plug-in was called, so the raw text of the log is
    // searched for each plug-in's identifier next to the name of the call.
    const std::string log = [&] {
        std::ifstream in(Log(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const char* guid : {"SENSOR-A IXDLLCapture", "SENSOR-B IXDLLCapture",
                             "56371e46-e3be-4fb1-834e-b30010fb3abe IXDLLCapture"})
        EXPECT_NE(log.find(guid), std::string::npos) << guid;
    // After a full run the step counter stands at the number of steps. After the failed run below
    // it is 0, because a step that ends in an error is not counted.
    EXPECT_EQ(page->Capture().GetCaptureScriptStep(), 3);
    EXPECT_EQ(CriticalProcesses(), 0);

    // A step the plug-in ends with an error ends the script there.
    fs::remove(Log());
    // Set only now, so the first run went through normally. The first step then reports the error,
    // and a single record proves that the second step was not started.
    setenv("CAPTURE_TEST_STATUS", "2", 1);
    InDialog<qm::capture::CCaptureScriptsDlg>([&] { ClickCapture(qm::pages::kCommandCaptureScript); },
                                              [&](qm::capture::CCaptureScriptsDlg& chooser) {
                                                  ClickListRow(chooser.GetList(), 0);
                                                  ClickButton(chooser.GetOkButton());
                                              });
    SettleQuery();
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(page->Capture().GetCaptureScriptStep(), 0);
    EXPECT_EQ(CriticalProcesses(), 0);
}

TEST_F(CaptureOnThePage, APatientForCaptureIsCapturedAsThePageShowsButNotAfterTheSingleImagePage)
{
    Install({"SensorA"});
    MakeCaptureDialog();
    theCurrentStudyContext().StartFromDataset(
        MakeDataset({{0x00100010, "MOSS^ANN"}, {0x00100020, "P-7"}, {0x00080060, "IO"}}));
    ASSERT_NO_FATAL_FAILURE(Deliver({"1.2.826.0.1.3680043.10.1111.811"}));
    // The two times enclose the activation. The recorded start has to lie between them although
    // the capture itself may run later, so it is the start of the visit and not the moment the
    // plug-in was called.
    const DATE before = static_cast<DATE>(COleDateTime::GetCurrentTime());
    ShowImages(FALSE);
    const DATE after = static_cast<DATE>(COleDateTime::GetCurrentTime());
    // Nothing is clicked: the capture that comes is the one the activation armed.
    ASSERT_TRUE(RunUntil([&] { return Images().GetCount() == 1 && !page->Capture().GetAutoCaptureTimer().IsRunning(); },
                         10000));
    const DATE started = page->Capture().GetCaptureStartTime();
    EXPECT_GE(started, before);
    EXPECT_LE(started, after);
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("modality"), "IO") << "the automatic capture takes the worklist's modality";
    // The automatic capture has to use the study the context holds and must not start another one.
    EXPECT_EQ(records[0].at("study"), theCurrentStudyContext().GetStudyInstanceUid().GetString());
    EXPECT_TRUE(page->Capture().WereImagesCaptured());

    // On the single-image page and back: the visit goes on, nothing is armed.
    Images()[0]->SetSelected(true, TRUE);
    // Opens the single-image page, whose ID is 157. Coming back activates this page again with the
    // captured image still open, and that is the case in which no second capture may be armed.
    page->OpenSelectedImage();
    SettleQuery();
    ASSERT_EQ(dialog->GetCurrentPageId(), 157u);
    ASSERT_TRUE(dialog->ShowPage(CPageViewImages::IDD));
    SettleQuery();
    EXPECT_FALSE(page->Capture().GetAutoCaptureTimer().IsRunning());
    EXPECT_TRUE(page->Capture().WereImagesCaptured());
    // An unchanged start time shows that the return did not begin a new visit.
    EXPECT_EQ(page->Capture().GetCaptureStartTime(), started) << "the visit goes on";

    // Leaving with images not added to be forwarded asks first; No keeps the patient.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        // The confirmation for leaving a capture is off and the images are not added by
        // themselves, so the question about forwarding is the one that can come up.
        f.m_autoAddToStore = 0;
        f.m_warnNotAddedToStore = 1;
        f.m_confirmLeavingCapture = 0;
    });
    boxes.clear();
    answers = {IDNO};
    CRect leave;
    // The rectangle is in client coordinates of the button, so it can be used again for the second
    // click further down.
    page->GetLeaveButton().GetClientRect(&leave);
    Click(page->GetLeaveButton(), leave.CenterPoint());
    SettleQuery();
    EXPECT_TRUE(Saw("You Are About To Leave This Patient And Images Were Not Added To Be Forwarded"));
    EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageViewImages::IDD));
    EXPECT_EQ(Images().GetCount(), 1);
    // Once added to be forwarded, nothing is asked.
    answers = {IDYES};
    page->Output().OnAddToBeForwarded(nullptr);
    // Boxes that came up while the images were being added are dropped, so the check after the
    // click looks only at the leaving itself.
    boxes.clear();
    Click(page->GetLeaveButton(), leave.CenterPoint());
    SettleQuery();
    EXPECT_FALSE(Saw("You Are About To Leave This Patient And Images Were Not Added To Be Forwarded"));
    EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageWorklist::IDD));
    EXPECT_EQ(Images().GetCount(), 0);
}

// "Require the user to authenticate before each image capture": the logged-in
// user confirms the password before the run; a wrong password, Cancel or a
// user without the capture permission captures nothing, and the
// authentication setting the check forces on is the configured one again.
TEST_F(CaptureOnThePage, EachCaptureAsksTheLoggedInUserToAuthenticateFirst)
{
    Install({"SensorA"});
    TempFolder users{"qm-capture-users"};
    // Login and authentication before each capture are on, while the general authentication of
    // permissions is off. The last check of each case needs that 0 to notice a value the capture
    // forced on and did not put back.
    MakeCaptureDialog([](CProgramConfigurationFields& f) {
        f.m_requireLogin = 1;
        f.m_activeDirectory = 0;
        f.m_capturingNeedsPermission = 0;
        f.m_authenticatePermissions = 0;
        f.m_authenticateBeforeEachCapture = 1;
    });
    ASSERT_TRUE(theUsers.Open((users.path() / "KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
    // Permissions are passed as four 64-bit words. The two users differ only in the bit of the
    // first word, so the clerk is refused for the permission and not for the login.
    const uint64_t capture[4] = {KRM_PERM_CAPTURE_IMAGES, 0, 0, 0};
    const uint64_t other[4] = {KRM_PERM_IMAGE_DELETION, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("tech", "Tech", "Tech#1", FALSE, FALSE, capture));
    ASSERT_TRUE(theUsers.AddUser("clerk", "Clerk", "Clerk#1", FALSE, FALSE, other));
    OpenImage(1);
    ShowImages(TRUE);
    struct Case {
        const char* what;
        const char* user;
        const char* password;  // typed into the confirmation; null: Cancel; "": no confirmation is asked
        const char* box;       // the warning shown, if any
        bool captured;
    } cases[] = {
        {"a wrong password", "tech", "Wrong#1", "Invalid User Password Provided", false},
        {"Cancel", "tech", nullptr, nullptr, false},
        {"no capture permission", "clerk", "", "Invalid User ID Provided", false},
        {"the right password", "tech", "Tech#1", nullptr, true},
    };
    int number = 820;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Log());
        boxes.clear();
        // The number is raised before use, so the four cases get UIDs ending in 821 to 824 and no
        // image can be mistaken for that of another case.
        const std::string uid = "1.2.826.0.1.3680043.10.1111." + std::to_string(++number);
        ASSERT_NO_FATAL_FAILURE(Deliver({uid}));
        ASSERT_TRUE(theUsers.Login(c.user, std::string(c.user) == "tech" ? "Tech#1" : "Clerk#1"));
        // Taken in each case, because an image captured by one case stays open for those after it.
        const INT_PTR before = Images().GetCount();
        // The clerk is turned down before a password is asked for. No confirmation opens in that
        // case, so the click is made without waiting for the dialog.
        if (c.password && !*c.password) {
            ClickCapture(qm::pages::kCommandCaptureNew);
        } else {
            InDialog<CEnterUserDlg>([&] { ClickCapture(qm::pages::kCommandCaptureNew); },
                                    [&](CEnterUserDlg& confirm) {
                                        // The dialog already names the logged-in user, so only the
                                        // password has to be typed.
                                        EXPECT_EQ(std::string(confirm.m_userId.GetString()), c.user);
                                        if (!c.password) {
                                            ClickButton(confirm.GetCancelButton());
                                            return;
                                        }
                                        ClearAndType(confirm.GetPasswordEdit(), c.password);
                                        ClickButton(confirm.GetOkButton());
                                    });
        }
        SettleQuery();
        if (c.box) {
            EXPECT_TRUE(Saw(c.box));
        }
        // The log and the open list are both checked: a refused capture must neither reach the
        // plug-in nor add an image.
        EXPECT_EQ(Records().size(), c.captured ? 1u : 0u);
        EXPECT_EQ(Images().GetCount(), before + (c.captured ? 1 : 0));
        EXPECT_EQ(CriticalProcesses(), 0);
        EXPECT_EQ(theConfiguration.m_authenticatePermissions, 0);
    }
    // Resets the shared user database before the temporary folder that holds its file goes out of
    // scope.
    theUsers.Reset();
}

// The delete target: with "Allow image deletion only after acquisition" it
// is hidden over stored retrieved images and shows as a capture starts; a
// deletion setting another workstation saved applies at the next activation.
TEST_F(CaptureOnThePage, TheDeleteTargetShowsForACaptureAndFollowsSettingsSavedElsewhere)
{
    // With two plug-ins the device dialog opens, which holds the capture at a point where the
    // delete target can be looked at.
    Install({"SensorA", "SensorB"});
    MakeCaptureDialog([](CProgramConfigurationFields& f) { f.m_imageDeletionPolicy = 1; });
    CKoDicomImageWrapper* stored = OpenImage(1);
    // A file name and an existing file make this a stored image. Only the presence of the file
    // matters here, since its content is plain text.
    stored->fileName = (root.path() / "stored.dcm").string().c_str();
    std::ofstream(root.path() / "stored.dcm") << "stored";
    ShowImages(TRUE);
    EXPECT_FALSE(page->GetDeleteTarget().IsWindowVisible());
    InDialog<qm::capture::CSelectCaptureDeviceDlg>(
        [&] { ClickCapture(qm::pages::kCommandCaptureNew); },
        [&](qm::capture::CSelectCaptureDeviceDlg& device) {
            // Checked while the dialog is open: the target has to appear when the capture starts,
            // not when an image arrives. Cancel then ends the run without one.
            EXPECT_TRUE(page->GetDeleteTarget().IsWindowVisible());
            ClickButton(device.GetCancelButton());
        });
    EXPECT_EQ(CriticalProcesses(), 0);

    // The deletion setting is shared by the workstations: another one saves
    // "Always allow image deletion" in the shared settings file.
    ASSERT_TRUE(theConfiguration.WriteSharedConfiguration());
    // A second configuration object plays the other workstation. Only the fields are copied,
    // through the base class, then one is changed and written to the same shared file, while
    // theConfiguration still holds 1 in memory.
    CProgramConfiguration other;
    static_cast<CProgramConfigurationFields&>(other) = theConfiguration;
    other.m_imageDeletionPolicy = 2;
    ASSERT_TRUE(other.WriteSharedConfiguration());
    // A later write time, whatever the clock's grain.
    const fs::path file = theConfiguration.GetSharedConfigurationFilePath().GetString();
    // The time is moved five seconds ahead, since two writes close together could carry the same
    // time and the change would go unnoticed.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    // Going to the query page and back makes the images page activate again, which is when the
    // changed file is read.
    ASSERT_TRUE(dialog->ShowPage(CPageViewQuery::IDD));
    SettleQuery();
    ShowImages(TRUE);
    EXPECT_EQ(theConfiguration.m_imageDeletionPolicy, 2);
    EXPECT_TRUE(page->GetDeleteTarget().IsWindowVisible());
}

// "Download full images in background when working with stamps": the
// activation hands the open stamps to the main dialog's downloader, which
// fetches their full images from the archive; leaving the patient empties it.
TEST_F(CaptureOnThePage, TheStampsFullImagesAreFetchedInTheBackgroundByTheSetting)
{
    for (const char* tool : {"dcmqrscp", "storescu", "dump2dcm"})
        QM_REQUIRE_PEER(HavePeer(tool), "DCMTK's dcmqrscp, storescu and dump2dcm");
    TempFolder folder{"qm-capture-stamps"};
    const std::string study = "1.2.826.0.1.3680043.9.7.168";
    // The archive holds two full images of one study and series, with instance numbers 1 and 2;
    // the stamps made below refer to them by UID.
    client_test::Archive archive({client_test::MakeImage(folder.path(), "FULL^ARCHIVE", study, 1, 1),
                                  client_test::MakeImage(folder.path(), "FULL^ARCHIVE", study, 1, 2)});
    ASSERT_TRUE(archive.Running());
    client_test::GetRetrieval retrieval;
    CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
    // The stamps carry this name as their source, so it has to match the sourceName set on them
    // for the downloader to find the server.
    server.m_name = "Stamp Archive";
    ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    // Off comes first, so the zero counted there cannot be the result of a queue emptied after an
    // earlier download.
    for (int background : {0, 1}) {
        SCOPED_TRACE(background ? "on" : "off");
        if (dialog) {
            dialog->DestroyWindow();
            dialog.reset();
        }
        MakeCaptureDialog([&](CProgramConfigurationFields& f) {
            // Leaving is set not to ask for confirmation, so the click on the leave button at the
            // end of the pass goes straight through.
            f.m_downloadFullImagesInBackground = background;
            f.m_confirmLeavingView = 0;
        });
        const std::string series = study + ".1";
        for (int number : {1, 2}) {
            // The UIDs are built by appending, so the second stamp ends in 168.1.2. They have to
            // agree with those of the archive's images, or the request would find nothing.
            const std::string sop = series + "." + std::to_string(number);
            CKoDicomImageWrapper* stamp =
                OpenImage(number, {{0x0020000D, study.c_str()}, {0x0020000E, series.c_str()}, {0x00080018, sop.c_str()}});
            SetStampOrThumbnail(*stamp, 1);
            stamp->sourceName = "Stamp Archive";
        }
        ShowImages(TRUE);
        CBackgroundImageDownloader& downloader = dialog->GetBackgroundDownloader();
        if (background) {
            EXPECT_TRUE(RunUntil([&] { return downloader.GetDownloadedCount() == 2; }, 30000))
                << retrieval.LastError() << "\n" << archive.Output();
        } else {
            SettleQuery();
            // An image may already have moved from the queue to the downloaded ones, so the sum of
            // both has to be 0 to show that nothing was handed over.
            EXPECT_EQ(downloader.GetQueueCount() + downloader.GetDownloadedCount(), 0);
        }
        CRect leave;
        page->GetLeaveButton().GetClientRect(&leave);
        Click(page->GetLeaveButton(), leave.CenterPoint());
        SettleQuery();
        EXPECT_EQ(Images().GetCount(), 0);
        // Leaving the patient must clear both counts and end the worker, so that no download goes
        // on for a patient who is no longer open.
        EXPECT_EQ(downloader.GetQueueCount() + downloader.GetDownloadedCount(), 0);
        EXPECT_FALSE(downloader.HasWorker());
    }
}

TEST_F(CaptureOnThePage, TheCaptureMessagesOfTheOrderShowAsTheVisitStarts)
{
    MakeCaptureDialog([](CProgramConfigurationFields& f) { f.m_displayWorklistCaptureMessages = 1; });
    // The element 0010,2110 holds the allergies of the patient, and this order carries a text
    // there for the message box to show.
    theCurrentStudyContext().StartFromDataset(
        MakeDataset({{0x00100010, "MOSS^ANN"}, {0x00100020, "P-7"}, {0x00102110, "Latex"}}));
    // The automatic capture is cancelled; the messages belong to the start of the visit and have
    // to show without one.
    ShowImages(FALSE, false);
    CCaptureMessagesDlg* messages = page->Capture().GetCaptureMessages().GetDialog();
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->IsWindowVisible());
    // The patient left, the box goes with it.
    CRect leave;
    page->GetLeaveButton().GetClientRect(&leave);
    Click(page->GetLeaveButton(), leave.CenterPoint());
    SettleQuery();
    // Null means that the dialog object itself is gone and not merely hidden.
    EXPECT_EQ(page->Capture().GetCaptureMessages().GetDialog(), nullptr);
}

TEST_F(CaptureOnThePage, HomeOnTheSingleImagePagePassesStraightThrough)
{
    // The page reached after leaving depends on the station type: 1 leads to page 153, 2 to page
    // 132 and 0 to page 129.
    struct Case {
        const char* name;
        int station;
        UINT next;
    } cases[] = {
        {"viewing only", 1, 153},
        {"capture only", 2, 132},
        {"capture and viewing", 0, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all three rows. Each row ends with the patient left and no image open,
        // so the next can start from there.
        if (!dialog)
            MakeCaptureDialog();
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_stationType = c.station;
            f.m_confirmLeavingView = 1;
        });
        OpenImage(1);
        ShowImages(TRUE);
        // Switched on only after the images page has been shown, so it takes effect on the way
        // back from the single-image page.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_singleImagePageOption = (TRUE) ? 1 : 0; });
        Images()[0]->SetSelected(true, TRUE);
        page->OpenSelectedImage();
        SettleQuery();
        ASSERT_EQ(dialog->GetCurrentPageId(), 157u);
        // Answers the confirmation for leaving, which this test has switched on.
        answers = {IDYES};
        ASSERT_TRUE(dialog->ShowPage(CPageViewImages::IDD));
        // The page shows first and moves on by itself through events, so these are run until
        // another page is current. The result is checked on the next line, which also prints the
        // boxes that came up.
        RunUntil([&] { return dialog->GetCurrentPageId() != CPageViewImages::IDD; }, 5000);
        EXPECT_EQ(dialog->GetCurrentPageId(), c.next) << ::testing::PrintToString(boxes);
        EXPECT_EQ(Images().GetCount(), 0);
        // Configure does not set this option, so it is switched off here for the next row.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_singleImagePageOption = (FALSE) ? 1 : 0; });
    }
}

}  // namespace
}  // namespace qm::test

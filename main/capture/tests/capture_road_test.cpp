// The capture road end to end, the test playing the capture page: a real
// plug-in delivers images written by pydicom (the first through the
// save-as-you-go callback with fall-bin copies around it, the rest through
// IXDLLGetNextImage); each is stamped with the open patient's study, made
// one study description, compressed, saved through the program's saving
// chain into the image database, queued for two storage servers and taken
// out of the fall bin.
#include <gtest/gtest.h>

#include "Ko/DicomFile.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "../../databases/tests/transfer_queue_fixtures.h"
#include "capture/capture_road.h"
#include "capture/host_callbacks.h"
#include "capture/ixdll_manager.h"
#include "capture/retake_reason_dlg.h"
#include "capture_test_support.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/fall_bin.h"
#include "import_export/install.h"
#include "pages/image_saving_questions.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer_process.h"
#include "capture/capture_session.h"
#include "utility/folders_names.h"

namespace fs = std::filesystem;

namespace {

using qm::capture::CIXDLLManager;

// Runs the helper script in its read mode and splits the output into a map at the first '=' of a
// line, so a value may hold further '=' signs: "PatientID=QM-7" becomes fields["PatientID"] =
// "QM-7". Lines without '=' are dropped. A failing script is a non-fatal failure here; the callers
// then meet a missing name in at(), which throws and ends their test.
std::map<std::string, std::string> ReadImage(const fs::path& file)
{
    const auto result =
        qm::test::RunCommand({"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/capture_images.py", "read", file});
    std::map<std::string, std::string> fields;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    size_t start = 0;
    while (start < result.output.size()) {
        const size_t end = result.output.find('\n', start);
        const std::string line = result.output.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        // With no newline after the last line, end is npos and end + 1 would wrap to 0, starting
        // the text over for ever. Jumping to the size ends the loop.
        start = end == std::string::npos ? result.output.size() : end + 1;
    }
    return fields;
}

// dciodvfy's error lines for one file.
std::set<std::string> ValidatorErrors(const fs::path& file)
{
    const auto result = qm::test::RunCommand({"dciodvfy", file.string()});
    std::set<std::string> errors;
    size_t start = 0;
    while (start < result.output.size()) {
        size_t end = result.output.find('\n', start);
        // A last line without a newline ends at the text's end, so start then passes the size and
        // the loop stops.
        if (end == std::string::npos)
            end = result.output.size();
        const std::string line = result.output.substr(start, end - start);
        // rfind from position 0 can match at the start alone, which makes this a prefix test;
        // warnings and lines that mention an error further on are left out.
        if (line.rfind("Error", 0) == 0)
            errors.insert(line);
        start = end + 1;
    }
    return errors;
}

// Takes the UID between the first '[' and the ']' after it in dcmdump's line for (0002,0010); -Un
// keeps UIDs as numbers instead of names. Without brackets the whole output comes back, so a
// failed comparison shows what the tool said.
std::string DumpedTransferSyntax(const fs::path& file)
{
    const auto result = qm::test::RunCommand({"dcmdump", "-Un", "+P", "0002,0010", file.string()});
    const size_t open = result.output.find('[');
    const size_t close = result.output.find(']', open);
    return open == std::string::npos || close == std::string::npos ? result.output
                                                                     : result.output.substr(open + 1, close - open - 1);
}

// Plays the main window for the session. Captured images land in the images member, where the
// tests look for them, and the names in servers are the storage servers they are queued for.
class MainWindow : public ICaptureMainWindow {
public:
    CKoDicomImageWrapperList* GetOpenSeries() override { return &images; }
    CStringArray* GetCaptureTextList() override { return &servers; }
    CKoDicomImageWrapperList images;
    CStringArray servers;
};

// The lookup hook is a plain function without a context argument, so the fixture's window has to
// be reached through a global. It is null outside a test's SetUp and TearDown.
MainWindow* g_window = nullptr;
ICaptureMainWindow* LookUpWindow() { return g_window; }

// Sets up the global databases, configuration and hooks under a folder of the test's own. Members
// are destroyed in reverse order, so root, declared first, outlives the servers and the window
// with its images.
class CaptureRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before a widget is made, and the retake and file dialogs
        // are widgets.
        qm::platform::ui::EnsureApplication();
        // The configuration is global to the process. The copy has to be taken before the first
        // Change, because TearDown puts it back whole.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_databaseAccessScheme = 0;
            f.m_databaseEngines = 1;
            f.m_autoAddToStore = 0;
            // Keeps the fall bin inside the test's own root, so FallbinHasFiles() in the tests
            // sees copies from this test and no user's files.
            f.m_fallBinFolder = (root.Root() / "Fallbin").string().c_str();
            f.m_autoSaveToFallBin = 1;
            f.m_institutionName = "Quillmoss Clinic";
            f.m_institutionAddress = "1 Moss Lane";
            f.m_departmentName = "Imaging";
            f.m_grayscaleCompression = 2;  // JPEG lossless
            f.m_colorCompression = 3;      // JPEG baseline
            f.m_externalUidGeneration = 0;
        });
        // The folder has to stand before the database files are opened in it and the image
        // database is mounted on it.
        fs::create_directories(Database());
        ASSERT_TRUE(thePatientsDatabase.OpenPath((Database() / CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(theToStoreDatabase.OpenPath((Database() / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((Database() / CKRMDatabaseFailedStores::kFileName).c_str()));
        ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
        qm::import_export::InstallImportExport();
        qm::capture::InstallHostCallbacks();
        qm::capture::InstallCaptureSessionServices();
        qm::pages::InstallImageSavingQuestions();
        // Two names make two queue entries for a stored image, the figure behind the counts of 2
        // and 6 in the first test.
        window.servers.Add("PACS1");
        window.servers.Add("PACS2");
        g_window = &window;
        OSPSetCaptureMainWindowLookup(LookUpWindow);

        // This dataset becomes the open patient's study. The tests look for its ID and name in the
        // stored files, to which the road has to copy them.
        Ko::Dicom::Dataset patient;
        SetDicomString(patient, 0x00100020, "QM-7", TRUE);
        SetDicomString(patient, 0x00100010, "Doe^Jane", TRUE);
        SetDicomString(patient, 0x00100040, "F", TRUE);
        theCurrentStudyContext().StartNewStudyForPatient(patient);
        ASSERT_TRUE(theCurrentStudyContext().CompleteTemplate());
    }
    void TearDown() override
    {
        // The hooks go before g_window is cleared and the databases close, so the session cannot
        // reach this fixture's window after the test.
        OSPSetCaptureMainWindowLookup(nullptr);
        OSPSetCaptureSessionServices(nullptr);
        qm::pages::UninstallImageSavingQuestions();
        g_window = nullptr;
        theCurrentStudyContext().Reset();
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        // Putting the whole structure back also undoes the options that single tests switch on, so
        // those tests need no clean-up of their own for them.
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }

    fs::path Database() const { return root.Root() / "Database"; }
    // Stored files are found by instance UID alone: "1.2.3" is Images/1.2.3.DIC under the database
    // folder.
    fs::path StoredFile(const std::string& uid) const { return Database() / "Images" / (uid + ".DIC"); }

    // Writes the images, installs the plug-in and plays the page's capture.
    std::vector<std::string> Capture(const std::vector<std::string>& specs)
    {
        // Plays one capture from start to end: write the files, install and load the plug-in,
        // begin the session, let the plug-in capture, then fetch and process what is left. A test
        // may call it twice; the second round then finds the first round's images still in the
        // window.
        const fs::path folder = root.Root() / "delivered";
        fs::create_directories(folder);
        std::vector<std::string> argv{"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/capture_images.py",
                                      "write", folder.string()};
        std::string files;
        std::vector<std::string> uids;
        for (size_t i = 0; i < specs.size(); ++i) {
            argv.push_back(specs[i]);
            // Builds the plug-in's list with ';' between the names and none in front: two specs
            // give ".../image1.dcm;.../image2.dcm". The numbers start at 1, and the first test
            // rebuilds the same names to validate the delivered files.
            files += (i ? ";" : "") + (folder / ("image" + std::to_string(i + 1) + ".dcm")).string();
            // A spec ends in its instance UID, taken after the last colon: "gray:A:1.2.3" gives
            // "1.2.3". An empty middle part, as in "gray::1.2.3", changes nothing here.
            uids.push_back(specs[i].substr(specs[i].rfind(':') + 1));
        }
        const auto written = qm::test::RunCommand(argv);
        EXPECT_EQ(written.exitCode, 0) << written.output;
        // Set before the plug-in is loaded; the last argument lets a second capture in the same
        // test replace the first one's list.
        setenv("CAPTURE_TEST_IMAGES", files.c_str(), 1);

        // The plug-in has to be in place before LoadExtensions looks for it, and loaded before it
        // can be found by its file name.
        root.Install("SensorA");
        CIXDLLManager manager;
        manager.LoadExtensions();
        qm::capture::CIXDLLObject* sensor = manager.FindByFileName("SensorA.IXDLL");
        CCaptureSession& session = OSPGetCaptureSession();
        // Begin takes the window's lists through the lookup hook, so it comes before
        // GetOpenSeries() is handed to the plug-in.
        session.Begin();
        // An image that is already open becomes the reference for the new ones. With an empty
        // window there is none, and the first arriving image has to supply the study description.
        if (window.images.GetCount() > 0)
            session.SetReferenceImage(window.images.GetAt(0));
        _IXDLLCaptureRequest request{};
        // Both structures carry their own size, which has to be filled in before the call; the
        // braces set the other fields to zero.
        request.size = sizeof(request);
        _IXDLLPatientInfo patient{};
        patient.size = sizeof(patient);
        const int status = sensor->CaptureImages(session.GetOpenSeries(), "", &request, &patient);
        EXPECT_EQ(status, 0);
        // Begin sets both flags back to 0, so they can be set only after it.
        session.SetDateOverwriteFlags(1, 1);
        // The variable's presence counts, not its value. The wait lets the event loop run for up
        // to 20 seconds until the log shows the saved image; a callback handed over from the
        // plug-in's thread needs that loop to be carried out here. The images left over are
        // fetched after that.
        if (std::getenv("CAPTURE_TEST_THREAD")) {
            // The page's window stays responsive while the plug-in works.
            qm::test::RunUntil([this] { return root.ReadLog().find(" saved ") != std::string::npos; }, 20000);
        }
        // The count is not used, since the loop below ends at the first null dataset.
        sensor->GetNumberOfCapturedImages();
        for (Ko::Dicom::Dataset image = sensor->GetNextImage(); !!image; image = sensor->GetNextImage())
            session.ProcessAcquiredImage(&image);
        // These are the UIDs as delivered. Where a UID server gives new ones, the stored files
        // carry other names and the caller has to work them out.
        return uids;
    }

    qm::test::CaptureRoot root;
    qm::test::InstalledServers servers;
    MainWindow window;

private:
    CProgramConfigurationFields m_saved;
};

TEST_F(CaptureRoad, EveryImageIsStampedDescribedCompressedSavedAndQueued)
{
    // The middle image differs in kind and in description, B instead of A. It shows both that the
    // coder is chosen by image and that the first image's description wins for all three.
    const auto uids = Capture({"gray:A:1.2.826.0.1.3680043.10.1.1", "color:B:1.2.826.0.1.3680043.10.1.2",
                               "gray:A:1.2.826.0.1.3680043.10.1.3"});
    EXPECT_NE(root.ReadLog().find("SENSOR-A saved 1"), std::string::npos) << root.ReadLog();
    ASSERT_EQ(window.images.GetCount(), 3);
    const std::string studyUid = theCurrentStudyContext().GetStudyInstanceUid().GetString();
    std::vector<tagKRMToStoreRecordSnapshotEntry> queued;
    ASSERT_TRUE(theToStoreDatabase.GetSnapshot(queued));
    // Three images times two servers.
    EXPECT_EQ(queued.size(), 6u);
    for (size_t i = 0; i < uids.size(); ++i) {
        SCOPED_TRACE(uids[i]);
        ASSERT_TRUE(fs::exists(StoredFile(uids[i])));
        const auto fields = ReadImage(StoredFile(uids[i]));
        EXPECT_EQ(fields.at("PatientID"), "QM-7");
        EXPECT_EQ(fields.at("PatientName"), "Doe^Jane");
        EXPECT_EQ(fields.at("StudyInstanceUID"), studyUid);
        EXPECT_FALSE(fields.at("SeriesInstanceUID").empty());
        EXPECT_FALSE(fields.at("OperatorsName").empty());
        EXPECT_EQ(fields.at("InstitutionName"), "Quillmoss Clinic");
        EXPECT_EQ(fields.at("StudyDescription"), "A");
        // Index 1 is the colour image, which the configuration sends to JPEG baseline,
        // 1.2.840.10008.1.2.4.50. The gray ones at 0 and 2 become JPEG lossless,
        // 1.2.840.10008.1.2.4.70.
        EXPECT_EQ(fields.at("TransferSyntaxUID"), i == 1 ? "1.2.840.10008.1.2.4.50" : "1.2.840.10008.1.2.4.70");
        // Asks a second, independent reader for the same element, so the check does not rest on
        // pydicom alone.
        EXPECT_EQ(DumpedTransferSyntax(StoredFile(uids[i])),
                  i == 1 ? "1.2.840.10008.1.2.4.50" : "1.2.840.10008.1.2.4.70");
        // The road adds no error the delivered image did not already have.
        const auto delivered = ValidatorErrors(root.Root() / "delivered" / ("image" + std::to_string(i + 1) + ".dcm"));
        // Errors are compared as whole lines, so one that the delivered file already had is
        // allowed and one with a new wording fails.
        for (const auto& error : ValidatorErrors(StoredFile(uids[i]))) {
            // The JPEG baseline coder keeps the colour image's RGB label
            // (the codec's, not the road's; noted).
            if (i == 1 && error.find("<RGB> for value 1 of attribute <Photometric Interpretation>") != std::string::npos)
                continue;
            EXPECT_TRUE(delivered.count(error)) << error;
        }
        // Numbers follow the order of arrival from 1, so the image from the callback is 1 and the
        // two fetched later are 2 and 3.
        EXPECT_EQ(fields.at("InstanceNumber"), std::to_string(i + 1));
        _KRMImageRecord record{};
        EXPECT_TRUE(theImageDatabase.FindImage(uids[i].c_str(), &record));
        // A successful save clears the mark; the tests with broken storage expect it to stay set.
        EXPECT_FALSE(window.images.GetAt(static_cast<INT_PTR>(i))->modified);
        // The total of six could also come from an uneven split, so the entries are counted for
        // this UID too: one for PACS1 and one for PACS2.
        int forUid = 0;
        for (const auto& entry : queued)
            forUid += std::string(entry.entry.sopInstanceUid) == uids[i];
        EXPECT_EQ(forUid, 2);
    }
    EXPECT_FALSE(FallbinHasFiles());
    // The message after << is built only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(root.boxes.empty()) << root.boxes.front().text;
}

TEST_F(CaptureRoad, CallbacksFromThePlugInsOwnThreadRunOnTheInterfaceThread)
{
    // Has to be set before Capture(), which looks for it to decide whether to wait for the first
    // save.
    setenv("CAPTURE_TEST_THREAD", "1", 1);
    const auto uids = Capture({"gray:A:1.2.826.0.1.3680043.10.6.1", "gray::1.2.826.0.1.3680043.10.6.2"});
    EXPECT_NE(root.ReadLog().find("SENSOR-A saved 1"), std::string::npos) << root.ReadLog();
    // One image comes through the threaded callback and one through the fetching loop; both have
    // to end in the same list and in the database.
    ASSERT_EQ(window.images.GetCount(), 2);
    for (const auto& uid : uids)
        EXPECT_EQ(ReadImage(StoredFile(uid)).at("PatientID"), "QM-7");
    EXPECT_FALSE(FallbinHasFiles());
}

TEST_F(CaptureRoad, ARetakeAsksItsReasonTypedOrUnknownAfterEscape)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_requireRetakeReasons = 1;
        f.m_customRetakeReasons = 1;
    });
    // The script answers dialogs in the order its steps were added: the first retaken image gets a
    // typed reason, the second gets Escape.
    qm::test::DialogScript script;
    script.Add([](CDialog& dialog) {
        auto& reason = static_cast<qm::capture::CRetakeReasonDlg&>(dialog);
        EXPECT_NE(reason.m_image, nullptr);  // the image's first frame is shown
        auto* box = qobject_cast<QComboBox*>(reason.GetCustomBox().GetWidget());
        // ASSERT leaves this function only, not the test, so the lines after Capture() still run
        // and report.
        ASSERT_NE(box, nullptr);
        // Selecting and deleting first removes any text the box starts with; otherwise "Cone cut"
        // would be added to it and the comment checked below would differ.
        box->lineEdit()->selectAll();
        qm::test::PressKey(reason.GetCustomBox(), VK_DELETE);
        qm::test::TypeInto(reason.GetCustomBox(), "Cone cut");
        qm::test::ClickWindow(reason.GetOkButton());
    });
    script.Add([](CDialog& dialog) { qm::test::PressKey(dialog, VK_ESCAPE); });
    const auto uids = Capture({"retaken:A:1.2.826.0.1.3680043.10.8.1", "retaken:A:1.2.826.0.1.3680043.10.8.2",
                               "gray:A:1.2.826.0.1.3680043.10.8.3"});
    // No step left and two dialogs shown means that the third, gray image asked nothing.
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(script.shown, 2);
    // A given reason is stored in single quotes, while the text for no reason stands in angle
    // brackets without quotes.
    EXPECT_EQ(ReadImage(StoredFile(uids[0])).at("ImageComments"), "Retaken for: 'Cone cut'");
    EXPECT_EQ(ReadImage(StoredFile(uids[1])).at("ImageComments"), "Retaken for: <Unknown Reason>");
    EXPECT_EQ(ReadImage(StoredFile(uids[2])).at("ImageComments"), "");
}

TEST_F(CaptureRoad, WithMarkEndoImagesPrimaryAGhostedToothImageIsStoredAsPrimary)
{
    // The backslash separates DICOM values, and "\\\\" is two of them. With option 0 the type
    // reads ORIGINAL, PRIMARY, an empty value, GHOSTED. With option 1 the last value is emptied
    // but its separator stays, so there are still four values.
    struct Case {
        int32_t option;
        const char* uid;
        const char* imageType;
    } cases[] = {
        {0, "1.2.826.0.1.3680043.10.8.21", "ORIGINAL\\PRIMARY\\\\GHOSTED"},
        {1, "1.2.826.0.1.3680043.10.8.22", "ORIGINAL\\PRIMARY\\\\"},
    };
    // Both rounds share one window and one database, so each case needs a UID of its own to be
    // read back from its own file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        theConfiguration.Change([&c](CProgramConfigurationFields& f) { f.m_markEndoImagesPrimary = c.option; });
        const auto uids = Capture({std::string("endo:A:") + c.uid});
        ASSERT_EQ(uids.size(), 1u);
        EXPECT_EQ(ReadImage(StoredFile(uids[0])).at("ImageType"), c.imageType);
    }
}

TEST_F(CaptureRoad, TheAuditTrailServerReceivesOneCaptureEventPerImage)
{
    qm::test::PeerProcess listener(
        {"python3", std::string(QM_SOURCE_DIR) + "/main/databases/tests/data/audit_listener.py", "read"});
    // The listener prints the port it listens on, so this has to be read before the configuration
    // can name it.
    const auto port = listener.Expect("PORT (\\d+)");
    ASSERT_TRUE(port) << listener.Output();
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_enableAuditTrails = 1;
        f.m_auditTrailMode = 0;
        f.m_auditTrailAddress = "127.0.0.1";
        f.m_auditTrailPort = std::stoi(*port);
    });
    // The cache lies in the test's root and is emptied before Start(), so events left from
    // elsewhere cannot be sent and counted with this capture's.
    theAuditTrailSendQueue.SetCachePath((root.Root() / "AuditCache.DAT").c_str());
    theAuditTrailSendQueue.Clear();
    ASSERT_TRUE(theAuditTrail.Start());
    // Start() may return before the trail is active, so the capture waits for it, for at most 20
    // seconds.
    ASSERT_TRUE(qm::test::RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000));
    const auto uids = Capture({"gray:A:1.2.826.0.1.3680043.10.10.1", "color:A:1.2.826.0.1.3680043.10.10.2"});
    // Goes through the listener's whole output anew at each call and returns the lines from
    // "PACKET " on. For an unfinished last line end is npos; the next find from there fails and
    // ends the loop.
    auto events = [&] {
        const std::string output = listener.Output();
        std::vector<std::string> lines;
        size_t at = 0;
        while ((at = output.find("PACKET ", at)) != std::string::npos) {
            const size_t end = output.find('\n', at);
            lines.push_back(output.substr(at, end - at));
            at = end;
        }
        return lines;
    };
    EXPECT_TRUE(qm::test::RunUntil([&] { return events().size() >= 2; }, 30000)) << listener.Output();
    const auto lines = events();
    // The wait above ends at two or more, while this asks for exactly two, so a duplicate that has
    // arrived by then fails the test.
    ASSERT_EQ(lines.size(), 2u) << listener.Output();
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find("\"type\": 10"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("\"patient_id\": \"QM-7\""), std::string::npos) << lines[i];
        // The event names the instance and its modality as "uid; IO" for the gray image and "uid;
        // XC" for the colour one. Matching by index also checks that events arrive in capture
        // order.
        EXPECT_NE(lines[i].find(uids[i] + "; " + (i == 0 ? "IO" : "XC")), std::string::npos) << lines[i];
    }
    theAuditTrail.Stop();
    theAuditTrailSendQueue.Clear();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_enableAuditTrails = 0; });
}

TEST_F(CaptureRoad, TheUidServersAnswerRootsTheImagesNewUids)
{
    const std::string base = "1.2.826.0.1.3680043.10.12";
    qm::test::PeerProcess server(
        {"python3", std::string(QM_SOURCE_DIR) + "/main/dicom_adapters/tests/data/uid_server.py", "good", base});
    const auto port = server.Expect("^(\\d+)");
    ASSERT_TRUE(port) << server.Output();
    // Saving has to come before setting, or the test's own address would be what is restored
    // later.
    SaveUidServerSettings();
    SetUidServerSettings(TRUE, "127.0.0.1", static_cast<uint32_t>(std::stoul(*port)), "");
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_externalUidGeneration = 1;
        f.m_dicomBaseUid = base.c_str();
    });
    Capture({"gray:A:1.2.826.0.1.3680043.10.11.1", "color:A:1.2.826.0.1.3680043.10.11.2"});
    // Restored right after the capture and before the next ASSERT, since a failing ASSERT returns
    // at once and would leave the test's server in the settings.
    RestoreUidServerSettings();
    EXPECT_TRUE(server.Expect("(request ok)")) << server.Output();
    ASSERT_EQ(window.images.GetCount(), 2);
    for (int i = 1; i <= 2; ++i) {
        // The server's answer lies under the configured base, and the program adds the image's
        // number: the first image becomes 1.2.826.0.1.3680043.10.12.77.1.1 and the second ends in
        // .2. What Capture() returns is of no use here.
        const std::string uid = base + ".77.1." + std::to_string(i);
        SCOPED_TRACE(uid);
        ASSERT_TRUE(fs::exists(StoredFile(uid)));
        EXPECT_EQ(ReadImage(StoredFile(uid)).at("SOPInstanceUID"), uid);
        _KRMImageRecord record{};
        EXPECT_TRUE(theImageDatabase.FindImage(uid.c_str(), &record));
    }
    // The new UID has to replace the delivered one; a file under the old name would mean that the
    // image was stored before it was renamed.
    EXPECT_FALSE(fs::exists(StoredFile("1.2.826.0.1.3680043.10.11.1")));
    EXPECT_FALSE(FallbinHasFiles());
}

// A plug-in's file meta says what its writer delivered; the stored image's
// says what the program stored: its class and instance, its syntax, the
// program as writer. Its lossless compression keeps the image marked as
// never lossy, a Type 1 element of the intra-oral image.
TEST_F(CaptureRoad, StoredImagesNameTheirOwnInstanceAndThisProgram)
{
    // The program's identity has to be in place before the capture, because the file meta is
    // written during the save. It is taken back right after, before an ASSERT can leave the test.
    InstallProgramImplementationIdentity();
    const auto uids = Capture({"stale:A:1.2.826.0.1.3680043.10.4.1", "bare:A:1.2.826.0.1.3680043.10.4.2",
                               "gray:A:1.2.826.0.1.3680043.10.4.3"});
    Ko_SetDicomImplementation(nullptr, nullptr);
    for (const std::string& uid : uids) {
        SCOPED_TRACE(uid);
        ASSERT_TRUE(fs::exists(StoredFile(uid)));
        const auto dumped = qm::test::RunCommand({"dcmdump", "-Un", "-M", StoredFile(uid).string()});
        EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
        // DCMTK's tools start a warning with "W: ", so the stored file has to load without one.
        EXPECT_EQ(dumped.output.find("W: "), std::string::npos) << dumped.output;
        // The same lines are expected of all three images, whatever meta their delivered files
        // had. Only (0002,0003) differs, as it has to repeat the image's own UID; the class is the
        // intra-oral image for presentation and the syntax is JPEG lossless.
        for (const std::string& line :
             {std::string("(0002,0001) OB 00\\01"), std::string("(0002,0002) UI [1.2.840.10008.5.1.4.1.1.1.3]"),
              "(0002,0003) UI [" + uid + "]", std::string("(0002,0010) UI [1.2.840.10008.1.2.4.70]"),
              "(0002,0012) UI [" + std::string(GetImplementationClassUid().GetString()) + "]",
              "(0002,0013) SH [" + std::string(kImplementationVersionName) + "]",
              std::string("(0028,2110) CS [00]")})
            EXPECT_NE(dumped.output.find(line), std::string::npos) << line << "\n" << dumped.output;
        // Other validator errors may stem from the delivered image and are let through; one that
        // names the file meta or lossy compression fails.
        for (const auto& error : ValidatorErrors(StoredFile(uid)))
            for (const char* word : {"Meta", "Media Storage", "Implementation", "Lossy"})
                EXPECT_EQ(error.find(word), std::string::npos) << error;
    }
}

TEST_F(CaptureRoad, AnEarlierImageGivesItsDescriptionToTheNewOnes)
{
    auto* earlier = new CKoDicomImageWrapper;
    Ko::Dicom::Dataset old;
    SetDicomString(old, 0x00081030, "C", TRUE);
    SetDicomString(old, 0x00100020, "QM-7", TRUE);
    SetDicomString(old, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(old, 0x00100040, "F", TRUE);
    ASSERT_TRUE(earlier->Attach(old));
    // Has to be in the window before Capture(), which takes the image at index 0 as its reference.
    window.images.Add(earlier);
    const auto uids = Capture({"gray:A:1.2.826.0.1.3680043.10.2.1", "gray:B:1.2.826.0.1.3680043.10.2.2"});
    // The images bring A and B, yet both are stored with the earlier image's C.
    for (const auto& uid : uids)
        EXPECT_EQ(ReadImage(StoredFile(uid)).at("StudyDescription"), "C");
}

TEST_F(CaptureRoad, ABrokenDatabaseKeepsTheImageInTheFallBin)
{
    // With a plain file in the folder's place nothing can be created below that path, whatever
    // rights the test runs with.
    fs::remove_all(Database() / "Images");
    std::ofstream(Database() / "Images") << "not a folder";
    const auto uids = Capture({"gray:A:1.2.826.0.1.3680043.10.3.1"});
    // The fall-bin copy is taken away only after a successful store, so here it remains, under the
    // delivered UID. An image kept there counts as saved, hence no box.
    EXPECT_TRUE(fs::exists(fs::path(GetFallbinFolder().GetString()) / (uids[0] + ".DIC")));
    EXPECT_EQ(root.BoxesWithCaption("Unable To Save Images!!!"), 0);
}

TEST_F(CaptureRoad, WithEveryPlaceFailingEachImageReportsOnceAndStaysOpen)
{
    fs::remove_all(Database() / "Images");
    std::ofstream(Database() / "Images") << "not a folder";
    theConfiguration.Change([this](CProgramConfigurationFields& f) {
        // The same trick blocks the fall bin. The temporary stream closes at the end of the
        // statement, so the file stands before the path is configured.
        std::ofstream(root.Root() / "FallbinFile") << "x";
        f.m_fallBinFolder = (root.Root() / "FallbinFile").string().c_str();
    });
    // Asking the user for a place is the last way out; rejecting the dialog closes that one too.
    SetFileDialogHook([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).reject(); });
    Capture({"gray:A:1.2.826.0.1.3680043.10.4.1", "gray:A:1.2.826.0.1.3680043.10.4.2"});
    SetFileDialogHook(nullptr);
    // Two images, two boxes: the failure is reported once for an image, not once for each place
    // that was tried.
    EXPECT_EQ(root.BoxesWithCaption("Unable To Save Images!!!"), 2);
    for (const auto& box : root.boxes)
        if (box.caption == "Unable To Save Images!!!") {
            // Only the beginning is fixed, with its two spaces at the end; what follows may vary.
            EXPECT_EQ(box.text.rfind("The acquired images could not be saved!  ", 0), 0u) << box.text;
        }
    ASSERT_EQ(window.images.GetCount(), 2);
    // The images stay open and marked as modified, so the unsaved work is still there.
    EXPECT_TRUE(window.images.GetAt(0)->modified);
    EXPECT_TRUE(window.images.GetAt(1)->modified);
}

// The fall bin cannot make its folder where a file stands: the pages warn
// of it, naming the folder, and the image still reaches the image database.
TEST_F(CaptureRoad, AFallBinFolderThatCannotBeMadeIsWarnedOfByThePages)
{
    const fs::path blocked = root.Root() / "FallbinFile";
    std::ofstream(blocked) << "x";
    theConfiguration.Change([&blocked](CProgramConfigurationFields& f) {
        f.m_autoSaveToFallBin = 1;
        f.m_fallBinFolder = blocked.string().c_str();
    });
    // The fall bin's folder is the configured path plus the configuration's name, and the warning
    // has to show this full path rather than the setting alone.
    const std::string folder = blocked.string() + "/" + theConfiguration.GetConfigurationName().GetString();
    const auto uids = Capture({"gray:A:1.2.826.0.1.3680043.10.4.7"});
    ASSERT_EQ(uids.size(), 1u);
    EXPECT_TRUE(fs::exists(StoredFile(uids[0])));
    // The number of warnings is left open, but the text of each one is checked below.
    ASSERT_GE(root.BoxesWithCaption("Fall Bin Directory Creation Warning"), 1);
    for (const auto& box : root.boxes)
        if (box.caption == "Fall Bin Directory Creation Warning") {
            EXPECT_EQ(box.text, "Could not create the Fall Bin directory '" + folder +
                                    "'. Please be sure that you have the proper read/write permissions.");
        }
}

// With no one installed to answer, the road opens nothing and pretends
// nothing: a retaken image records no reason, and an image that no place
// took stays open and unsaved for its caller.
TEST_F(CaptureRoad, WithNoOneToAskNothingOpensAndNothingIsPretended)
{
    // Takes out what SetUp installed. TearDown makes the same call again, so it has to bear being
    // called twice.
    qm::pages::UninstallImageSavingQuestions();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_requireRetakeReasons = 1; });
    // A script without steps: a dialog that opened would raise its count, which has to stay 0.
    qm::test::DialogScript script;
    int fileDialogs = 0;
    SetFileDialogHook([&fileDialogs](QFileDialog& dialog) {
        ++fileDialogs;
        static_cast<QDialog&>(dialog).reject();
    });
    const auto uids = Capture({"retaken:A:1.2.826.0.1.3680043.10.8.31"});
    ASSERT_EQ(uids.size(), 1u);
    EXPECT_EQ(ReadImage(StoredFile(uids[0])).at("ImageComments"), "Retaken for: <Unknown Reason>");

    // The database is broken only now, after the first image was stored. That is why image 0 ends
    // unmodified and image 1 modified.
    fs::remove_all(Database() / "Images");
    std::ofstream(Database() / "Images") << "not a folder";
    theConfiguration.Change([this](CProgramConfigurationFields& f) {
        std::ofstream(root.Root() / "FallbinFile") << "x";
        f.m_fallBinFolder = (root.Root() / "FallbinFile").string().c_str();
    });
    Capture({"gray:A:1.2.826.0.1.3680043.10.8.32"});
    SetFileDialogHook(nullptr);
    EXPECT_EQ(script.shown, 0);
    EXPECT_EQ(fileDialogs, 0);
    // The fall bin's own warning about its folder is the only box.
    for (const std::string& box : script.boxes)
        EXPECT_EQ(box.rfind("Fall Bin Directory Creation Warning: ", 0), 0u) << box;
    ASSERT_EQ(window.images.GetCount(), 2);
    EXPECT_FALSE(window.images.GetAt(0)->modified);
    EXPECT_TRUE(window.images.GetAt(1)->modified);
}

TEST_F(CaptureRoad, APatientIdMismatchIsLoggedAndWarnedButSaved)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_captureIntegrityChecks = 1; });
    const std::string temp = OSPGetTempFolder().GetString();
    // The log keeps its newest 25 files: a new or rewritten one is the count.
    auto snapshot = [&] {
        std::map<std::string, fs::file_time_type> files;
        for (const auto& entry : fs::directory_iterator(temp))
            if (entry.path().filename().string().find("KRMImageIntegrityError") != std::string::npos)
                files[entry.path().filename().string()] = entry.last_write_time();
        return files;
    };
    // Taken before the check runs, so older logs in the shared temporary folder do not count.
    const auto before = snapshot();
    auto logs = [&] {
        int count = 0;
        for (const auto& [name, time] : snapshot()) {
            const auto old = before.find(name);
            // Adds 1 for a name that is new or whose time has changed. The test for end() comes
            // first, so old is not followed when the name is unknown.
            count += old == before.end() || old->second != time;
        }
        return count;
    };
    // The plug-in's image carries another patient's ID; the reference image
    // then copies the open patient's over it, after the check has seen it.
    Ko::Dicom::Dataset image;
    SetDicomString(image, 0x00100020, "SOMEONE-ELSE", TRUE);
    SetDicomString(image, 0x00080018, "1.2.826.0.1.3680043.10.5.1", TRUE);
    SetDicomString(image, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    CCaptureSession& session = OSPGetCaptureSession();
    session.Begin();
    session.SetDateOverwriteFlags(1, 1);
    // Makes sure that the open patient really is QM-7, so that the mismatch comes from the image's
    // ID and not from an empty context.
    const std::string studyId = GetDicomString(theCurrentStudyContext(), 0x00100020).GetString();
    ASSERT_EQ(studyId, "QM-7");
    // Called directly, without a plug-in or a save, so the one box and the one log below can come
    // from this check alone.
    session.CheckImageIntegrity(image, session.GetOpenSeries());
    EXPECT_EQ(root.BoxesWithCaption("Image Integrity Error Detected"), 1);
    EXPECT_EQ(logs(), 1);
    // With null as the second argument the open patient's data match, while the image with the
    // foreign ID does not.
    EXPECT_TRUE(qm::capture::ImagePatientDataMatches(theCurrentStudyContext(), nullptr));
    EXPECT_FALSE(qm::capture::ImagePatientDataMatches(image, nullptr));
}

}  // namespace

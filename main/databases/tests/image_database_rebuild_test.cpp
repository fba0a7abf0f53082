// "Update Image Database" with its options dialog answered by real clicks,
// offscreen. QM_DATABASES_DOC_DIR=docs writes docs/update-image-database.png.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "controls/on_the_fly_dialog.h"
#include "image_database_fixture.h"
#include "transfer_queue_fixtures.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace {

using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;
using Dialog = COCTRLPOnTheFlyDialog;

// Drives the rebuild of the image database through its real options dialog and checks records,
// files and message boxes afterwards. The dialog is modal, so AnswerOptions first schedules a poll
// on Qt timers, and the call that shows the dialog comes after it; the poll finds the dialog with
// ShownOptions and clicks in it with ClickControl. RebuildTest starts the rebuild itself with
// UpdateDatabase, while DamagedImageDatabaseTest damages the closed record file and lets Mount
// offer the rebuild. The tests set record file and image files at odds first, then compare the
// UIDs that remain.
Dialog* ShownOptions()
{
    Dialog* found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            // Other top-level windows come by here too; the cast gives null for them and the
            // search goes on.
            auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandle(window));
            CString text;
            // A dialog whose modal loop has already ended can still be visible; ContinueModal
            // keeps it from being clicked a second time.
            if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                dialog->GetWindowText(text);
                if (text == "Update Image Database") {
                    *reinterpret_cast<Dialog**>(lParam) = dialog;
                    // FALSE ends the enumeration, so the first match is the one kept.
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Returns void because ASSERT_NE needs that; a missing control ends this helper only, and the
// caller carries on.
void ClickControl(Dialog& dialog, int id, bool checkBox)
{
    COCTRLPOnTheFlyDialogControlBASE* control = dialog.FindControl(id);
    ASSERT_NE(control, nullptr) << id;
    CWnd* window = control->GetWindow();
    CRect rect;
    window->GetClientRect(rect);
    // A check box is clicked 6 pixels from its left edge at half height, other controls in their
    // centre. In a client area 200 wide and 20 high that is (6, 10) against (100, 10).
    qm::test::Click(*window, checkBox ? CPoint(6, rect.Height() / 2) : rect.CenterPoint());
}

// Answers the options once they show: `act` clicks in them.
void AnswerOptions(std::function<void(Dialog&)> act, bool* answered)
{
    // The function captures its own shared pointer, so it still exists when a timer fires after
    // AnswerOptions has returned. `answered` is a plain pointer and must stay valid until the
    // dialog has been answered.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll, answered] {
        if (Dialog* dialog = ShownOptions()) {
            *answered = true;
            act(*dialog);
        } else {
            // Not shown yet: look again in 5 ms, leaving the event loop free to bring the dialog
            // up.
            QTimer::singleShot(5, *poll);
        }
    };
    // Nothing runs here yet. The first look happens once an event loop turns, which the modal
    // dialog provides.
    QTimer::singleShot(0, *poll);
}

// Adds the running UI application and a one-call rebuild to the database fixture.
class RebuildTest : public ImageDatabaseTest {
protected:
    void SetUp() override
    {
        // Comes before the base SetUp, because timers and windows need the application object.
        qm::platform::ui::EnsureApplication();
        ImageDatabaseTest::SetUp();
    }
    // Runs one rebuild and closes its options with the button `closeWith`. The answer is scheduled
    // before UpdateDatabase, since that call does not come back while the options are open. A
    // rebuild that never shows its options fails the last check.
    void Rebuild(int closeWith, bool tickFirstOption = false)
    {
        bool answered = false;
        AnswerOptions(
            [closeWith, tickFirstOption](Dialog& dialog) {
                // The order matters: the tick comes before the picture so that the picture shows
                // it, and the closing click comes last because the dialog is gone after it.
                if (tickFirstOption)
                    ClickControl(dialog, kOnTheFlyFirstCheckBoxId, true);
                if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
                    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog,
                                                                    std::string(docs) + "/update-image-database.png"));
                }
                ClickControl(dialog, closeWith, false);
            },
            &answered);
        database.UpdateDatabase();
        EXPECT_TRUE(answered);
    }
    // Sorted, because a rebuild may enter the files in another order than they were added.
    std::vector<std::string> SortedUids()
    {
        std::vector<std::string> uids = StoredUids();
        std::sort(uids.begin(), uids.end());
        return uids;
    }
};

TEST_F(RebuildTest, ADeletedRecordFileComesBackFromTheFiles)
{
    for (const char* uid : {"1.7.1", "1.7.2", "1.7.3"})
        ASSERT_TRUE(database.AddImage(MakeImage(uid, {{0x00100020, "R1"}})));
    // An older layout: a file below the study and series folders.
    const std::string nested = folder.Path() + "/Images/1.2.3.1/1.2.3.1.1";
    // Only the file of 1.7.3 moves; its entry is still there when `before` is taken, so `before`
    // holds all three UIDs.
    std::filesystem::create_directories(nested);
    std::filesystem::rename(ImagePath("1.7.3"), nested + "/1.7.3.DIC");
    const std::vector<std::string> before = SortedUids();

    // The engine must let go of the record file before it is deleted and mounted afresh.
    database.GetLocalImages().Close();
    std::filesystem::remove(folder.File(CKRMDatabaseImages::kFileName));
    // The companion file goes as well; remove() just returns false when there is none.
    std::filesystem::remove(folder.File(std::string(CKRMDatabaseImages::kFileName) + "Dbyte"));
    ASSERT_TRUE(database.Mount(folder.Path().c_str()));
    // Mounting alone brings nothing back: three image files lie in the folder, yet the count is 0.
    ASSERT_EQ(database.GetNumberOfRecords(), 0);
    // Switched on only now. The three images were added with it off, so a queue record for 1.7.2
    // could come only from the rebuild.
    theConfiguration.m_autoAddToStore = 1;
    qm::test::InstalledServers servers;
    Rebuild(IDOK);
    EXPECT_EQ(SortedUids(), before);
    EXPECT_TRUE(std::filesystem::exists(ImagePath("1.7.3")));  // moved flat
    EXPECT_FALSE(std::filesystem::exists(nested + "/1.7.3.DIC"));
    _KRMImageRecord record;
    ASSERT_TRUE(database.FindImage("1.7.2", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientId), "R1");
    // The files found were not queued for forwarding; an image stored
    // after the rebuild is.
    EXPECT_FALSE(theToStoreDatabase.IsImageQueued("1.7.2"));
    // The counter-check: the setting does queue an ordinary add, so the missing record of 1.7.2 is
    // due to the rebuild and not to forwarding being off.
    ASSERT_TRUE(database.AddImage(MakeImage("1.7.4")));
    EXPECT_TRUE(theToStoreDatabase.IsImageQueued("1.7.4"));
}

TEST_F(RebuildTest, EntriesOfDeletedFilesGoAndNewFilesComeIn)
{
    for (const char* uid : {"1.8.1", "1.8.2"})
        ASSERT_TRUE(database.AddImage(MakeImage(uid)));
    // Leaves an entry without a file, which the rebuild has to drop.
    std::filesystem::remove(ImagePath("1.8.1"));
    // A file that has no entry yet, in a subfolder, and one that is no DICOM.
    ASSERT_TRUE(database.AddImage(MakeImage("1.8.3")));
    CKRMDatabaseImages& images = database.GetLocalImages();
    // Takes out the record of 1.8.2; the add that follows enters it again, so a deleted record
    // lies in the file's history while the image is present once.
    ASSERT_TRUE(images.DeleteRecord(images.GetImageEntry_ByImageUID("1.8.2", nullptr, TRUE), FALSE));
    ASSERT_TRUE(database.AddImage(MakeImage("1.8.2")));
    std::filesystem::create_directories(folder.Path() + "/Images/old");
    ASSERT_TRUE(database.AddImage(MakeImage("1.8.4")));
    // The new name does not show the UID, so the rebuild has to read it from the dataset to put
    // the file back at the place of 1.8.4.
    std::filesystem::rename(ImagePath("1.8.4"), folder.Path() + "/Images/old/renamed.DIC");
    std::ofstream(folder.Path() + "/Images/junk.DIC") << "not a dataset";

    Rebuild(IDOK, true);
    // Four images were added, 1.8.1 lost its file, and the junk file brings no entry: 4 - 1 = 3.
    EXPECT_EQ(SortedUids(), (std::vector<std::string>{"1.8.2", "1.8.3", "1.8.4"}));
    EXPECT_EQ(database.GetNumberOfRecords(), 3);
    EXPECT_TRUE(std::filesystem::exists(ImagePath("1.8.4")));
}

TEST_F(RebuildTest, TwoFilesOfOneUidLeaveOneEntry)
{
    ASSERT_TRUE(database.AddImage(MakeImage("1.9.1", {{0x00100010, "ONE^FIRST"}})));
    std::filesystem::create_directories(folder.Path() + "/Images/a");
    // The copy carries the same SOP Instance UID inside under another file name, so both files
    // claim 1.9.1.
    std::filesystem::copy_file(ImagePath("1.9.1"), folder.Path() + "/Images/a/copy.DIC");
    database.GetLocalImages().Close();
    // With the record file gone, the entry can come only from the two files, and the second one
    // met must not add another.
    std::filesystem::remove(folder.File(CKRMDatabaseImages::kFileName));
    ASSERT_TRUE(database.Mount(folder.Path().c_str()));
    Rebuild(IDOK);
    EXPECT_EQ(StoredUids(), std::vector<std::string>{"1.9.1"});
}

TEST_F(RebuildTest, CancelChangesNothing)
{
    ASSERT_TRUE(database.AddImage(MakeImage("1.10.1")));
    // With the file gone, a rebuild that ran would drop the entry, so its survival shows that
    // Cancel stopped it.
    std::filesystem::remove(ImagePath("1.10.1"));
    Rebuild(IDCANCEL);
    EXPECT_EQ(StoredUids(), std::vector<std::string>{"1.10.1"});
}

// Root reads any folder whatever its mode, so the rebuild runs with the
// effective user "nobody" (the saved user stays root and comes back after).
class RunAsNobody {
public:
    // The arguments of -1 leave the real and saved user alone; only the effective user changes.
    // When the process is not root nothing is switched, as folder modes already bind an ordinary
    // user.
    RunAsNobody()
        : m_switched(geteuid() == 0 && setresuid(static_cast<uid_t>(-1), 65534, static_cast<uid_t>(-1)) == 0)
    {
    }
    // Going back to 0 is allowed because the saved user is still root.
    ~RunAsNobody()
    {
        if (m_switched) {
            EXPECT_EQ(setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)), 0);
        }
    }
    // A copy would switch the user back a second time, possibly while the first object still
    // relies on it.
    RunAsNobody(const RunAsNobody&) = delete;
    RunAsNobody& operator=(const RunAsNobody&) = delete;

private:
    bool m_switched;
};

// A folder that cannot be listed would look empty, and the entries of its
// files would go: the rebuild names it and changes nothing.
TEST_F(RebuildTest, AnUnreadableFolderStopsTheRebuildWithAMessage)
{
    struct Case {
        const char* unreadable;  // below the database folder
    };
    // Once a subfolder is closed and once Images itself. Each round builds its images anew and
    // removes them at the end, so the second starts like the first.
    for (const Case& c : {Case{"Images/old"}, Case{"Images"}}) {
        SCOPED_TRACE(c.unreadable);
        for (const char* uid : {"1.11.1", "1.11.2"})
            ASSERT_TRUE(database.AddImage(MakeImage(uid)));
        const std::string old = folder.Path() + "/Images/old";
        std::filesystem::create_directories(old);
        std::filesystem::rename(ImagePath("1.11.2"), old + "/1.11.2.DIC");
        const std::string unreadable = folder.Path() + "/" + c.unreadable;
        // Lets the other user pass through the database folder, so that the folder under test is
        // the only one closed to it.
        ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
        // From here on only boxes of the rebuild are counted.
        boxes.clear();
        {
            // The inner scope ends before the mode is restored, because changing a mode takes the
            // owner or root.
            RunAsNobody nobody;
            Rebuild(IDOK);
        }
        ASSERT_EQ(chmod(unreadable.c_str(), 0755), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Update Image Database: The folder '" + unreadable + "' could not be read"),
                  std::string::npos)
            << boxes[0];
        // Both entries stay, also that of 1.11.2, whose file lies in the subfolder.
        EXPECT_EQ(SortedUids(), (std::vector<std::string>{"1.11.1", "1.11.2"}));
        EXPECT_TRUE(std::filesystem::exists(old + "/1.11.2.DIC"));
        for (const char* uid : {"1.11.1", "1.11.2"})
            ASSERT_TRUE(database.DeleteImage(uid, FALSE));
        std::filesystem::remove_all(old);
    }
}


// Damaged image database files: each is reported with its name and what was
// kept, none is replaced by an empty one unless the operator says so, and the
// rebuild from the image files brings every image back.
class DamagedImageDatabaseTest : public RebuildTest {
protected:
    // Leaves six images, 1.9.1 to 1.9.6, and a closed record file, so a test can change its bytes
    // on disk before mounting it again.
    void SetUp() override
    {
        RebuildTest::SetUp();
        for (int i = 1; i <= 6; ++i)
            ASSERT_TRUE(database.AddImage(MakeImage("1.9." + std::to_string(i), {{0x00100020, "D1"}})));
        database.GetLocalImages().Close();
    }
    std::string RecordFile() const { return folder.File(CKRMDatabaseImages::kFileName); }
    std::string KeptFile() const { return folder.File("KRMDatabase.KRMDBDAMAGED"); }
    // Looks through all boxes recorded since the last clear, so the order of the messages does not
    // matter.
    bool Saw(const std::string& text) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) { return b.find(text) != std::string::npos; });
    }
    // Answers the question of the rebuild with Yes and its options with OK.
    void MountAndRebuild()
    {
        // The clicks are scheduled before Mount, because here Mount itself asks the question and
        // then shows the options. The Yes in `answer` goes to each box raised on the way.
        bool answered = false;
        AnswerOptions([](Dialog& dialog) { ClickControl(dialog, IDOK, false); }, &answered);
        answer = IDYES;
        EXPECT_TRUE(database.Mount(folder.Path().c_str()));
        EXPECT_TRUE(answered);
    }
    std::vector<std::string> AllSix() const
    {
        std::vector<std::string> uids;
        for (int i = 1; i <= 6; ++i)
            uids.push_back("1.9." + std::to_string(i));
        return uids;
    }
};

TEST_F(DamagedImageDatabaseTest, CutInTheMiddleItIsReportedAndTheRebuildBringsBackEveryImage)
{
    // The header takes 16 bytes and a slot 1028, a 4-byte flag word and a 1024-byte record. Three
    // whole slots end at 16 + 3084 = 3100; the cut at 3200 leaves 100 bytes of the fourth.
    std::filesystem::resize_file(RecordFile(), 16 + 3 * 1028 + 100);
    // Taken before Mount, to prove that the kept file is the damaged one byte for byte.
    const auto before = qm::test::ReadBytes(RecordFile());
    boxes.clear();
    // Answered No: the cut is reported and the three whole entries serve.
    answer = IDNO;
    // Records count from 0, so the cut one is "record 3" in the message, the fourth image.
    ASSERT_TRUE(database.Mount(folder.Path().c_str()));
    EXPECT_TRUE(Saw("Damaged Database: The database file '" + RecordFile() + "' is damaged: it ends inside record 3"))
        << boxes.front();
    EXPECT_TRUE(Saw("3 records were kept."));
    EXPECT_TRUE(Saw("kept as '" + KeptFile() + "'"));
    EXPECT_EQ(qm::test::ReadBytes(KeptFile()), before);
    // A second, separate box: 1.9.4 to 1.9.6 have files but no entry, hence 3 of 6.
    EXPECT_TRUE(Saw("Update Image Database: The image database '" + RecordFile() +
                    "' and its image files disagree: 3 of the 6 image files"));
    EXPECT_EQ(SortedUids(), (std::vector<std::string>{"1.9.1", "1.9.2", "1.9.3"}));

    // The second Mount finds a record file of three entries still at odds with six files, so the
    // rebuild is offered again and this time accepted.
    database.GetLocalImages().Close();
    boxes.clear();
    MountAndRebuild();
    EXPECT_EQ(SortedUids(), AllSix());
}

TEST_F(DamagedImageDatabaseTest, WithItsHeaderCutShortItIsNeverEmptiedByDefault)
{
    // Half of the 16-byte header is left and no record at all.
    std::filesystem::resize_file(RecordFile(), 8);
    const auto before = qm::test::ReadBytes(RecordFile());
    std::vector<UINT> styles;
    // Replaces the fixture's hook with one that gives each box its default answer, as an operator
    // pressing Enter would. It refers to the local `styles`, so it must not be called after this
    // test has ended.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        styles.push_back(request.type);
        if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderMessageBoxToPng(request.text.c_str(), request.caption.c_str(),
                                                                request.type,
                                                                std::string(docs) + "/damaged-image-database.png"));
        }
        return qm::platform::ui::DefaultMessageBoxButton(request.type);
    });
    EXPECT_FALSE(database.Mount(folder.Path().c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Saw("Damaged Database: The image database file '" + RecordFile() +
                    "' is damaged: its header is cut short. None of its entries could be read. The 6 image files"));
    // Pins the default to No, so that pressing Enter does not start the rebuild.
    EXPECT_EQ(qm::platform::ui::DefaultMessageBoxButton(styles.front()), IDNO);
    EXPECT_EQ(qm::test::ReadBytes(RecordFile()), before) << "left as it was";
    EXPECT_FALSE(database.IsOpen());

    // Back to the fixed answer: the rebuild needs a Yes, which the default would not give.
    qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        return answer;
    });
    MountAndRebuild();
    EXPECT_EQ(qm::test::ReadBytes(KeptFile()), before) << "the damaged file is kept beside";
    EXPECT_EQ(SortedUids(), AllSix());
}

TEST_F(DamagedImageDatabaseTest, ARecordWithGarbageIsNeitherServedNorCounted)
{
    {
        // The inner scope closes the stream, so the bytes are in the file before Mount reads it.
        std::fstream file(RecordFile(), std::ios::in | std::ios::out | std::ios::binary);
        // The SOP Instance UID of record 1 (slot 1, after its flag word).
        file.seekp(16 + 1028 + 4 + 136);
        // Written at 16 + 1028 + 4 + 136 = 1184. Slots count from 0, so the image hit is 1.9.2. A
        // control character, bytes beyond ASCII and slashes cannot be part of a UID.
        const std::string garbage = "1.9.\x01\xfe\xff/../x";
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    boxes.clear();
    answer = IDNO;
    ASSERT_TRUE(database.Mount(folder.Path().c_str()));
    EXPECT_TRUE(Saw("Damaged Database: 1 records of the database file '" + RecordFile() +
                    "' are damaged and are not used. 5 records were kept."));
    // Six less the damaged one; the five others are served although one of them lies before it and
    // four after it.
    EXPECT_EQ(database.GetNumberOfRecords(), 5);
    EXPECT_EQ(SortedUids(), (std::vector<std::string>{"1.9.1", "1.9.3", "1.9.4", "1.9.5", "1.9.6"}));
    // Nor does a query hand it out, by index or by a scan.
    for (const BOOL fast : {TRUE, FALSE}) {
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, "D1");
        CKRMImageEntryArray entries;
        ASSERT_TRUE(database.QueryImage(&filter, nullptr, &entries, fast, nullptr, nullptr));
        EXPECT_EQ(entries.size(), 5u) << fast;
        CKRMImageEntryArray all;
        // A filter with nothing set, so that the damaged entry cannot be kept out merely by a
        // field that fails to match.
        const _KRMImageEntry everything{};
        database.QueryImage(&everything, nullptr, &all, fast, nullptr, nullptr);
        // Find gives -1 when there is no slash, and the garbage has two.
        for (const _KRMImageEntry& entry : all)
            EXPECT_LT(KRMFieldText(entry.sopInstanceUid).Find('/'), 0) << "a damaged entry was handed out";
        // An upper bound only: the point is that the damaged entry is not in the result.
        EXPECT_LE(all.size(), 5u);
    }
    // The file of the damaged entry has no entry now: the rebuild is offered.
    EXPECT_TRUE(Saw("1 of the 6 image files"));
}

}  // namespace

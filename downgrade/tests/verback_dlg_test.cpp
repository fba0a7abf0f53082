// The downgrade tool's window over a real backups folder, by clicks on its
// list and buttons; the message boxes are answered through the box hook.
#include "downgrade/verback_dlg.h"

#include <sys/resource.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <csignal>
#include <deque>
#include <functional>

#include "abu_test_support.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace verback_dlg_test {

using namespace verback_test;

void ClickButton(CWnd& button)
{
    QWidget* widget = button.GetWidget();
    const QPoint point = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

CPoint PointOfRow(COCTRLPTreeViewCtrl& list, HTREEITEM row)
{
    COCTRLPTreeCtrl& body = list.GetBodyTree();
    body.EnsureLayout();
    CRect client;
    body.GetClientRect(client);
    for (int x : {40, 80, 160, 320})
        for (int y = 0; y < client.bottom; ++y)
            if (body.HitTest(x, y, nullptr) == row)
                return CPoint(x, y + 2);
    ADD_FAILURE() << "row not on the list";
    return CPoint(0, 0);
}

// docs/ with QM_UI_DOC_DIR set, else a scratch folder.
std::string ScreenshotPath(const char* name)
{
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

class VerbackWindow : public ApplicationFolder {
protected:
    void SetUp() override
    {
        ApplicationFolder::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        qm::platform::ui::EnsureApplication();
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        Put(app / "Main.cfg", "installed");
        SetModified(app / "Main.cfg", 1500000000);
        WriteBackup(backups / "Main.ABU", R"({"name":"Main.cfg","major":3,"minor":1,"build":7,"backup":1600000000,)"
                                          R"("mtime":1200000000,"data_hex":")" +
                                              Hex("older") + "\"}");
        WriteBackup(backups / "Main_2.ABU", R"({"name":"Main.cfg","mtime":1400000000,"backup":1600003600,)"
                                            R"("data_hex":")" +
                                                Hex("oldest") + "\"}");
        WriteBackup(backups / "Gone.ABU", R"({"name":"Gone.dll","major":2,"backup":1600007200})");
    }
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }

    // Runs the steps once the dialog shows, then closes it by its Close button.
    INT_PTR RunWhileOpen(CVerbackDlg& dialog, std::function<void()> steps)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !dialog.GetSafeHwnd() || !dialog.IsWindowVisible() || !dialog.ContinueModal())
                return;
            ran = true;
            steps();
            if (!dialog.HasEnded())
                ClickButton(dialog.GetCloseButton());
        });
        poll.start();
        const INT_PTR result = dialog.DoModal();
        EXPECT_TRUE(ran);
        return result;
    }
    HTREEITEM FileRow(CVerbackDlg& dialog, const char* name)
    {
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        for (HTREEITEM row = list.GetChildItem(TVI_ROOT); row; row = list.GetNextSiblingItem(row))
            if (list.GetItemText(row) == name)
                return row;
        ADD_FAILURE() << name;
        return nullptr;
    }
    void Settle() { qm::test::RunUntil([] { return false; }, 60); }

    qm::test::SavedEnvironment timeZone{"TZ"};
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    std::deque<int> answers;
};

TEST_F(VerbackWindow, RowsShowTheVersionsAndOnlyABackupRowEnablesDowngrade)
{
    CVerbackDlg dialog(App().c_str());
    RunWhileOpen(dialog, [&] {
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        HTREEITEM first = list.GetChildItem(TVI_ROOT);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(list.GetItemText(first), "Gone.dll");  // file rows in name order
        HTREEITEM main = FileRow(dialog, "Main.cfg");
        ASSERT_NE(main, nullptr);
        HTREEITEM header = list.GetCellItem(main);
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(list.IsCellItem(header));
        const char* captions[] = {"File", "Current Version", "Downgrade Version", "Was Updated On"};
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list.GetItemText(header, column), captions[column]);
        HTREEITEM versioned = list.GetChildItem(main);
        HTREEITEM unversioned = list.GetNextSiblingItem(versioned);
        ASSERT_NE(unversioned, nullptr);
        const struct {
            HTREEITEM row;
            const char* texts[4];
        } rows[] = {
            {versioned, {"Main.cfg", "July 14, 2017  2:40AM", "version 3.1  build 7", "September 13, 2020  12:26PM"}},
            {unversioned, {"Main.cfg", "July 14, 2017  2:40AM", "May 13, 2014  4:53PM", "September 13, 2020  1:26PM"}},
        };
        for (const auto& r : rows)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(list.GetItemText(r.row, column), r.texts[column]) << column;
        EXPECT_EQ(list.GetItemText(list.GetChildItem(FileRow(dialog, "Gone.dll")), 1), "<Unknown>");
        // The row pictures: a page for the file, the page with an arrow for a backup.
        EXPECT_EQ(list.GetBodyTree().Find(main)->image, 0);
        EXPECT_EQ(list.GetBodyTree().Find(versioned)->image, 1);
        EXPECT_EQ(list.GetBodyTree().Find(unversioned)->image, 1);

        COCTRLPTreeCtrl& body = list.GetBodyTree();
        EXPECT_FALSE(dialog.GetDowngradeButton().IsWindowEnabled());
        const struct {
            HTREEITEM row;
            bool enabled;
        } clicks[] = {{versioned, true}, {main, false}, {header, false}, {unversioned, true}, {main, false}};
        for (const auto& c : clicks) {
            qm::test::Click(body, PointOfRow(list, c.row));
            Settle();
            qm::test::RunUntil([&] { return (dialog.GetDowngradeButton().IsWindowEnabled() != FALSE) == c.enabled; },
                               2000);
            EXPECT_EQ(dialog.GetDowngradeButton().IsWindowEnabled() != FALSE, c.enabled) << list.GetItemText(c.row);
        }
        // Double clicks on the header and file rows ask nothing.
        qm::test::DoubleClick(body, PointOfRow(list, header));
        Settle();
        // Twice: each collapses or expands the file's rows.
        for (int twice = 0; twice < 2; ++twice) {
            qm::test::DoubleClick(body, PointOfRow(list, main));
            Settle();
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(dialog.GetDowngradeButton().IsWindowEnabled());
        qm::test::Click(body, PointOfRow(list, versioned));
        Settle();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, ScreenshotPath("verback.png")));
    });
    EXPECT_EQ(Bytes(app / "Main.cfg"), "installed");
}

TEST_F(VerbackWindow, ADoubleClickOnABackupAsksAtOnceAndYesRestoresIt)
{
    CVerbackDlg dialog(App().c_str());
    answers = {IDNO, IDYES};
    RunWhileOpen(dialog, [&] {
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        HTREEITEM versioned = list.GetChildItem(FileRow(dialog, "Main.cfg"));
        qm::test::DoubleClick(list.GetBodyTree(), PointOfRow(list, versioned));
        qm::test::RunUntil([&] { return !boxes.empty(); }, 2000);
        Settle();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Downgrade");
        EXPECT_EQ(boxes[0].text,
                  "Are you sure that you want to downgrade \"Main.cfg\" from version \"July 14, 2017  2:40AM\" to "
                  "\"version 3.1  build 7\"");
        EXPECT_EQ(Bytes(app / "Main.cfg"), "installed");
        // The selection stays: the Downgrade button asks again.
        ClickButton(dialog.GetDowngradeButton());
        qm::test::RunUntil([&] { return boxes.size() >= 3; }, 2000);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[2].caption, "Orvane Verback");
        EXPECT_EQ(boxes[2].text, "\"Main.cfg\" downgraded to \"version 3.1  build 7\"");
        EXPECT_EQ(boxes[2].type & (MB_ICONQUESTION | MB_TOPMOST), MB_ICONQUESTION | MB_TOPMOST);
        EXPECT_TRUE(dialog.IsWindowVisible());
    });
    EXPECT_EQ(Bytes(app / "Main.cfg"), "older");
    EXPECT_EQ(ReadBackup(backups / "Main_3.ABU")["data_hex"], Hex("installed"));
}

TEST_F(VerbackWindow, ARestoreThatFailsSaysSoAndLeavesTheFile)
{
    const std::string installed(256 * 1024, 'i');
    Put(app / "Main.cfg", installed);
    CVerbackDlg dialog(App().c_str());
    answers = {IDYES};
    RunWhileOpen(dialog, [&] {
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        HTREEITEM versioned = list.GetChildItem(FileRow(dialog, "Main.cfg"));
        qm::test::Click(list.GetBodyTree(), PointOfRow(list, versioned));
        // The selection reaches the button through the window's messages,
        // which the first window of a process takes longer to deliver.
        qm::test::RunUntil([&] { return dialog.GetDowngradeButton().IsWindowEnabled() != FALSE; }, 2000);
        ASSERT_TRUE(dialog.GetDowngradeButton().IsWindowEnabled());
        // A full disk while the installed file is saved: writes past 64 KB fail.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
        ClickButton(dialog.GetDowngradeButton());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        Settle();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].caption, "Downgrade");
        EXPECT_EQ(boxes[1].text, "The file could not be downgraded!  Please be sure that the application is not "
                                 "running and then retry the operation.");
    });
    EXPECT_EQ(Bytes(app / "Main.cfg"), installed);
    EXPECT_EQ(Listing(backups), (std::set<std::string>{"Gone.ABU", "Main.ABU", "Main_2.ABU"}));
}

TEST_F(VerbackWindow, WithoutReadableBackupsItWarnsAndEnds)
{
    fs::remove_all(backups);
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder);
        if (folder) {
            fs::create_directories(backups);
            WriteBackup(backups / "Short.ABU", R"({"name":"Main.cfg","header_only_bytes":283})");
        }
        boxes.clear();
        CVerbackDlg dialog(App().c_str());
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "No Backups Available");
        EXPECT_EQ(boxes[0].text, "Make sure that this executable is stored in the main application's directory.");
    }
}

TEST(VerbackTexts, DatesAndVersions)
{
    qm::test::SavedEnvironment timeZone{"TZ"};
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(VerbackDateText(0), "January 01, 1970  12:00AM");
    EXPECT_EQ(VerbackDateText(1700000000), "November 14, 2023  10:13PM");
    EXPECT_EQ(VerbackDateText(4000000000u), "October 02, 2096  7:06AM");  // unsigned seconds beyond 2038
    EXPECT_EQ(VerbackVersionText(16, 0, 42, 0), "version 16.0  build 42");
    EXPECT_EQ(VerbackVersionText(0, 5, 5, 43200), "January 01, 1970  12:00PM");
}

}  // namespace verback_dlg_test

// The list of databases driven by real clicks and typing, offscreen, over
// temporary folders, every box answered by the hook: rows with their
// information or "<Invalid Database Path>", adding existing and new
// databases (by folder and by name, a taken name asked again, a cancelled
// description leaving no folder), the created files read by the record
// engine's and the information file's Python readers, moves that change
// the mount order, and OK saving what a fresh load reads back.
// QM_DATABASES_DOC_DIR=docs writes docs/multiple-databases.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "configuration/select_directory_dlg.h"
#include "database_test_support.h"
#include "databases/database_info.h"
#include "databases/database_info_dlg.h"
#include "databases/image_database.h"
#include "databases/mounted_image_databases.h"
#include "configuration_testing/configuration_on_disk.h"
#include "databases/multiple_databases_dlg.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/mouse_events.h"

namespace multiple_databases_dialog_test {
namespace {

namespace fs = std::filesystem;

template <typename Dialog>
Dialog* RunningDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
    return dynamic_cast<Dialog*>(CWnd::FromHandle(handle));
}

// Near the left edge: a check box stretched across the dialog takes clicks
// only on its box and text.
void ClickButton(CWnd& button)
{
    qm::test::Click(button, CPoint(std::min(8, button.GetWidget()->width() / 2), button.GetWidget()->height() / 2));
}

void Retype(CEdit& edit, const std::string& text)
{
    edit.SetSel(0, -1);
    edit.ReplaceSel("");
    qm::test::TypeText(edit.GetWidget(), text);
}

// The folder dialog answered with the folder typed in.
void ChooseFolder(const std::string& folder)
{
    qm::test::WhenModalShown<CSelectDirectoryDlg>([folder](CSelectDirectoryDlg& chooser) {
        Retype(chooser.GetPathEdit(), folder);
        ClickButton(chooser.GetOkButton());
    });
}

// The information dialog: the name typed (or Cancel when null); `then`
// runs once this showing has ended.
void DescribeDatabase(const char* name, int* runs = nullptr, std::function<void()> then = nullptr)
{
    const std::string text = name ? name : "";
    const bool cancel = name == nullptr;
    qm::test::WhenModalShown<CDatabaseInfoDlg>(
        [text, cancel, then](CDatabaseInfoDlg& information) {
            if (cancel) {
                ClickButton(information.GetCancelButton());
            } else {
                Retype(information.GetEdit(0), text);
                ClickButton(information.GetOkButton());
            }
            if (then)
                then();
        },
        runs);
}

class MultipleDatabasesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::platform::SetDataRootOverride(root.path().string());
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
        ASSERT_TRUE(theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE));
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        primary = Folder("Primary");
        theConfiguration.m_imageDatabaseFolder = primary.c_str();
        theConfiguration.m_additionalDatabaseFolders.RemoveAll();
        COptionsMultipleDatabasesDlg::LastChosenFolder().Empty();
        boxes.clear();
    }
    void TearDown() override
    {
        UnmountImageDatabases();
        theConfiguration.UnlockComputerFile();
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_databaseAccessScheme = 1;
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
    }
    std::string Folder(const std::string& name) const { return (root.path() / name).string(); }
    // A database made as the program makes them, with its description.
    std::string MakeDatabase(const std::string& name, const char* databaseName)
    {
        const std::string folder = Folder(name);
        fs::create_directories(folder + "/Images");
        {
            CKRMDatabase database;
            EXPECT_TRUE(database.Mount(folder.c_str()));
        }
        CKRMDatabaseInfo info;
        info.m_databaseName = databaseName;
        info.m_description = (std::string("about ") + name).c_str();
        EXPECT_TRUE(info.Write(folder.c_str()));
        return folder;
    }
    void List(std::initializer_list<std::string> folders)
    {
        for (const std::string& folder : folders)
            theConfiguration.m_additionalDatabaseFolders.Add(folder.c_str());
    }
    static std::vector<std::string> Rows(COptionsMultipleDatabasesDlg& dialog, int column)
    {
        std::vector<std::string> rows;
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        for (HTREEITEM row = list.GetChildItem(TVI_ROOT); row; row = list.GetNextSiblingItem(row))
            rows.push_back(list.GetItemText(row, column).GetString());
        return rows;
    }
    static std::vector<std::string> Working(COptionsMultipleDatabasesDlg& dialog)
    {
        std::vector<std::string> folders;
        for (INT_PTR i = 0; i < dialog.m_databases.GetSize(); ++i)
            folders.push_back(dialog.m_databases[i].GetString());
        return folders;
    }
    // A point of the row on the list's body, for real clicks.
    static CPoint PointOfRow(COCTRLPTreeViewCtrl& list, HTREEITEM row)
    {
        COCTRLPTreeCtrl& body = list.GetBodyTree();
        body.EnsureLayout();
        CRect client;
        body.GetClientRect(client);
        for (int y = 0; y < client.bottom; ++y) {
            if (body.HitTest(40, y, nullptr) == row)
                return CPoint(40, y + 2);
        }
        ADD_FAILURE() << "row not on the list";
        return CPoint(0, 0);
    }
    CStringArray SavedList()
    {
        // The list lives in the shared configuration file.
        CProgramConfiguration reader;
        EXPECT_TRUE(fs::exists(reader.GetSharedConfigurationFilePath().GetString()));
        EXPECT_TRUE(reader.ReadSharedConfiguration());
        CStringArray folders;
        folders.Copy(reader.m_additionalDatabaseFolders);
        return folders;
    }

    qm::test::TempFolder root{"qm-multidb"};
    std::string primary;
    std::vector<std::string> boxes;
    int answer = IDYES;
};

TEST_F(MultipleDatabasesDialogTest, RowsShowTheDescriptionOrTheInvalidPath)
{
    const std::string alpha = MakeDatabase("A", "Alpha");
    const std::string unnamed = MakeDatabase("U", "");
    const std::string missing = Folder("Missing");
    List({unnamed, missing, alpha});
    COptionsMultipleDatabasesDlg dialog;
    ASSERT_TRUE(dialog.Create(COptionsMultipleDatabasesDlg::IDD));
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_STREQ(caption, "Multiple Databases");
    // Sorted by name: an empty name shows the folder as entered.
    const std::vector<std::string> names = Rows(dialog, 0);
    const std::vector<std::string> expected = {missing, unnamed, "Alpha"};  // "/" sorts before letters
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Rows(dialog, 1)[2], "about A");
    EXPECT_EQ(Rows(dialog, 6), (std::vector<std::string>{missing, unnamed, alpha}));
    const std::vector<std::string> sizes = Rows(dialog, COptionsMultipleDatabasesDlg::kSizeColumn);
    EXPECT_EQ(sizes[0], "<Invalid Database Path>");
    EXPECT_NE(sizes[2], "<Invalid Database Path>");
    EXPECT_FALSE(sizes[2].empty());
    EXPECT_TRUE(Rows(dialog, 8)[0].empty());
    EXPECT_TRUE(Rows(dialog, 9)[0].empty());
    EXPECT_FALSE(Rows(dialog, 8)[2].empty());
    EXPECT_FALSE(Rows(dialog, 9)[2].empty());
    // The row holds its place in the stored list: the stored order is untouched.
    EXPECT_EQ(Working(dialog), (std::vector<std::string>{unnamed, missing, alpha}));

    // Multiple support off: nothing to do with the list until it is ticked,
    // which adds the primary database at once.
    EXPECT_FALSE(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_ADD_EXISTING).IsWindowEnabled());
    EXPECT_FALSE(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_DELETE).IsWindowEnabled());
    ClickButton(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_ENABLE));
    EXPECT_TRUE(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_ADD_EXISTING).IsWindowEnabled());
    EXPECT_TRUE(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_DELETE).IsWindowEnabled());
    ASSERT_EQ(dialog.m_databases.GetSize(), 4);
    EXPECT_STREQ(dialog.m_databases[3], primary.c_str());
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/multiple-databases.png"));
    }

    // A double click on the row without a database: asked, then told it cannot be edited.
    COCTRLPTreeViewCtrl& list = dialog.GetList();
    const HTREEITEM row = dialog.FindRow(1);
    ASSERT_NE(row, nullptr);
    qm::test::DoubleClick(list.GetBodyTree(), PointOfRow(list, row));
    qm::test::RunUntil([&] { return boxes.size() >= 2; }, 2000);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Edit Database Information: Are you sure that you want to edit the information associated "
                        "with this database?\n\n" + missing);
    EXPECT_EQ(boxes[1], "Edit Database Information: An invalid database path was specified.  Please select a valid "
                        "database path and then retry the operation.");
    dialog.DestroyWindow();
}

TEST_F(MultipleDatabasesDialogTest, AddExistingAndNewByFolder)
{
    theConfiguration.m_enableMultipleDatabases = 1;
    const std::string existing = MakeDatabase("Existing", "Existing DB");
    const std::string plain = Folder("Plain");
    fs::create_directories(plain);
    List({primary});
    COptionsMultipleDatabasesDlg dialog;
    ASSERT_TRUE(dialog.Create(COptionsMultipleDatabasesDlg::IDD));
    CButton& addExisting = dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_ADD_EXISTING);
    CButton& addNew = dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_ADD_NEW);

    ChooseFolder(plain);
    ClickButton(addExisting);
    ChooseFolder(existing);
    ClickButton(addExisting);
    ChooseFolder(existing);
    ClickButton(addExisting);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Selected Directory Not A Valid Database: The selected directory does not seem to contain a "
                        "valid database.");
    EXPECT_EQ(boxes[1], "Selected Directory Already Exists: The selected directory already existed in the databases "
                        "list.");
    EXPECT_EQ(Working(dialog), (std::vector<std::string>{primary, existing}));
    EXPECT_STREQ(COptionsMultipleDatabasesDlg::LastChosenFolder(), existing.c_str());

    // A new database whose description is cancelled leaves no folder behind.
    const std::string created = Folder("New/Deep");
    boxes.clear();
    ChooseFolder(created);
    DescribeDatabase(nullptr);
    ClickButton(addNew);
    EXPECT_EQ(boxes, std::vector<std::string>{"User Cancelled: The new database was not created.  You must specify "
                                              "database information before a new database can be created."});
    EXPECT_FALSE(fs::exists(Folder("New")));

    boxes.clear();
    ChooseFolder(created);
    DescribeDatabase("Fresh Start");
    ClickButton(addNew);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(Working(dialog), (std::vector<std::string>{primary, existing, created}));
    EXPECT_TRUE(fs::is_directory(created + "/Images"));
    const std::vector<std::string> names = Rows(dialog, 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Existing DB"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Fresh Start"), 1);
    // The record engine's reader opens the new database file; the
    // information file's reader finds the name.
    int status = -1;
    const std::string dump = qm::test::RunKrmdb("dump " + created + "/KRMDatabase.KRMDB", &status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_EQ(dump.rfind("size ", 0), 0u) << dump;
    const std::string info = qm::test::RunCommand("python3 " + std::string(QM_TEST_DATA_DIR) + "/database_info.py dump " +
                                                      created + "/" + CKRMDatabaseInfo::kFileName + " 2>&1",
                                                  &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Fresh Start\n"), std::string::npos) << info;

    // Cancel keeps the stored list; the new database stays on disk.
    ClickButton(dialog.GetButton(IDCANCEL));
    EXPECT_EQ(theConfiguration.m_additionalDatabaseFolders.GetSize(), 1);
    EXPECT_TRUE(KRMDatabaseExists(created.c_str()));
    dialog.DestroyWindow();
}

TEST_F(MultipleDatabasesDialogTest, ATakenNameIsAskedAgainAndANewDatabaseCanEndTheDialog)
{
    theConfiguration.m_enableMultipleDatabases = 1;
    theConfiguration.m_easyDatabaseNaming = 1;
    theConfiguration.m_openNewDatabases = 1;
    const std::string easy = Folder("Easy");
    fs::create_directories(easy);
    theConfiguration.m_multipleDatabasesText = easy.c_str();
    MakeDatabase("Easy/Taken", "Taken");
    List({primary, easy + "/Listed"});
    COptionsMultipleDatabasesDlg dialog;
    int runs = 0;
    bool asked = false;
    const INT_PTR result = [&] {
        QTimer::singleShot(0, [&] {
            asked = true;
            // The information dialog shows again after the message.
            DescribeDatabase("Listed", &runs, [&runs] {
                DescribeDatabase("Taken", &runs, [&runs] { DescribeDatabase("New. Clinic", &runs); });
            });
            ClickButton(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_ADD_NEW));
        });
        return dialog.DoModal();
    }();
    EXPECT_TRUE(asked);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(runs, 3);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Specified Database/Directory Already Exists: The specified database/directory already existed "
                        "in the databases list.\n\n" +
                            easy + "/Listed");
    EXPECT_EQ(boxes[1], "Specified Directory Already Contains A Database: The specified database/directory seems to "
                        "contain a valid database.  A new database cannot be specified in the target directory.\n\n" +
                            easy + "/Taken");
    // Spaces and dots of the name are made safe in the folder name.
    const std::string created = easy + "/New__Clinic";
    EXPECT_STREQ(dialog.m_newDatabase, created.c_str());
    EXPECT_TRUE(KRMDatabaseExists(created.c_str()));
    const CStringArray saved = SavedList();
    ASSERT_EQ(saved.GetSize(), 3);
    EXPECT_STREQ(saved[2], created.c_str());
}

TEST_F(MultipleDatabasesDialogTest, MovesChangeTheMountOrderAndOkSavesTheList)
{
    theConfiguration.m_enableMultipleDatabases = 1;
    const std::string a = MakeDatabase("A", "Alpha");
    const std::string b = MakeDatabase("B", "Beta");
    const std::string c = MakeDatabase("C", "Gamma");
    List({a, b, c});
    COptionsMultipleDatabasesDlg dialog;
    const INT_PTR result = [&] {
        QTimer::singleShot(0, [&] {
            COCTRLPTreeViewCtrl& list = dialog.GetList();
            // Gamma up: the stored order changes, the rows stay sorted by name.
            qm::test::Click(list.GetBodyTree(), PointOfRow(list, dialog.FindRow(2)));
            ClickButton(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_UP));
            EXPECT_EQ(Working(dialog), (std::vector<std::string>{a, c, b}));
            EXPECT_EQ(Rows(dialog, 0), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
            // Alpha down, then Beta removed after the question.
            qm::test::Click(list.GetBodyTree(), PointOfRow(list, dialog.FindRow(0)));
            ClickButton(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_DOWN));
            EXPECT_EQ(Working(dialog), (std::vector<std::string>{c, a, b}));
            qm::test::Click(list.GetBodyTree(), PointOfRow(list, dialog.FindRow(2)));
            ClickButton(dialog.GetButton(COptionsMultipleDatabasesDlg::IDC_DELETE));
            EXPECT_EQ(Working(dialog), (std::vector<std::string>{c, a}));
            ClickButton(dialog.GetButton(IDOK));
        });
        return dialog.DoModal();
    }();
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Remove Database Search: Are you sure you want to remove the following database from your "
                        "search list?\n\n" + b);
    // OK puts the primary database back into the list, with its message.
    EXPECT_EQ(boxes[1].rfind("Primary Database Will Be Added: The primary database selected in the Database Engine "
                             "settings does not appear in this list.",
                             0),
              0u);
    const CStringArray saved = SavedList();
    ASSERT_EQ(saved.GetSize(), 3);
    EXPECT_STREQ(saved[0], c.c_str());
    EXPECT_STREQ(saved[1], a.c_str());
    EXPECT_STREQ(saved[2], primary.c_str());
    // The stored order is the order of mounting (and so of searching); the
    // primary database is searched as the primary one, never mounted.
    MountImageDatabases(saved);
    const std::vector<CString> mounted = GetMountedImageDatabaseFolders();
    ASSERT_EQ(mounted.size(), 2u);
    EXPECT_STREQ(mounted[0], NormaliseDatabaseFolder(c.c_str()));
    EXPECT_STREQ(mounted[1], NormaliseDatabaseFolder(a.c_str()));
}

TEST_F(MultipleDatabasesDialogTest, ASaveThatFailsKeepsTheDialogOpen)
{
    // The configuration folder is a file: nothing can be written under it.
    const fs::path configs = fs::path(theConfiguration.GetSharedConfigurationFilePath().GetString()).parent_path();
    fs::remove_all(configs);
    { std::ofstream(configs.string()) << "not a folder"; }
    List({primary});
    COptionsMultipleDatabasesDlg dialog;
    const INT_PTR result = [&] {
        QTimer::singleShot(0, [&] {
            ClickButton(dialog.GetButton(IDOK));
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().rfind("Settings Not Saved: ", 0), 0u) << boxes.back();
            EXPECT_EQ(RunningDialog<COptionsMultipleDatabasesDlg>(), &dialog);
            ClickButton(dialog.GetButton(IDCANCEL));
        });
        return dialog.DoModal();
    }();
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MultipleDatabasesDialogTest, TheWindowOpensWhereItWasLeftAlsoAfterARestart)
{
    List({primary});
    const auto run = [this](const std::function<void(COptionsMultipleDatabasesDlg&)>& inside, UINT closing) {
        COptionsMultipleDatabasesDlg dialog;
        QTimer::singleShot(0, [&] {
            inside(dialog);
            ClickButton(dialog.GetButton(closing));
        });
        return dialog.DoModal();
    };
    CRect left;
    EXPECT_EQ(run(
                  [&left](COptionsMultipleDatabasesDlg& dialog) {
                      dialog.MoveWindow(60, 40, 700, 430);
                      dialog.GetWindowRect(&left);
                  },
                  IDOK),
              IDOK);
    // OK saves the rectangle with the list: the file on the disk has it.
    EXPECT_EQ(CRect(WindowRecordFromBytes<RECT>(qm::test::ComputerConfigurationOnDisk()->m_multipleDatabasesOptionsRect)),
              left);

    // The next start reads it, and the dialog opens there.
    theConfiguration.m_multipleDatabasesOptionsRect = {};
    qm::test::ReadComputerConfigurationAgain();
    CRect reopened;
    EXPECT_EQ(run([&reopened](COptionsMultipleDatabasesDlg& dialog) { dialog.GetWindowRect(&reopened); }, IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(reopened, left);

    // Left on a screen since unplugged, and larger than this one: back onto
    // the work area, no larger than it.
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    const CRect area(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
    WindowRecordToBytes(theConfiguration.m_multipleDatabasesOptionsRect,
                        RECT{area.right + 3000, area.top + 10, area.right + 3000 + area.Width() + 500, area.bottom + 400});
    CRect clamped;
    EXPECT_EQ(run([&clamped](COptionsMultipleDatabasesDlg& dialog) { dialog.GetWindowRect(&clamped); }, IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(clamped, area);
    // Cancel keeps where it was left too.
    EXPECT_EQ(CRect(WindowRecordFromBytes<RECT>(theConfiguration.m_multipleDatabasesOptionsRect)), clamped);
}

}  // namespace
}  // namespace multiple_databases_dialog_test

// The worklist server selection: list files from an independent struct
// writer (tests/data/name_list_file.py), the servers they select, the
// refill of an empty list, the atomic save, one file per configuration,
// and the selection dialog driven by real clicks.
// QM_UI_DOC_DIR=docs writes docs/worklist-servers.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "capture/worklist_server_list.h"
#include "capture/worklist_server_selection_dlg.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "picture_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer_process.h"

namespace worklist_server_list_test {
namespace {

namespace fs = std::filesystem;
using qm::capture::CWorklistServerSelectionDlg;
using qm::capture::WorklistServerList;
using Names = std::vector<std::string>;

std::string Script() { return std::string(QM_TEST_DATA_DIR) + "/name_list_file.py"; }

// A void function because ASSERT_EQ may only be used in one; a failure ends this helper, not the
// test that called it. With no names the arguments stop at the path, which gives a list file
// without entries.
void WriteList(const fs::path& path, const Names& names)
{
    std::vector<std::string> argv{"python3", Script(), "write", path.string()};
    argv.insert(argv.end(), names.begin(), names.end());
    const auto result = qm::test::RunCommand(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

// Returns a value, so it can only use EXPECT: after a failed run the output is still split and
// returned, and the test goes on.
Names ReadList(const fs::path& path)
{
    const auto result = qm::test::RunCommand({"python3", Script(), "read", path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Names names;
    size_t at = 0;
    while (at < result.output.size()) {
        // The last line may lack its newline. For "A\nB" the first round finds 1, keeps "A" and
        // moves to 2; the second finds npos, substr cuts the length down to the rest, "B", and the
        // position is set to the size, which ends the loop.
        const size_t end = result.output.find('\n', at);
        const std::string line = result.output.substr(at, end - at);
        if (!line.empty())
            names.push_back(line);
        at = end == std::string::npos ? result.output.size() : end + 1;
    }
    return names;
}

// The names held in memory, in list order and spelling, including those that match no server.
// Compare with Selected, which shows what they resolve to.
Names NamesOf(const CServerNameList& list)
{
    Names names;
    for (INT_PTR i = 0; i < list.GetNames().GetSize(); ++i)
        names.emplace_back(list.GetNames()[i].GetString());
    return names;
}

// The names come from the server definitions found, not from the list, so they show the
// definition's spelling.
Names Selected(const WorklistServerList& list)
{
    std::vector<CKoDicomServerEntry*> servers;
    list.GetSelectedServers(servers);
    Names names;
    for (const CKoDicomServerEntry* server : servers)
        names.emplace_back(server->m_name.GetString());
    return names;
}

// Five definitions, of which three are both enabled and of the worklist type: PACS One, Archive
// Two and Ward Three. The tests expect these three whenever a list is refilled. The member order
// matters: the list is given the address of the servers, and being declared after them it is
// destroyed first.
class WorklistServers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the option on, the file name carries no configuration prefix, which is the path
        // File() expects.
        theConfiguration.m_sharedWorklistServerList = 1;
        Define("PACS One", CKoDicomServerEntry::Worklist, TRUE, 104);
        Define("Storage Only", CKoDicomServerEntry::DataStorage, TRUE, 105);
        Define("Archive Two", CKoDicomServerEntry::Worklist | CKoDicomServerEntry::DataStorage, TRUE, 106);
        Define("Switched Off", CKoDicomServerEntry::Worklist, FALSE, 107);
        Define("Ward Three", CKoDicomServerEntry::Worklist, TRUE, 108);
        list.SetServerDefinitions(&servers);
        // The tests write the file directly, and opening a stream does not create missing folders.
        fs::create_directories(File().parent_path());
    }
    // The configuration object outlives the fixture, so a value changed by one test would
    // otherwise reach the next.
    void TearDown() override { theConfiguration.m_sharedWorklistServerList = 1; }

    // The ports all differ, so a port shown in the dialog tells which definition a row stands for.
    void Define(const char* name, uint32_t type, BOOL enabled, uint32_t port)
    {
        CKoDicomServerEntry server;
        server.m_name = name;
        server.m_serverType = type;
        server.m_enabled = enabled;
        server.m_host = "127.0.0.1";
        server.m_port = port;
        server.m_serverAeTitle = "WLSCP";
        server.m_clientAeTitle = "QMTEST";
        ASSERT_TRUE(servers.Add(server, FALSE, FALSE));
    }
    fs::path File() const { return root.Root() / "Configs" / "WorklistServers.CFG"; }

    qm::test::CaptureRoot root;
    DicomServerList servers;
    WorklistServerList list;
};

TEST_F(WorklistServers, ListedNamesSelectEnabledWorklistServersInDefinitionOrder)
{
    EXPECT_EQ(fs::path(WorklistServerList::GetFilePath().GetString()), File());
    struct Case {
        const char* what;
        Names file;
        Names selected;
    };
    // The first case lists Ward Three before PACS One and gets them back in the order of the
    // definitions. The second selects nothing and yet is not refilled: the refill depends on the
    // list having no names, not on the names finding no server.
    const Case cases[] = {
        {"names differing in case", {"ward THREE", "pacs one"}, {"PACS One", "Ward Three"}},
        {"not worklist, disabled, unknown", {"Storage Only", "Switched Off", "Nobody"}, {}},
        {"duplicates kept", {"Archive Two", "ARCHIVE TWO"}, {"Archive Two"}},
        // An empty list is refilled with every enabled worklist server.
        {"empty file", {}, {"PACS One", "Archive Two", "Ward Three"}},
    };
    for (const Case& c : cases) {
        WriteList(File(), c.file);
        // The same list object serves each case, so a load has to replace the names of the case
        // before.
        EXPECT_TRUE(list.Load());
        EXPECT_EQ(Selected(list), c.selected) << c.what;
    }
    // Duplicates read from a file are kept; Add does not make new ones.
    WriteList(File(), {"Archive Two", "ARCHIVE TWO"});
    list.Load();
    EXPECT_EQ(NamesOf(list).size(), 2u);
    list.Add("archive two");
    EXPECT_EQ(NamesOf(list).size(), 2u);
    int index = 0;
    // Both entries match when case is ignored; the first one is reported.
    EXPECT_TRUE(list.Find("ARCHIVE two", &index));
    EXPECT_EQ(index, 0);
    // Only the first match goes. The entry left is the second one, recognisable by its capitals.
    list.Remove("archive TWO");
    EXPECT_EQ(NamesOf(list), (Names{"ARCHIVE TWO"}));
    // A failed search overwrites the index, here 0 from the search before, with -1.
    EXPECT_FALSE(list.Find("Nobody", &index));
    EXPECT_EQ(index, -1);
}

TEST_F(WorklistServers, DamagedOrMissingFilesRefillWithoutSaving)
{
    // The lengths are given because the bytes contain zeros, at which a plain C string would end.
    // The literal is split before "abc" because a, b and c are hex digits and would be taken into
    // the escape in front of them.
    for (const std::string& bytes : {std::string("\x02\x00\x00\x00\x03\x00\x00\x00" "abc", 11),
                                     std::string("\x01\x00\x00\x00\xff\xff\x00\x00" "x", 9), std::string("\x01", 1)}) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the load reads it.
        std::ofstream(File(), std::ios::binary) << bytes;
        EXPECT_TRUE(list.Load());
        // Nothing from the damaged file stays in the list; the refill starts from no names.
        EXPECT_EQ(NamesOf(list), (Names{"PACS One", "Archive Two", "Ward Three"}));
        EXPECT_EQ(fs::file_size(File()), bytes.size()) << "a load never writes";
    }
    fs::remove(File());
    EXPECT_TRUE(list.Load());
    // A missing file counts as a successful load, with 0 as its file time.
    EXPECT_EQ(list.GetFileTime(), 0);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(NamesOf(list).size(), 3u);
}

TEST_F(WorklistServers, SaveWritesTheLayoutAndAFailedSaveSaysSo)
{
    list.Clear();
    list.Add("Ward Three");
    list.Add("PACS One");
    ASSERT_TRUE(list.Save());
    // The file keeps the order of the Add calls, not that of the definitions.
    EXPECT_EQ(ReadList(File()), (Names{"Ward Three", "PACS One"}));
    EXPECT_NE(list.GetFileTime(), 0);
    // The temporary file's name is the full path with TEMP appended, WorklistServers.CFGTEMP; a
    // finished save leaves none behind.
    EXPECT_FALSE(fs::exists(File().string() + "TEMP"));

    // Nothing can replace a folder of that name: the save fails and says so.
    fs::remove(File());
    // The inner folder keeps the outer one from being empty, so it can be neither replaced nor
    // removed by a simple delete.
    fs::create_directories(File() / "inside");
    EXPECT_FALSE(list.Save());
    EXPECT_TRUE(fs::is_directory(File() / "inside"));
    fs::remove_all(File());
}

TEST_F(WorklistServers, ReloadIfChangedReadsOnlyAChangedFile)
{
    WriteList(File(), {"PACS One"});
    list.Load();
    // This name is the marker: reading the file again would drop it.
    list.Add("Ward Three");  // in memory only
    // TRUE also when there was nothing to read.
    EXPECT_TRUE(list.ReloadIfChanged());
    EXPECT_EQ(NamesOf(list), (Names{"PACS One", "Ward Three"})) << "an unchanged file is not read again";
    // Another workstation writes the shared file later.
    WriteList(File(), {"Archive Two"});
    // The two writes can follow each other so closely that their times are equal. Moving the time
    // on by five seconds makes the change certain to show.
    fs::last_write_time(File(), fs::last_write_time(File()) + std::chrono::seconds(5));
    EXPECT_TRUE(list.ReloadIfChanged());
    EXPECT_EQ(NamesOf(list), (Names{"Archive Two"}));
}

// Each configuration keeps its own selection while the global option is
// off: two workstations (host names in new UTS namespaces) save in turn.
TEST_F(WorklistServers, TwoConfigurationsKeepTwoFiles)
{
    // The test starts its own program again, once per room, and this variable tells the inner run
    // that it is a workstation. The return at the end of the block keeps it from starting further
    // runs.
    if (const char* child = std::getenv("QM_WORKLIST_CHILD")) {
        // The configuration takes its name from the host name, so this also proves that the new
        // host name took effect.
        ASSERT_EQ(std::string(theConfiguration.GetConfigurationName().GetString()), child);
        // The inner run's fixture has set up a root of its own; this points it to the outer run's
        // root, where both files are checked.
        setenv(qm::platform::kDataRootVariable, std::getenv("QM_WORKLIST_ROOT"), 1);
        theConfiguration.m_sharedWorklistServerList = 0;
        list.Clear();
        list.Add(std::string(child) == "ROOM1" ? "PACS One" : "Ward Three");
        ASSERT_TRUE(list.Save());
        return;
    }
    // Creating a namespace needs rights that not every machine grants, so it is tried first with a
    // command that does nothing.
    const auto probe = qm::test::RunCommand({"unshare", "--uts", "true"});
    if (probe.exitCode != 0) {
        if (std::getenv("CI"))
            FAIL() << "no UTS namespace for the two workstations: " << probe.output;
        GTEST_SKIP() << "no UTS namespace: " << probe.output;
    }
    // Resolved here because inside the shell the same link would name the shell's program.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const char* room : {"ROOM1", "ROOM2"}) {
        // The program and the root arrive as $0 and $1, so their paths need no escaping within the
        // command text. The host name changes only inside the namespace, and exec makes the test's
        // exit code that of the command.
        const auto run = qm::test::RunCommand(
            {"unshare", "--uts", "sh", "-c",
             std::string("hostname ") + room + " && QM_WORKLIST_CHILD=" + room + " QM_WORKLIST_ROOT=\"$1\" exec \"$0\" "
                 "--gtest_filter=WorklistServers.TwoConfigurationsKeepTwoFiles",
             self, root.Root().string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The exit code is also 0 when the filter matches no test or the test is skipped; the
        // count shows that one really passed.
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    }
    EXPECT_EQ(ReadList(root.Root() / "Configs" / "ROOM1_WorklistServers.CFG"), (Names{"PACS One"}));
    EXPECT_EQ(ReadList(root.Root() / "Configs" / "ROOM2_WorklistServers.CFG"), (Names{"Ward Three"}));
    EXPECT_FALSE(fs::exists(File()));
}

// A press and release on the row's check box, where the style draws it.
void ClickCheckBox(CListCtrl& listCtrl, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(listCtrl.GetWidget());
    ASSERT_NE(tree, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(tree->topLevelItem(row));
    // The item's rectangle spans all columns, while the check box belongs to the first.
    option.rect.setWidth(tree->columnWidth(0));
    // Without the check indicator feature the style reserves no place for the box and there is no
    // point to click.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = tree->topLevelItem(row)->text(0);
    const QPoint point = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: the left button is held at the press,
        // and none at the release.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

class WorklistServerDialog : public WorklistServers {
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is created.
        qm::platform::ui::EnsureApplication();
        WorklistServers::SetUp();
    }
};

TEST_F(WorklistServerDialog, ClicksChooseTheServersAndOkSavesThem)
{
    WriteList(File(), {"pacs one", "Ward Three"});
    list.Load();
    qm::test::DialogScript script;
    Names rows;
    std::vector<bool> ticks;
    // Runs while DoModal waits. The rows and ticks are read before the first click, so they show
    // the state the dialog opened with.
    script.Add([&](CDialog& shown) {
        auto& dialog = static_cast<CWorklistServerSelectionDlg&>(shown);
        CListCtrl& rowsCtrl = dialog.GetList();
        for (int row = 0; row < rowsCtrl.GetItemCount(); ++row) {
            rows.emplace_back(rowsCtrl.GetItemText(row, 0).GetString());
            ticks.push_back(rowsCtrl.GetCheck(row) != FALSE);
        }
        // Port 108 belongs to Ward Three, so the first row shows the last definition.
        EXPECT_EQ(std::string(rowsCtrl.GetItemText(0, 3).GetString()), "127.0.0.1 (108)");
        ClickCheckBox(rowsCtrl, 0);  // Ward Three off
        ClickCheckBox(rowsCtrl, 1);  // Archive Two on
        // The buttons are picture buttons with their help texts.
        EXPECT_GT(qm::test::WindowColourCount(dialog.GetOkButton(), qm::test::kPluginGreen), 20);
        EXPECT_GT(qm::test::WindowColourCount(dialog.GetCancelButton(), qm::test::kCrossRed), 20);
        EXPECT_STREQ(dialog.GetOkButton().GetHelpText(), "Accept the current settings.");
        EXPECT_STREQ(dialog.GetCancelButton().GetHelpText(), "Do not change anything.");
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/worklist-servers.png"));
        }
        // Comes last because it closes the dialog, and the checks and the picture need it open.
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    CWorklistServerSelectionDlg dialog(list);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Zero left means the step above did run; otherwise its checks would have been passed over
    // silently.
    EXPECT_EQ(script.Left(), 0u);
    // The definitions last first; disabled and storage-only ones left out.
    EXPECT_EQ(rows, (Names{"Ward Three", "Archive Two", "PACS One"}));
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
    // Saved in row order.
    EXPECT_EQ(ReadList(File()), (Names{"Archive Two", "PACS One"}));
}

TEST_F(WorklistServerDialog, UntickingEveryServerSavesAnEmptyFileThatRefillsAndCancelKeepsTheFile)
{
    // There is no file yet, so the list is refilled and the dialog opens with its servers ticked;
    // one click on each row clears them all.
    list.Load();
    qm::test::DialogScript script;
    script.Add([&](CDialog& shown) {
        auto& dialog = static_cast<CWorklistServerSelectionDlg&>(shown);
        for (int row = 0; row < dialog.GetList().GetItemCount(); ++row)
            ClickCheckBox(dialog.GetList(), row);
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    // The second step serves the second dialog, the one that is cancelled.
    script.Add([&](CDialog& shown) {
        auto& dialog = static_cast<CWorklistServerSelectionDlg&>(shown);
        ClickCheckBox(dialog.GetList(), 0);
        qm::test::ClickWindow(dialog.GetCancelButton());
    });
    {
        CWorklistServerSelectionDlg dialog(list);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(ReadList(File()), Names{});
    // A list without names still has a file of 4 bytes, so the size tells it from a missing one
    // and from one with names.
    EXPECT_EQ(fs::file_size(File()), 4u);
    list.Load();
    EXPECT_EQ(Selected(list), (Names{"PACS One", "Archive Two", "Ward Three"}));
    {
        CWorklistServerSelectionDlg dialog(list);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The size is unchanged, so neither the refilled names nor the cancelled click reached the
    // file.
    EXPECT_EQ(fs::file_size(File()), 4u);
    EXPECT_EQ(script.Left(), 0u);
}

TEST_F(WorklistServerDialog, WithoutWorklistServersTheListSaysSo)
{
    DicomServerList none;
    list.SetServerDefinitions(&none);
    qm::test::DialogScript script;
    script.Add([&](CDialog& shown) {
        auto& dialog = static_cast<CWorklistServerSelectionDlg&>(shown);
        ASSERT_EQ(dialog.GetList().GetItemCount(), 1);
        EXPECT_EQ(std::string(dialog.GetList().GetItemText(0, 0).GetString()), "<No Worklist Servers Specified>");
        // A click on the placeholder row must not count as a choice: the saved list below stays
        // empty, without the placeholder's text as a name.
        ClickCheckBox(dialog.GetList(), 0);
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    CWorklistServerSelectionDlg dialog(list);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(ReadList(File()), Names{});
}

}  // namespace
}  // namespace worklist_server_list_test

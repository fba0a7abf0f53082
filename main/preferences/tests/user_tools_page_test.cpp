// The user tools page: menu entries by their check boxes, and the link list
// edited in place (typing into the add row, clearing a link), imported from a
// file with CR-LF line ends, repeats in other letter case, blank lines and a
// 5,000-character line, and saved in row order; also the import's fuzz
// target over its seeds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include "page_files_fixture.h"
#include "platform/ui/file_dialog.h"
#include "preferences/links_file.h"
#include "preferences/pages/pref_page_interface_advanced_user_tools.h"

namespace user_tools_page_test {
namespace {

extern "C" int FuzzLinksImport(const uint8_t* data, size_t size);

using namespace qm::test;
using UserToolsPageTest = PageFilesTest;
using P = CPrefPageInterface_AdvancedUserTools;

QTreeWidget* Tree(CWnd& list) { return qobject_cast<QTreeWidget*>(list.GetWidget()); }

std::vector<std::string> Rows(CWnd& list)
{
    std::vector<std::string> rows;
    QTreeWidget* tree = Tree(list);
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        rows.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return rows;
}

void ClickRow(CWnd& list, int row)
{
    QTreeWidget* tree = Tree(list);
    ASSERT_NE(tree, nullptr);
    const QPoint centre = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), tree->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// Selects the row, opens its label editor with F2, replaces the text by
// typing and ends with Enter, as a user edits in place.
void EditRow(CWnd& list, int row, const std::string& text)
{
    QTreeWidget* tree = Tree(list);
    // A click on the selected row would start an edit of its own.
    if (tree->currentItem() != tree->topLevelItem(row))
        ClickRow(list, row);
    tree->setFocus();
    PressKey(tree, Qt::Key_F2);
    // The editor of an earlier edit may still wait for its deletion, hidden.
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : tree->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr) << "no label editor";
    PressKey(editor, Qt::Key_A, "", Qt::ControlModifier);
    PressKey(editor, Qt::Key_Delete);
    TypeText(editor, text);
    PressKey(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

TEST_F(UserToolsPageTest, LinksTypedIntoTheAddRowAndClearedOnesAreSavedInRowOrder)
{
    RunDialog([&](CPreferencesDlg& shown) {
        CWnd& list = Item(shown, P::IDD, P::IDC_LINK_LIST);
        // Links are off in the fixture: the list waits disabled.
        EXPECT_FALSE(list.IsWindowEnabled());
        ClickButton(Item(shown, P::IDD, P::IDC_LINKS));
        ASSERT_TRUE(list.IsWindowEnabled());
        EXPECT_EQ(Rows(list), (std::vector<std::string>{P::kAddRowText}));
        EditRow(list, 0, "https://example.org");
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"https://example.org", P::kAddRowText}));
        EditRow(list, 1, "  /srv/share ");
        EditRow(list, 2, "doomed");
        EXPECT_EQ(Rows(list).size(), 4u);
        // Only blanks left: the row goes.
        EditRow(list, 2, "   ");
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"https://example.org", "  /srv/share ", P::kAddRowText}));
        ClickButton(shown.GetOkButton());
    });
    // Saved as typed, blanks included.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 83=1", "shared 84=['https://example.org', '  /srv/share ']"}));
}

TEST_F(UserToolsPageTest, ImportedLinksSkipBlanksAndRepeatsInOtherLetterCase)
{
    const std::string file = (root.Root() / "links.txt").string();
    const std::string longLine(5000, 'L');
    std::ofstream(file, std::ios::binary) << "https://Example.org/A\r\n\r\n   \r\nHTTPS://EXAMPLE.ORG/a\r\n  /srv/x  \r\n"
                                          << longLine << "\r\n/srv/X\r\n";
    SetFileDialogHook([&](QFileDialog& files) {
        files.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(files).accept();
    });
    RunDialog([&](CPreferencesDlg& shown) {
        ClickButton(Item(shown, P::IDD, P::IDC_LINKS));
        CWnd& list = Item(shown, P::IDD, P::IDC_LINK_LIST);
        EditRow(list, 0, "/srv/x");
        ClickButton(Item(shown, P::IDD, P::IDC_IMPORT_LINKS));
        const auto rows = Rows(list);
        // The long line gives pieces of 2047, 2047 and 906 characters.
        EXPECT_EQ(rows, (std::vector<std::string>{"/srv/x", "https://Example.org/A", std::string(906, 'L'),
                                                  std::string(2047, 'L'), P::kAddRowText}));
        ClickButton(shown.GetOkButton());
    });
    SetFileDialogHook(nullptr);
    EXPECT_EQ(theConfiguration.m_links.GetSize(), 4);
}

TEST_F(UserToolsPageTest, MenuEntriesFollowTheirCheckBoxes)
{
    struct Row {
        UINT id;
        const char* expected;
    } rows[] = {
        {P::IDC_DATA_CORRECTION, "computer 100=0"}, {P::IDC_REPORT_GENERATOR, "computer 129=0"},
        {P::IDC_AUTO_MATCH_LIST, "computer 152=0"}, {P::IDC_MONITOR_TEST_PATTERN, "shared 72=0"},
        {P::IDC_IMAGE_IMPORT, "shared 78=0"},       {P::IDC_IMAGE_DESKTOP, "shared 126=0"},
    };
    for (const Row& row : rows) {
        RunDialog([&](CPreferencesDlg& shown) {
            ClickButton(Item(shown, P::IDD, row.id));
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), (std::set<std::string>{row.expected})) << row.id;
        fs::copy_file(Baseline("computer"), root.computerFile, fs::copy_options::overwrite_existing);
        fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
        Load();
    }
}

TEST(LinksFile, PiecesOfLongLinesAndTheFuzzTargetsSeeds)
{
    TempFolder folder{"qm-links"};
    const std::string file = (folder.path() / "links.txt").string();
    std::ofstream(file, std::ios::binary) << std::string(4100, 'x') << "\n\r\n a \rb\n";  // the carriage return goes, the blank stays
    const auto links = ReadLinksFile(file.c_str());
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].GetLength(), 2047);
    EXPECT_EQ(links[1].GetLength(), 2047);
    EXPECT_STREQ(links[2].GetString(), "xxxxxx");
    EXPECT_STREQ(links[3].GetString(), "a b");
    EXPECT_TRUE(ReadLinksFile((folder.path() / "missing").c_str()).empty());
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QM_FUZZ_CORPUS_DIR) / "fuzz_links_import")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(FuzzLinksImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

}  // namespace
}  // namespace user_tools_page_test

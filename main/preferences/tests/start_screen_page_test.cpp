// The startup message page: the file typed or browsed for, stored trimmed;
// a missing file refuses OK only while the message is switched on, with the
// values stored before the refusal.
#include <gtest/gtest.h>

#include <QFileDialog>

#include "page_files_fixture.h"
#include "platform/ui/file_dialog.h"
#include "preferences/pages/pref_page_interface_html_start_screen.h"

namespace start_screen_page_test {
namespace {

using namespace qm::test;
using StartScreenPageTest = PageFilesTest;
using P = CPrefPageInterface_HTMLStartScreen;

// Gives the edit the keyboard focus before sending the keys, as a click would. The widget is used
// without a null check, so the control must already have one.
void Type(CWnd& edit, const std::string& text)
{
    edit.GetWidget()->setFocus();
    TypeText(edit.GetWidget(), text);
}

TEST_F(StartScreenPageTest, AnExistingFileIsStoredTrimmed)
{
    const std::string page = (root.Root() / "start.htm").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // dialog looks for the file.
    std::ofstream(page) << "<html>Welcome</html>";
    RunDialog([&](CPreferencesDlg& shown) {
        EXPECT_FALSE(Item(shown, P::IDD, P::IDC_FILE).IsWindowEnabled());
        ClickButton(Item(shown, P::IDD, P::IDC_SHOW_MESSAGE));
        EXPECT_TRUE(Item(shown, P::IDD, P::IDC_FILE).IsWindowEnabled());
        // Two blanks before and one after the path; the stored value below must equal the bare
        // path.
        Type(Item(shown, P::IDD, P::IDC_FILE), "  " + page + " ");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 81=1", "shared 82=" + page}));
}

TEST_F(StartScreenPageTest, AMissingFileRefusesOnlyWhileTheMessageIsOn)
{
    const std::string missing = (root.Root() / "gone.htm").string();
    const INT_PTR refused = RunDialog([&](CPreferencesDlg& shown) {
        ClickButton(Item(shown, P::IDD, P::IDC_SHOW_MESSAGE));
        Type(Item(shown, P::IDD, P::IDC_FILE), missing);
        ClickButton(shown.GetOkButton());
        // ASSERT rather than EXPECT, because boxes[0] is read next; a failure leaves only this
        // lambda, not the whole test.
        ASSERT_EQ(root.boxes.size(), 1u);
        EXPECT_EQ(root.boxes[0], "Invalid Startup Message File Specified: The specified HTML startup message file "
                                 "does not exist.  Please check the filename and then retry the operation.");
        // The refused OK must leave this same dialog running, since the steps below go on using
        // it.
        EXPECT_EQ(RunningDialog<CPreferencesDlg>(), &shown);
        // Stored before the check.
        EXPECT_EQ(theConfiguration.m_showHtmlStartScreen, 1);
        EXPECT_STREQ(theConfiguration.m_htmlStartScreenFile.GetString(), missing.c_str());
        // Switched off, the same file is accepted without a word.
        ClickButton(Item(shown, P::IDD, P::IDC_SHOW_MESSAGE));
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(refused, IDOK);
    EXPECT_EQ(root.boxes.size(), 1u);
    // The flag went on and off again, so entry 81 is back at its baseline and only the path
    // differs.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 82=" + missing}));
}

TEST_F(StartScreenPageTest, BrowsingPutsTheChosenFileInTheEdit)
{
    const std::string page = (root.Root() / "chosen.html").string();
    std::ofstream(page) << "<html/>";
    std::string offered;
    // The hook holds references to this test's locals, so it is cleared below before they go out
    // of scope.
    SetFileDialogHook([&](QFileDialog& files) {
        offered = files.nameFilters().join(";").toStdString();
        files.selectFile(QString::fromStdString(page));
        // QFileDialog declares accept() protected; through QDialog it is public, and the virtual
        // call still runs the file dialog's own version.
        static_cast<QDialog&>(files).accept();
    });
    RunDialog([&](CPreferencesDlg& shown) {
        ClickButton(Item(shown, P::IDD, P::IDC_SHOW_MESSAGE));
        ClickButton(Item(shown, P::IDD, P::IDC_BROWSE));
        CString text;
        Item(shown, P::IDD, P::IDC_FILE).GetWindowText(text);
        EXPECT_STREQ(text.GetString(), page.c_str());
        ClickButton(shown.GetOkButton());
    });
    SetFileDialogHook(nullptr);
    // The filters were joined into one string, so a single search covers them all.
    EXPECT_NE(offered.find("*.html"), std::string::npos) << offered;
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 81=1", "shared 82=" + page}));
}

}  // namespace
}  // namespace start_screen_page_test

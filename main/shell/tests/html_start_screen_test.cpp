// The start-up message: when it shows, accepting and quitting, and a file
// that cannot be shown. QM_SHELL_DOC_DIR=docs writes docs/startup-message.png.
#include "shell/html_start_screen_dlg.h"

#include <QTextBrowser>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "platform/ui/ui_application.h"
#include "shell_test_support.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a real page in a temporary folder. The start screen settings live in the global
// configuration, so a test sets them through Configure and TearDown puts them back.
class StartScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        page = folder.path() / "Startup.HTM";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test opens it.
        std::ofstream(page) << "<html><body><h1>Staff notice</h1><p>The panoramic unit in room 2 is serviced "
                               "on Friday; please use room 3.</p></body></html>";
    }
    void TearDown() override
    {
        // The configuration outlives the fixture; left alone, it would point later tests at a page
        // whose folder is gone.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_showHtmlStartScreen = 0;
            f.m_htmlStartScreenFile.Empty();
        });
    }
    void Configure(int show, const fs::path& file)
    {
        theConfiguration.Change([show, &file](CProgramConfigurationFields& f) {
            f.m_showHtmlStartScreen = show;
            f.m_htmlStartScreenFile = file.c_str();
        });
    }

    qm::test::TempFolder folder{"start-screen"};
    fs::path page;
};

TEST_F(StartScreen, AcceptingGoesOn)
{
    Configure(1, page);
    bool shown = false;
    // Registered before RunHtmlStartScreen, which does not return until the dialog has been
    // answered.
    shell_test::WhenDialogShown("Startup Message", [&shown](CDialog& dialog) {
        auto& screen = dynamic_cast<CHTMLStartScreenDlg&>(dialog);
        // The browser is checked for null before its text is read. toPlainText drops the tags, so
        // the heading is found as plain words.
        shown = screen.GetBrowser().GetBrowser() &&
                screen.GetBrowser().GetBrowser()->toPlainText().contains("Staff notice");
        if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/startup-message.png"));
        }
        shell_test::Click(screen.GetAcceptButton());
    });
    EXPECT_TRUE(RunHtmlStartScreen());
    // Set only inside the handler, so this also proves that the dialog came up.
    EXPECT_TRUE(shown);
}

TEST_F(StartScreen, QuittingEndsTheStart)
{
    Configure(1, page);
    shell_test::WhenDialogShown("Startup Message", [](CDialog& dialog) {
        shell_test::Click(dynamic_cast<CHTMLStartScreenDlg&>(dialog).GetQuitButton());
    });
    EXPECT_FALSE(RunHtmlStartScreen());
}

// With the switch off the page exists; with it on the file is missing. Both go on with the start
// and raise no message box.
TEST_F(StartScreen, SwitchedOffOrWithoutItsFileNothingShows)
{
    shell_test::MessageBoxes boxes;
    Configure(0, page);
    EXPECT_TRUE(RunHtmlStartScreen());
    Configure(1, folder.path() / "Missing.HTM");
    EXPECT_TRUE(RunHtmlStartScreen());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StartScreen, AFileThatCannotBeShownWarnsAndGoesOn)
{
    shell_test::MessageBoxes boxes;
    // Opened directly, because RunHtmlStartScreen passes over a missing file without showing the
    // dialog. No button is clicked here: DoModal must come back with IDOK by itself, after the
    // warning.
    CHTMLStartScreenDlg dialog;
    dialog.file = (folder.path() / "Missing.HTM").c_str();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(boxes.Saw("RIZadiriv"));
}

}  // namespace

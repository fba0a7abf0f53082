// The general, retake reason, document template and real-time filter pages
// of "Images And Image Handling": each control goes to exactly its field
// (read back by the layouts' python reader), overwriting modified images is
// asked about once when newly chosen, the large-image size has a floor of
// 100, a start-up filter no longer installed is stored empty, the document
// folder controls follow the naming choice, the word processor is found by a
// bounded search, and a rules file that cannot be written is reported.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>

#include <fstream>

#include "capture/iadll_rules.h"
#include "capture/iadll_rules_dlg.h"
#include "image_pages_support.h"
#include "platform/ui/file_dialog.h"
#include "preferences/pages/pref_page_image_document_templates.h"
#include "preferences/pages/pref_page_image_retake_reasons.h"
#include "preferences/pages/pref_page_image_rtfs.h"
#include "preferences/pages/pref_page_images_general.h"
#include "preferences/word_processor_search.h"

namespace image_handling_pages_test {
namespace {

using namespace qm::test;
using G = CPrefPageImagesGeneral;
using R = CPrefPageImageRetakeReasons;
using T = CPrefPageImageDocumentTemplates;
using F = CPrefPageImageRTFs;

// Tests compare this whole with an entry of root.boxes, so the title before the colon, the double
// spaces and the blank line before the last question all count.
const char* const kOverwriteQuestion =
    "Modified Image Saving: You selected to overwrite existing images instead of creating derivative images in the "
    "General Image Preferences.  This option will resave modified images into the original image file instead of "
    "creating new instances of images.  Overwriting images is only recommended for organizations that want to keep "
    "their image database to a minimum.  This option is not recommended for large scale, multiple site "
    "organizations, or organizations that forward to other locations/servers.\n\nAre you sure you want to enable "
    "overwriting of modified images?";

// Each row starts from the baseline, works one page's controls, presses OK and then compares the
// whole set of changed fields, so a control that also writes a neighbour's field fails just as one
// that writes nothing. An entry names the store, the field number and the new value: "shared
// 74=2". The last rows pin the floor of the large dimension: 150 is kept as typed, while 0, 99 and
// an empty box are all stored as 100.
TEST_F(PageFilesTest, ImageHandlingPagesEachControlChangesExactlyItsField)
{
    // Static, so that the captureless lambdas in the table can call it.
    static const auto Tick = [](CPreferencesDlg& d, int page, UINT id) { TickBox(Item(d, page, id)); };
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        // The complete expected difference from the baseline; being a set, it does not depend on
        // the order in which the fields are read back.
        std::set<std::string> changes;
    } cases[] = {
        {"derivative images", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, G::IDD, G::IDC_MODIFIED_SAVING), 2); },
         {"shared 74=2"}},
        {"never save labels", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, G::IDD, G::IDC_LABEL_SAVING), 0); },
         {"shared 76=0"}},
        {"manual save", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_MANUAL_SAVE); }, {"shared 168=1"}},
        {"stamps, then background downloads",
         [](CPreferencesDlg& d) {
             // The download box starts disabled and is enabled by the stamps box, so the stamps
             // have to be ticked first. That is why this row expects two fields.
             EXPECT_FALSE(Item(d, G::IDD, G::IDC_DOWNLOAD_IN_BACKGROUND).IsWindowEnabled());
             Tick(d, G::IDD, G::IDC_USE_STAMPS);
             EXPECT_TRUE(Item(d, G::IDD, G::IDC_DOWNLOAD_IN_BACKGROUND).IsWindowEnabled());
             Tick(d, G::IDD, G::IDC_DOWNLOAD_IN_BACKGROUND);
         },
         {"computer 208=1", "computer 228=1"}},
        {"many images warning", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_WARN_MANY_IMAGES); },
         {"computer 200=1"}},
        {"multi-threading off", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_MULTI_THREADED); },
         {"computer 198=0"}},
        {"import prompt", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_IMPORT_PROMPT); }, {"computer 262=1"}},
        {"import validation", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_IMPORT_VALIDATE); }, {"shared 205=1"}},
        {"import ID updating", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_IMPORT_UPDATE_IDS); },
         {"shared 206=1"}},
        {"save after capture", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_SAVE_AFTER_CAPTURE); },
         {"shared 185=1"}},
        {"endo primary", [](CPreferencesDlg& d) { Tick(d, G::IDD, G::IDC_ENDO_PRIMARY); }, {"computer 251=1"}},
        {"retake reasons required", [](CPreferencesDlg& d) { Tick(d, R::IDD, R::IDC_REQUIRE_REASONS); },
         {"shared 163=1"}},
        {"custom retake reasons", [](CPreferencesDlg& d) { Tick(d, R::IDD, R::IDC_CUSTOM_REASONS); },
         {"shared 164=1"}},
        {"documents in a folder, trimmed",
         [](CPreferencesDlg& d) {
             // The folder box is disabled until saving in a folder is chosen, so that button has
             // to be clicked before anything is typed.
             EXPECT_FALSE(Item(d, T::IDD, T::IDC_FOLDER).IsWindowEnabled());
             ClickButton(Item(d, T::IDD, T::IDC_SAVE_IN_FOLDER));
             for (UINT id : {T::IDC_FOLDER_LABEL, T::IDC_FOLDER, T::IDC_CHOOSE_FOLDER, T::IDC_FORMAT_LABEL,
                             T::IDC_FORMAT_FIRST, T::IDC_FORMAT_LAST})
                 EXPECT_TRUE(Item(d, T::IDD, id).IsWindowEnabled()) << id;
             Retype(Item(d, T::IDD, T::IDC_FOLDER), "  /srv/documents ");
             // The format buttons have consecutive IDs and are stored as the offset from the first
             // one: the third button, FIRST + 2, gives 217=2.
             ClickButton(Item(d, T::IDD, T::IDC_FORMAT_FIRST + 2));
         },
         {"computer 214=/srv/documents", "computer 215=0", "computer 217=2"}},
        {"disabled folder still stored",
         [](CPreferencesDlg& d) {
             ClickButton(Item(d, T::IDD, T::IDC_SAVE_IN_FOLDER));
             Retype(Item(d, T::IDD, T::IDC_FOLDER), "/srv/kept");
             // Going back to the temporary file disables the folder box and returns the naming
             // choice to its baseline value, so field 215 is not among the changes. The folder
             // typed before that is still saved.
             ClickButton(Item(d, T::IDD, T::IDC_TEMPORARY_FILE));
             EXPECT_FALSE(Item(d, T::IDD, T::IDC_FOLDER).IsWindowEnabled());
         },
         {"computer 214=/srv/kept"}},
        {"word processor, trimmed",
         [](CPreferencesDlg& d) { Retype(Item(d, T::IDD, T::IDC_WORD), " /usr/bin/soffice "); },
         {"computer 216=/usr/bin/soffice"}},
        {"large images off", [](CPreferencesDlg& d) { Tick(d, T::IDD, T::IDC_LARGE_IMAGES); }, {"computer 218=0"}},
        {"filters on colour", [](CPreferencesDlg& d) { Tick(d, F::IDD, F::IDC_ON_COLOR); }, {"computer 225=1"}},
        {"filters on large", [](CPreferencesDlg& d) { Tick(d, F::IDD, F::IDC_ON_LARGE); }, {"computer 226=1"}},
        {"large dimension 150",
         [](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_LARGE_DIMENSION), "150"); }, {"computer 227=150"}},
        {"large dimension 0", [](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_LARGE_DIMENSION), "0"); },
         {"computer 227=100"}},
        {"large dimension 99", [](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_LARGE_DIMENSION), "99"); },
         {"computer 227=100"}},
        {"large dimension empty", [](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_LARGE_DIMENSION), ""); },
         {"computer 227=100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the fields changed by the row before would turn up in this row's set.
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kImagesCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        // No row picks entry 1 of the modified image list, the overwriting choice, so pressing OK
        // must not bring up a question or a report.
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(PageFilesTest, ImageHandlingPagesAskOnceAboutOverwritingModifiedImages)
{
    // No keeps the dialog open with the choice already in the store.
    root.answer = IDNO;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        // Entry 1 is overwriting, the choice that makes OK ask first.
        ChooseByKeys(Item(shown, G::IDD, G::IDC_MODIFIED_SAVING), 1);
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        // Answering No keeps the dialog open but does not take the choice back: the configuration
        // in memory already holds 1.
        EXPECT_EQ(theConfiguration.m_modifiedImageSaving, 1);
        ASSERT_EQ(root.boxes, std::vector<std::string>{kOverwriteQuestion});
        // Yes the second time, and it is not asked a third.
        root.answer = IDYES;
        // The choice still counts as new after the No, so this OK asks again; with Yes it goes
        // through and the dialog can end.
        ClickButton(shown.GetOkButton());
    });
    // One question for each of the two OK clicks.
    EXPECT_EQ(root.boxes.size(), 2u);
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 74=1"}));
    // Opened with it already chosen: not asked.
    Load();
    // Boxes pile up from one dialog to the next; the two from above would make the check below
    // fail.
    root.boxes.clear();
    const INT_PTR result = RunDialog([](CPreferencesDlg& shown) { ClickButton(shown.GetOkButton()); });
    EXPECT_EQ(result, IDOK);
    // The answer is still IDYES, so a question asked by mistake would be accepted and the result
    // would be IDOK all the same. This check is the one that would notice it.
    EXPECT_TRUE(root.boxes.empty());
}

TEST_F(PageFilesTest, ImageHandlingPagesStoreAStartupFilterNoLongerInstalledEmpty)
{
    // Set in the configuration directly, to stand for a name saved earlier that matches no
    // installed filter.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_realTimeFilterText = "Gone Filter"; });
    RunDialog([](CPreferencesDlg& shown) {
        CString text;
        // The list shows its fallback entry for the unknown name. OK is then pressed without
        // touching the control, so the stored name is replaced by saving the page alone.
        Item(shown, F::IDD, F::IDC_STARTUP_FILTER).GetWindowText(text);
        EXPECT_STREQ(text.GetString(), "<Previously Selected>");
        ClickButton(shown.GetOkButton());
    });
    // The baseline's empty name again, not "Gone Filter".
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
}

TEST_F(PageFilesTest, ImageHandlingPagesWriteTheRulesAtOnceAndReportAFailedWrite)
{
    // Removed first, so that finding the file later proves it was written by this run.
    const fs::path rules = root.Configs() / "IADLLRules.DAT";
    fs::remove(rules);
    // Written by the button, whatever the dialog's result.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        // Set up before the click, because the rules dialog opens from that click and needs
        // someone to press its OK.
        WhenShown<CIADLLRulesDlg>([](CIADLLRulesDlg& dialog) { ClickButton(*dialog.GetDlgItem(IDOK)); });
        ClickButton(Item(shown, F::IDD, F::IDC_EDIT_RULES));
        // Checked while the preferences dialog is still open and before Cancel, so the write can
        // be due only to the rules button.
        EXPECT_TRUE(fs::exists(rules));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
    // Done while the folder is still writable; the file's absence at the end then shows that the
    // failed write left nothing behind.
    fs::remove(rules);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        {
            // The inner block ends this object's life before Cancel is clicked, so the read-only
            // state covers just the attempt to write the rules.
            ReadOnlyFolder unwritable(root.Configs());
            WhenShown<CIADLLRulesDlg>([](CIADLLRulesDlg& dialog) { ClickButton(*dialog.GetDlgItem(IDOK)); });
            ClickButton(Item(shown, F::IDD, F::IDC_EDIT_RULES));
        }
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_FALSE(fs::exists(rules));
    // Beside the store's own words on the folder, the one report of the lost rules.
    std::vector<std::string> reports;
    // Searching backwards from position 0 can match only at the start, so this skips the boxes
    // that begin with the store's own title and keeps the rest.
    for (const auto& box : root.boxes)
        if (box.rfind("Read/Write Permission Error: ", 0) != 0)
            reports.push_back(box);
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(root.boxes);
    // The report names the full path and ends with the system's reason for the failure.
    EXPECT_EQ(reports[0], "Unable To Save: The file '" + rules.string() + "' could not be written.  Permission denied")
        << root.boxes[0];
}

TEST_F(PageFilesTest, ImageHandlingPagesFindTheWordProcessorByABoundedSearch)
{
    // A loop of links, an unreadable folder and the program deep inside.
    const fs::path tree = root.Root() / "programs";
    fs::create_directories(tree / "a" / "b" / "c" / "d");
    // The link points back to the top, so a walk that follows links could go on through
    // a/loop/a/loop without end.
    fs::create_directory_symlink(tree, tree / "a" / "loop");
    fs::create_directories(tree / "closed");
    // With mode 0 an ordinary user cannot list this folder; the search has to get past it and
    // still reach the program.
    chmod((tree / "closed").c_str(), 0);
    const fs::path program = tree / "a" / "b" / "c" / "d" / "soffice";
    std::ofstream(program) << "#!/bin/sh\n";
    chmod(program.c_str(), 0755);
    // Confines the search to this tree, so the result does not depend on what is installed on the
    // machine.
    qm::preferences::SetWordProcessorSearchRoots({tree.string()});
    root.answer = IDYES;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        ClickButton(Item(shown, T::IDD, T::IDC_SEARCH_WORD));
        ClickButton(shown.GetOkButton());
    });
    // A successful search shows the question and nothing more; the path it found goes into the
    // field and is saved by OK.
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Search For Microsoft Word: Searching for Microsoft Word may take "
                                                   "some time to complete.  Are you sure you want to do an automated "
                                                   "search?"});
    EXPECT_EQ(Changes(), (std::set<std::string>{"computer 216=" + program.string()}));

    // Nothing to find: the warning, and the path stays as it was.
    Reset();
    root.answer = IDYES;
    // The link loop and the closed folder stay, so this search has to come to an end without a
    // match to stop it.
    fs::remove(program);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        ClickButton(Item(shown, T::IDD, T::IDC_SEARCH_WORD));
        ClickButton(shown.GetOkButton());
    });
    // The confirmation comes first and the warning second; stopping here on a wrong count protects
    // the index below.
    ASSERT_EQ(root.boxes.size(), 2u);
    EXPECT_EQ(root.boxes[1], "Unable to Find Microsoft Word: The Microsoft Word application could not be found!");
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
    // Opened again because a recursive delete of the tree could not list the folder with mode 0.
    chmod((tree / "closed").c_str(), 0755);
    // The roots are held outside this test, so they are put back to an empty list for the tests
    // that follow.
    qm::preferences::SetWordProcessorSearchRoots({});
}

TEST_F(PageFilesTest, ImageHandlingPagesChooseTheWordProcessorFromAnEmptyPathAsWinword)
{
    // Without an extension, as programs are here: taken as it is.
    const fs::path program = root.Root() / "writer";
    std::ofstream(program) << "#!/bin/sh\n";
    chmod(program.c_str(), 0755);
    QStringList proposed;
    // Plays the user in the file dialog: it notes what was preselected before choosing another
    // file, since selecting would replace the proposal.
    SetFileDialogHook([&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles();
        dialog.selectFile(QString::fromStdString(program.string()));
        // QFileDialog makes accept protected while QDialog has it public; through the base the
        // virtual call still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        ClickButton(Item(shown, T::IDD, T::IDC_CHOOSE_WORD));
        ClickButton(shown.GetOkButton());
    });
    // The hook refers to locals of this test, so it must not outlive them.
    SetFileDialogHook(nullptr);
    ASSERT_EQ(proposed.size(), 1);
    // Only the end is compared, because the folder in front of the proposed name is not what this
    // test is about.
    EXPECT_TRUE(proposed[0].endsWith("Winword.EXE")) << proposed[0].toStdString();
    // The chosen path is stored exactly, with no extension added to "writer".
    EXPECT_EQ(Changes(), (std::set<std::string>{"computer 216=" + program.string()}));
}

}  // namespace
}  // namespace image_handling_pages_test

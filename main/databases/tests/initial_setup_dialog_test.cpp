// The set-up dialog in both modes, driven by real clicks and typing,
// offscreen, over a data root of its own: the titles and headings with the
// program's name, the pages each mode asks the preference page makers for,
// a refusing page that keeps the dialog open with nothing saved, and the
// heading alone (with the folder question in database mode) while no page
// is registered. QM_DATABASES_DOC_DIR=docs writes docs/initial-setup.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "configuration/select_directory_dlg.h"
#include "databases/initial_setup_dlg.h"
#include "databases/pref_page.h"
#include "platform/known_folders.h"
#include "platform/ui/button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"
#include "utility_ui/message_box.h"

namespace {

// Holds the class name of each test page asked to save, in call order. The dialog makes the pages
// itself through the registered makers, so they report here instead of to the test; SetUp empties
// it.
std::vector<std::string> g_saves;

// A preference page as the preferences library makes them: a check box
// whose state it stores into the configuration, or a refusal with its own
// message.
class TestPage : public COCTRLPScrollableOptionsDialog {
public:
    // The class name is kept in templateName and serves three ends: the entry in g_saves, the
    // header's title and the value SaveOptions stores.
    TestPage(const char* className, CWnd* parent, BOOL refuses)
        : COCTRLPScrollableOptionsDialog(2000, parent), m_refuses(refuses)
    {
        templateName = className;
    }
    BOOL SaveOptions() override
    {
        // Recorded before the refusal is looked at, so a page that refuses still leaves its entry
        // and a test can see that it was asked.
        g_saves.push_back(templateName.GetString());
        if (m_refuses) {
            OSPMessageBoxWarning("Invalid Setting", "%s", "The database folder does not exist.");
            return FALSE;
        }
        // Every test page writes its own name into the same field, so the field ends up naming the
        // page saved last: CPrefPageInterface followed by CPrefPagePrint leaves "CPrefPagePrint".
        const CString name = templateName;
        theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_exportFileNameBase = name; });
        return TRUE;
    }
    void InitHeader(COCTRLPInformationBox* box) override { box->SetTexts(templateName, "Settings of this topic."); }

protected:
    void CreateControls() override
    {
        m_check.Create("Use this option", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 8, 260, 28),
                       this, 2001);
        // The page sets only its size. SWP_NOMOVE makes the two zeros count for nothing, so the
        // position stays as it was.
        SetWindowPos(nullptr, 0, 0, 300, 40, SWP_NOMOVE | SWP_NOZORDER);
    }

private:
    BOOL m_refuses;
    CButton m_check;
};

// What the note maker was handed on its latest call, with `made` counting the calls over the life
// of the object.
struct NoteArguments {
    std::string title, text;
    COLORREF colour = 0;
    BOOL first = FALSE, second = FALSE;
    CWnd* parent = nullptr;
    int made = 0;
};

// Stands in for the note page: the title goes to the header box, the text to a label, and it
// always agrees to save, so it never holds the dialog open.
class NotePage : public COCTRLPScrollableOptionsDialog {
public:
    NotePage(const char* title, const char* text, CWnd* parent)
        : COCTRLPScrollableOptionsDialog(2010, parent), m_text(text)
    {
        templateName = "CPrefPageNote";
        m_title = title;
    }
    BOOL SaveOptions() override { return TRUE; }
    void InitHeader(COCTRLPInformationBox* box) override { box->SetTexts(m_title, ""); }

protected:
    void CreateControls() override
    {
        m_label.Create(m_text, WS_CHILD | WS_VISIBLE, CRect(10, 6, 560, 46), this, 2011);
        SetWindowPos(nullptr, 0, 0, 570, 52, SWP_NOMOVE | SWP_NOZORDER);
    }

private:
    CString m_title, m_text;
    CStatic m_label;
};

// The maker keeps a reference to `seen`, so `seen` must live as long as dialogs are made with this
// maker. TearDown drops the maker along with the others.
void RegisterNote(NoteArguments& seen)
{
    RegisterPrefPageNote([&seen](LPCTSTR title, LPCTSTR text, COLORREF colour, BOOL first, BOOL second,
                                 CWnd* parent) -> COCTRLPScrollableOptionsDialog* {
        // The whole record is replaced, but the right-hand side is built first and so still reads
        // the old count: two dialogs take `made` from 0 to 1 to 2. Title and text must not be
        // null, as they become std::string.
        seen = {title, text, colour, first, second, parent, seen.made + 1};
        return new NotePage(title, text, parent);
    });
}

void RegisterPage(const char* className, BOOL refuses = FALSE)
{
    // The maker runs later than this call, so it captures a string of its own rather than the
    // caller's pointer.
    const std::string name = className;
    RegisterPrefPage(className, [name, refuses](CWnd* parent) -> COCTRLPScrollableOptionsDialog* {
        return new TestPage(name.c_str(), parent, refuses);
    });
}

// Finds the active modal window and turns the handle stored in its Qt property back into the CWnd
// object. The result is null when nothing is modal and also when the modal window is of another
// class, so callers can use it to ask which dialog is on top.
template <typename Dialog>
Dialog* RunningDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
    return dynamic_cast<Dialog*>(CWnd::FromHandle(handle));
}

void ClickButton(CWnd& button)
{
    qm::test::Click(button, CPoint(button.GetWidget()->width() / 2, button.GetWidget()->height() / 2));
}

// Runs the set-up dialog modally with `act` inside it; DoModal's result.
INT_PTR RunModal(CInitialSettupDlg& dialog, const std::function<void(CInitialSettupDlg&)>& act)
{
    // Tells whether `act` really ran; without it, expectations inside `act` could be skipped and
    // the test would still pass.
    bool acted = false;
    // The look after `act` goes with this run: a dialog whose loop returned
    // before it came is not looked at again (nor the next one made in its place).
    QObject run;
    // Queued before DoModal because that call blocks: the timer can fire only once the dialog's
    // own event loop is turning. With `run` as its context, it is dropped when this function
    // returns.
    QTimer::singleShot(0, &run, [&] {
        acted = RunningDialog<CInitialSettupDlg>() == &dialog;
        if (acted)
            act(dialog);
        // Queued only after `act` is done. If the dialog is still the active one by then, `act`
        // failed to close it; that is reported and the dialog is cancelled, so the test fails
        // instead of hanging in DoModal.
        QTimer::singleShot(0, &run, [&dialog] {
            if (RunningDialog<CInitialSettupDlg>() == &dialog) {
                ADD_FAILURE() << "the set-up dialog stayed open";
                dialog.EndDialog(IDCANCEL);
            }
        });
    });
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(acted);
    return result;
}

// Clicks the button and runs `act` inside the folder dialog it opens;
// FALSE when none opened.
bool WithFolderDialog(CWnd& button, const std::function<void(CSelectDirectoryDlg&)>& act)
{
    bool acted = false;
    // The look is queued before the click, since the folder dialog holds the click until it
    // closes. With no folder dialog the timer may fire after this function has returned, so the
    // early return has to come before any use of `acted` or `act`, which are captured by
    // reference.
    QTimer::singleShot(0, [&] {
        CSelectDirectoryDlg* folder = RunningDialog<CSelectDirectoryDlg>();
        if (!folder)
            return;
        acted = true;
        // `act` has to close the folder dialog itself; nothing here ends it afterwards.
        act(*folder);
    });
    ClickButton(button);
    return acted;
}

class InitialSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Must come before the configuration is read, so that the file paths taken below lie under
        // this test's own temporary folder.
        qm::platform::SetDataRootOverride(root.path().string());
        // Message boxes are answered here and kept as "caption: text", the form the tests compare
        // with. The hook holds `this`, so TearDown has to remove it before the fixture is gone.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return boxAnswer;
        });
        ClearPrefPageMakers();
        g_saves.clear();
        // theConfiguration is shared by the whole process, so every test begins by reading it anew
        // from a path that does not exist; that read is expected to return TRUE.
        ASSERT_TRUE(theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE));
        // Emptied after the read above, so a message raised by it does not count towards a test's
        // own boxes.
        boxes.clear();
        computerFile = theConfiguration.GetConfigurationFilePath().GetString();
        sharedFile = theConfiguration.GetSharedConfigurationFilePath().GetString();
    }
    void TearDown() override
    {
        ClearPrefPageMakers();
        // The store may still hold its file locked after a save; the lock is given up before the
        // temporary folder is removed, which happens when the fixture's members are destroyed.
        theConfiguration.UnlockComputerFile();
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
    }
    // Either file is enough, so EXPECT_FALSE(Saved()) demands that neither exists. It says nothing
    // about which run wrote them: once a test has saved, it stays true to the end of that test.
    bool Saved() const { return std::filesystem::exists(computerFile) || std::filesystem::exists(sharedFile); }
    // A fresh store reading what OK saved.
    CString SavedField(CString CProgramConfigurationFields::*field) const
    {
        // The program's store keeps its file locked against every other opener.
        theConfiguration.UnlockComputerFile();
        // A second store is used so that the value comes from the file; theConfiguration would
        // give back what it holds in memory, saved or not.
        CProgramConfiguration reader;
        EXPECT_TRUE(reader.ReadComputerConfiguration(computerFile.c_str(), FALSE));
        return reader.*field;
    }
    // Class names in the order in which the list returns its pages, which lets tests compare
    // content and order in one step.
    static std::vector<std::string> PageNames(CInitialSettupDlg& dialog)
    {
        std::vector<COCTRLPScrollableOptionsDialog*> pages;
        dialog.GetOptionsList().GetAllPages(pages);
        std::vector<std::string> names;
        for (auto* page : pages)
            names.push_back(page->templateName.GetString());
        return names;
    }

    // Built before SetUp and destroyed after TearDown, so the folder is there for as long as the
    // data root points to it.
    qm::test::TempFolder root{"qm-setup"};
    std::vector<std::string> boxes;
    // What every message box is answered with.
    int boxAnswer = IDOK;
    std::string computerFile, sharedFile;
};

TEST_F(InitialSetupTest, TitlesHeadingsAndNoteCarryTheProgramName)
{
    // The program name is process-wide, so it is kept here and put back at the end for the tests
    // that follow.
    const std::string saved = AfxGetAppName();
    AfxSetAppName("Testname");
    NoteArguments note;
    RegisterNote(note);
    struct Case {
        BOOL databaseMode;
        const char *title, *heading, *text, *advice;
    } cases[] = {
        {FALSE, "Testname Initial Setup", "Initial Testname Setup: Confirm Default Options",
         "This is the first time you have run Testname.  Please confirm these default settings.  To accept these "
         "settings and start using the application click on the OK button.  If you are unsure of the default "
         "settings, click on the Cancel button to exit the application",
         "NOTE:  Unless you are an experienced user or are being directed to change these settings by an "
         "administrator it is recommended that you click on the 'OK' button."},
        // The database heading has no place for the name: it stays as written.
        {TRUE, "Testname Database Setup", "Database Testname Setup: Confirm Options",
         "Please confirm these database settings.  To accept these settings and start using the application click "
         "on the OK button.  If you are unsure of the default settings, click on the Cancel button to exit the "
         "application.",
         "NOTE:  Unless you are an experienced user or are being directed to change these settings by an "
         "administrator it is recommended that you click on the 'Cancel' button."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CInitialSettupDlg dialog(nullptr, c.databaseMode);
        // Create makes the window without a modal loop, which is enough to inspect texts and
        // pages; each such dialog is taken down with DestroyWindow.
        ASSERT_TRUE(dialog.Create(CInitialSettupDlg::IDD));
        CString text;
        dialog.GetWindowText(text);
        EXPECT_STREQ(text, c.title);
        EXPECT_EQ(dialog.GetOkButton().GetWidget()->toolTip(), "Accept the current settings.");
        EXPECT_EQ(dialog.GetCancelButton().GetWidget()->toolTip(), "Do not change anything.");
        COCTRLPScrollableOptionsGroup* group = dialog.GetOptionsList().GetCurrentGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->id, CInitialSettupDlg::kGroup);
        EXPECT_STREQ(group->title, c.heading);
        EXPECT_STREQ(group->description, c.text);
        EXPECT_EQ(group->bitmapId, 13059);
        EXPECT_EQ(group->transparentColor, RGB(255, 0, 255));
        // The picture is the program's resource: the heading shows it.
        EXPECT_NE(dialog.GetOptionsList().headerBox.bitmap, nullptr);
        EXPECT_EQ(note.title, "Are you and advanced user or administrator?");
        EXPECT_EQ(note.text, c.advice);
        // A COLORREF is laid out as 0x00BBGGRR, so this is blue 128 with no green or red: a dark
        // blue.
        EXPECT_EQ(note.colour, 0x800000u);
        EXPECT_EQ(note.first, 1);
        EXPECT_EQ(note.second, 1);
        // The maker is handed the dialog, yet the next test finds the list as the parent of the
        // finished pages.
        EXPECT_EQ(note.parent, &dialog);
        EXPECT_EQ(PageNames(dialog), std::vector<std::string>{"CPrefPageNote"});
        dialog.DestroyWindow();
    }
    // One call for each of the two dialogs; the counter survives because the maker carries it over
    // on every call.
    EXPECT_EQ(note.made, 2);
    AfxSetAppName(saved.c_str());
}

TEST_F(InitialSetupTest, EachModeAsksForItsPagesInOrder)
{
    NoteArguments note;
    RegisterNote(note);
    for (int i = 0; i < CInitialSettupDlg::kFirstRunPageCount; ++i)
        RegisterPage(CInitialSettupDlg::kFirstRunPages[i]);
    std::vector<std::string> firstRun = {"CPrefPageNote"};
    firstRun.insert(firstRun.end(), CInitialSettupDlg::kFirstRunPages,
                    CInitialSettupDlg::kFirstRunPages + CInitialSettupDlg::kFirstRunPageCount);
    // The note plus 20 first-run pages. The note takes index 0, so firstRun[6] is
    // kFirstRunPages[5] and firstRun[20] is the last entry, kFirstRunPages[19].
    ASSERT_EQ(firstRun.size(), 21u);
    EXPECT_EQ(firstRun[6], "CPrefPageDatabaseEngine_Orvane");
    EXPECT_EQ(firstRun[20], "CPrefPagePrint");
    // All 20 pages stay registered in both cases, so the short list for database mode shows that
    // the mode makes the choice, not the lack of makers.
    const struct {
        BOOL databaseMode;
        std::vector<std::string> pages;
    } cases[] = {{FALSE, firstRun}, {TRUE, {"CPrefPageNote", "CPrefPageDatabaseEngine_Orvane"}}};
    for (const auto& c : cases) {
        CInitialSettupDlg dialog(nullptr, c.databaseMode);
        ASSERT_TRUE(dialog.Create(CInitialSettupDlg::IDD));
        EXPECT_EQ(PageNames(dialog), c.pages) << c.databaseMode;
        // The list owns its pages, made as its children.
        std::vector<COCTRLPScrollableOptionsDialog*> pages;
        dialog.GetOptionsList().GetAllPages(pages);
        for (auto* page : pages)
            EXPECT_EQ(page->GetParent(), &dialog.GetOptionsList());
        dialog.DestroyWindow();
    }
    // A page class nobody registered is simply left out.
    RegisterPrefPage("CPrefPageAuditTrail", nullptr);
    CInitialSettupDlg dialog;
    ASSERT_TRUE(dialog.Create(CInitialSettupDlg::IDD));
    const std::vector<std::string> names = PageNames(dialog);
    // 21 names less the one whose maker was replaced by null; the note is still among them. The
    // count below shows that the missing one is the audit trail page.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CPrefPageAuditTrail"), 0);
    dialog.DestroyWindow();
}

TEST_F(InitialSetupTest, ARefusingPageKeepsTheDialogOpenWithNothingSaved)
{
    RegisterPage("CPrefPageDatabaseEngine_Orvane", TRUE);
    CInitialSettupDlg dialog(nullptr, TRUE);
    const INT_PTR result = RunModal(dialog, [&](CInitialSettupDlg& shown) {
        ClickButton(shown.GetOkButton());
        EXPECT_EQ(boxes, std::vector<std::string>{"Invalid Setting: The database folder does not exist."});
        EXPECT_EQ(RunningDialog<CInitialSettupDlg>(), &shown);
        EXPECT_FALSE(Saved());
        // Ends the modal loop; left open, the dialog would be reported by RunModal.
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel asks no page for its values.
    EXPECT_EQ(g_saves, std::vector<std::string>{"CPrefPageDatabaseEngine_Orvane"});
    EXPECT_FALSE(Saved());
}

TEST_F(InitialSetupTest, OkStoresEveryPageThenSavesTheConfiguration)
{
    // Only two of the first-run pages have makers here, so the dialog shows just these two and
    // stores them in that order.
    RegisterPage("CPrefPageInterface");
    RegisterPage("CPrefPagePrint");
    CInitialSettupDlg dialog;
    const INT_PTR result = RunModal(dialog, [&](CInitialSettupDlg& shown) { ClickButton(shown.GetOkButton()); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_saves, (std::vector<std::string>{"CPrefPageInterface", "CPrefPagePrint"}));
    EXPECT_TRUE(boxes.empty());
    // An ASSERT, because SavedField below needs the file to read from.
    ASSERT_TRUE(std::filesystem::exists(computerFile));
    EXPECT_TRUE(std::filesystem::exists(sharedFile));
    // Both pages wrote this field, so the last one's name on disk shows that the save came after
    // every page had stored its values.
    EXPECT_STREQ(SavedField(&CProgramConfigurationFields::m_exportFileNameBase), "CPrefPagePrint");

    // In database mode the engine page takes the folder: no folder question follows.
    RegisterPage("CPrefPageDatabaseEngine_Orvane");
    CInitialSettupDlg database(nullptr, TRUE);
    // Starts as true so that the EXPECT_FALSE below can pass only if the callback ran and found no
    // folder dialog.
    bool asked = true;
    EXPECT_EQ(RunModal(database,
                       [&](CInitialSettupDlg& shown) { asked = WithFolderDialog(shown.GetOkButton(), [](auto& f) {
                                                           // Should the folder question appear after all, it is
                                                           // cancelled so that the test fails rather than
                                                           // waits.
                                                           f.EndDialog(IDCANCEL);
                                                       }); }),
              IDOK);
    EXPECT_FALSE(asked);
    EXPECT_STREQ(SavedField(&CProgramConfigurationFields::m_exportFileNameBase), "CPrefPageDatabaseEngine_Orvane");
}

TEST_F(InitialSetupTest, WithoutPagesTheHeadingStandsAndOkSavesTheConfigurationAsItIs)
{
    // Set straight in the store, as no page exists to change it; finding it in the file shows that
    // OK writes the configuration as it is in memory.
    theConfiguration.m_exportFileNameBase = "as it stands";
    CInitialSettupDlg dialog;
    const INT_PTR result = RunModal(dialog, [&](CInitialSettupDlg& shown) {
        EXPECT_TRUE(PageNames(shown).empty());
        COCTRLPScrollableOptionsList& list = shown.GetOptionsList();
        EXPECT_TRUE(list.headerBox.IsWindowVisible());
        CString title;
        list.headerBox.GetWindowText(title);
        EXPECT_NE(title.Find("Initial "), -1);
        // The list has the focus once the dialog is the active window.
        EXPECT_TRUE(qm::test::RunUntil([&] { return shown.GetWidget()->isActiveWindow(); }, 5000));
        EXPECT_EQ(CWnd::GetFocus(), &list);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(SavedField(&CProgramConfigurationFields::m_exportFileNameBase), "as it stands");
}

TEST_F(InitialSetupTest, DatabaseModeWithoutTheEnginePageAsksForTheDatabaseFolder)
{
    const std::string chosen = (root.path() / "Images").string();
    std::filesystem::create_directories(chosen);
    // A folder that does not exist but is easy to recognise: the folder dialog must open with this
    // text in its edit field.
    theConfiguration.m_imageDatabaseFolder = "/nonexistent/images";
    CInitialSettupDlg dialog(nullptr, TRUE);
    const INT_PTR result = RunModal(dialog, [&](CInitialSettupDlg& shown) {
        // Cancelling the folder question leaves the set-up open, nothing saved.
        EXPECT_TRUE(WithFolderDialog(shown.GetOkButton(), [](CSelectDirectoryDlg& folder) {
            CString text;
            folder.GetPathEdit().GetWindowText(text);
            EXPECT_STREQ(text, "/nonexistent/images");
            EXPECT_STREQ(folder.prompt, "Please select the folder of the image database.");
            ClickButton(folder.GetCancelButton());
        }));
        // The cancelled question must leave the same dialog running, as the second OK click below
        // is made on it.
        EXPECT_EQ(RunningDialog<CInitialSettupDlg>(), &shown);
        EXPECT_FALSE(Saved());
        EXPECT_TRUE(WithFolderDialog(shown.GetOkButton(), [&](CSelectDirectoryDlg& folder) {
            // SetSel(0, -1) selects the whole text and ReplaceSel clears it; otherwise the typed
            // path would be joined to the one already shown.
            folder.GetPathEdit().SetSel(0, -1);
            folder.GetPathEdit().ReplaceSel("");
            qm::test::TypeText(folder.GetPathEdit().GetWidget(), chosen);
            ClickButton(folder.GetOkButton());
        }));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(SavedField(&CProgramConfigurationFields::m_imageDatabaseFolder), chosen.c_str());
}

// The folder typed for the database while the users database lies in the
// current one: asked first; Yes copies the sign-in files over and stores the
// folder, No leaves the set-up open with nothing stored or copied.
TEST_F(InitialSetupTest, TheDatabaseFolderAskedForGoesOnlyWithTheUsersDatabase)
{
    const std::filesystem::path current = root.path() / "Current";
    std::filesystem::create_directories(current);
    const std::vector<std::string> signIn = {"KRMDatabaseUsers.KRMDB", "KRMDatabaseUsers.KRMDBPWREQ",
                                             "KRMDatabaseGroups.KRMDB"};
    // Each file gets its own bytes under the current folder, which makes that folder the home of
    // the users database for the question to be raised.
    for (const std::string& name : signIn)
        std::ofstream(current / name, std::ios::binary) << "the bytes of " << name;
    // The refused case must run first: it expects that no configuration file exists, and the files
    // saved by the other case would stay in the same data root.
    const struct {
        const char* what;
        int answer;
        bool carried;
    } cases[] = {{"refused", IDNO, false}, {"carried over", IDYES, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `c` is a reference into the array, so the difference of addresses is its index: the
        // folders are Images-0 and Images-1. With a folder each, files copied in one case cannot
        // be mistaken for the other's.
        const std::string chosen = (root.path() / (std::string("Images-") + std::to_string(&c - cases))).string();
        std::filesystem::create_directories(chosen);
        // Set again on every pass, since the store outlives the dialog and may hold the folder
        // chosen in the pass before.
        theConfiguration.m_imageDatabaseFolder = current.c_str();
        theConfiguration.m_supplementalDatabaseFolder.Empty();
        boxes.clear();
        boxAnswer = c.answer;
        CInitialSettupDlg dialog(nullptr, TRUE);
        bool stayedOpen = false;
        const INT_PTR result = RunModal(dialog, [&](CInitialSettupDlg& shown) {
            EXPECT_TRUE(WithFolderDialog(shown.GetOkButton(), [&](CSelectDirectoryDlg& folder) {
                folder.GetPathEdit().SetSel(0, -1);
                folder.GetPathEdit().ReplaceSel("");
                qm::test::TypeText(folder.GetPathEdit().GetWidget(), chosen);
                ClickButton(folder.GetOkButton());
            }));
            // After Yes the dialog has ended although its loop has not yet returned, so Cancel is
            // clicked only when it is still open; the result is then IDCANCEL for No and IDOK for
            // Yes.
            stayedOpen = !shown.HasEnded();
            if (stayedOpen)
                ClickButton(shown.GetCancelButton());
        });
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        // rfind with position 0 can match only at the start, so this compares the caption and
        // leaves the wording of the message free.
        EXPECT_EQ(boxes[0].rfind("Users Database Not In This Folder: ", 0), 0u) << boxes[0];
        EXPECT_EQ(stayedOpen, !c.carried);
        EXPECT_EQ(result, c.carried ? IDOK : IDCANCEL);
        for (const std::string& name : signIn) {
            // The originals must remain in both cases: the files are copied, not moved.
            EXPECT_TRUE(std::filesystem::exists(current / name)) << name;
            EXPECT_EQ(std::filesystem::exists(std::filesystem::path(chosen) / name), c.carried) << name;
        }
        if (c.carried) {
            EXPECT_STREQ(SavedField(&CProgramConfigurationFields::m_imageDatabaseFolder), chosen.c_str());
        } else {
            EXPECT_FALSE(Saved());
            // After No the folder in memory must be the old one too, not just the files on disk.
            EXPECT_STREQ(theConfiguration.m_imageDatabaseFolder, current.c_str());
        }
    }
}

TEST_F(InitialSetupTest, ASaveThatFailsKeepsTheDialogOpen)
{
    // The configuration folder is a file: nothing can be written under it.
    const std::filesystem::path configs = std::filesystem::path(computerFile).parent_path();
    // The folder is removed, its parent is made sure of, and a plain file then takes its name.
    // Without the parent that file could not be created and the save might succeed after all.
    std::filesystem::remove_all(configs);
    std::filesystem::create_directories(configs.parent_path());
    { std::ofstream(configs.string()) << "not a folder"; }
    CInitialSettupDlg dialog;
    const INT_PTR result = RunModal(dialog, [&](CInitialSettupDlg& shown) {
        ClickButton(shown.GetOkButton());
        // The store names the folder it could not make; the dialog says what that means.
        ASSERT_FALSE(boxes.empty());
        // The last message is the dialog's own, as the store speaks first; hence back() rather
        // than a fixed count of boxes.
        EXPECT_EQ(boxes.back().rfind("Settings Not Saved: ", 0), 0u) << boxes.back();
        EXPECT_EQ(RunningDialog<CInitialSettupDlg>(), &shown);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(InitialSetupTest, TheListAndButtonsFollowTheDialogsSize)
{
    NoteArguments note;
    RegisterNote(note);
    RegisterPage("CPrefPageInterface");
    RegisterPage("CPrefPageInterface_MultipleImageDisplay");
    RegisterPage("CPrefPageDatabaseEngine_Orvane");
    CInitialSettupDlg dialog;
    ASSERT_TRUE(dialog.Create(CInitialSettupDlg::IDD));
    CRect placeholder;
    // GetWindowRect gives screen coordinates; they are turned into client ones so they can be
    // compared with the rectangles measured below.
    dialog.GetDlgItem(CInitialSettupDlg::IDC_PLACEHOLDER)->GetWindowRect(placeholder);
    dialog.ScreenToClient(placeholder);
    EXPECT_FALSE(dialog.GetDlgItem(CInitialSettupDlg::IDC_PLACEHOLDER)->IsWindowVisible());
    // MapDialogRect turns 5 dialog units into pixels, separately across and down, as a unit is a
    // quarter of the font's base width and an eighth of its base height. With a base of 8 by 16
    // pixels both gaps come to 10.
    CRect unit(0, 0, 5, 5);
    dialog.MapDialogRect(unit);
    // The zero size means "as created", so the layout is checked once before and once after a
    // resize.
    for (const CSize size : {CSize(0, 0), CSize(900, 700)}) {
        if (size.cx)
            dialog.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        CRect client, ok, cancel, list;
        dialog.GetClientRect(client);
        auto place = [&](CWnd& window, CRect& rect) {
            window.GetWindowRect(rect);
            dialog.ScreenToClient(rect);
        };
        place(dialog.GetOkButton(), ok);
        place(dialog.GetCancelButton(), cancel);
        place(dialog.GetOptionsList(), list);
        SCOPED_TRACE(client.Width());
        // With a client area of 800 by 600 and gaps of 10, Cancel ends at 790, 590, OK ends 10
        // left of Cancel on the same bottom line, and the list reaches to 790 and stops 10 above
        // Cancel's top.
        EXPECT_EQ(cancel.right, client.right - unit.right);
        EXPECT_EQ(cancel.bottom, client.bottom - unit.bottom);
        EXPECT_EQ(ok.right, cancel.left - unit.right);
        EXPECT_EQ(ok.bottom, cancel.bottom);
        // Only the left edge comes from the hidden placeholder; the other three follow from the
        // gaps, the client area and the Cancel button.
        EXPECT_EQ(list.left, placeholder.left);
        EXPECT_EQ(list.top, unit.bottom);
        EXPECT_EQ(list.right, client.right - unit.right);
        EXPECT_EQ(list.bottom, cancel.top - unit.bottom);
    }
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        // A set size keeps the picture independent of the last size tried in the loop.
        dialog.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/initial-setup.png"));
    }
    dialog.DestroyWindow();
}

}  // namespace

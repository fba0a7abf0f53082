// The image forwarding page: each control into its own field, the questions
// before switching forwarding or purging on (in their order, a No keeping
// the dialog open), the controls following the enable box at once, and the
// storage servers' forward marks written into the definitions file that the
// communication window's writer made, re-read by a list of its own. A file
// that cannot be written is reported with its reason.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-image-forwarding.png.
#include <gtest/gtest.h>

#include <map>

#include <QFileDialog>

#include "configuration/dicom_server_list.h"
#include "controls/on_the_fly_dialog.h"
#include "../../dicom_client/tests/select_for_storage_clicks.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_client/failed_forwards_dlg.h"
#include "dicom_client/select_for_storage_dlg.h"
#include "dicom_client/server_list.h"
#include "dicom_client/server_definition_dlg.h"
#include "dicom_client/servers_dlg.h"
#include "dicom_adapters/dicom_values.h"
#include "image_pages_support.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_dicom_operations.h"
#include "preferences/pages/pref_page_img_forwarding.h"
#include "preferences/pages/pref_page_img_forwarding_ghosted.h"
#include "preferences/pages/pref_page_img_forwarding_operations.h"
#include "preferences/pages/pref_page_img_forwarding_to_store.h"
#include "pages/install.h"
#include "pages/page_worklist.h"
#include "shell/program_globals.h"
#include "shell/quillmoss_dlg.h"
#include "utility_ui/folder_picker.h"
#include "utility/status_model.h"

namespace image_forwarding_page_test {
namespace {

using namespace qm::test;
using F = CPrefPageImgForwarding;

// All four forwarding pages tested below (F, G, T and Ops) belong to this one category, so a
// single Show with it is enough before controls of any of them are used.
constexpr UINT kForwardingCategory = 1054;

// The expected strings have the form "caption: text", which is how message boxes are recorded in
// root.boxes. They are compared as whole strings, so the double spaces after the full stops count.
const char* const kEnableQuestion =
    "Enable Image Forwarding?: The image forwarding feature is an advanced option that should only be enabled by a "
    "qualified technician.  Are you sure you want to enable image forwarding?";
// Asked on OK when auto-purging is switched on while the purge action still deletes. It comes
// before kPurgeQuestion even though the purging box has to be ticked first.
const char* const kAutoPurgeQuestion =
    "Auto-Purge Images Warning: Warning!  It is highly recommend that you set image purging to move images to the "
    "Recycle bin instead of deleting images.  Are you sure that you want to permanently delete images when they are "
    "purged from the database?";
// Asked on OK when purging goes from off to on, whatever the purge action is. When the auto-purge
// question is due as well, this one is second and appears only after a Yes to the first.
const char* const kPurgeQuestion =
    "Purge Images Warning: Warning!  Any existing images in the database can be purged.  Please make sure all images "
    "have already been forwarded or are in queue to be forwarded before continuing.  Are you sure you want to enable "
    "Image Purging now?";

// Clicks the server's name and ticks its row with the space bar (the
// key acts on the column clicked, and only the first has the box).
void TickServer(CListCtrl& list, const char* name)
{
    // The space bar toggles the box. On the forwarding page both servers start checked, so
    // "ticking" PACS there clears its mark; in the optional list of the ToStore page, which starts
    // with none checked, the same call sets it.
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(name, Qt::MatchExactly);
    // The name must match exactly one row; a missing or duplicate name fails here. A failed ASSERT
    // leaves only this helper, and the calling test carries on.
    ASSERT_EQ(found.size(), 1) << name;
    // The click needs a point inside the viewport, so a row that is scrolled out of sight is
    // brought into view before its rectangle is taken.
    tree->scrollToItem(found.first());
    // The rectangle is that of column 0 alone. The centre of the whole row could lie in another
    // column, and the space bar would then act on a cell without a box.
    const QPoint centre = tree->visualRect(tree->indexFromItem(found.first(), 0)).center();
    // A click is a press followed by a release. The last button argument is the state after the
    // event, so the left button is held on the press and no button on the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), tree->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    // The key goes to the tree itself while the mouse events went to its viewport, because a Qt
    // item view takes mouse input through the viewport and keys through the view.
    PressKey(tree, Qt::Key_Space, " ");
}

// The baseline has forwarding on, so that every control can be used, and
// two storage servers, "PACS" and "Archive", both forward targets.
class ImageForwardingPageTest : public PageFilesTest {
protected:
    // Builds the starting point in three steps: write and load the server definitions, switch
    // forwarding on through the real dialog, then make the resulting configuration files the new
    // baseline that Changes() compares with.
    void SetUp() override
    {
        PageFilesTest::SetUp();
        // A read-only folder is made by checking as another user, who must
        // still reach the folders beside it.
        fs::permissions(root.Root(), fs::perms(0755));
        // The file lies inside the test's own root folder. OK on the forwarding page writes the
        // marks back to this path, and MarksOnDisk reads them from it.
        servers = root.Root() / "servers" / "DICOMServersV16.DAT";
        fs::create_directories(servers.parent_path());
        // The script creates the definitions file from outside the program. If Python or the
        // script fails, its output becomes the failure message and the set-up stops before
        // anything tries to load the file.
        const auto written = RunCommand({"python3", QM_SERVER_DEFINITIONS_SCRIPT, "current", servers.string()});
        ASSERT_EQ(written.exitCode, 0) << written.output;
        ASSERT_TRUE(theDicomServers().Load(servers.c_str()));
        // Switching forwarding on raises kEnableQuestion on OK. The Yes has to be in place before
        // the dialog runs, since a No would keep the dialog open and leave the field unsaved.
        root.answer = IDYES;
        RunDialog([](CPreferencesDlg& shown) {
            Show(shown, kForwardingCategory);
            TickBox(Item(shown, F::IDD, F::IDC_ENABLE));
            ClickButton(shown.GetOkButton());
        });
        // Exactly one question and one changed field are demanded before the files become the
        // baseline; a stray change accepted here would be hidden from every later Changes().
        ASSERT_EQ(root.boxes, std::vector<std::string>{kEnableQuestion});
        ASSERT_EQ(Changes(), std::set<std::string>{"computer 94=1"});
        // With the saved files copied over the baseline, "computer 94=1" no longer counts as a
        // change. A test that only switches forwarding off therefore sees "computer 94=0", and one
        // that saves no setting sees an empty set.
        fs::copy_file(root.computerFile, Baseline("computer"), fs::copy_options::overwrite_existing);
        fs::copy_file(root.sharedFile, Baseline("shared"), fs::copy_options::overwrite_existing);
        Load();
        // The question from the set-up is forgotten, so that each test's list of boxes starts
        // empty.
        root.boxes.clear();
    }
    void TearDown() override
    {
        // The server list is shared by the whole program, so it is emptied here; otherwise the
        // next test would start with PACS and Archive already defined.
        theDicomServers().Clear();
        PageFilesTest::TearDown();
    }
    // The forward marks as a list of its own reads them from the file.
    std::map<std::string, bool> MarksOnDisk() const
    {
        // Keyed by server name, so the result compares without regard to the order in the file.
        // Two servers of the same name would collapse into one entry.
        std::map<std::string, bool> marks;
        {
            // The inner block ends the life of this list before the program's own list is
            // installed again, so the installed list is never one that has already been destroyed.
            DicomServerList fresh;
            EXPECT_TRUE(fresh.Load(servers.c_str()));
            for (int i = 0; i < fresh.GetCount(); ++i)
                marks[fresh.GetAt(i)->m_name.GetString()] = fresh.GetAt(i)->m_forwardingTarget != FALSE;
        }
        // Loading installed the fresh list; the program's own is put back.
        theDicomServers().Install();
        return marks;
    }
    // The cast is unchecked. It holds because the control with this ID is a list; another ID must
    // not be passed through the same cast without knowing its class.
    static CListCtrl& Servers(CPreferencesDlg& dialog) { return static_cast<CListCtrl&>(Item(dialog, F::IDD, F::IDC_SERVERS)); }
    fs::path servers;
};

// Each case performs one action, presses OK and compares the complete set of changed fields, so a
// control that also writes to a neighbouring field fails the test as surely as one that writes
// nothing.
TEST_F(ImageForwardingPageTest, EachControlChangesExactlyItsField)
{
    // Shared by the three purging cases, whose other controls stay disabled until this box is
    // ticked.
    auto purgingOn = [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_PURGING)); };
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        // Each entry reads "file field=value", and delays are stored in seconds: five minutes is 5
        // * 60 = 300, a week is 7 * 24 * 60 * 60 = 604800. An empty set means the stored values
        // equal the baseline, as with the emptied attempts field.
        std::set<std::string> changes;
        // The boxes in the order they must appear. An empty list is a check too: the action must
        // raise no question.
        std::vector<std::string> boxes;
    } cases[] = {
        {"image operations menu", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_IMAGE_MENU)); },
         {"shared 102=1"}, {}},
        {"forwarding off asks nothing", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_ENABLE)); },
         {"computer 94=0"}, {}},
        {"continuous forwarding", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_CONTINUOUS)); },
         {"computer 98=1"}, {}},
        {"no forwarding button", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_HIDE_BUTTON)); },
         {"computer 180=1"}, {}},
        {"resubmit failed stores", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_RESUBMIT)); },
         {"shared 154=1"}, {}},
        {"attempts", [](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_ATTEMPTS), "3"); }, {"shared 155=3"}, {}},
        {"attempts left empty mean infinite", [](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_ATTEMPTS), ""); },
         {}, {}},
        {"delay of five minutes", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, F::IDD, F::IDC_DELAY), 2); },
         {"shared 156=300"}, {}},
        {"a week's delay", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, F::IDD, F::IDC_DELAY), 16); },
         {"shared 156=604800"}, {}},
        {"purging asks", purgingOn, {"computer 106=1"}, {kPurgeQuestion}},
        {"purging into the recycle bin",
         [&](CPreferencesDlg& d) {
             // The order matters: the purge action can be chosen only once purging is on.
             purgingOn(d);
             ChooseByKeys(Item(d, F::IDD, F::IDC_PURGE_ACTION), 0);
         },
         {"computer 106=1", "computer 107=1"}, {kPurgeQuestion}},
        {"deleting auto-purge asks first, then purging",
         [&](CPreferencesDlg& d) {
             // Purging is ticked first to enable the auto-purge box. The purge action is left at
             // its baseline value, which deletes, and that is what brings up the auto-purge
             // question.
             purgingOn(d);
             TickBox(Item(d, F::IDD, F::IDC_AUTO_PURGE));
         },
         {"computer 106=1", "computer 179=1"}, {kAutoPurgeQuestion, kPurgeQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the baseline again; without this, the changes and boxes of
        // earlier cases would add up.
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kForwardingCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        // IDOK shows that the dialog really closed through OK. A refused OK would leave it open,
        // as the next test shows.
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(Changes(), c.changes);
    }
    // Forwarding on at the opening: OK never asked for it again.
}

TEST_F(ImageForwardingPageTest, ANoToAQuestionKeepsTheDialogOpenWithWhatWasStoredBeforeIt)
{
    struct Case {
        const char* name;
        bool forwardingOff;  // switched off first and saved, so that switching on asks
        // The answers are given in turn, one for each question. {IDYES, IDNO} says Yes to the
        // auto-purge question and No to the purging one.
        std::vector<int> answers;
        std::vector<std::string> boxes;
        // The enable question comes before the purging field is stored, so a No there leaves 0.
        // The two purging questions come after it is stored, so a No to either leaves 1 although
        // the dialog stays open.
        int storedPurging;  // in the store after the refusal
    } cases[] = {
        {"forwarding switched on", true, {IDNO}, {kEnableQuestion}, 0},
        {"auto-purge deleting", false, {IDNO}, {kAutoPurgeQuestion}, 1},
        {"purging switched on", false, {IDYES, IDNO}, {kAutoPurgeQuestion, kPurgeQuestion}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        if (c.forwardingOff)
            theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_enableImageForwarding = 0; });
        // Counts the questions of this case. Once the listed answers are used up every further
        // question gets a Yes, so an unexpected one shows up in root.boxes and does not block the
        // run.
        size_t asked = 0;
        // The fixture's root.answer is a single answer for all questions, so this test installs
        // its own hook. It records the boxes in the same "caption: text" form, and it refers to
        // this iteration's counter and case, which is why each iteration installs a new one.
        qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
            root.boxes.push_back(request.caption + ": " + request.text);
            return asked < c.answers.size() ? c.answers[asked++] : IDYES;
        });
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kForwardingCategory);
            // When forwarding was switched off, it has to be ticked before the purging box, which
            // is disabled until then.
            if (c.forwardingOff)
                TickBox(Item(shown, F::IDD, F::IDC_ENABLE));
            TickBox(Item(shown, F::IDD, F::IDC_PURGING));
            TickBox(Item(shown, F::IDD, F::IDC_AUTO_PURGE));
            // Clears the PACS mark, which gives the refused OK something it could wrongly write.
            // The check of the file after the dialog relies on this unsaved change.
            TickServer(Servers(shown), "PACS");
            ClickButton(shown.GetOkButton());
            EXPECT_FALSE(shown.HasEnded());
            // Read while the dialog is still open, so the value is the one the refused OK left
            // behind and not the effect of the Cancel that follows.
            EXPECT_EQ(theConfiguration.m_enableImagePurging, c.storedPurging);
            // A refused OK does not end the dialog, so it has to be cancelled for RunDialog to
            // return.
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(root.boxes, c.boxes);
        // The marks and their file are written only once every question is answered Yes.
        EXPECT_EQ(MarksOnDisk(), (std::map<std::string, bool>{{"PACS", true}, {"Archive", true}}));
    }
}

TEST_F(ImageForwardingPageTest, ForwardMarksGoIntoTheDefinitionsFileOnOk)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        CListCtrl& list = Servers(shown);
        ASSERT_EQ(list.GetItemCount(), 2);
        // The two definitions differ only in their name and their last column, so a mix-up of the
        // rows shows in columns 0 and 4 only.
        const std::vector<std::string> pacs = {"PACS", "PACS_AE", "WS1", "10.0.0.5 (104)", "1 Defined"};
        const std::vector<std::string> archive = {"Archive", "PACS_AE", "WS1", "10.0.0.5 (104)", "2 Defined"};
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(list.GetItemText(0, column).GetString(), pacs[column]);
            EXPECT_EQ(list.GetItemText(1, column).GetString(), archive[column]);
        }
        // Both boxes start checked because both definitions are forward targets in the file.
        EXPECT_TRUE(list.GetCheck(0));
        EXPECT_TRUE(list.GetCheck(1));
        TickServer(list, "PACS");
        // Cancel writes nothing.
        ClickButton(shown.GetCancelButton());
    });
    // The first dialog changed a box and was cancelled. The file is read again here to show that
    // both marks survived.
    EXPECT_EQ(MarksOnDisk(), (std::map<std::string, bool>{{"PACS", true}, {"Archive", true}}));
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        TickServer(Servers(shown), "PACS");
        // The box changes as soon as it is clicked, but the mark reaches the definitions and their
        // file only with OK.
        EXPECT_FALSE(Servers(shown).GetCheck(0));
        EXPECT_EQ(GetDicomServerList().GetDefinitions().size(), 2u);
        ClickButton(shown.GetOkButton());
    });
    // The program's list in memory and the file are checked separately, since OK has to update
    // both.
    EXPECT_FALSE(theDicomServers().FindByName("PACS")->m_forwardingTarget);
    // The streamed boxes[0] is evaluated only when the check fails, which means there is at least
    // one box, so the index is valid even though the list is normally empty.
    EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
    EXPECT_EQ(MarksOnDisk(), (std::map<std::string, bool>{{"PACS", false}, {"Archive", true}}));
    // The forward marks belong to the server definitions file, so saving them must leave the
    // configuration files as they were.
    EXPECT_TRUE(Changes().empty());
}

TEST_F(ImageForwardingPageTest, AFileThatCannotBeWrittenIsReportedWithItsReason)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        TickServer(Servers(shown), "Archive");
        // A folder where the file was: it cannot be replaced.
        fs::remove(servers);
        // Opening a folder as a file for writing fails whatever the user's rights are, so this
        // works even when the tests run with full privileges, where permission bits would not stop
        // the write.
        fs::create_directory(servers);
        ClickButton(shown.GetOkButton());
    });
    // The path appears twice: first in the page's own sentence, then in the reason that is
    // appended to it.
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Unable To Save: The file '" + servers.string() +
                                                   "' could not be written.  Unable to open the specified file '" +
                                                   servers.string() + "'."});
    // The list in memory carries the new mark all the same.
    EXPECT_FALSE(theDicomServers().FindByName("Archive")->m_forwardingTarget);
}

TEST_F(ImageForwardingPageTest, TheControlsFollowTheEnableBoxAtOnce)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        // These need only the enable box. The purge action and auto-purge are in neither list
        // because they need both forwarding and purging, and they are checked on their own.
        const UINT following[] = {F::IDC_CONTINUOUS, F::IDC_SERVERS_LABEL, F::IDC_SERVERS, F::IDC_SERVER_DEFINITIONS,
                                  F::IDC_PURGING, F::IDC_RESUBMIT, F::IDC_ATTEMPTS_LABEL, F::IDC_ATTEMPTS};
        const UINT always[] = {F::IDC_IMAGE_MENU, F::IDC_ENABLE, F::IDC_HIDE_BUTTON, F::IDC_DELAY, F::IDC_DELAY_LABEL};
        auto enabled = [&](UINT id) { return Item(shown, F::IDD, id).IsWindowEnabled() != FALSE; };
        for (UINT id : following)
            EXPECT_TRUE(enabled(id)) << id;
        // The purging choices need purging too.
        EXPECT_FALSE(enabled(F::IDC_PURGE_ACTION));
        EXPECT_FALSE(enabled(F::IDC_AUTO_PURGE));
        TickBox(Item(shown, F::IDD, F::IDC_PURGING));
        EXPECT_TRUE(enabled(F::IDC_PURGE_ACTION));
        EXPECT_TRUE(enabled(F::IDC_AUTO_PURGE));
        // The picture is taken at this point because forwarding and purging are both on, so every
        // control is shown enabled. Pending events are handled first so that the grab shows the
        // current state.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-image-forwarding.png");
        }
        // Purging stays ticked while forwarding goes off, so the checks below show that a ticked
        // purging box alone does not keep its two choices enabled.
        TickBox(Item(shown, F::IDD, F::IDC_ENABLE));
        for (UINT id : following)
            EXPECT_FALSE(enabled(id)) << id;
        EXPECT_FALSE(enabled(F::IDC_PURGE_ACTION));
        EXPECT_FALSE(enabled(F::IDC_AUTO_PURGE));
        for (UINT id : always)
            EXPECT_TRUE(enabled(id)) << id;
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(ImageForwardingPageTest, ADelayNotInTheListOpensAsNoWaitAndIsSavedSo)
{
    // 120 seconds is not among the choices of the delay box. It is put straight into the
    // configuration, since the page itself could not produce it.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_resubmitDelay = 120; });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        auto* delay = qobject_cast<QComboBox*>(Item(shown, F::IDD, F::IDC_DELAY).GetWidget());
        ASSERT_NE(delay, nullptr);
        EXPECT_EQ(delay->currentText().toStdString(), "Do not wait to resubmit");
        ClickButton(shown.GetOkButton());
    });
    // The user touched nothing, yet OK stores what the box shows: the 120 is replaced by 0, the
    // value of "Do not wait to resubmit".
    EXPECT_EQ(root.ReadBack()->m_resubmitDelay, 0);
}

TEST_F(ImageForwardingPageTest, TheServerDefinitionsButtonOpensTheEditorAndRebuildsTheRows)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        // An unsaved mark is rebuilt from the definitions when the editor closes.
        TickServer(Servers(shown), "PACS");
        // The first function opens the inner dialog, the second acts inside it while it is shown.
        // The inner dialog has to be closed there, or the click that opened it would not return.
        InDialog<CServersDlg>([&] { ClickButton(Item(shown, F::IDD, F::IDC_SERVER_DEFINITIONS)); },
                              [&](CServersDlg& editor) {
                                  // The addresses are compared: the editor must use the program's
                                  // one communication log, not another with equal contents.
                                  EXPECT_EQ(editor.m_log, &theDicomCommunicationLog());
                                  ClickButton(editor.m_ok);
                              });
        // The click had cleared the box, but the definition still carries the mark, so the rebuilt
        // row is checked again.
        EXPECT_TRUE(Servers(shown).GetCheck(0));
        ClickButton(shown.GetCancelButton());
    });
}

// Servers defined on the DICOM page with its "Configure DICOM Servers"
// button are rows of both forwarding server lists at once, whichever page
// was looked at first.
TEST_F(ImageForwardingPageTest, AServerDefinedOnTheDicomPageIsListedOnTheForwardingPages)
{
    constexpr UINT kDicomCategory = 1019;
    using O = CPrefPageDICOM_Operations;
    using S = CPrefPageImgForwarding_ToStore;
    RunDialog([&](CPreferencesDlg& shown) {
        // The forwarding page is shown before the new server exists, so its rows are already
        // built. The later checks then prove that a page visited earlier is brought up to date.
        Show(shown, kForwardingCategory);
        Show(shown, kDicomCategory);
        InDialog<CServersDlg>([&] { ClickButton(Item(shown, O::IDD, O::IDC_SERVERS)); },
                              [&](CServersDlg& editor) {
                                  // Nested one level deeper: the editor's Add button opens the
                                  // definition dialog, which is filled in and confirmed before the
                                  // editor itself is closed with OK.
                                  InDialog<CServerDefinitionDlg>([&] { ClickButton(editor.m_add); },
                                                                 [&](CServerDefinitionDlg& definition) {
                                                                     Retype(definition.General().m_name, "Vault");
                                                                     Retype(definition.General().m_serverAe, "VAULT");
                                                                     Retype(definition.General().m_host, "10.0.0.9");
                                                                     Retype(definition.General().m_port, "104");
                                                                     ClickButton(definition.OkButton());
                                                                 });
                                  ClickButton(editor.m_ok);
                              });
        Show(shown, kForwardingCategory);
        // The forwarding page's list and the optional list of the ToStore page are separate
        // controls built from the same definitions, so both are held to the same rows.
        for (CListCtrl* list : {&Servers(shown), &static_cast<CListCtrl&>(Item(shown, S::IDD, S::IDC_SERVERS))}) {
            std::vector<std::string> rows;
            for (int i = 0; i < list->GetItemCount(); ++i)
                rows.push_back(list->GetItemText(i, 0).GetString());
            // The new server is last because rows keep the order of the definitions; they are not
            // sorted by name.
            EXPECT_EQ(rows, (std::vector<std::string>{"PACS", "Archive", "Vault"}));
        }
        ClickButton(shown.GetCancelButton());
    });
}

using G = CPrefPageImgForwarding_Ghosted;
using T = CPrefPageImgForwarding_ToStore;

// Asked when the box is switched off, unlike kEnableQuestion, which is asked when forwarding is
// switched on.
const char* const kDisableToStoreQuestion =
    "Disable ToStore Additions?: Storing of acquired images to the ToStore database feature is an advanced option "
    "that should only be enabled/disabled by a qualified technician.  Are you sure you want to disable this option?";
// Appears on OK when the optional list is switched on with no server checked. Checking a single
// one, as the "Archive" case below does, is enough to avoid it.
const char* const kNoOptionalServerWarning =
    "Optional Storage Server List Warning: Warning!  You enabled Optional Storage Server Display but you did not "
    "select any servers to be listed.  You must either disable this option or select at least one storage server.";

TEST_F(ImageForwardingPageTest, TheOtherPagesControlsChangeExactlyTheirFields)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        // A list field is written with its names, as in "shared 129=['Archive']": the optional
        // servers are stored by name, not by position.
        std::set<std::string> changes;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no ghosted images", [](CPreferencesDlg& d) { TickBox(Item(d, G::IDD, G::IDC_PREVENT_GHOSTED)); },
         {"shared 57=1"}, {}},
        {"no retaken images", [](CPreferencesDlg& d) { TickBox(Item(d, G::IDD, G::IDC_PREVENT_RETAKEN)); },
         {"shared 161=1"}, {}},
        {"acquired images left out of the ToStore database, asked",
         [](CPreferencesDlg& d) { TickBox(Item(d, T::IDD, T::IDC_ADD_ACQUIRED)); }, {"shared 103=0"},
         {kDisableToStoreQuestion}},
        {"no warnings about them", [](CPreferencesDlg& d) { TickBox(Item(d, T::IDD, T::IDC_WARN_NOT_ADDED)); },
         {"shared 104=0"}, {}},
        {"the optional list with one server",
         [](CPreferencesDlg& d) {
             // The server list is disabled until this box is ticked, so the order of the two steps
             // matters.
             TickBox(Item(d, T::IDD, T::IDC_SHOW_OPTIONAL_LIST));
             TickServer(static_cast<CListCtrl&>(Item(d, T::IDD, T::IDC_SERVERS)), "Archive");
         },
         {"shared 128=1", "shared 129=['Archive']"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kForwardingCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(ImageForwardingPageTest, TheToStorePageRefusesAsItSays)
{
    // A No keeps every ToStore setting as it was.
    root.answer = IDNO;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        // Two settings are changed but only this one raises a question. The No must hold back
        // both, so the harmless second change shows that nothing was stored ahead of the answer.
        TickBox(Item(shown, T::IDD, T::IDC_ADD_ACQUIRED));
        TickBox(Item(shown, T::IDD, T::IDC_WARN_NOT_ADDED));
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        // Both fields still hold their baseline value 1. The forwarding page differs here, since
        // it may have stored purging before a No.
        EXPECT_EQ(theConfiguration.m_autoAddToStore, 1);
        EXPECT_EQ(theConfiguration.m_warnNotAddedToStore, 1);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{kDisableToStoreQuestion});
    // The list shown with no server ticked: refused after the values were stored.
    Reset();
    // The server list starts disabled and is enabled by the optional list box at once, before OK.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        CWnd& servers = Item(shown, T::IDD, T::IDC_SERVERS);
        EXPECT_FALSE(servers.IsWindowEnabled());
        TickBox(Item(shown, T::IDD, T::IDC_SHOW_OPTIONAL_LIST));
        EXPECT_TRUE(servers.IsWindowEnabled());
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        // Here the check comes after storing, so the field is already 1 although the dialog stays
        // open, and the Cancel that follows is pressed with that value in the configuration.
        EXPECT_EQ(theConfiguration.m_displayOptionalServerList, 1);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{kNoOptionalServerWarning});
}

// The optional storage servers the worklist page offers for the images it
// goes on to capture, as its list shows them (the placeholder row left out).
std::vector<std::string> WorklistStorageServers()
{
    // The pages are installed before the main window is created and uninstalled only after it is
    // gone, because ShowPage needs the worklist page to be there.
    qm::pages::InstallPages();
    std::vector<std::string> rows;
    {
        // The block makes sure the window object is destroyed before the pages are uninstalled.
        CQuillmossKRMDlg main;
        EXPECT_TRUE(main.Create(CQuillmossKRMDlg::IDD, nullptr));
        EXPECT_TRUE(main.ShowPage(CPageWorklist::IDD));
        // Handling one event can queue another, so several rounds are run to let the page finish
        // showing itself before its list is read.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        auto* page = dynamic_cast<CPageWorklist*>(main.GetSheet().GetActivePage());
        // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a
        // value, and the clean-up below has to run even when the page is missing. The if then
        // guards the null pointer.
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(page->GetStorageList().IsWindowVisible());
            // The placeholder row is recognised by its item data of 0; rows for real servers carry
            // a value other than 0.
            for (int i = 0; i < page->GetStorageList().GetItemCount(); ++i)
                if (page->GetStorageList().GetItemData(i) != 0)
                    rows.push_back(std::string(page->GetStorageList().GetItemText(i, 0)));
        }
        main.DestroyWindow();
    }
    qm::pages::UninstallPages();
    return rows;
}

TEST_F(ImageForwardingPageTest, TheOptionalServersTickedAreTheOnesTheWorklistPageOffers)
{
    // Both definitions are storage servers; only the ticked one is offered.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        TickBox(Item(shown, T::IDD, T::IDC_SHOW_OPTIONAL_LIST));
        TickServer(static_cast<CListCtrl&>(Item(shown, T::IDD, T::IDC_SERVERS)), "Archive");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(WorklistStorageServers(), std::vector<std::string>{"Archive"});
    // The choice holds once the configuration files are read again.
    Load();
    EXPECT_EQ(WorklistStorageServers(), std::vector<std::string>{"Archive"});

    // Both ticked: both offered, in the definitions' order.
    RunDialog([&](CPreferencesDlg& shown) {
        // The optional list box is not ticked again: it was saved as on, and another click would
        // switch it off. Archive is still checked from the first dialog, so only PACS is added.
        Show(shown, kForwardingCategory);
        TickServer(static_cast<CListCtrl&>(Item(shown, T::IDD, T::IDC_SERVERS)), "PACS");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(WorklistStorageServers(), (std::vector<std::string>{"PACS", "Archive"}));
}

TEST_F(ImageForwardingPageTest, TheGhostedBoxFollowsTheForwardingBoxAtOnce)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        // The two boxes on this page differ: ghosted images depend on forwarding, retaken ones do
        // not. The enable box is on another page, so the change has to cross from one page to the
        // other.
        EXPECT_TRUE(Item(shown, G::IDD, G::IDC_PREVENT_GHOSTED).IsWindowEnabled());
        TickBox(Item(shown, F::IDD, F::IDC_ENABLE));
        EXPECT_FALSE(Item(shown, G::IDD, G::IDC_PREVENT_GHOSTED).IsWindowEnabled());
        EXPECT_TRUE(Item(shown, G::IDD, G::IDC_PREVENT_RETAKEN).IsWindowEnabled());
        // Forwarding is switched back on to show that the box is enabled again as well, not just
        // disabled.
        TickBox(Item(shown, F::IDD, F::IDC_ENABLE));
        EXPECT_TRUE(Item(shown, G::IDD, G::IDC_PREVENT_GHOSTED).IsWindowEnabled());
        ClickButton(shown.GetCancelButton());
    });
}

using Ops = CPrefPageImgForwarding_Operations;

// The queues of the program, opened on files of this test's own.
class ForwardingOperationsTest : public ImageForwardingPageTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it prepares the root folder in which the two queue
        // files are opened.
        ImageForwardingPageTest::SetUp();
        ASSERT_TRUE(theToStoreDatabase.OpenPath((root.Root() / "ToStore.KRMDB").c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((root.Root() / "FailedStores.KRMDB").c_str()));
    }
    void TearDown() override
    {
        // Both queues are program-wide objects, so they are closed here; left open, they would
        // carry this test's entries into the next one. The order is the reverse of SetUp.
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        ImageForwardingPageTest::TearDown();
    }
    static std::string Text(CPreferencesDlg& dialog, UINT id)
    {
        CString text;
        Item(dialog, Ops::IDD, id).GetWindowText(text);
        return text.GetString();
    }
};

// The captions of the status levels in use now.
std::vector<std::string> StatusCaptions()
{
    std::vector<std::string> captions;
    // Goes through every level and keeps those in use. GetLevel may give no level at all, so the
    // pointer is tested before its inUse flag. An empty result means that no status is being
    // shown.
    for (UINT level = 0; level < OSP_STATUS_LEVEL_COUNT; ++level)
        if (const tagOSPStatusLevel* shown = COSPStatus::Global().GetLevel(level); shown && shown->inUse)
            captions.emplace_back(shown->caption);
    return captions;
}

TEST_F(ForwardingOperationsTest, CountsAndButtonsFollowTheQueuesAndTheForwardingBox)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        EXPECT_EQ(Text(shown, Ops::IDC_TO_FORWARD), "<No Files To Forward>");
        EXPECT_EQ(Text(shown, Ops::IDC_FAILURES), "<No Failures>");
        // These four follow the forwarding box. Export is left out on purpose: the queues can be
        // exported with forwarding off.
        const UINT following[] = {Ops::IDC_SELECT_IMAGES, Ops::IDC_TO_FORWARD, Ops::IDC_HANDLE_ERRORS,
                                  Ops::IDC_FAILURES};
        for (UINT id : following)
            EXPECT_TRUE(Item(shown, Ops::IDD, id).IsWindowEnabled()) << id;
        TickBox(Item(shown, F::IDD, F::IDC_ENABLE));
        for (UINT id : following)
            EXPECT_FALSE(Item(shown, Ops::IDD, id).IsWindowEnabled()) << id;
        EXPECT_TRUE(Item(shown, Ops::IDD, Ops::IDC_EXPORT).IsWindowEnabled());
        ClickButton(shown.GetCancelButton());
    });
    struct Case {
        int queued;
        const char* text;
    } cases[] = {{1, "1 File To Forward"}, {3, "3 Files To Forward"}};
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (; done < c.queued; ++done)
            ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(("1.2.3." + std::to_string(done + 1)).c_str(), "PACS",
                                                              nullptr, 0));
        // A dialog is opened for each count, and the pair 1 and 3 covers both the singular and the
        // plural wording.
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kForwardingCategory);
            EXPECT_EQ(Text(shown, Ops::IDC_TO_FORWARD), c.text);
            ClickButton(shown.GetCancelButton());
        });
    }
}

TEST_F(ForwardingOperationsTest, TheButtonsOpenTheRealDialogs)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        InDialog<CSelectForStorageDlg>([&] { ClickButton(Item(shown, Ops::IDD, Ops::IDC_SELECT_IMAGES)); },
                                       [&](CSelectForStorageDlg& select) {
                                           // The status level is in use for as long as the
                                           // selection dialog is open, so it is checked from
                                           // inside the dialog and again after it has closed.
                                           EXPECT_EQ(StatusCaptions(), std::vector<std::string>{"Adding Entries"});
                                           ClickButton(select.m_cancel);
                                       });
        // The level ends with a cancelled selection too.
        EXPECT_TRUE(StatusCaptions().empty()) << ::testing::PrintToString(StatusCaptions());
        InDialog<CFailedForwardsDlg>([&] { ClickButton(Item(shown, Ops::IDD, Ops::IDC_HANDLE_ERRORS)); },
                                     [&](CFailedForwardsDlg& failures) { failures.EndDialog(IDOK); });
        ClickButton(shown.GetCancelButton());
    });
    // The selection was cancelled, so nothing may have reached the queue.
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
}

TEST_F(ForwardingOperationsTest, ImagesCheckedInTheSelectionAreQueuedForEachCheckedServer)
{
    const fs::path images = root.Root() / "images db";
    fs::create_directories(images);
    // The image database has to be mounted on a folder before images can be added; the rows of the
    // selection tree come from it.
    ASSERT_TRUE(theImageDatabase.Mount(images.c_str()));
    // The images share patient, study and series and differ only in their own UID and their date.
    // The date decides the place in the tree: "20230701" ends up under "2023", "July 2023", "1
    // July 2023".
    auto add = [](const std::string& uid, const char* date) {
        Ko::Dicom::Dataset dataset;
        SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
        SetDicomString(dataset, 0x00080018, uid.c_str(), TRUE);
        SetDicomString(dataset, 0x00080020, date, TRUE);
        SetDicomString(dataset, 0x00080060, "CR", TRUE);
        SetDicomString(dataset, 0x0020000D, "1.2.826.0.1.3680043.9.7.81", TRUE);
        SetDicomString(dataset, 0x0020000E, "1.2.826.0.1.3680043.9.7.81.1", TRUE);
        SetDicomString(dataset, 0x00100010, "Doe^Jane", TRUE);
        SetDicomString(dataset, 0x00100020, "P-81", TRUE);
        EXPECT_TRUE(theImageDatabase.AddImage(dataset));
    };
    const std::string march1 = "1.2.826.0.1.3680043.9.7.81.1.1", march2 = "1.2.826.0.1.3680043.9.7.81.1.2",
                      july = "1.2.826.0.1.3680043.9.7.81.1.3";
    add(march1, "20240315");
    add(march2, "20240315");
    add(july, "20230701");
    struct Case {
        const char* name;
        std::function<void(CSelectForStorageDlg&)> choose;
        // Pairs of image UID and server name. With several servers the server is the outer loop:
        // both March images for PACS come before both for Archive.
        std::vector<std::pair<std::string, std::string>> queued;  // in the queue's order
        const char* count;
    } cases[] = {
        {"a year for both servers, server by server",
         [](CSelectForStorageDlg& d) { CheckTreeRow(d.m_tree, FindTreeRow(d.m_tree, TVI_ROOT, "2024")); },
         {{march1, "PACS"}, {march2, "PACS"}, {march1, "Archive"}, {march2, "Archive"}}, "4 Files To Forward"},
        {"one image of an opened day for the server left checked",
         [&](CSelectForStorageDlg& d) {
             COCTRLPTreeViewCtrl& tree = d.m_tree;
             // Each level is opened before a row below it is looked up: year, month, day, then the
             // image, whose row is found by its UID.
             OpenTreeRow(tree, FindTreeRow(tree, TVI_ROOT, "2023"));
             const HTREEITEM month = FindTreeRow(tree, FindTreeRow(tree, TVI_ROOT, "2023"), "July 2023");
             OpenTreeRow(tree, month);
             const HTREEITEM day = FindTreeRow(tree, month, "1 July 2023");
             OpenTreeRow(tree, day);
             CheckTreeRow(tree, FindTreeRow(tree, day, july.c_str()));
             // Both servers start checked, as the first case relies on, so this click takes PACS
             // out and leaves Archive alone.
             TickServer(d.m_servers, "PACS");
         },
         {{july, "Archive"}}, "1 File To Forward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding an image may queue it already (the automatic ToStore addition); each case starts empty.
        for (const std::string& uid : {march1, march2, july})
            theToStoreDatabase.DeleteImage(uid.c_str());
        // Confirms that the deletions above really emptied the queue, since the comparison at the
        // end covers all of its entries.
        ASSERT_EQ(theToStoreDatabase.GetRecordCount(), 0);
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kForwardingCategory);
            InDialog<CSelectForStorageDlg>([&] { ClickButton(Item(shown, Ops::IDD, Ops::IDC_SELECT_IMAGES)); },
                                           [&](CSelectForStorageDlg& select) {
                                               EXPECT_EQ(StatusCaptions(),
                                                         std::vector<std::string>{"Adding Entries"});
                                               c.choose(select);
                                               ClickButton(select.m_ok);
                                           });
            EXPECT_TRUE(StatusCaptions().empty()) << ::testing::PrintToString(StatusCaptions());
            // The count is read in the same dialog right after the selection closes, so the page
            // has to refresh it without being opened again.
            EXPECT_EQ(Text(shown, Ops::IDC_TO_FORWARD), c.count);
            ClickButton(shown.GetCancelButton());
        });
        std::vector<std::pair<std::string, std::string>> queued;
        // The cursor is set by GetFirst and moved on by GetNextRecord until that returns false.
        // For an empty queue the vector simply stays empty.
        LONG cursor = -1;
        _KRMToStoreRecord record;
        if (theToStoreDatabase.GetFirst(cursor))
            while (theToStoreDatabase.GetNextRecord(cursor, &record))
                queued.emplace_back(KRMFieldText(record.entry.sopInstanceUid).GetString(),
                                    KRMFieldText(record.entry.serverNickname).GetString());
        EXPECT_EQ(queued, c.queued);
    }
    EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
    // The queue is the page's doing, not a preference.
    EXPECT_TRUE(Changes().empty());
}

// The rows of a CSV file as Python's csv reads them, one "a|b|c" line a row.
std::vector<std::string> CsvRows(const fs::path& file)
{
    // Python's reader checks the quoting independently of the program. The path is passed as an
    // argument of its own, so spaces and commas in it need no escaping, and skipinitialspace lets
    // a quoted field follow a comma and a blank.
    const auto read = RunCommand({"python3", "-c",
                                  "import csv, sys\n"
                                  "with open(sys.argv[1], newline='') as f:\n"
                                  "    for row in csv.reader(f, skipinitialspace=True):\n"
                                  "        print('|'.join(row))\n",
                                  file.string()});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    std::vector<std::string> rows;
    // The output is split at line ends, so a field containing a line break would come out as two
    // rows; the test data has none.
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    return rows;
}

// Answers the export's folder dialog: checks the folder it starts at, then
// chooses `target` with its browse button (or types nothing) and presses OK
// or Cancel.
void AnswerExportFolder(const std::string& startsAt, const std::string& target, bool ok)
{
    // Only sets up the answer for a dialog that is still to open, so this must be called before
    // the click on Export. The arguments are captured by copy because the handler runs after this
    // function has returned.
    WhenShown<COCTRLPOnTheFlyDialog>([=](COCTRLPOnTheFlyDialog& dialog) {
        CString title, shown;
        dialog.GetWindowText(title);
        EXPECT_STREQ(title.GetString(), "Select The Target Directory For The Exported Files");
        COCTRLPOnTheFlyDialogControlBASE* edit = dialog.FindControl(Ops::IDC_EXPORT_FOLDER);
        ASSERT_NE(edit, nullptr);
        edit->GetWindow()->GetWindowText(shown);
        EXPECT_STREQ(shown.GetString(), startsAt.c_str());
        // An empty target leaves the folder field as the dialog filled it, which the cancelled
        // export uses.
        if (!target.empty()) {
            COCTRLPOnTheFlyDialogControl_BrowseButton* browse = nullptr;
            // The browse button is found by its type, as no ID is used for it here.
            for (const auto& control : dialog.controls)
                if (auto* found = dynamic_cast<COCTRLPOnTheFlyDialogControl_BrowseButton*>(control.get()))
                    browse = found;
            ASSERT_NE(browse, nullptr);
            // Stands in for the user in the folder picker. The cast to QDialog is needed because
            // QFileDialog makes accept() protected, while it is public in the base class; the
            // virtual call still reaches the picker's own version.
            OSPSetFolderPickerHook([target](QFileDialog& picker) {
                picker.selectFile(QString::fromStdString(target));
                static_cast<QDialog&>(picker).accept();
            });
            ClickButton(*browse->GetWindow());
            // The picker has closed by the time the click returns, so the hook is removed at once
            // and cannot answer a later picker. The field must then show the chosen folder.
            OSPSetFolderPickerHook(nullptr);
            edit->GetWindow()->GetWindowText(shown);
            EXPECT_STREQ(shown.GetString(), target.c_str());
        }
        COCTRLPOnTheFlyDialogControlBASE* button = dialog.FindControl(ok ? IDOK : IDCANCEL);
        ASSERT_NE(button, nullptr);
        ClickButton(*button->GetWindow());
    });
}

TEST_F(ForwardingOperationsTest, TheExportWritesBothQueuesIntoTheChosenFolderOneRowAnEntry)
{
    // The folder name holds a comma and a blank, so the path itself is put to the test as well as
    // the contents.
    const fs::path target = root.Root() / "export, here";
    fs::create_directories(target);
    // Quotes, a comma and a blank in one server name: written without proper quoting, it would
    // break its row into too many fields.
    const std::string awkward = "Main \"East\", 2";
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.2.3.1", "PACS", nullptr, 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.2.3.2", "PACS", nullptr, 0));
    // The same image is queued for a second server. An entry is a pair of image and server, so
    // this must give a row of its own and not replace the one for PACS.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.2.3.2", awkward.c_str(), nullptr, 0));
    ASSERT_TRUE(theFailedStoresDatabase.AddFailure("1.2.3.9", "Archive", 0xA700, "Out of resources, \"disk\" full", 2));
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        AnswerExportFolder(GetToStoreExportFolder().GetString(), target.string(), true);
        ClickButton(Item(shown, Ops::IDD, Ops::IDC_EXPORT));
        // Cancel writes nothing; the next dialog starts at the folder chosen before.
        fs::remove(target / CKRMDatabaseToStore::kCsvFileName);
        // No target is given and the dialog is cancelled, so the one thing checked in it is the
        // starting folder. The ToStore file was removed just before, which makes any write by this
        // export visible.
        AnswerExportFolder(target.string(), "", false);
        ClickButton(Item(shown, Ops::IDD, Ops::IDC_EXPORT));
        EXPECT_FALSE(fs::exists(target / CKRMDatabaseToStore::kCsvFileName));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
    // The folder chosen in the confirmed export is still remembered after the cancelled one.
    EXPECT_STREQ(GetToStoreExportFolder().GetString(), target.c_str());
    // This file dates from the first export: only the ToStore file was removed in between, and the
    // cancelled dialog wrote nothing.
    const std::vector<std::string> failed = CsvRows(target / CKRMDatabaseFailedStores::kCsvFileName);
    ASSERT_EQ(failed.size(), 2u) << ::testing::PrintToString(failed);
    EXPECT_EQ(failed[0], "Image UID|Server Nickname|Submission Attempts|Error|Error Details|Last Submitted");
    // rfind with position 0 tests for a prefix. The row is not compared whole because its last
    // column, the time of submission, differs from run to run. The 2 is the number of attempts
    // given to AddFailure.
    EXPECT_EQ(failed[1].rfind("1.2.3.9|Archive|2|", 0), 0u) << failed[1];
    EXPECT_NE(failed[1].find("|Out of resources, \"disk\" full|"), std::string::npos) << failed[1];
    // The ToStore file again, exported by a dialog of its own.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        AnswerExportFolder(target.string(), target.string(), true);
        ClickButton(Item(shown, Ops::IDD, Ops::IDC_EXPORT));
        ClickButton(shown.GetCancelButton());
    });
    // One header and three entries in the order they were queued. The awkward name has to come
    // back from the CSV reader exactly as it went in.
    EXPECT_EQ(CsvRows(target / CKRMDatabaseToStore::kCsvFileName),
              (std::vector<std::string>{"Image UID|Server Nickname|Submission Attempts", "1.2.3.1|PACS|0",
                                        "1.2.3.2|PACS|0", "1.2.3.2|" + awkward + "|0"}));
    // The chosen export folder is remembered, but it must not count as a changed preference.
    EXPECT_TRUE(Changes().empty());
}

TEST_F(ForwardingOperationsTest, AnExportThatCannotBeWrittenNamesEachFileAndWhy)
{
    const fs::path target = root.Root() / "locked";
    fs::create_directories(target);
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.2.3.1", "PACS", nullptr, 0));
    ASSERT_TRUE(theFailedStoresDatabase.AddFailure("1.2.3.9", "Archive", 0xA700, "Out of resources", 1));
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kForwardingCategory);
        AnswerExportFolder(GetToStoreExportFolder().GetString(), target.string(), true);
        // Made before the click and held until the end of the lambda, so the folder is read-only
        // for the whole export. The answer set up above does not run until the click opens the
        // dialog.
        ReadOnlyFolder readOnly(target);
        ClickButton(Item(shown, Ops::IDD, Ops::IDC_EXPORT));
        ClickButton(shown.GetCancelButton());
    });
    // Two boxes: the failure of the first file must not stop the attempt at the second. The check
    // is fatal because the loop below indexes both.
    ASSERT_EQ(root.boxes.size(), 2u) << ::testing::PrintToString(root.boxes);
    for (int i = 0; i < 2; ++i) {
        // The ToStore file is tried first and the failed stores second, so the order of the boxes
        // is checked along with their text.
        const std::string file =
            (target / (i == 0 ? CKRMDatabaseToStore::kCsvFileName : CKRMDatabaseFailedStores::kCsvFileName)).string();
        const std::string start = "Unable To Save: The file '" + file + "' could not be written.  ";
        // Only the fixed beginning is compared, since the reason depends on the system.
        EXPECT_EQ(root.boxes[i].rfind(start, 0), 0u) << root.boxes[i];
        // The reason follows.
        EXPECT_GT(root.boxes[i].size(), start.size()) << root.boxes[i];
    }
    // A failed export must not leave an empty or partly written file behind.
    EXPECT_TRUE(fs::is_empty(target));
}

}  // namespace
}  // namespace image_forwarding_page_test

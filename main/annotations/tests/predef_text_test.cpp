// Predefined text labels: the phrase list's rules, the record against the
// Python peer, and the phrase dialog with its editor driven by clicks and
// typing, then the text dialog.
#include <gtest/gtest.h>

#include <QListWidget>

#include <string>
#include <vector>

#include "annotations/label_manager.h"
#include "annotations/label_predef_text.h"
#include "annotations/label_predef_text_dlg.h"
#include "annotations/label_text_dlg.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;
using annotations_test::PeerBlob;
using namespace annotations_test::driving;

// Copies the phrases in stored order, which differs from the sorted order the dialog's list shows.
// Tests compare the whole result, so they check order as well as content.
std::vector<std::string> Phrases(const CLabelPredefTextDatabase& db)
{
    std::vector<std::string> out;
    for (int i = 0; i < db.GetCount(); ++i)
        out.emplace_back(db.GetPhrase(i).GetString());
    return out;
}

TEST(PredefText, PhraseListRules)
{
    CLabelPredefTextDatabase db;
    EXPECT_EQ(db.GetCount(), 0);
    EXPECT_FALSE(db.IsModified());
    db.AddPhrase("Left knee");
    db.AddPhrase("Right hip");
    db.AddPhrase("LEFT KNEE");  // replaces, in place
    EXPECT_EQ(Phrases(db), (std::vector<std::string>{"LEFT KNEE", "Right hip"}));
    EXPECT_TRUE(db.IsModified());
    // The search ignores case but matches whole phrases only: "knee" is part of "LEFT KNEE" and
    // still gives -1.
    EXPECT_EQ(db.FindPhrase("right HIP"), 1);
    EXPECT_EQ(db.FindPhrase("knee"), -1);
    // One below the first index and one past the last, with two phrases stored: both give an empty
    // string instead of failing.
    for (int index : {-1, 2})
        EXPECT_STREQ(db.GetPhrase(index).GetString(), "") << index;
    // Clears the flag so that the next two calls can show that removing something that is not
    // there leaves the list unmodified.
    db.SetModified(FALSE);
    db.RemovePhrase(5);
    db.RemovePhraseText("nothing");
    EXPECT_FALSE(db.IsModified());
    EXPECT_EQ(db.GetCount(), 2);
    // Removal by text ignores case too: the stored spelling is "LEFT KNEE".
    db.RemovePhraseText("left knee");
    EXPECT_EQ(Phrases(db), (std::vector<std::string>{"Right hip"}));
    EXPECT_TRUE(db.IsModified());
    db.RemoveAll();
    EXPECT_EQ(db.GetCount(), 0);
    EXPECT_EQ(ThePredefTextDatabase().GetCount(), 0);  // empty at start: nothing stored anywhere
}

TEST(PredefText, PeerRecordRoundTripAndRefusals)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    // In this raw string \r\n stays as JSON escapes, which the peer turns into a real carriage
    // return and line feed. The C++ literal compared further down holds those two characters
    // directly.
    const std::string json = R"([{"kind":"predef","x":7,"y":8,"text":"Post-op\r\nday 1","dynamic":1}])";
    const auto blob = PeerBlob(folder.path().string(), json);
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size())));
    ASSERT_EQ(manager.GetCount(), 1);
    const auto* label = dynamic_cast<const CLabelPredefText*>(manager.Labels().front());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), "Post-op\r\nday 1");
    UINT size = 0;
    const auto saved = manager.SaveLabels(size);
    // Loading and saving again must give back the peer's exact bytes, so a change to the record's
    // layout shows here even if both directions still agree with each other.
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), blob);
    for (const char* bad : {R"([{"kind":"predef","pdversion":131073}])", R"([{"kind":"predef","truncate":4191}])"}) {
        const auto refused = PeerBlob(folder.path().string(), bad);
        CLabelManagerImg none;
        none.LoadLabels(refused.data(), static_cast<UINT>(refused.size()));
        // The refusal is judged by the empty manager and not by what LoadLabels returns: no
        // half-read label may remain.
        EXPECT_EQ(none.GetCount(), 0) << bad;
    }
}

// The phrase list, the default text type, the current tool and the message box hook outlive a
// single test. The fixture resets or restores them so that the tests do not depend on the order
// they run in.
class PredefDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // DefaultType() returns a reference that TearDown writes back through, so this copy has to
        // be taken before a test runs the text dialog.
        savedType = CLabelText::DefaultType();
        ThePredefTextDatabase().RemoveAll();
    }
    void TearDown() override
    {
        // The hooks set by the tests capture local variables by reference. Left in place, they
        // would refer to objects that are gone once the test body returns.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        CLabelText::DefaultType() = savedType;
        ThePredefTextDatabase().RemoveAll();
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    LabelTextRecord savedType{};
};

// Gives null if the control is missing or is not a list; ClickItem checks for that.
QListWidget* ListOf(CWnd* dialog)
{
    return qobject_cast<QListWidget*>(Control(dialog, CLabelPredefinedTextDlg::kList));
}

// Rows are counted in the order shown. The item's rectangle is in viewport coordinates, so the
// click goes to the viewport and not to the list widget itself. A failed ASSERT leaves only this
// helper, not the calling test.
void ClickItem(QListWidget* list, int row)
{
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    ClickWidget(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// Types a phrase into the editor once it opens, then presses OK.
void WhenEditor(const std::string& first, const std::string& second, std::string* caption = nullptr)
{
    // Captured by copy because the lambda runs after this function has returned. Only the pointer
    // in caption is copied, so the string it points to must still exist when the editor opens.
    qm::test::WhenModal([=](QWidget* widget) {
        if (caption)
            *caption = widget->windowTitle().toStdString();
        CWnd* editor = DialogOf(widget);
        ASSERT_NE(editor, nullptr);
        QWidget* edit = Control(editor, CLabelNewPredefinedTextDlg::kPhrase);
        // Replaces the text already there: editing "Alpha" with "Alpine" gives "Alpine" and not
        // the two joined.
        TypeInto(edit, first);
        // Return starts a new line in the edit control instead of closing the editor, so two
        // non-empty parts make one phrase of two lines. An empty second part gives a single line.
        if (!second.empty()) {
            qm::test::PressKey(edit, Qt::Key_Return, "\r");
            qm::test::TypeText(edit, second);
        }
        ClickWidget(Control(editor, IDOK));
    });
}

TEST_F(PredefDialog, ClickPicksANewPhraseAndBothDialogsMakeTheLabel)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    auto* image = new COIPImage;
    image->Create(300, 200, 24);
    window.SetImage(image);
    std::vector<std::string> warnings;
    // Records each warning and answers it at once, so no message box waits for a user. The order
    // of the texts is checked at the end.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        warnings.push_back(request.text);
        return IDOK;
    });
    std::string caption, editorCaption, whole, listed, textCaption;
    bool spacesRefused = false;
    // This handler runs while the click at the end of the test is still inside the modal dialog.
    // It therefore has to be set up first, and what it sees is kept in the outer variables for the
    // checks after the click. Each nested editor handler is likewise set before the click that
    // opens its editor.
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ClickWidget(Control(dialog, IDOK));  // no selection: a warning, the dialog stays
        // A phrase of spaces is refused; the editor stays open for the next try.
        qm::test::WhenModal([&](QWidget* editorWidget) {
            editorCaption = editorWidget->windowTitle().toStdString();
            CWnd* editor = DialogOf(editorWidget);
            ASSERT_NE(editor, nullptr);
            QWidget* edit = Control(editor, CLabelNewPredefinedTextDlg::kPhrase);
            TypeInto(edit, "   ");
            ClickWidget(Control(editor, IDOK));
            // Read straight after OK, while the refusal has just happened: a closed editor would
            // not be visible.
            spacesRefused = editorWidget->isVisible();
            TypeInto(edit, "Zygoma");
            qm::test::PressKey(edit, Qt::Key_Return, "\r");
            qm::test::TypeText(edit, "fracture");
            ClickWidget(Control(editor, IDOK));
        });
        ClickWidget(Control(dialog, CLabelPredefinedTextDlg::kNew));
        WhenEditor("Apex", "");
        ClickWidget(Control(dialog, CLabelPredefinedTextDlg::kNew));
        QListWidget* list = ListOf(dialog);
        ASSERT_EQ(list->count(), 2);
        // Two phrases are listed but none is selected yet, so there is nothing to edit. The click
        // on a row below enables the button.
        EXPECT_FALSE(Control(dialog, CLabelPredefinedTextDlg::kEdit)->isEnabled());
        listed = list->item(1)->text().toStdString();  // sorted: "Apex" first
        // Row 1 of the sorted list is "Zygoma", although it was added first and is stored at index
        // 0.
        ClickItem(list, 1);
        EXPECT_TRUE(Control(dialog, CLabelPredefinedTextDlg::kEdit)->isEnabled());
        CWnd* wholeText = dialog->GetDlgItem(CLabelPredefinedTextDlg::kWhole);
        CString shown;
        wholeText->GetWindowText(shown);
        whole = shown.GetString();
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, std::string(QM_SCREENSHOT_DIR) +
                                                                    "/predefined-text.png"));
        ClickWidget(Control(dialog, IDOK));
        // Can be set after the OK click because the text dialog opens only once the phrase dialog
        // has ended, which is after this handler returns.
        qm::test::WhenModal([&](QWidget* next) {
            textCaption = next->windowTitle().toStdString();
            CWnd* text = DialogOf(next);
            ASSERT_NE(text, nullptr);
            ClickWidget(Control(text, IDOK));
        });
    });
    oipCurrentTool.SetTool(kLabelToolPredefinedText);
    // Opens the phrase dialog and then the text dialog, and returns when both are closed. The
    // checks below rely on that.
    qm::test::Click(window, {60, 70});
    EXPECT_EQ(caption, "Predefined Text");
    EXPECT_EQ(editorCaption, "New Predefined Text");
    EXPECT_TRUE(spacesRefused);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "You must select a predefined text phrase or click on the 'Cancel' button.");
    EXPECT_EQ(warnings[1], "You must supply a phrase or click on the 'Cancel' button");
    // The list shows only the first line of a longer phrase and marks the rest with " ...".
    EXPECT_EQ(listed, "Zygoma ...");
    // The control's text has plain line feeds, while the label and the stored phrase checked below
    // keep carriage return and line feed.
    EXPECT_EQ(whole, "Zygoma\nfracture");
    EXPECT_EQ(textCaption, "Text Properties");
    ASSERT_EQ(window.Manager().GetCount(), 1);
    const auto* label = dynamic_cast<const CLabelPredefText*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), "Zygoma\r\nfracture");
    // The click sets the top-left corner of the text, not its centre.
    EXPECT_EQ(label->GetBounds().TopLeft(), CPoint(60, 70));
    EXPECT_EQ(label->Type().dynamicEdges, 1u);
    EXPECT_EQ(Phrases(ThePredefTextDatabase()), (std::vector<std::string>{"Zygoma\r\nfracture", "Apex"}));
}

TEST_F(PredefDialog, EditMovesThePhraseToTheEndDeleteAsksAndACancelledLookDiscardsTheLabel)
{
    // Added out of alphabetical order on purpose: the stored order is Bravo, Alpha, Charlie and
    // the list shows Alpha, Bravo, Charlie, so a mix-up of the two kinds of index would be
    // noticed.
    ThePredefTextDatabase().AddPhrase("Bravo");
    ThePredefTextDatabase().AddPhrase("Alpha");
    ThePredefTextDatabase().AddPhrase("Charlie");
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    std::string question, editCaption;
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        question = request.text;
        // Confirms the deletion; the question itself is kept to check that it names the selected
        // phrase.
        return IDYES;
    });
    std::vector<std::string> shownAfterEdit;
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = ListOf(dialog);
        ClickItem(list, 0);  // "Alpha"
        WhenEditor("Alpine", "", &editCaption);
        // Returns after the editor has closed, so the list read next already holds the new text.
        // In the store "Alpha" is gone and "Alpine" comes last: Bravo, Charlie, Alpine.
        ClickWidget(Control(dialog, CLabelPredefinedTextDlg::kEdit));
        for (int i = 0; i < list->count(); ++i)
            shownAfterEdit.push_back(list->item(i)->text().toStdString());
        ClickItem(list, 1);  // "Bravo"
        ClickWidget(Control(dialog, CLabelPredefinedTextDlg::kDelete));
        // The phrase needs selecting again after the deletion, since OK without a selection only
        // gives a warning.
        ClickItem(list, 0);  // "Alpine"
        ClickWidget(Control(dialog, IDOK));
        qm::test::WhenModal([&](QWidget* next) {
            CWnd* text = DialogOf(next);
            ASSERT_NE(text, nullptr);
            ClickWidget(Control(text, IDCANCEL));
        });
    });
    oipCurrentTool.SetTool(kLabelToolPredefinedText);
    qm::test::Click(window, {30, 30});
    EXPECT_EQ(editCaption, "Edit Predefined Text");
    EXPECT_EQ(shownAfterEdit, (std::vector<std::string>{"Alpine", "Bravo", "Charlie"}));
    EXPECT_EQ(question, "Are you sure you want to delete the following phrase?\n\nBravo");
    // Cancelling the text dialog drops the label but not the work done in the phrase dialog: the
    // edit and the deletion both stay.
    EXPECT_EQ(Phrases(ThePredefTextDatabase()), (std::vector<std::string>{"Charlie", "Alpine"}));
    EXPECT_EQ(window.Manager().GetCount(), 0);
}

}  // namespace

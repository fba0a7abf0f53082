// The validation box and the topic help, driven by clicks and typing.
// QM_SHELL_DOC_DIR=docs writes docs/validation-box.png and docs/topic-help.png.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "shell/modeless_message.h"
#include "shell/password_dlg.h"
#include "shell/select_compression_dlg.h"
#include "shell/topic_help_dlg.h"
#include "shell/validation_box_dlg.h"
#include "testsupport/key_events.h"

namespace {

// Sends the press and then the release straight to the widget. sendEvent delivers synchronously,
// so the handlers have run when this returns and a test can check the outcome on its next line.
// The point is in the widget's own coordinates.
void ClickAt(QWidget* widget, QPointF point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument describes the state after the event, as Qt defines it: the left
        // button is held during the press and none is held at the release.
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}
// Clicks the middle of the control. The control needs its Qt widget already, so the dialog has to
// be created before this is called.
void Press(CWnd& button) { ClickAt(button.GetWidget(), QPointF(button.GetWidget()->rect().center())); }

// Records each message box request and answers it with IDOK, so a dialog that warns goes on
// without waiting for a person. A test reads the requests from boxes in the order they came.
class BoxAnswers {
public:
    BoxAnswers()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    // The hook holds a pointer to this object, so it is taken out before boxes is destroyed.
    ~BoxAnswers() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
};

// Each round builds a fresh dialog, types a wrong code, then the right one in lower case. Only the
// second attempt may close the box.
TEST(ValidationBoxDlg, OnlyTheShownCodeInAnyCaseCloses)
{
    qm::platform::ui::EnsureApplication();
    // Lives outside the loop, so the warnings add up over the rounds: one after the first, two
    // after the second, three after the third.
    BoxAnswers answers;
    std::set<std::string> codes;
    for (int round = 0; round < 3; ++round) {
        CValidationBoxDlg dialog;
        dialog.m_question = "Are you absolutely sure you want to delete this image or images?";
        ASSERT_TRUE(dialog.Create(CValidationBoxDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        const std::string code = dialog.GetCode().GetString();
        // A code is five characters from 0-9 and A-F in upper case. The lower case attempt further
        // down relies on that form.
        ASSERT_EQ(code.size(), 5u);
        EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos) << code;
        CString shown;
        // The code on screen must equal the one the dialog holds, since the user has only the
        // screen to copy from.
        dialog.GetCodeText().GetWindowText(shown);
        EXPECT_EQ(std::string(shown.GetString()), code);
        codes.insert(code);
        if (round == 0) {
            if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/validation-box.png"));
            }
        }

        auto* edit = qobject_cast<QLineEdit*>(dialog.GetCodeEdit().GetWidget());
        ASSERT_NE(edit, nullptr);
        // A wrong code keeps the box open with the warning.
        const std::string wrong = code == "00000" ? "11111" : "00000";
        // "00000" is itself a possible code, so it cannot always serve as the wrong one; should
        // the dialog draw it, "11111" is typed instead.
        qm::test::TypeText(edit, wrong);
        Press(dialog.GetOkButton());
        // Stops the test when no warning came, because back() on an empty vector is undefined.
        ASSERT_EQ(answers.boxes.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(answers.boxes.back().caption, "Invalid Validation Code Entered");
        EXPECT_EQ(answers.boxes.back().text,
                  "You much first enter a valid validation code before you can click on the 'OK' button.");
        EXPECT_TRUE(dialog.IsWindowVisible());

        // The right code typed in lower case passes.
        edit->selectAll();
        std::string lower = code;
        // tolower is undefined for negative values other than EOF, hence the step through unsigned
        // char.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The wrong code is still in the field. It was selected above, so this typing replaces it
        // instead of adding five more characters to it.
        qm::test::TypeText(edit, lower);
        Press(dialog.GetOkButton());
        // The count is the same as after the wrong code, which shows that the accepted one raised
        // no second warning.
        EXPECT_EQ(answers.boxes.size(), static_cast<size_t>(round + 1));
        EXPECT_FALSE(dialog.IsWindowVisible());
    }
    // The set drops repeats, so two equal codes out of three still pass and only three equal ones
    // fail.
    EXPECT_GE(codes.size(), 2u);  // a new code for each box
}

// Keeps the text entries in their order and leaves out the other kinds, so an index into the
// result need not be the entry's index in the notes.
std::vector<std::string> Texts(COCTRLPWhitePageNotes& notes)
{
    std::vector<std::string> texts;
    for (int i = 0; i < notes.GetEntryCount(); ++i) {
        if (notes.GetEntry(i).kind == COCTRLPWhitePageNotesEntry::kText)
            texts.emplace_back(notes.GetEntry(i).text.GetString());
    }
    return texts;
}

TEST(TopicHelpDlg, TheTopicsListTheirStringsAligned)
{
    qm::platform::ui::EnsureApplication();
    CTopicHelpDlg dialog;
    ASSERT_TRUE(dialog.Create(CTopicHelpDlg::IDD));
    dialog.BuildTopic(CTopicHelpDlg::ReplaceableStrings);
    EXPECT_STREQ(dialog.m_title, "Replaceable String Definitions");
    const std::vector<std::string> texts = Texts(dialog.GetNotes());
    // One introduction, five headings and 41 definitions make 47 texts. The test stops here on
    // another count because the checks below index into the vector.
    ASSERT_EQ(texts.size(), 1u + 5u + 41u);
    EXPECT_EQ(texts[0], "The following auto-complete definitions can be used when defining text.");
    EXPECT_EQ(texts[1], "Time and Date:");
    // "<DATE>" has 6 characters, so 14 spaces bring it to 20; "<IMAGEUID>" has 10 and needs 10.
    // The dash therefore starts in the same column on each definition line.
    EXPECT_EQ(texts[2], "<DATE>" + std::string(14, ' ') + "  - Current Descriptive date");
    EXPECT_EQ(texts.back(), "<IMAGEUID>" + std::string(10, ' ') + "  - Image UID");
    for (const std::string& text : texts) {
        // Only definitions start with an angle bracket; the introduction and the headings are not
        // padded. substr throws if a definition is shorter than 20 characters.
        if (text[0] == '<') {
            EXPECT_EQ(text.substr(20, 4), "  - ") << text;  // padded to 20 characters
        }
    }
    // The heading font of the sections, the monospaced one of the lines.
    const COCTRLPWhitePageNotesEntry& line = dialog.GetNotes().GetEntry(dialog.GetNotes().GetEntryCount() - 1);
    // Names padded with spaces line up only in a font whose characters all have the same width.
    EXPECT_STREQ(line.font.lfFaceName, "Consolas");
    EXPECT_EQ(line.indent, 20);
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        dialog.ShowWindow(SW_SHOW);
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/topic-help.png"));
    }

    // Builds a second topic in the same dialog. The count below holds only if the first topic's
    // entries are gone, and the line reference above belongs to those, so it is not read after
    // this call.
    dialog.BuildTopic(CTopicHelpDlg::StringFormats);
    const std::vector<std::string> formats = Texts(dialog.GetNotes());
    // 18 texts: the introduction at 0, the heading at 1, nine formats at 2 to 10, "Examples:" at
    // 11 and six examples at 12 to 17.
    ASSERT_EQ(formats.size(), 1u + 1u + 9u + 1u + 6u);
    EXPECT_EQ(formats[1], "String Formats:");
    EXPECT_EQ(formats[2], "%a = Any lowercase alphabetic character");
    EXPECT_EQ(formats[11], "Examples:");
    Press(dialog.GetOkButton());
    EXPECT_FALSE(dialog.IsWindowVisible());
}

// There is at most one modeless message at a time, and GetModelessMessage returns the current one
// or null.
TEST(ModelessMessage, ASecondBoxReplacesTheFirst)
{
    qm::platform::ui::EnsureApplication();
    ShowModelessMessage("Waiting For Background Download To Finish",
                        "There is currently a background download of an image in progress.", RGB(255, 255, 255),
                        RGB(224, 224, 224));
    CModelessMessageDlg* first = GetModelessMessage();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_TRUE(first->HasBox());
    CString caption;
    first->GetWindowText(caption);
    EXPECT_STREQ(caption, "Waiting For Background Download To Finish");
    EXPECT_STREQ(first->GetBox().bodyText, "There is currently a background download of an image in progress.");
    EXPECT_EQ(first->GetBox().titleColor, RGB(255, 255, 255));
    EXPECT_EQ(first->GetBox().textColor, RGB(224, 224, 224));
    // The handle is kept because the first dialog's pointer must not be used once the second box
    // has replaced it, while IsWindow can still be asked about a window that is gone.
    const HWND firstWindow = first->GetSafeHwnd();

    ShowModelessMessageWithIcon(0, "Second", "Another wait", RGB(255, 0, 0), RGB(0, 255, 0));
    CModelessMessageDlg* second = GetModelessMessage();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(::IsWindow(firstWindow));
    EXPECT_STREQ(second->GetBox().bodyText, "Another wait");
    CloseModelessMessage();
    EXPECT_EQ(GetModelessMessage(), nullptr);
    CloseModelessMessage();  // none: nothing to do
}

// Runs once with OK and once with Cancel. The typing is the same both times, so the button alone
// decides what m_password holds.
TEST(PasswordDlg, OkTakesTheTypedPasswordCancelKeepsTheOld)
{
    qm::platform::ui::EnsureApplication();
    for (const bool ok : {true, false}) {
        CPasswordDlg dialog;
        // Set before Create, which fills the edit from it.
        dialog.m_password = "old";
        ASSERT_TRUE(dialog.Create(CPasswordDlg::IDD));
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetPasswordEdit().GetWidget());
        ASSERT_NE(edit, nullptr);
        // text() returns the real characters even in password mode; the echo mode changes only
        // what is drawn.
        EXPECT_EQ(edit->text(), "old");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // Without the selection the new password would be added to "old".
        edit->selectAll();
        qm::test::TypeText(edit, "s3cret pass");
        Press(ok ? dialog.GetOkButton() : dialog.GetCancelButton());
        EXPECT_STREQ(dialog.m_password, ok ? "s3cret pass" : "old");
    }
}

// The rows show that the list holds the codes 0, 3, 1 and 6 in that order, so an index is not a
// code. In the third row code 1 selects index 2, one Down key moves to index 3, and OK returns 6.
TEST(SelectCompressionDlg, TheListedCodesAndAnUnlistedOne)
{
    qm::platform::ui::EnsureApplication();
    const struct {
        // The code put into m_compression before the dialog is created.
        int given;
        // The selection expected right after Create, -1 when the code is not in the list.
        int shownIndex;
        int keyDowns;
        int returned;
    } cases[] = {
        {0, 0, 0, 0}, {3, 1, 0, 3}, {1, 2, 1, 6}, {6, 3, 0, 6},
        {4, -1, 0, 0},  // not in the list: nothing selected, OK gives 0
    };
    for (const auto& c : cases) {
        CSelectCompressionDlg dialog;
        dialog.m_compression = c.given;
        ASSERT_TRUE(dialog.Create(CSelectCompressionDlg::IDD));
        EXPECT_EQ(dialog.GetCombo().GetCurSel(), c.shownIndex) << c.given;
        EXPECT_EQ(dialog.GetCombo().GetCount(), 4);
        // Goes through the keyboard as a user would, one entry further down for each press.
        for (int i = 0; i < c.keyDowns; ++i)
            qm::test::PressKey(dialog.GetCombo().GetWidget(), Qt::Key_Down);
        Press(dialog.GetOkButton());
        EXPECT_EQ(dialog.m_compression, c.returned) << c.given;
        EXPECT_EQ(dialog.m_second, 2);
    }
}

}  // namespace

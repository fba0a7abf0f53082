// The string specification dialog driven by clicks and typing, offscreen.
// QM_SHELL_DOC_DIR=docs writes docs/string-specification.png.
#include "shell/string_specification_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/ui_application.h"
#include "testsupport/key_events.h"

namespace {

// Drives the dialog through Qt mouse and key events and then reads its public record. A test fills
// m_requirements before Create, checks or changes the controls, and presses OK or Cancel; only OK
// is expected to carry the control values back into the record. Clicks are sent synchronously to
// the widget, a press followed by a release, so their effects can be checked on the next line.
void ClickAt(QWidget* widget, QPointF point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}
// On the box of a check box (its middle may lie past the caption).
void Tick(CWnd& box) { ClickAt(box.GetWidget(), QPointF(6, box.GetWidget()->height() / 2.0)); }
void Press(CWnd& button) { ClickAt(button.GetWidget(), QPointF(button.GetWidget()->rect().center())); }

using Req = tagOSPStringRequirements;

TEST(StringSpecificationDlg, OkKeepsExactlyTheTickedKindsAndTheTypedLength)
{
    qm::platform::ui::EnsureApplication();
    CStringSpecificationDlg dialog;
    // A new record allows each bit except CustomSetOnly, including bits that have no check box.
    EXPECT_EQ(dialog.m_requirements.allowed, ~static_cast<int32_t>(Req::CustomSetOnly));
    dialog.m_requirements.lengthRule = Req::AtLeast;
    dialog.m_requirements.length = 9;
    // CustomSetOnly and 0x100 match none of the six boxes below; both are gone from the mask after
    // OK, as is the 0x7 in reserved.
    dialog.m_requirements.allowed = Req::UpperCase | Req::Digits | Req::CustomSetOnly | 0x100;
    dialog.m_requirements.reserved = 0x7;
    std::strcpy(dialog.m_requirements.customSet, "0123456789-");
    dialog.m_description = "ID Number String Specification And Restrictions";
    ASSERT_TRUE(dialog.Create(CStringSpecificationDlg::IDD));

    EXPECT_EQ(dialog.GetLengthRule().GetCurSel(), 1);
    CString length;
    dialog.GetLength().GetWindowText(length);
    EXPECT_STREQ(length, "9");
    const struct {
        UINT id;
        bool checked;
    } shown[] = {{CStringSpecificationDlg::IDC_LOWER_CASE, false}, {CStringSpecificationDlg::IDC_UPPER_CASE, true},
                 {CStringSpecificationDlg::IDC_NUMBERS, true},     {CStringSpecificationDlg::IDC_PUNCTUATION, false},
                 {CStringSpecificationDlg::IDC_SPACES, false},     {CStringSpecificationDlg::IDC_BLANK, false}};
    for (const auto& s : shown)
        EXPECT_EQ(dialog.GetCheckBox(s.id).GetCheck() == BST_CHECKED, s.checked) << s.id;
    EXPECT_EQ(dialog.GetOkButton().GetWidget()->toolTip(), "Accepts the changes to the string spec.");

    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/string-specification.png"));
    }

    // "at most" by the keyboard, "12" typed over the length.
    QWidget* combo = dialog.GetLengthRule().GetWidget();
    // The selection index follows the rule: AtLeast showed as 1, so one Down moves to 2, which OK
    // stores as AtMost.
    qm::test::PressKey(combo, Qt::Key_Down);
    EXPECT_EQ(dialog.GetLengthRule().GetCurSel(), 2);
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetLength().GetWidget());
    ASSERT_NE(edit, nullptr);
    // Without the selection the typed text would join the old 9 instead of replacing it.
    edit->selectAll();
    qm::test::TypeText(edit, "12");
    // Each click toggles: lower case goes on, numbers go off, blank goes on. Upper case stays
    // ticked from the start, which gives the three kinds expected after OK.
    Tick(dialog.GetCheckBox(CStringSpecificationDlg::IDC_LOWER_CASE));
    Tick(dialog.GetCheckBox(CStringSpecificationDlg::IDC_NUMBERS));
    Tick(dialog.GetCheckBox(CStringSpecificationDlg::IDC_BLANK));
    Press(dialog.GetOkButton());

    EXPECT_EQ(dialog.m_requirements.lengthRule, Req::AtMost);
    EXPECT_EQ(dialog.m_requirements.length, 12u);
    EXPECT_EQ(dialog.m_requirements.allowed, Req::LowerCase | Req::UpperCase | Req::EmptyAllowed);
    EXPECT_EQ(dialog.m_requirements.reserved, 0);
    EXPECT_STREQ(dialog.m_requirements.customSet, "0123456789-");  // not edited here
}

TEST(StringSpecificationDlg, CancelLeavesTheRecord)
{
    qm::platform::ui::EnsureApplication();
    CStringSpecificationDlg dialog;
    dialog.m_requirements.length = 4;
    ASSERT_TRUE(dialog.Create(CStringSpecificationDlg::IDD));
    // Copied after Create, so the comparison covers only the tick and Cancel. It compares raw
    // bytes and so takes in fields without a control, such as reserved and customSet.
    const tagOSPStringRequirements before = dialog.m_requirements;
    Tick(dialog.GetCheckBox(CStringSpecificationDlg::IDC_SPACES));
    Press(dialog.GetCancelButton());
    EXPECT_EQ(std::memcmp(&before, &dialog.m_requirements, sizeof before), 0);
}

}  // namespace

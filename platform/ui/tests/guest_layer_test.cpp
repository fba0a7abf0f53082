// A second copy of the UI layer in a shared object (tests/guest_binary) is
// the guest of this program's copy: its modal dialog, owned by a window of
// this program, has a handle of this program's table, is reached by this
// program's sends and posts, and asks its questions through this program's
// message box hook.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVariant>

#include <string>
#include <vector>

#include "guest_binary/guest_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"

namespace guest_layer_test {

void ClickWidget(QWidget* widget)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

QAbstractButton* ButtonOf(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

HWND HandleOf(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
}

class GuestLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(main.CreateEx(0, "", "Test program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300),
                                  nullptr, 0));
        // The guest's default box would answer Yes; this hook answers No.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDNO;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        main.DestroyWindow();
    }

    CWnd main;
    std::vector<std::string> boxes;
};

TEST_F(GuestLayerTest, ModalDialogOfTheGuestIsOwnedByTheProgramsWindowAndUsesItsTable)
{
    HWND seen = nullptr;
    std::string textThroughHost;
    bool hostKnewIt = false;
    qm::test::WhenModal([&](QWidget* dialog) {
        seen = HandleOf(dialog);
        // The host's own calls reach the guest's window by its handle.
        hostKnewIt = IsWindow(seen) && CWnd::FromHandle(seen) != nullptr;
        char text[64] = {};
        SendMessage(seen, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        textThroughHost = text;
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        qm::test::TypeText(edit, "7 x 9");
        ClickWidget(ButtonOf(dialog, "Ask"));
        ClickWidget(ButtonOf(dialog, "OK"));
    });
    GuestDialogReport report{};
    EXPECT_EQ(GuestRunDialog(main.GetSafeHwnd(), &report), IDOK);
    EXPECT_EQ(report.dialog, seen);
    EXPECT_TRUE(hostKnewIt);
    EXPECT_EQ(textThroughHost, "Guest dialog");
    EXPECT_STREQ(report.typed, "7 x 9");
    // The owner handle is the program's window, resolved to its widget.
    EXPECT_EQ(report.ownerAsParent, main.GetSafeHwnd());
    EXPECT_EQ(report.ownerWidget, static_cast<void*>(main.GetWidget()));
    // The box went through the record to this program's hook.
    EXPECT_EQ(boxes, std::vector<std::string>{"Overwrite the defaults?"});
    EXPECT_EQ(report.boxAnswer, IDNO);
    // Gone from both tables once the dialog ended.
    EXPECT_FALSE(IsWindow(report.dialog));
    EXPECT_FALSE(GuestIsWindow(report.dialog));
    EXPECT_TRUE(GuestIsWindow(main.GetSafeHwnd()));
}

TEST_F(GuestLayerTest, ProgramsPostReachesTheGuestsDialog)
{
    std::vector<HWND> handles;
    qm::test::WhenModal([&](QWidget* dialog) {
        const HWND handle = HandleOf(dialog);
        handles.push_back(handle);
        // A window of the program made meanwhile gets a number of its own.
        CWnd other;
        other.CreateEx(0, "", "Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 10, 10), nullptr, 0);
        handles.push_back(other.GetSafeHwnd());
        other.DestroyWindow();
        EXPECT_TRUE(PostMessage(handle, WM_CLOSE, 0, 0));
    });
    GuestDialogReport report{};
    EXPECT_EQ(GuestRunDialog(main.GetSafeHwnd(), &report), IDCANCEL);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[0], report.dialog);
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_NE(handles[0], main.GetSafeHwnd());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GuestLayerTest, GuestsPopupMenuIsChosenThroughTheProgramsMenus)
{
    std::vector<std::string> seen;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) -> UINT {
        UINT third = 0;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            seen.emplace_back(static_cast<const char*>(text));
            if (CMenu* sub = menu.GetSubMenu(i))
                for (int j = 0; j < sub->GetMenuItemCount(); ++j) {
                    sub->GetMenuString(static_cast<UINT>(j), text, MF_BYPOSITION);
                    seen.emplace_back(static_cast<const char*>(text));
                    third = sub->GetMenuItemID(j);
                }
        }
        return third;
    });
    const int chosen = GuestTrackMenu();
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    EXPECT_EQ(chosen, 103);
    EXPECT_EQ(seen, (std::vector<std::string>{"First", "Second", "More", "Third"}));
}

}  // namespace guest_layer_test

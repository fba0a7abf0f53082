#include "utility_ui/control_position_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace control_position_manager_test {

// A resizable window that keeps its controls placed from its size handler.
class ResizableWnd : public CWnd {
public:
    void OnSize(UINT, int, int) override
    {
        ++sizeCalls;
        manager.Apply(this, true, false);
    }
    COWPControlPositionManager manager;
    int sizeCalls = 0;
};

std::unique_ptr<CWnd> MakeChild(CWnd* parent, UINT id, const CRect& rect)
{
    auto child = std::make_unique<CWnd>();
    EXPECT_TRUE(child->Create("BUTTON", "", WS_CHILD | WS_VISIBLE, rect, parent, id));
    return child;
}

CRect RectInParent(CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    window->GetParent()->ScreenToClient(&rect);
    return rect;
}

class ControlPositionManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(dialog.CreateEx(0, "Dialog", "Resizable", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(100, 100, 500, 400), nullptr, 0));
        // Client area 400 x 300; two buttons 80 x 25 at the bottom right.
        Resize(400, 300);
        ok = MakeChild(&dialog, 1, CRect(10, 10, 90, 35));
        cancel = MakeChild(&dialog, 2, CRect(10, 50, 90, 75));
        list = MakeChild(&dialog, 3, CRect(5, 5, 100, 100));
    }
    // The client area to that size: the window rectangle holds the frame too.
    void Resize(int width, int height)
    {
        CRect window, client;
        dialog.GetWindowRect(&window);
        dialog.GetClientRect(&client);
        dialog.MoveWindow(100, 100, width + window.Width() - client.Width(), height + window.Height() - client.Height());
    }

    ResizableWnd dialog;
    std::unique_ptr<CWnd> ok, cancel, list;
};

TEST_F(ControlPositionManager, ButtonsFollowTheCornerOnResize)
{
    CRect client;
    dialog.GetClientRect(&client);
    ASSERT_EQ(client.Size(), CSize(400, 300));
    dialog.manager.Add(ok.get(), 0xA0001, 5);
    dialog.manager.Add(cancel.get(), 0x80003, 5, ok.get());
    dialog.manager.Add(list.get(), OWPCPM_LEFT | OWPCPM_RIGHT | OWPCPM_TOP | OWPCPM_BOTTOM_TO_REF_TOP, 5,
                       ok.get());
    dialog.manager.Apply(&dialog);
    EXPECT_EQ(RectInParent(ok.get()), CRect(315, 270, 395, 295));
    EXPECT_EQ(RectInParent(cancel.get()), CRect(230, 270, 310, 295));
    EXPECT_EQ(RectInParent(list.get()), CRect(5, 5, 395, 265));

    // The window's own size handler keeps them placed.
    const int before = dialog.sizeCalls;
    Resize(600, 450);
    EXPECT_GT(dialog.sizeCalls, before);
    EXPECT_EQ(RectInParent(ok.get()), CRect(515, 420, 595, 445));
    EXPECT_EQ(RectInParent(cancel.get()), CRect(430, 420, 510, 445));
    EXPECT_EQ(RectInParent(list.get()), CRect(5, 5, 595, 415));
}

TEST_F(ControlPositionManager, ApplyToPlacesOneControlOnly)
{
    dialog.manager.Add(ok.get(), 0xA0001, 5);
    dialog.manager.Add(cancel.get(), 0xA0001, 50);
    dialog.manager.ApplyTo(&dialog, cancel.get());
    EXPECT_EQ(RectInParent(ok.get()), CRect(10, 10, 90, 35));
    EXPECT_EQ(RectInParent(cancel.get()), CRect(270, 225, 350, 250));
    dialog.manager.ApplyTo(&dialog, nullptr);
    dialog.manager.ApplyTo(nullptr, ok.get());
    EXPECT_EQ(RectInParent(ok.get()), CRect(10, 10, 90, 35));
}

TEST_F(ControlPositionManager, TwoEntriesForOneControlApplyInTurn)
{
    // The second entry works from the rectangle the first produced.
    dialog.manager.Add(ok.get(), OWPCPM_RIGHT | OWPCPM_KEEP_SIZE, 5);
    dialog.manager.Add(ok.get(), OWPCPM_LEFT_WITH_REF_LEFT | OWPCPM_KEEP_SIZE, -20, cancel.get());
    dialog.manager.Add(list.get(), OWPCPM_LEFT_TO_REF_RIGHT, 0, ok.get());
    dialog.manager.Apply(&dialog);
    EXPECT_EQ(RectInParent(ok.get()), CRect(-10, 10, 70, 35));
    EXPECT_EQ(RectInParent(list.get()), CRect(70, 5, 100, 100));
}

TEST_F(ControlPositionManager, DestroyedWindowsAreSkipped)
{
    dialog.manager.Add(ok.get(), 0xA0001, 5);
    dialog.manager.Add(cancel.get(), OWPCPM_RIGHT_TO_REF_LEFT | OWPCPM_KEEP_SIZE, 5, list.get());
    list->DestroyWindow();
    dialog.manager.Add(list.get(), OWPCPM_LEFT, 1);
    dialog.manager.Apply(&dialog);
    EXPECT_EQ(RectInParent(ok.get()), CRect(315, 270, 395, 295));
    // A destroyed reference changes nothing.
    EXPECT_EQ(RectInParent(cancel.get()), CRect(10, 50, 90, 75));
}

TEST_F(ControlPositionManager, RemoveDropsEveryEntryOfTheControl)
{
    dialog.manager.Add(nullptr, OWPCPM_LEFT);
    EXPECT_EQ(dialog.manager.GetCount(), 0);
    dialog.manager.Add(ok.get(), OWPCPM_LEFT, 1);
    dialog.manager.Add(cancel.get(), OWPCPM_LEFT, 1);
    dialog.manager.Add(ok.get(), OWPCPM_TOP, 1);
    dialog.manager.Remove(ok.get());
    EXPECT_EQ(dialog.manager.GetCount(), 1);
    dialog.manager.Apply(&dialog);
    EXPECT_EQ(RectInParent(ok.get()), CRect(10, 10, 90, 35));
    EXPECT_EQ(RectInParent(cancel.get()), CRect(1, 50, 90, 75));
    dialog.manager.RemoveAll();
    EXPECT_EQ(dialog.manager.GetCount(), 0);
}

}  // namespace control_position_manager_test

namespace control_position_manager_test {

// A resizable dialog whose OK and Cancel buttons keep the bottom-right corner.
class ResizableDialog : public CDialog {
public:
    ResizableDialog() { SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME); }
    void CreateControls() override
    {
        ok.Create("OK", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 35), this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE, CRect(10, 50, 90, 75), this, IDCANCEL);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        manager.Add(&ok, 0xA0001, 5);
        manager.Add(&cancel, 0x80003, 5, &ok);
        return TRUE;
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CDialog::OnSize(type, cx, cy);
        manager.Apply(this);
    }
    CButton ok, cancel;
    COWPControlPositionManager manager;
};

TEST(ControlPositionDialog, ButtonsKeepTheCornerWhenTheDialogIsResized)
{
    qm::platform::ui::EnsureApplication();
    ResizableDialog dialog;
    ASSERT_TRUE(dialog.Create(0));
    for (const CSize size : {CSize(400, 300), CSize(520, 260)}) {
        dialog.MoveWindow(50, 50, size.cx, size.cy);
        CRect client;
        dialog.GetClientRect(&client);
        EXPECT_EQ(RectInParent(&dialog.ok), CRect(client.right - 85, client.bottom - 30, client.right - 5,
                                                  client.bottom - 5));
        EXPECT_EQ(RectInParent(&dialog.cancel), CRect(client.right - 170, client.bottom - 30, client.right - 90,
                                                      client.bottom - 5));
    }
    dialog.DestroyWindow();
}

}  // namespace control_position_manager_test

// Dialogs that end (and delete themselves, with their member controls) in
// the handler of a control's notification, as MFC code does: closing on a
// selection, a tab change, a spin or a slider release. The control that sent
// the notification must not touch itself afterwards.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <ostream>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/slider_ctrl.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/tree_ctrl.h"
#include "ui_test_support.h"

namespace control_destroy_test {

enum : UINT {
    kButton = 1301,
    kEdit,
    kCombo,
    kListBox,
    kListCtrl,
    kTree,
    kTabs,
    kSpin,
    kBuddy,
    kScrollBar,
    kSlider,
};

// Runs what the event loop has pending, widgets waiting for deletion included.
void RunEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Press and release; the release goes only to a widget still there.
void Click(QWidget* widget, QPoint at)
{
    const QPointer<QWidget> target = widget;
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    if (target.isNull())
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void Key(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// What the dialog heard; kept outside the dialog, which may be gone.
struct Record {
    int destructors = 0;
    bool closed = false;
    int heardAfterClose = 0;
};

// The notification the dialog ends on.
struct Ending {
    UINT message;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL or WM_VSCROLL
    UINT id;
    UINT code;
};

// A modeless dialog holding one of each control as members; once armed it
// destroys itself on the given notification, and deletes itself when told to.
class ClosingDialog : public CDialog {
public:
    ClosingDialog(Record& record, Ending ending, bool deleteSelf)
        : CDialog(310), m_record(record), m_ending(ending), m_deleteSelf(deleteSelf)
    {
    }
    ~ClosingDialog() override { ++m_record.destructors; }

    bool armed = false;
    CButton button;
    CEdit edit, buddy;
    CComboBox combo;
    CListBox listBox;
    CListCtrl listCtrl;
    CTreeCtrl tree;
    CTabCtrl tabs;
    CSpinButtonCtrl spin;
    CScrollBar scrollBar;
    CSliderCtrl slider;

protected:
    void CreateControls() override
    {
        const CRect r(0, 0, 200, 120);
        const DWORD child = WS_CHILD | WS_VISIBLE;
        ASSERT_TRUE(button.Create("Go", child | BS_PUSHBUTTON, r, this, kButton));
        ASSERT_TRUE(edit.Create(child, r, this, kEdit));
        ASSERT_TRUE(combo.Create(child | CBS_DROPDOWNLIST, r, this, kCombo));
        ASSERT_TRUE(listBox.Create(child | LBS_NOTIFY, r, this, kListBox));
        ASSERT_TRUE(listCtrl.Create(child | LVS_REPORT, r, this, kListCtrl));
        ASSERT_TRUE(tree.Create(child, r, this, kTree));
        ASSERT_TRUE(tabs.Create(child, r, this, kTabs));
        ASSERT_TRUE(buddy.Create(child, r, this, kBuddy));
        ASSERT_TRUE(spin.Create(child | UDS_SETBUDDYINT, CRect(0, 0, 20, 40), this, kSpin));
        ASSERT_TRUE(scrollBar.Create(child | SBS_VERT, CRect(0, 0, 20, 120), this, kScrollBar));
        ASSERT_TRUE(slider.Create(child | TBS_HORZ, r, this, kSlider));
        for (const char* text : {"one", "two", "three"}) {
            combo.AddString(text);
            listBox.AddString(text);
            listCtrl.InsertItem(listCtrl.GetItemCount(), text);
            tree.InsertItem(text);
        }
        listCtrl.InsertColumn(0, "Name", LVCFMT_LEFT, 150);
        combo.SetCurSel(0);
        tabs.InsertItem(0, "General");
        tabs.InsertItem(1, "Advanced");
        spin.SetBuddy(&buddy);
        spin.SetRange32(0, 10);
        spin.SetPos(0);
        scrollBar.SetScrollRange(0, 100);
        slider.SetRange(0, 100);
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (Heard(message, wParam, lParam)) {
            *result = 0;
            return TRUE;  // this dialog may be gone
        }
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
    void PostNcDestroy() override
    {
        if (m_deleteSelf)
            delete this;
    }

private:
    // True when the dialog ended on this message.
    bool Heard(UINT message, WPARAM wParam, LPARAM lParam)
    {
        UINT id = 0, code = 0;
        if (message == WM_COMMAND) {
            id = LOWORD(wParam);
            code = HIWORD(wParam);
        } else if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            id = static_cast<UINT>(header->idFrom);
            code = header->code;
        } else if (message == WM_HSCROLL || message == WM_VSCROLL) {
            const CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
            id = control ? static_cast<UINT>(control->GetDlgCtrlID()) : 0;
            code = LOWORD(wParam);
        } else {
            return false;
        }
        if (!armed)
            return false;
        if (m_record.closed) {
            ++m_record.heardAfterClose;
            return false;
        }
        if (message != m_ending.message || id != m_ending.id || code != m_ending.code)
            return false;
        Record& record = m_record;
        DestroyWindow();  // may delete this
        record.closed = true;
        return true;
    }

    Record& m_record;
    Ending m_ending;
    bool m_deleteSelf;
};

enum class Source {
    ButtonClick,
    EditTyping,
    ComboKey,
    ListBoxClick,
    ListCtrlClick,
    TreeClick,
    TabClick,
    SpinUpClick,
    ScrollBarRelease,
    ScrollBarLine,
    SliderRelease,
    SliderLine,
};

struct Case {
    const char* name;
    Source source;
    Ending ending;
};

const Case kCases[] = {
    {"ButtonClicked", Source::ButtonClick, {WM_COMMAND, kButton, BN_CLICKED}},
    {"EditChange", Source::EditTyping, {WM_COMMAND, kEdit, EN_CHANGE}},
    {"ComboSelChange", Source::ComboKey, {WM_COMMAND, kCombo, CBN_SELCHANGE}},
    {"ListBoxSelChange", Source::ListBoxClick, {WM_COMMAND, kListBox, LBN_SELCHANGE}},
    // The click deselects two rows and selects a third: three notifications.
    {"ListCtrlItemChanged", Source::ListCtrlClick, {WM_NOTIFY, kListCtrl, LVN_ITEMCHANGED}},
    {"TreeSelChanged", Source::TreeClick, {WM_NOTIFY, kTree, TVN_SELCHANGED}},
    {"TabSelChanging", Source::TabClick, {WM_NOTIFY, kTabs, TCN_SELCHANGING}},
    {"TabSelChange", Source::TabClick, {WM_NOTIFY, kTabs, TCN_SELCHANGE}},
    // A spin step asks the parent, shows the position in the buddy, then scrolls.
    {"SpinDeltaPos", Source::SpinUpClick, {WM_NOTIFY, kSpin, UDN_DELTAPOS}},
    {"SpinBuddyChange", Source::SpinUpClick, {WM_COMMAND, kBuddy, EN_CHANGE}},
    {"SpinScroll", Source::SpinUpClick, {WM_VSCROLL, kSpin, SB_THUMBPOSITION}},
    // A thumb release reports its position, then the end of the drag.
    {"ScrollBarThumbPosition", Source::ScrollBarRelease, {WM_VSCROLL, kScrollBar, SB_THUMBPOSITION}},
    {"ScrollBarEndScroll", Source::ScrollBarRelease, {WM_VSCROLL, kScrollBar, SB_ENDSCROLL}},
    {"ScrollBarLineDown", Source::ScrollBarLine, {WM_VSCROLL, kScrollBar, SB_LINEDOWN}},
    {"SliderThumbPosition", Source::SliderRelease, {WM_HSCROLL, kSlider, TB_THUMBPOSITION}},
    {"SliderEndTrack", Source::SliderRelease, {WM_HSCROLL, kSlider, TB_ENDTRACK}},
    {"SliderLineDown", Source::SliderLine, {WM_HSCROLL, kSlider, TB_LINEDOWN}},
};

// Names the case in failure messages.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

CWnd& ControlOf(ClosingDialog& dialog, Source source)
{
    switch (source) {
    case Source::ButtonClick: return dialog.button;
    case Source::EditTyping: return dialog.edit;
    case Source::ComboKey: return dialog.combo;
    case Source::ListBoxClick: return dialog.listBox;
    case Source::ListCtrlClick: return dialog.listCtrl;
    case Source::TreeClick: return dialog.tree;
    case Source::TabClick: return dialog.tabs;
    case Source::SpinUpClick: return dialog.spin;
    case Source::ScrollBarRelease:
    case Source::ScrollBarLine: return dialog.scrollBar;
    case Source::SliderRelease:
    case Source::SliderLine: return dialog.slider;
    }
    return dialog.button;
}

void ReleaseThumb(QAbstractSlider* slider)
{
    slider->setSliderDown(true);
    slider->setSliderPosition(40);
    slider->setSliderDown(false);  // sliderReleased
}

// Does what the user would; the dialog may be gone when it returns.
void Trigger(ClosingDialog& dialog, Source source, const Record& record)
{
    QWidget* widget = ControlOf(dialog, source).GetWidget();
    switch (source) {
    case Source::ButtonClick:
        Click(widget, QPoint(5, 5));
        break;
    case Source::EditTyping:
        Key(widget, Qt::Key_X, "x");
        break;
    case Source::ComboKey:
        Key(widget, Qt::Key_Down);
        break;
    case Source::ListBoxClick: {
        auto* list = qobject_cast<QListWidget*>(widget);
        Click(list->viewport(), list->visualItemRect(list->item(2)).center());
        break;
    }
    case Source::ListCtrlClick: {
        auto* view = qobject_cast<QTreeWidget*>(widget);
        Click(view->viewport(), view->visualItemRect(view->topLevelItem(2)).center());
        break;
    }
    case Source::TreeClick: {
        auto* view = qobject_cast<QTreeWidget*>(widget);
        Click(view->viewport(), view->visualItemRect(view->topLevelItem(1)).center());
        break;
    }
    case Source::TabClick: {
        auto* bar = widget->findChild<QTabBar*>();
        Click(bar, bar->tabRect(1).center());
        break;
    }
    case Source::SpinUpClick:
        for (QToolButton* arrow : widget->findChildren<QToolButton*>())
            if (arrow->arrowType() == Qt::UpArrow) {
                Click(arrow, QPoint(2, 2));
                break;
            }
        break;
    case Source::ScrollBarRelease:
    case Source::SliderRelease:
        ReleaseThumb(qobject_cast<QAbstractSlider*>(widget));
        break;
    case Source::ScrollBarLine:
        qobject_cast<QAbstractSlider*>(widget)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Source::SliderLine:
        // The slider reports from the event loop, once it has moved.
        qobject_cast<QAbstractSlider*>(widget)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        RunUntil([&] { return record.closed; });
        break;
    }
}

class ControlDestroyTest : public ::testing::TestWithParam<std::tuple<Case, bool>> {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_P(ControlDestroyTest, TheDialogEndsInTheHandlerOfItsControlsNotification)
{
    const auto [c, deleteSelf] = GetParam();
    Record record;
    auto* dialog = new ClosingDialog(record, c.ending, deleteSelf);
    ASSERT_TRUE(dialog->Create(310));
    dialog->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    // Two rows selected, so the click on the third changes three.
    dialog->listCtrl.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog->listCtrl.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dialog->tree.SelectItem(dialog->tree.GetRootItem());
    RunEventLoop();
    CWnd& control = ControlOf(*dialog, c.source);
    const HWND handle = dialog->GetSafeHwnd();
    const HWND controlHandle = control.GetSafeHwnd();
    const QPointer<QWidget> widget = dialog->GetWidget();
    const QPointer<QWidget> controlWidget = control.GetWidget();
    dialog->armed = true;

    Trigger(*dialog, c.source, record);

    ASSERT_TRUE(record.closed) << "the notification never came";
    EXPECT_EQ(record.heardAfterClose, 0);
    EXPECT_EQ(record.destructors, deleteSelf ? 1 : 0);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindow(controlHandle));
    EXPECT_EQ(CWnd::FromHandle(controlHandle), nullptr);
    if (!deleteSelf) {
        EXPECT_EQ(control.GetSafeHwnd(), nullptr);
        // The spin moves only once its parent allowed the step, and not at
        // all when the parent went away while being asked.
        if (c.source == Source::SpinUpClick) {
            EXPECT_EQ(dialog->spin.GetPos(), c.ending.code == UDN_DELTAPOS ? 0 : 1);
        }
    }

    RunEventLoop();
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(controlWidget.isNull());
    EXPECT_EQ(record.heardAfterClose, 0);
    if (!deleteSelf) {
        EXPECT_FALSE(dialog->DestroyWindow());
        delete dialog;
    }
    EXPECT_EQ(record.destructors, 1);
}

INSTANTIATE_TEST_SUITE_P(Notifications, ControlDestroyTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "AndDeletes" : "AndStays");
                         });

}  // namespace control_destroy_test

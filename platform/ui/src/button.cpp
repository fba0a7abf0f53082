/*
 * Gives CButton a Qt widget picked from its Windows button style and turns the widget's clicks
 * into messages for the parent. The check, style and click methods work on the widget that Create
 * made and test its class first. Clicks on real buttons pass through one handler, which settles
 * the check state before BN_CLICKED goes out; the split button's arrow strip reports through
 * WM_NOTIFY instead. The dialog functions at the end find buttons by control id and use the same
 * check methods.
 */
#include "platform/ui/button.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "control_support.h"
#include "platform/ui/window_map.h"

using namespace qm::platform::ui::detail;

namespace {

// The split button's face: a push button whose right strip shows an arrow.
// A left press on the strip reports BCN_DROPDOWN to the parent instead of
// pressing the button; the rest of the face is a plain push button.
class SplitPushButton final : public QPushButton {
public:
    SplitPushButton(const QString& text, CButton* owner) : QPushButton(text), m_owner(owner) {}

    // Painting and hit testing both use this width, so the arrow that shows and the area that
    // answers as a drop-down stay the same.
    int StripWidth() const { return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 8; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        const int strip = StripWidth();
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(width() - strip, 0, strip, height());
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(width() - strip, 4, width() - strip, height() - 5);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // At a width of 100 and a strip of 24, a left press at x 75 goes to the push button and
        // one at x 76 reports the drop-down.
        if (event->button() != Qt::LeftButton || event->position().x() < width() - StripWidth()) {
            QPushButton::mousePressEvent(event);
            return;
        }
        // The base class does not see this press, so the button does not go down and no clicked
        // signal, hence no BN_CLICKED, follows.
        event->accept();
        NMBCDROPDOWN record{};
        record.rcButton = RECT{0, 0, width(), height()};
        // The parent's answer may end the dialog and destroy the button.
        const QPointer<SplitPushButton> self(this);
        NotifyParent(m_owner, &record.hdr, BCN_DROPDOWN);
        if (self)
            update();
    }

private:
    CButton* m_owner;
};

}  // namespace

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* widget = nullptr;
    const DWORD type = style & BS_TYPEMASK;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(ToQt(caption));
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        widget = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(ToQt(caption));
        // Windows groups radio buttons by WS_GROUP, not by parent: the
        // dialog's code checks and clears them (auto ones clear their group).
        radio->setAutoExclusive(false);
        widget = radio;
        break;
    }
    case BS_GROUPBOX:
        widget = new QGroupBox(ToQt(caption));
        break;
    case BS_SPLITBUTTON:
    case BS_DEFSPLITBUTTON: {
        auto* split = new SplitPushButton(ToQt(caption), this);
        split->setDefault(type == BS_DEFSPLITBUTTON);
        widget = split;
        break;
    }
    default: {
        auto* push = new QPushButton(ToQt(caption));
        push->setDefault(type == BS_DEFPUSHBUTTON);
        push->setCheckable((style & BS_PUSHLIKE) != 0);
        widget = push;
        break;
    }
    }
    if (!CreateOverWidget(widget, style, rect, parent, id, "Button"))
        return FALSE;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Manual check boxes and radio buttons only report the click.
        const bool manual = type == BS_CHECKBOX || type == BS_3STATE || type == BS_RADIOBUTTON;
        // Qt emits clicked for user clicks and click(), not for setChecked(), so the check changes
        // made here cannot start the handler again. With internals() as context, the connection
        // ends when that object is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, internals(), [this, button, manual, type](bool) {
            // Qt has already toggled the button by now: a checked two-state box arrives here
            // unchecked and is checked again, which leaves the change to the parent's code.
            if (manual && button->isCheckable())
                button->setChecked(!button->isChecked());  // undo Qt's toggle
            // Auto-exclusion is off, so Qt's toggle would clear a checked radio button that is
            // clicked again; setting it keeps one choice in the group.
            if (type == BS_AUTORADIOBUTTON) {
                // Clear the other automatic radio buttons of the group.
                button->setChecked(true);
                CWnd* parent = GetParent();
                if (parent) {
                    const auto siblings = parent->GetChildren();
                    auto self = std::find(siblings.begin(), siblings.end(), this);
                    auto begin = self;
                    // With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back
                    // to A; the loop below then clears A and B and stops at D.
                    while (begin != siblings.begin() && !((*begin)->GetStyle() & WS_GROUP))
                        --begin;
                    for (auto it = begin; it != siblings.end(); ++it) {
                        if (it != begin && ((*it)->GetStyle() & WS_GROUP))
                            break;
                        auto* other = dynamic_cast<CButton*>(*it);
                        if (other && other != this && other->GetButtonStyle() == BS_AUTORADIOBUTTON)
                            other->SetCheck(BST_UNCHECKED);
                    }
                }
            }
            // Sent last, so the parent reads settled check states and nothing here touches the
            // button after a handler that may destroy it.
            NotifyCommand(this, BN_CLICKED);
        });
    }
    // Program tests find a button by its caption (the window goes from the
    // map when it is destroyed).
    using qm::platform::ui::WindowMapEntry;
    qm::platform::ui::RegisterWindowMapSource(this, "buttons", [this](std::vector<WindowMapEntry>& out) {
        CString text;
        GetWindowText(text);
        text.Remove('&');
        CRect client;
        GetClientRect(&client);
        out.push_back({text, client, IsWindowEnabled() != FALSE, GetCheck() == BST_CHECKED});
    });
    return TRUE;
}

// Check boxes are asked first because isChecked() cannot tell a partly checked box from a checked
// one.
int CButton::GetCheck() const
{
    if (auto* box = qobject_cast<QCheckBox*>(GetWidget())) {
        switch (box->checkState()) {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
        }
    }
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (auto* box = qobject_cast<QCheckBox*>(GetWidget())) {
        // BST_INDETERMINATE on a two-state box checks it; values other than the two named clear
        // it.
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE ? (box->isTristate() ? Qt::PartiallyChecked : Qt::Checked)
                                                        : Qt::Unchecked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(GetWidget())) {
        if (button->isCheckable())
            button->setChecked(check == BST_CHECKED);
    }
}

// Changes the type bits and the default mark only; the widget keeps the class Create gave it.
void CButton::SetButtonStyle(UINT style, BOOL)
{
    ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
    if (auto* push = qobject_cast<QPushButton*>(GetWidget()))
        push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON || (style & BS_TYPEMASK) == BS_DEFSPLITBUTTON);
}

// Goes through Qt's click(), so the handler set in Create runs as for a mouse click; a disabled
// button ignores it.
void CButton::Click()
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()))
        button->click();
}

BOOL CheckDlgButton(CWnd* dialog, int id, UINT check)
{
    auto* button = dynamic_cast<CButton*>(dialog ? dialog->GetDlgItem(id) : nullptr);
    if (!button)
        return FALSE;
    button->SetCheck(static_cast<int>(check));
    return TRUE;
}

UINT IsDlgButtonChecked(const CWnd* dialog, int id)
{
    auto* button = dynamic_cast<CButton*>(dialog ? dialog->GetDlgItem(id) : nullptr);
    return button ? static_cast<UINT>(button->GetCheck()) : 0;
}

// Both ends count: with first 10, last 12 and check 11, buttons 10 and 12 are cleared and 11 is
// set. Ids without a button are skipped, and a check outside the range clears the whole range.
BOOL CheckRadioButton(CWnd* dialog, int first, int last, int check)
{
    if (!dialog)
        return FALSE;
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Returns the lowest checked id, or 0 when none is checked.
int GetCheckedRadioButton(const CWnd* dialog, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
            return id;
    return 0;
}

BOOL CButton::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    // For a child window, hMenu carries the control id rather than a menu.
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(cs.lpszName, static_cast<DWORD>(cs.style), rect, parent, id);
}

// The header control by class name and by its W messages: items inserted,
// read, changed and deleted; its place from HDM_LAYOUT; a divider dragged
// with the mouse tells the parent (which may refuse the width), and a press
// on an item's check box sends HDN_ITEMSTATEICONCLICK.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>

#include <string>
#include <vector>

#include "platform/header_control_messages.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace header_ctrl_test {

class Parent : public CWnd {
public:
    std::vector<std::pair<UINT, int>> notes;  // code, width (or item)
    LRESULT refuse = 0;
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHEADERW*>(lp);
        notes.emplace_back(header->hdr.code, header->hdr.code == HDN_ITEMCHANGINGW ? header->pitem->cxy : header->iItem);
        *result = header->hdr.code == HDN_ITEMCHANGINGW ? refuse : 0;
        return TRUE;
    }
};

LRESULT Insert(HWND header, int index, const char16_t* text, int width, int format = 0)
{
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = const_cast<char16_t*>(text);
    item.cxy = width;
    item.fmt = format;
    return SendMessage(header, HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

TEST(HeaderCtrl, ItemsByMessageAndTheUsersDragsAndChecks)
{
    qm::platform::ui::EnsureApplication();
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "Header", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    HWND header = CreateWindowEx(0, "SysHeader32", "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_CHECKBOXES, 0, 0,
                                 400, 24, parent.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{101}), nullptr,
                                 nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Insert(header, 0, u"Name", 120, HDF_CHECKBOX), 0);
    EXPECT_EQ(Insert(header, 9, u"Value", 150), 1);  // past the end appends
    EXPECT_EQ(Insert(header, 1, u"Unit", 60), 1);
    EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 3);
    char16_t text[8] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = 4;  // three characters and the terminator
    ASSERT_TRUE(SendMessage(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(text), u"Val");
    EXPECT_EQ(item.cxy, 150);
    EXPECT_TRUE(SendMessage(header, HDM_DELETEITEM, 1, 0));
    EXPECT_FALSE(SendMessage(header, HDM_DELETEITEM, 5, 0));
    EXPECT_FALSE(SendMessage(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));

    RECT area{0, 0, 400, 200};
    WINDOWPOS place{};
    HDLAYOUT layout{&area, &place};
    ASSERT_TRUE(SendMessage(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_GT(place.cy, 10);
    EXPECT_EQ(place.cx, 400);
    EXPECT_EQ(area.top, place.cy);
    CWnd::FromHandle(header)->MoveWindow(0, 0, 400, place.cy, TRUE);

    // Dragging the divider after "Name" (x 120) to x 160.
    auto* view = qobject_cast<QHeaderView*>(CWnd::FromHandle(header)->GetWidget());
    ASSERT_NE(view, nullptr);
    const auto drag = [&](int from, int to) {
        QWidget* target = view->viewport();
        const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(x, place.cy / 2.0), target->mapToGlobal(QPointF(x, place.cy / 2.0)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, from - 1, Qt::LeftButton);
        send(QEvent::MouseMove, to - 1, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to - 1, Qt::NoButton);
    };
    drag(120, 160);
    ASSERT_GE(parent.notes.size(), 2u);
    EXPECT_EQ(parent.notes.front().first, HDN_BEGINTRACKW);
    EXPECT_EQ(parent.notes.back().first, HDN_ITEMCHANGINGW);
    item.mask = HDI_WIDTH;
    SendMessage(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, parent.notes.back().second);
    EXPECT_GT(item.cxy, 120);
    // A parent answering TRUE keeps the old width.
    const int kept = item.cxy;
    parent.refuse = TRUE;
    parent.notes.clear();
    drag(kept, kept + 40);
    SendMessage(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, kept);
    EXPECT_FALSE(parent.notes.empty());

    // The check box of item 0, pressed where the user's press lands: on the view's viewport.
    parent.notes.clear();
    const QPointF box(10, place.cy / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, box, view->viewport()->mapToGlobal(box), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0], std::make_pair(HDN_ITEMSTATEICONCLICK, 0));
}

}  // namespace header_ctrl_test

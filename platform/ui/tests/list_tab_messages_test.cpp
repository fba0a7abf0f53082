// The list view, tab control, combo box and edit windows answer the
// messages that code without the layer's classes (KoLib's dialogs) sends
// them, list and tab texts as UTF-16; made by class name, driven by
// messages and real mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabBar>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "platform/ui/control_styles.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"
#include "ui_test_support.h"

namespace list_tab_messages_test {

// One notification as the parent saw it. The item stays at -2 for kinds that carry no row, which
// keeps them apart from -1, the row of a click below the rows.
struct Note {
    UINT code;
    UINT id;
    int item;
    POINT at;
};

// Stands in for a dialog that owns the controls. It writes down each notification in order and
// answers it, so a test can act on a control and then check what the parent heard.
class Host : public CWnd {
public:
    std::vector<Note> notes;
    // The answer to TCN_SELCHANGING: nonzero keeps the current tab, 0 lets the change go on.
    LRESULT refuseTabChange = 0;

    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        // The pointer is first read as the common header, which begins each notification. It is
        // cast to the longer structure only when the code says which one was sent.
        auto* header = reinterpret_cast<NMHDR*>(lp);
        Note note{header->code, static_cast<UINT>(header->idFrom), -2, {}};
        if (header->code == NM_CLICK || header->code == NM_RCLICK) {
            auto* activate = reinterpret_cast<NMITEMACTIVATE*>(lp);
            note.item = activate->iItem;
            note.at = activate->ptAction;
        }
        if (header->code == LVN_BEGINDRAG) {
            auto* view = reinterpret_cast<NMLISTVIEW*>(lp);
            note.item = view->iItem;
            note.at = view->ptAction;
        }
        notes.push_back(note);
        *result = header->code == TCN_SELCHANGING ? refuseTabChange : 0;
        // TRUE marks the notification as handled, so the result set above is the answer the
        // control gets.
        return TRUE;
    }
    // The codes alone, in order of arrival, for tests where only the sequence matters.
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Note& n : notes)
            codes.push_back(n.code);
        return codes;
    }
};

// The helpers wrap the UTF-16 messages so that the tests read as calls. They take texts by value
// because the item structures hold writable pointers, and the local copy lives until SendMessage
// returns.
class ListTabMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    }
    // The id travels in the menu argument, as usual for child windows, and comes back as idFrom in
    // the notifications.
    HWND Make(const char* className, DWORD style, int id, int width = 300, int height = 200)
    {
        return CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                              host.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                              nullptr);
    }
    static LRESULT Send(HWND w, UINT m, WPARAM wp, const void* lp)
    {
        return SendMessage(w, m, wp, reinterpret_cast<LPARAM>(lp));
    }
    static int InsertColumn(HWND list, int at, std::u16string heading, UINT mask, int width, int minWidth)
    {
        LVCOLUMNW column{};
        // The text flag is added here; the caller must name LVCF_WIDTH or LVCF_MINWIDTH for the
        // widths it wants used, as a field without its flag does not count.
        column.mask = mask | LVCF_TEXT;
        column.pszText = heading.data();
        column.cx = width;
        column.cxMin = minWidth;
        return static_cast<int>(Send(list, LVM_INSERTCOLUMNW, at, &column));
    }
    // Returns the row the item really got, which differs from the wish when that lies past the
    // end.
    static int InsertRow(HWND list, int at, std::u16string text, LPARAM data)
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = text.data();
        item.lParam = data;
        return static_cast<int>(Send(list, LVM_INSERTITEMW, 0, &item));
    }
    static BOOL SetText(HWND list, int row, int column, std::u16string text)
    {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        // The row goes in the message's first parameter and only the column in the structure, so
        // iItem stays unset.
        return static_cast<BOOL>(Send(list, LVM_SETITEMTEXTW, row, &item));
    }
    static std::u16string Text(HWND list, int row, int column, int capacity = 64)
    {
        // Filled with x, so that a missing terminator shows: the text would run on into the filler
        // and its length would no longer match the returned count. The extra unit lies beyond the
        // capacity the control is told about.
        std::u16string buffer(static_cast<size_t>(capacity) + 1, u'x');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = capacity;
        const LRESULT copied = Send(list, LVM_GETITEMTEXTW, row, &item);
        const std::u16string text(buffer.data());  // up to the terminator
        EXPECT_EQ(static_cast<size_t>(copied), text.size());
        return text;
    }
    // The cast holds because the layer makes a CListCtrl for the class name "SysListView32"; it
    // must not be used with the handle of another control.
    static CListCtrl* CListCtrlOf(HWND list) { return static_cast<CListCtrl*>(CWnd::FromHandle(list)); }
    static QTreeWidget* Tree(HWND list) { return qobject_cast<QTreeWidget*>(CWnd::FromHandle(list)->GetWidget()); }

    Host host;
};

TEST_F(ListTabMessagesTest, ListViewRowsAndTextsByMessage)
{
    // The list gets its style at creation, and the two checks below show that the Qt tree has
    // taken over the hidden heading and the single selection.
    const HWND list = Make("SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 40);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Tree(list)->isHeaderHidden());
    EXPECT_EQ(Tree(list)->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(InsertColumn(list, 0, u"Name", LVCF_WIDTH, 80, 0), 0);
    EXPECT_EQ(InsertColumn(list, 5, u"Value", LVCF_WIDTH, 60, 0), 1);  // past the end appends
    EXPECT_EQ(QString::fromUtf8(CListCtrlOf(list)->GetItemText(0, 0).GetString()), QString());

    // Both are inserted at row 0, so "alpha" pushes "beta" down to row 1. Row 99 is past the end
    // and becomes 2.
    EXPECT_EQ(InsertRow(list, 0, u"beta", 20), 0);
    EXPECT_EQ(InsertRow(list, 0, u"alpha", 10), 0);
    EXPECT_EQ(InsertRow(list, 99, u"gamma", 30), 2);
    LVITEMW sub{};
    sub.mask = LVIF_TEXT;
    // An insert for column 1 is refused, since other columns are filled by setting the text of a
    // row that exists.
    sub.iSubItem = 1;
    EXPECT_EQ(Send(list, LVM_INSERTITEMW, 0, &sub), -1);  // rows start with their first column
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);

    EXPECT_TRUE(SetText(list, 1, 1, u"zw\u00F6lf \U0001F600 Zeichen"));
    // Setting a text in a row that does not exist fails and does not create it.
    EXPECT_FALSE(SetText(list, 7, 1, u"no row"));
    // The layer's own callers read the same text as UTF-8.
    EXPECT_EQ(CListCtrlOf(list)->GetItemText(1, 1), CString("zw\xC3\xB6lf \xF0\x9F\x98\x80 Zeichen"));

    // The capacity counts UTF-16 units with the terminator. A capacity of 4 leaves three units,
    // "zwö"; 7 leaves six, which end at the space before the emoji. A cell never set and a row
    // that does not exist both read as empty.
    struct TextCase {
        int row, column, capacity;
        std::u16string text;
    } texts[] = {
        {0, 0, 64, u"alpha"},
        {1, 1, 64, u"zw\u00F6lf \U0001F600 Zeichen"},
        {1, 1, 4, u"zw\u00F6"},  // cut to capacity - 1 units, terminated
        {1, 1, 7, u"zw\u00F6lf "},  // not inside the surrogate pair
        {2, 1, 64, u""},
        {9, 0, 64, u""},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(Text(list, c.row, c.column, c.capacity), c.text) << c.row << "," << c.column << "/" << c.capacity;

    // Item data and state come back through LVM_GETITEM.
    for (const auto& [row, data] : std::vector<std::pair<int, LPARAM>>{{0, 10}, {1, 20}, {2, 30}}) {
        // The data follows its row through the inserts: "beta" came first with 20 but now stands
        // in row 1.
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        ASSERT_TRUE(Send(list, LVM_GETITEMW, 0, &item));
        EXPECT_EQ(item.lParam, data);
    }
    LVITEMW missing{};
    missing.mask = LVIF_PARAM;
    missing.iItem = 3;
    // Row 3 is one past the last of the three, so the message fails.
    EXPECT_FALSE(Send(list, LVM_GETITEMW, 0, &missing));

    // A start of -1 means before the first row, and the search begins after the given row. With
    // row 2 selected, a search from -1 finds 2 and a search from 2 finds no further row.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    LVITEMW select{};
    select.state = LVIS_SELECTED;
    // The mask names the state bits to change; without it the new state would be ignored.
    select.stateMask = LVIS_SELECTED;
    Send(list, LVM_SETITEMSTATE, 2, &select);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // Also shows the return value: true for a row that exists, false for one past the end.
    EXPECT_TRUE(SendMessage(list, LVM_ENSUREVISIBLE, 2, FALSE));
    EXPECT_FALSE(SendMessage(list, LVM_ENSUREVISIBLE, 3, FALSE));

    // The extended style is changed only under the mask (0: all of it).
    EXPECT_EQ(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), 0);
    // Clears only the grid lines, as the mask names that bit and the new value is 0. The result is
    // the style before the change, so it still holds both flags.
    EXPECT_EQ(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0),
              static_cast<LRESULT>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_EQ(SendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), static_cast<LRESULT>(LVS_EX_FULLROWSELECT));

    EXPECT_TRUE(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // With the rows gone the selection is gone too, and does not point at a row that no longer
    // exists.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
}

TEST_F(ListTabMessagesTest, ListViewColumnWidthsKeepTheirMinimum)
{
    const HWND list = Make("SysListView32", LVS_REPORT, 41, 400);
    ASSERT_EQ(InsertColumn(list, 0, u"Tag", LVCF_WIDTH | LVCF_MINWIDTH, 10, 90), 0);
    // The heading is much longer than the one-letter cell below it, so fitting to the cell and
    // fitting to the heading give clearly different widths.
    ASSERT_EQ(InsertColumn(list, 1, u"A rather long heading text", LVCF_WIDTH, 30, 0), 1);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 90);  // the minimum wins over cx
    InsertRow(list, 0, u"x", 0);
    SetText(list, 0, 1, u"y");

    const QFontMetrics metrics(Tree(list)->font());
    const int cellWidth = metrics.horizontalAdvance("y");
    const int headingWidth = Tree(list)->header()->sectionSizeHint(1);
    // Guards the test itself: if the font made the heading hardly wider than the cell, the
    // autosize checks below could not tell the two requests apart.
    ASSERT_GT(headingWidth, cellWidth + 20);
    // The cases run in this order on the same list and build on each other. Column 0 must be left
    // at 150 by the third case, because the last one counts on that width.
    struct WidthCase {
        int column;
        int request;
        const char* what;
    } cases[] = {
        {0, 5, "below the minimum"},
        {0, LVSCW_AUTOSIZE, "content narrower than the minimum"},
        {0, 150, "wider than the minimum"},
        {1, LVSCW_AUTOSIZE, "the cell only"},
        {1, LVSCW_AUTOSIZE_USEHEADER, "the last column fills the rest"},
    };
    for (const WidthCase& c : cases) {
        ASSERT_TRUE(SendMessage(list, LVM_SETCOLUMNWIDTH, c.column, c.request)) << c.what;
        const int width = static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, c.column, 0));
        switch (c.request) {
        // A request of 5 and a fit to the one-letter cell are both under the minimum of column 0,
        // so both end at 90. Column 1 has no minimum and must come out narrower than its heading.
        case 5:
        case LVSCW_AUTOSIZE:
            if (c.column == 0)
                EXPECT_EQ(width, 90) << c.what;
            else
                EXPECT_LT(width, headingWidth) << c.what;
            break;
        case LVSCW_AUTOSIZE_USEHEADER:
            EXPECT_GE(width, headingWidth) << c.what;
            // Column 0 is 150 wide at this point, so the last column and those 150 pixels together
            // must reach across the whole view.
            EXPECT_GE(width + 150, Tree(list)->viewport()->width()) << c.what;
            break;
        default:
            EXPECT_EQ(width, c.request) << c.what;
        }
    }
    // The user's drag of the heading edge stops at the minimum as well.
    Tree(list)->header()->resizeSection(0, 20);
    // The section was resized to 20 through Qt and not by message, and the minimum still brought
    // it back to 90.
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 90);
    // There is no column 5, so the request fails.
    EXPECT_FALSE(SendMessage(list, LVM_SETCOLUMNWIDTH, 5, 40));

    // Switching redrawing off and on again leaves the list painting.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    // WM_SETREDRAW is carried over to the widget's updatesEnabled; a list left with it off would
    // stop painting.
    EXPECT_FALSE(Tree(list)->updatesEnabled());
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(Tree(list)->updatesEnabled());
}

TEST_F(ListTabMessagesTest, ListViewClicksReachTheParent)
{
    const HWND list = Make("SysListView32", LVS_REPORT | LVS_SINGLESEL, 42);
    InsertColumn(list, 0, u"Name", LVCF_WIDTH, 200, 0);
    for (int i = 0; i < 3; ++i)
        InsertRow(list, i, u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i)), i + 100);
    QTreeWidget* tree = Tree(list);
    QWidget* viewport = tree->viewport();
    // Clicks with real press and release events and returns the point that the parent should hear.
    // For row -1 it aims 30 pixels below the last row, where the list is empty.
    auto click = [&](int row, Qt::MouseButton button) {
        const QRect place = row >= 0 ? tree->visualItemRect(tree->topLevelItem(row))
                                     : QRect(5, tree->visualItemRect(tree->topLevelItem(2)).bottom() + 30, 1, 1);
        const QPointF at(place.left() + 5, place.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
        // Mouse events go to the viewport, the inner widget that shows the rows; the tree around
        // it is the list window.
        QCoreApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        // The notification gives its point relative to the list window, while the event was
        // relative to the viewport, so the expected point is moved over by the offset between
        // them.
        return viewport->mapTo(tree, at.toPoint());
    };
    struct ClickCase {
        int row;
        Qt::MouseButton button;
        UINT code;
        int selectedAfter;
    } cases[] = {
        {1, Qt::LeftButton, NM_CLICK, 1},
        {-1, Qt::LeftButton, NM_CLICK, -1},   // below the rows: row -1
        {2, Qt::RightButton, NM_RCLICK, 2},   // a right click selects the row first
        {-1, Qt::RightButton, NM_RCLICK, -1},
    };
    for (const ClickCase& c : cases) {
        // Each case looks only at its own notifications, or a click from an earlier case could
        // satisfy it.
        host.notes.clear();
        const QPoint at = click(c.row, c.button);
        const int selected = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        // The selection is checked only for clicks on a row. For clicks below the rows the test
        // looks just at the notification.
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(selected, c.selectedAfter) << c.row;
        }
        const Note* note = nullptr;
        // Other notifications may come with a click, so the list is searched for the wanted code
        // instead of being compared as a whole.
        for (const Note& n : host.notes)
            if (n.code == c.code)
                note = &n;
        ASSERT_NE(note, nullptr) << c.row << " " << c.code;
        EXPECT_EQ(note->id, 42u);
        // A click below the rows must still be reported, with row -1 and not with the nearest row.
        EXPECT_EQ(note->item, c.row);
        EXPECT_EQ(note->at.x, at.x());
        EXPECT_EQ(note->at.y, at.y());
    }
}

TEST_F(ListTabMessagesTest, ListViewDragFromARowBeginsOncePerPress)
{
    const HWND list = Make("SysListView32", LVS_REPORT | LVS_SINGLESEL, 44);
    InsertColumn(list, 0, u"Name", LVCF_WIDTH, 200, 0);
    for (int i = 0; i < 3; ++i)
        InsertRow(list, i, u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i)), i + 100);
    QTreeWidget* tree = Tree(list);
    QWidget* viewport = tree->viewport();
    // Both the button that changed and the buttons held are needed: a move changes no button but
    // must show the pressed one as held, or it would not count as a drag.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    auto drags = [&] {
        std::vector<Note> found;
        for (const Note& n : host.notes)
            if (n.code == LVN_BEGINDRAG)
                found.push_back(n);
        return found;
    };
    const QPoint row1 = tree->visualItemRect(tree->topLevelItem(1)).center();
    // Taken from Qt instead of a fixed number, so the cases stay 2 pixels short of or past the
    // limit on systems with another setting.
    const int distance = QApplication::startDragDistance();
    struct Case {
        const char* name;
        QPoint pressAt;
        Qt::MouseButton button;
        int moveBy;
        size_t drags;
    } cases[] = {
        {"short of the distance", row1, Qt::LeftButton, distance - 2, 0},
        {"left button from a row", row1, Qt::LeftButton, distance + 2, 1},
        {"right button", row1, Qt::RightButton, distance + 2, 0},
        {"below the rows", QPoint(5, tree->visualItemRect(tree->topLevelItem(2)).bottom() + 30), Qt::LeftButton,
         distance + 2, 0},
    };
    for (const Case& c : cases) {
        // The host is cleared for each case, so the count below belongs to a single press.
        host.notes.clear();
        send(QEvent::MouseButtonPress, c.pressAt, c.button, c.button);
        // Moves of a third, two thirds and the whole way, then one more.
        for (int step = 1; step <= 3; ++step)
            send(QEvent::MouseMove, c.pressAt + QPoint(0, step * c.moveBy / 3), Qt::NoButton, c.button);
        // With a distance of 10 and a move of 12 the pointer stands at 4, 8 and 12 pixels. The
        // third move passes the limit, and this further one, still under the same press, must not
        // begin a second drag.
        send(QEvent::MouseMove, c.pressAt + QPoint(0, c.moveBy), Qt::NoButton, c.button);
        send(QEvent::MouseButtonRelease, c.pressAt + QPoint(0, c.moveBy), c.button, Qt::NoButton);
        const auto found = drags();
        // Must be an assertion that ends the test, since the details below read the first entry.
        ASSERT_EQ(found.size(), c.drags) << c.name;
        if (!found.empty()) {
            EXPECT_EQ(found[0].id, 44u);
            EXPECT_EQ(found[0].item, 1);
            // The drag reports the point where the button went down, not where the pointer was
            // once the distance was reached. The code that takes up the drag thus gets the row
            // that was grasped.
            const QPoint at = viewport->mapTo(tree, c.pressAt);
            EXPECT_EQ(found[0].at.x, at.x());
            EXPECT_EQ(found[0].at.y, at.y());
        }
    }
}

TEST_F(ListTabMessagesTest, TabControlByMessageAndByClick)
{
    const HWND tabs = Make("SysTabControl32", 0, 43);
    ASSERT_NE(tabs, nullptr);
    // Not const, because the item structure takes a writable text pointer.
    std::u16string names[] = {u"General", u"Advanced", u"Security"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = names[i].data();
        EXPECT_EQ(Send(tabs, TCM_INSERTITEMW, 10, &item), i);  // past the end appends
    }
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    // The first tab inserted becomes the current one without being asked for.
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 2, 0), 0);  // the previous tab
    // There is no tab 7: the message answers -1, and the current tab stays at 2, as the next line
    // shows.
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(static_cast<CTabCtrl*>(CWnd::FromHandle(tabs))->GetItemText(1), CString("Advanced"));
    EXPECT_TRUE(host.notes.empty());  // setting the tab by message notifies nobody

    // A real click on a tab asks the parent first; a refusal keeps the tab.
    QTabBar* bar = CWnd::FromHandle(tabs)->GetWidget()->findChild<QTabBar*>();
    // Clicks the middle of the tab on the QTabBar itself, the way a user would change tabs, in
    // contrast to TCM_SETCURSEL above.
    auto clickTab = [&](int index) {
        const QPointF at = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
    };
    host.refuseTabChange = TRUE;
    clickTab(0);
    // After a refusal only the question was sent. TCN_SELCHANGE must not follow, and tab 2 stays
    // current.
    EXPECT_EQ(host.Codes(), std::vector<UINT>{TCN_SELCHANGING});
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    // The notes are cleared so that the next comparison sees only the second click, with its
    // question and the report of the change after it.
    host.notes.clear();
    host.refuseTabChange = FALSE;
    clickTab(0);
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);

    EXPECT_TRUE(SendMessage(tabs, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
    // Without tabs there is no current one, which reads as -1.
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), -1);
}

TEST_F(ListTabMessagesTest, ComboFindsExactTextAndEditTurnsReadOnly)
{
    const HWND combo = Make("ComboBox", CBS_DROPDOWNLIST, 44, 200, 24);
    for (const char* text : {"dicom", "DICOMS", "dicom-web", "dicom"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The rows are dicom, DICOMS, dicom-web and dicom again. The search starts after the given row
    // and goes round past the end, so after row 0 it finds row 3, and after row 3 it finds row 0.
    // A beginning such as "dic" and an empty text both give CB_ERR.
    struct FindCase {
        int after;
        const char* text;
        LRESULT found;
    } finds[] = {
        {-1, "dicoms", 1},  // case ignored
        {-1, "dicom", 0},   // whole text only: not "dicom-web"
        {0, "dicom", 3},    // after row 0
        {3, "dicom", 0},    // searching round
        {-1, "dic", CB_ERR},
        {-1, "", CB_ERR},
    };
    for (const FindCase& c : finds)
        EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(c.after), reinterpret_cast<LPARAM>(c.text)),
                  c.found)
            << c.after << " " << c.text;

    const HWND edit = Make("Edit", ES_AUTOHSCROLL, 45, 200, 24);
    CWnd* editWindow = CWnd::FromHandle(edit);
    auto text = [&] {
        CString read;
        editWindow->GetWindowText(read);
        return read;
    };
    // Types by sending key events that carry only a text, which is what the edit inserts. Each
    // byte becomes one character, so this fits ASCII texts only.
    auto type = [&](const char* text) {
        editWindow->GetWidget()->setFocus();
        for (const char* p = text; *p; ++p) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
            QCoreApplication::sendEvent(editWindow->GetWidget(), &press);
        }
    };
    type("ab");
    EXPECT_EQ(text(), CString("ab"));
    EXPECT_TRUE(SendMessage(edit, EM_SETREADONLY, TRUE, 0));
    // The style read back from the window must follow the message, since callers ask for
    // ES_READONLY there.
    EXPECT_TRUE(editWindow->GetStyle() & ES_READONLY);
    // The keys are sent just as before, but the text stays "ab"; setting the text by program is
    // another matter and not tried here.
    type("cd");
    EXPECT_EQ(text(), CString("ab"));
    EXPECT_TRUE(SendMessage(edit, EM_SETREADONLY, FALSE, 0));
    type("e");
    // Typing goes on after the old text once the edit can be written again, so the earlier letters
    // were kept.
    EXPECT_EQ(text(), CString("abe"));
}

// A tick changed by the user or by SetCheck notifies the parent once with
// the new and old state images (2 ticked, 1 unticked); a new row does not.
TEST_F(ListTabMessagesTest, TickChangesNotifyTheirStateImages)
{
    // Adds a record of tick changes to the ordinary host. The code is checked before the list
    // fields are read, and each notification is still passed on, so the other notes stay complete.
    struct TickHost : Host {
        std::vector<std::pair<int, UINT>> ticks;
        BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override
        {
            auto* change = reinterpret_cast<NMLISTVIEW*>(lp);
            // A selection change is a state change too. It is told apart by the state image bits,
            // which are empty unless the tick box is concerned.
            if (change->hdr.code == LVN_ITEMCHANGED && (change->uChanged & LVIF_STATE) &&
                (change->uNewState & LVIS_STATEIMAGEMASK))
                ticks.emplace_back(change->iItem, (change->uNewState & LVIS_STATEIMAGEMASK) >> 12);
            return Host::OnNotify(wp, lp, result);
        }
    } ticking;
    ASSERT_TRUE(ticking.CreateEx(0, "", "Ticks", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CListCtrl list;
    // The parent object is declared before the list, so the list is destroyed first and does not
    // outlive it.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &ticking, 41));
    // The tick boxes are switched on before the rows go in, so the rows are made with them, and
    // the check after the inserts shows that this sends no tick notification.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    list.InsertColumn(0, "Name");
    list.InsertItem(0, "alpha");
    list.InsertItem(1, "beta");
    EXPECT_TRUE(ticking.ticks.empty());
    list.SetCheck(1, TRUE);
    list.SetCheck(1, TRUE);  // no change, no notification
    list.SetCheck(1, FALSE);
    // Three calls, two entries: row 1 goes to image 2 and then to 1. The shift by 12 turns the
    // state bits into these numbers, for example 0x2000 into 2.
    const std::vector<std::pair<int, UINT>> expected{{1, 2u}, {1, 1u}};
    EXPECT_EQ(ticking.ticks, expected);
    // Cleared so that the user's click is counted alone.
    ticking.ticks.clear();
    // The user's click on the tick box of the first row.
    qm::test::ClickListCheckBox(list, 0);
    EXPECT_TRUE(list.GetCheck(0));
    // The click must report once, with the same image number that SetCheck gives, so a parent need
    // not care who changed the tick.
    ASSERT_EQ(ticking.ticks.size(), 1u);
    EXPECT_EQ(ticking.ticks[0], (std::pair<int, UINT>{0, 2u}));
}

}  // namespace list_tab_messages_test

// The main program's service log drives the library's property grid: a
// program linking only libKoLib.so and the UI layer, with the client
// header, makes the grid from a dialog template, subclasses it and sends
// the log's messages by number through the layer's SendMessage.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ko/Initialize.h"
#include "Ko/Ko.h"
#include "Ko/PropertyGrid.h"
#include "Ko/Window.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_long.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace property_grid_client_test {

constexpr int kGridId = 1001;

// A window procedure is a plain function with no object behind it, so the previous procedure and
// the message record are globals.
WNDPROC g_gridProcedure = nullptr;
std::vector<UINT> g_seen;

LRESULT SubclassedGrid(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The range is 1280 to 1311 in decimal, which covers each grid message the test sends by
    // number; WM_VSCROLL and other window messages are not recorded.
    if (message >= 0x0500 && message <= 0x051F)
        g_seen.push_back(message);
    // Everything is passed on, recorded or not, so the grid behaves as it did before the
    // subclassing.
    return CallWindowProc(g_gridProcedure, window, message, wParam, lParam);
}

class CommunicationWindow : public Ko::DialogHandle {
public:
    HWND grid = nullptr;
    // Copies of the grid's notifications, readable after the call that delivered them has
    // returned.
    std::vector<Ko::NMPROPGRID> notes;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        out = Ko::DialogTemplate(u"Communication", (style ? style : WS_POPUP | WS_CAPTION) | DS_SETFONT, 0, nullptr, 0,
                                 0, 260, 200);
        out.AddControl(u"KoPropUIWnd", u"", 0x56000018, 0, 7, 7, 246, 186, kGridId);
    }
    bool OnInitDialog() override
    {
        grid = CWnd::FromHandle(window)->GetDlgItem(kGridId)->GetSafeHwnd();
        // A missing grid is reported through the return value as well as by the null handle the
        // test checks.
        return grid != nullptr;
    }
    Ko::MessageResult OnNotify(NMHDR* header) override
    {
        // The sender is checked before the cast, because only the grid's notifications are read as
        // NMPROPGRID.
        if (header->idFrom == kGridId)
            notes.push_back(*reinterpret_cast<const Ko::NMPROPGRID*>(header));
        return {true, 0};
    }
};

// Owns one library string for the length of a scope, so its pointer can be lent to a record while
// a message is sent.
struct Text {
    KoString* string = nullptr;
    explicit Text(const char* text) { Ko_CreateString(text, static_cast<UINT>(std::strlen(text)), &string); }
    ~Text() { Ko_FreeString(string); }
};

// The log's row record: record count, mask, type, style, key, caption,
// item data, link style, state, state mask.
LRESULT AddRow(HWND grid, LRESULT parent, uint32_t type, const char* caption)
{
    // Freed when this function returns, yet the row's name is read back much later, so the grid
    // can't depend on this holder staying alive.
    Text text(caption);
    Ko::PGITEM row{};
    row.version = 1;
    // The mask names the fields that count: here the type and the text, the two filled in below.
    row.mask = 0x1 | 0x8;
    row.type = type;
    row.text = text.string;
    // The result is the new row's handle, used as the parent of further rows; parent 0 adds at the
    // top level.
    return SendMessage(grid, 1280, static_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&row));
}

void SetValue(HWND grid, LRESULT row, const char* text, bool replaceType)
{
    Ko::PGCELL value{};
    value.version = 1;
    // One bit or the other is sent, never both, so a call either replaces the type or sets the
    // value in the ordinary way.
    value.mask = replaceType ? 0x2 : 0x1;
    value.column = 1;
    Text held(text);
    Ko_InitVariantFromString(&value.value, held.string);
    SendMessage(grid, 1294, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&value));
    // The variant is released only after the message has returned, and before the string it was
    // made from.
    Ko_DestroyVariant(&value.value);
}

std::string Read(HWND grid, LRESULT row, int column)
{
    // Column 0 is the row's name and is read from the item record; other columns are read as
    // cells.
    if (column == 0) {
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = 0x8;
        SendMessage(grid, 1285, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        std::string text = item.text ? std::string(item.text->data, item.text->length) : std::string();
        // The string filled in by the message is the reader's to free, once its characters have
        // been copied out by length.
        Ko_FreeString(item.text);
        return text;
    }
    Ko::PGCELL cell{};
    cell.version = 1;
    cell.mask = 0x4;
    cell.column = column;
    if (SendMessage(grid, 0x050D, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 1)
        return "<none>";
    std::string text = cell.text ? std::string(cell.text->data, cell.text->length) : std::string();
    Ko_FreeString(cell.text);
    return text;
}

// The tree as lines of "depth name = value".
void Dump(HWND grid, LRESULT row, int depth, std::vector<std::string>& out)
{
    // Row 0 stands for the root. Each child is written before its own children, and a row with a
    // count of 0 ends the recursion.
    const LRESULT count = SendMessage(grid, 1283, static_cast<WPARAM>(row), 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT child = SendMessage(grid, 0x0504, static_cast<WPARAM>(row), i);
        out.push_back(std::to_string(depth) + " " + Read(grid, child, 0) + " = " + Read(grid, child, 1));
        Dump(grid, child, depth + 1, out);
    }
}

TEST(PropertyGridClient, TheServiceLogsSequenceBuildsItsTree)
{
    qm::platform::ui::EnsureApplication();
    Ko::IniToken token(Ko::InitializeGraphics);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 500), nullptr, 0));
    CommunicationWindow dialog;
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    const HWND grid = dialog.grid;
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(IsWindow(grid));

    // The old procedure is fetched before the new one is installed, because SubclassedGrid
    // forwards to it from its first message on.
    g_gridProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(grid, GWLP_WNDPROC));
    ASSERT_NE(g_gridProcedure, nullptr);
    SetWindowLongPtr(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassedGrid));

    // Start: reset with the columns (bit 1), insert column 1, size the columns.
    SendMessage(grid, 1282, 0, 2);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = 0x1;
    Text empty("");
    column.text = empty.string;
    EXPECT_EQ(SendMessage(grid, 1288, 1, reinterpret_cast<LPARAM>(&column)), 1);
    // The same record is sent again; the new mask selects the width, so the text left in it does
    // not count.
    column.mask = 0x20;
    column.width = -2;
    EXPECT_EQ(SendMessage(grid, 1291, 0, reinterpret_cast<LPARAM>(&column)), 1);
    // The message answers with the width it was given, and the negative values have to come back
    // unchanged.
    EXPECT_EQ(SendMessage(grid, 1309, 0, -2), -2);
    EXPECT_EQ(SendMessage(grid, 1309, 1, -4), -4);

    const LRESULT connecting = AddRow(grid, 0, 16, "Connecting...");
    SetValue(grid, connecting, "127.0.0.1:104", true);
    // Parents set the depth shown by Dump: this row is at 1, and the two added under it are at 2.
    const LRESULT association = AddRow(grid, connecting, 16, "Association");
    const LRESULT called = AddRow(grid, association, 12, "Called AE");
    SetValue(grid, called, "STORESCP", false);
    const LRESULT context = AddRow(grid, association, 3, "Context ID");
    SetValue(grid, context, "1", false);
    // Name the row, collapse the association, make a link with item data.
    Text renamed("Connected");
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = 0x8;
    item.text = renamed.string;
    EXPECT_EQ(SendMessage(grid, 1286, static_cast<WPARAM>(connecting), reinterpret_cast<LPARAM>(&item)), 1);
    // State 0 with state mask 0x4 clears that one bit and says nothing about the others.
    item.mask = 0x40;
    item.state = 0;
    item.stateMask = 0x4;
    EXPECT_EQ(SendMessage(grid, 1286, static_cast<WPARAM>(association), reinterpret_cast<LPARAM>(&item)), 1);
    const LRESULT file = AddRow(grid, 0, 12, "Dataset");
    SetValue(grid, file, "/tmp/study.dcm", false);
    // The record still points at "Connected", but the mask leaves the text out, so this row keeps
    // the name "Dataset".
    item.mask = 0x20 | 0x10;
    item.style = 4;
    item.data = 0x5150;
    EXPECT_EQ(SendMessage(grid, 1286, static_cast<WPARAM>(file), reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(SendMessage(grid, 1283, 0, 0), 2);
    // Collapsing hides the children without removing them, so both are still counted.
    EXPECT_EQ(SendMessage(grid, 1283, static_cast<WPARAM>(association), 0), 2);
    for (int i = 0; i < 40; ++i)
        AddRow(grid, 0, 12, ("Message " + std::to_string(i)).c_str());
    SendMessage(grid, WM_VSCROLL, SB_BOTTOM, 0);

    std::vector<std::string> tree;
    Dump(grid, 0, 0, tree);
    // Five rows from the log sequence plus 40 messages; collapsed and scrolled-away rows are
    // included.
    ASSERT_EQ(tree.size(), 45u);
    EXPECT_EQ(std::vector<std::string>(tree.begin(), tree.begin() + 5),
              (std::vector<std::string>{"0 Connected = 127.0.0.1:104", "1 Association = <none>", "2 Called AE = STORESCP",
                                        "2 Context ID = 1", "0 Dataset = /tmp/study.dcm"}));
    EXPECT_EQ(tree.back(), "0 Message 39 = <none>");
    // Every message went through the subclass.
    for (UINT message : {1280u, 1282u, 1283u, 1286u, 1288u, 1291u, 1294u, 1309u})
        EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), message), g_seen.end()) << message;

    // Back to the top, a click on the link row's name reaches the parent as 41234.
    SendMessage(grid, WM_VSCROLL, SB_TOP, 0);
    CWnd& gridWindow = *CWnd::FromHandle(grid);
    dialog.notes.clear();
    // Row heights are not assumed: clicks go down the name column at y = 1, 5, 9 and so on to 197
    // until the link answers. Notes with another code are dropped, so the loop ends with either
    // the link's note or none.
    for (int y = 1; y < 200 && dialog.notes.empty(); y += 4) {
        qm::test::Click(gridWindow, CPoint(60, y));
        if (!dialog.notes.empty() && dialog.notes.back().hdr.code != 41234u)
            dialog.notes.clear();
    }
    ASSERT_FALSE(dialog.notes.empty());
    EXPECT_EQ(dialog.notes.back().hdr.code, 41234u);
    EXPECT_EQ(dialog.notes.back().row, file);
    // The item data set on the row earlier travels with the notification, so the parent can
    // identify the link without asking the grid.
    EXPECT_EQ(dialog.notes.back().rowData, 0x5150);
    // The picture is written only when the variable names a directory; an ordinary run skips it.
    if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&gridWindow, std::string(docs) + "/kolib-service-log-grid.png"));
    }
    // This dialog was never run modally, so the test closes it itself, and the grid must go with
    // its parent.
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(grid));
}

}  // namespace property_grid_client_test

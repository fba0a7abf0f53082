// The property grid: windows of the library's class "KoPropUIWnd" made by
// class name through the UI layer, filled from property sets and by its
// messages, driven by real clicks, wheel turns and keys, and drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QSlider>
#include <QAbstractButton>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/DateTime.h"
#include "Ko/Error.h"
#include "Ko/Property.h"
#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "Ko/String.h"
#include "graphics_window_classes.h"
#include "platform/header_control_messages.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_long.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"
#include "testsupport/shell.h"

namespace property_grid_test {

using Ko::PropertyGridRow;

// Records what each grid reports to its parent, which is how the tests see the effect of their
// messages and input. The fixture makes one Host per test and passes it as parent to the grids, so
// notifications sent while a grid is being created arrive here too. A test usually empties the
// list, sends one click, key or message, and then compares the recorded codes, rows and columns
// with what the grid answers to its own messages. Custom-draw records go to a list of their own,
// so painting does not disturb those comparisons. Nothing empties the lists by itself.
class Host : public CWnd {
public:
    // Copies in order of arrival, so front() is the first notification and back() the latest.
    // Tests clear it just before the input they check, otherwise the opening click of an edit
    // would still be in it.
    std::vector<Ko::NMPROPGRID> notes;
    // Copied before the callback runs, so an entry shows what the grid sent and not what the test
    // changed in the record.
    std::vector<Ko::NMPGCUSTOMDRAW> draws;
    // Optional answer to custom-draw records. It takes the record by reference because the grid
    // reads changed fields, such as the text colour, back from it. While it is empty the answer
    // stays 0.
    std::function<LRESULT(Ko::NMPGCUSTOMDRAW&)> customDraw;
    // Returning TRUE marks the notification as handled, while the value the grid gets back travels
    // through result. That value starts at 0, so ordinary notifications are answered 0 and only
    // the custom-draw callback can change it.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        *result = 0;
        // The records begin with an NMHDR, so the code can be read before it is known which record
        // lParam points to.
        if (reinterpret_cast<const NMHDR*>(lParam)->code == Ko::NM_CUSTOMDRAW_CODE) {
            auto& record = *reinterpret_cast<Ko::NMPGCUSTOMDRAW*>(lParam);
            draws.push_back(record);
            if (customDraw)
                *result = customDraw(record);
            return TRUE;
        }
        notes.push_back(*reinterpret_cast<const Ko::NMPROPGRID*>(lParam));
        return TRUE;
    }
    // Reduces the recorded notifications to their codes, so that one comparison checks the kind,
    // the order and the absence of extra ones.
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const auto& note : notes)
            codes.push_back(note.hdr.code);
        return codes;
    }
};

// A library string that lives as long as the holder.
struct Text {
    // Owned by the holder and lent to messages as a raw pointer, so a holder has to live until the
    // message that uses it has returned.
    KoString* string = nullptr;
    // The length comes from strlen, so the terminator is not counted and a text with an embedded
    // zero would end there.
    explicit Text(const char* text) { Ko_CreateString(text, static_cast<UINT>(std::strlen(text)), &string); }
    ~Text() { Ko_FreeString(string); }
};

// Takes over a string a message handed out: the bytes are copied by their stored length and the
// library's string is then freed. A null string or one without data gives an empty text, and the
// free call is made in that case too.
std::string Take(KoString* string)
{
    std::string text = string && string->data ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

// Lets a typed integer be written inside an initializer list or a call argument. The variant is
// Int32 whatever the property's own type is; the UInt16 property "Small" is filled through it as
// well.
Ko::Variant Int32(int32_t value)
{
    Ko::Variant v;
    Ko_InitVariantFromInt32(&v, value);
    return v;
}

// Gives each test a fresh visible host window and a set font, along with helpers that wrap the
// grid's message records. The helpers are static and take the grid, as several tests make more
// than one.
class PropertyGridTest : public ::testing::Test {
protected:
    // The order matters: the application has to exist before windows can be made, and the host
    // before it can be given a font. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Runs once per test, so when tests share a process a repeated registration has to answer
        // S_OK as well.
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 320), nullptr, 0));
        LOGFONT description{};
        // A negative height asks for characters 12 pixels high rather than for a line cell of that
        // height.
        description.lfHeight = -12;
        std::strcpy(description.lfFaceName, "DejaVu Sans");
        ASSERT_TRUE(font.CreateFontIndirect(&description));
        // SetFont does not take the font over, which is why it is a member and not a local that
        // would be gone when SetUp returns. FALSE leaves out the redraw.
        host.SetFont(&font, FALSE);
    }
    // Makes a 400 by 300 child grid. The two lowest bits of style choose the mode, 0 being the
    // grid with columns, and the set travels as the creation parameter, so its rows exist before
    // the first message. The caller destroys the window. The check is an EXPECT because a fatal
    // assertion cannot be used in a function that returns a value.
    HWND Make(DWORD style, void* set = nullptr, const char* title = "")
    {
        // For a child window the menu argument carries the control identifier. Tests find 1001
        // again in hdr.idFrom.
        HWND grid = CreateWindowEx(0, "KoPropUIWnd", title, WS_CHILD | WS_VISIBLE | style, 0, 0, 400, 300,
                                   host.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{1001}), nullptr, set);
        EXPECT_NE(grid, nullptr);
        return grid;
    }
    static LRESULT Send(HWND grid, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return SendMessage(grid, message, wParam, lParam);
    }
    // Adds a row under parent, where 0 stands for the top level, and answers its number or 0 when
    // the grid refuses it. The holder frees its string on return, yet later reads still find the
    // row's text.
    static PropertyGridRow Insert(HWND grid, PropertyGridRow parent, uint32_t type, const char* text, uint32_t style = 0)
    {
        Text shown(text);
        Ko::PGITEM item{};
        item.version = 1;
        // The mask names the fields that count. A row needs a type, so leaving that bit out makes
        // the grid refuse the insert.
        item.mask = Ko::PGIF_TYPE | Ko::PGIF_TEXT | Ko::PGIF_STYLE;
        item.type = type;
        item.text = shown.string;
        item.style = style;
        return Send(grid, Ko::PGM_INSERTROW, static_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&item));
    }
    static std::string RowText(HWND grid, PropertyGridRow row)
    {
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_TEXT;
        if (Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 1)
            return "<none>";
        return Take(item.text);
    }
    // Reads the display text of a cell, not its stored value: an Int32 with options gives the
    // option's name here. The row goes in wParam and the column inside the record.
    static std::string CellText(HWND grid, PropertyGridRow row, int column)
    {
        Ko::PGCELL cell{};
        cell.version = 1;
        cell.mask = Ko::PGCF_TEXT;
        cell.column = column;
        if (Send(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 1)
            return "<none>";
        return Take(cell.text);
    }
    // Stores a value in a cell and tells whether the grid took it. In grid mode cell 1 is the
    // first value cell, as column 0 holds the name; in the other modes the single cell is number
    // 0.
    static bool SetCell(HWND grid, PropertyGridRow row, int column, const Ko::Variant& value)
    {
        Ko::PGCELL cell{};
        cell.version = 1;
        cell.mask = Ko::PGCF_VALUE;
        cell.column = column;
        // The record gets its own copy, so the caller's variant remains usable afterwards.
        Ko_CopyVariant(&cell.value, &value);
        return Send(grid, Ko::PGM_SETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) == 1;
    }
    // The display texts of a row's children, in order.
    static std::vector<std::string> Children(HWND grid, PropertyGridRow row)
    {
        std::vector<std::string> texts;
        // Row 0 asks for the top level, so the same loop serves the whole grid and a single group.
        const LRESULT count = Send(grid, Ko::PGM_GETCHILDCOUNT, static_cast<WPARAM>(row), 0);
        for (LRESULT i = 0; i < count; ++i)
            texts.push_back(RowText(grid, Send(grid, Ko::PGM_GETCHILD, static_cast<WPARAM>(row), i)));
        return texts;
    }
    // The library's recorded error code. Tests read it directly after the message they check,
    // before another call can replace it.
    static HRESULT LastError() { return Ko::Error()->GetCode(); }

    Host host;
    CFont font;
};

// Four properties each show one rule of the fill: a display name is used, a missing one becomes
// empty, a nested set can be kept from making rows, and a vector spreads over cells.
TEST_F(PropertyGridTest, FillsFromAPropertySet)
{
    Ko::PropertySet set;
    Ko::Property name = set.AddProperty("Name", Ko::VariantTypeString);
    name.SetDisplayName("Display name");
    name.SetValue(Ko::Variant("Ada"));
    // Left without a display name on purpose; the checks below see the grid write an empty one
    // into it.
    Ko::Property bare = set.AddProperty("Bare", Ko::VariantTypeInt32);
    bare.SetValue(Int32(7));
    // Holds a nested set with one property, so a child count of 0 later can only come from the
    // "UI-Recurse" metadata being false.
    Ko::Property flat = set.AddProperty("Flat", Ko::VariantTypeProps);
    Ko::PropertySet inner;
    inner.AddProperty("Inner", Ko::VariantTypeInt32);
    Ko::Variant innerValue;
    Ko_InitVariantFromProps(&innerValue, inner.Get());
    flat.SetValue(innerValue);
    Ko::Variant no;
    Ko_InitVariantFromBool(&no, FALSE);
    flat.SetMetadata("UI-Recurse", no);
    Ko::Property vector = set.AddProperty("Vector", Ko::VariantTypeVector);
    vector.SetMetadata("UI-PropType", Int32(6));
    vector.SetValue(Ko::Variant{Int32(10), Int32(20), Int32(30)});

    HWND grid = Make(0, set.Get());
    // Four rows for four properties. "Inner" is not among them, since it belongs to the nested
    // set.
    ASSERT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, 0, 0), 4);
    const PropertyGridRow first = Send(grid, Ko::PGM_GETCHILD, 0, 0);
    EXPECT_EQ(RowText(grid, first), "Display name");
    EXPECT_EQ(CellText(grid, first, 1), "Ada");
    // A missing display name gives an empty one, written to the property too.
    const PropertyGridRow second = Send(grid, Ko::PGM_GETCHILD, 0, 1);
    EXPECT_EQ(RowText(grid, second), "");
    Ko::Variant shown;
    Text key("UI-DisplayName");
    // S_OK shows that the metadata now exists, although this test never set it. The type check
    // after it tells an empty string from an empty variant.
    ASSERT_EQ(bare->GetMetadata(key.string, &shown), S_OK);
    EXPECT_EQ(shown.type, Ko::VariantTypeString);
    EXPECT_EQ(CellText(grid, second, 1), "7");
    EXPECT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, Send(grid, Ko::PGM_GETCHILD, 0, 2), 0), 0);
    // One cell per element, and a store with write-through reaches the element.
    const PropertyGridRow fourth = Send(grid, Ko::PGM_GETCHILD, 0, 3);
    // Three cells in a grid of two columns: the count follows the vector's elements and not the
    // columns. Cell numbers are one ahead of element numbers because cell 0 is the name, so cell 3
    // shows element 2, which is 30.
    EXPECT_EQ(Send(grid, Ko::PGM_GETCELLCOUNT, fourth, 0), 3);
    EXPECT_EQ(CellText(grid, fourth, 3), "30");
    EXPECT_TRUE(SetCell(grid, fourth, 2, Int32(99)));
    const Ko::Variant after = vector.GetValue();
    ASSERT_EQ(after.type, Ko::VariantTypeVector);
    // The store went to cell 2, which is element 1, so 20 has become 99 in the property's own
    // vector.
    EXPECT_EQ(after.value.elements[1].value.int32, 99);
    // Column 0 sized by -3 and column 1 filling the rest: no codes left after a paint.
    EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 2);
    Send(grid, WM_PAINT, 0, 0);
    Ko::PGCOLUMN columns[2]{};
    for (int i = 0; i < 2; ++i) {
        columns[i].version = 1;
        columns[i].mask = Ko::PGCOLF_WIDTH;
        // Read only after the paint above, because that is when the width codes are replaced by
        // pixels. The loop checks both columns so the sum below can be relied on.
        ASSERT_EQ(Send(grid, Ko::PGM_GETCOLUMN, i, reinterpret_cast<LPARAM>(&columns[i])), 1);
    }
    EXPECT_GE(columns[0].width, 100);
    // 400 is the client width Make asks for, so whatever column 0 takes, column 1 gets exactly the
    // rest; a first column of 120 would leave 280.
    EXPECT_EQ(columns[0].width + columns[1].width, 400);
    // An edit of the property's value through the cell sets the property.
    EXPECT_TRUE(SetCell(grid, first, 1, Ko::Variant("Grace")));
    // Read from the property itself, which shows that the store did not stop at the cell.
    EXPECT_EQ(name.GetValue().GetString(), "Grace");
    DestroyWindow(grid);
}

// Every message refuses version 0, a null record and an unknown row, in
// every mode; column messages outside grid mode record E_UNEXPECTED.
TEST_F(PropertyGridTest, RefusesBadArgumentsInEveryMode)
{
    // One message that takes a record, with the answer it gives when it refuses.
    struct Case {
        UINT message;
        bool needsRecord;
        // PGM_FINDCHILD refuses with -1, because 0 is already its answer for a search that found
        // nothing.
        LRESULT failure;
    };
    const Case cases[] = {
        {Ko::PGM_GETITEM, true, 0}, {Ko::PGM_SETITEM, true, 0}, {Ko::PGM_GETCELL, true, 0},
        {Ko::PGM_SETCELL, true, 0}, {Ko::PGM_FINDCHILD, true, -1},
    };
    // The loop value is passed as the style, whose two lowest bits are the mode, so the same
    // refusals are checked in each of the four modes.
    for (DWORD mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        HWND grid = Make(mode);
        const PropertyGridRow row = Insert(grid, 0, Ko::VariantTypeString, "row");
        ASSERT_NE(row, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            unsigned char zeros[80] = {};  // version 0
            // For PGM_FINDCHILD wParam is the row whose children are searched, and 0 is valid
            // there as the top level. The other messages need a real row, so that only the record
            // can be at fault.
            const WPARAM target = c.message == Ko::PGM_FINDCHILD ? 0 : static_cast<WPARAM>(row);
            EXPECT_EQ(Send(grid, c.message, target, reinterpret_cast<LPARAM>(zeros)), c.failure);
            EXPECT_EQ(LastError(), E_INVALIDARG);
            EXPECT_EQ(Send(grid, c.message, target, 0), c.failure);
            EXPECT_EQ(LastError(), E_INVALIDARG);
            // The first byte makes the version 1 and the rest stays zero. With the version
            // accepted, the refusal below has to come from the unknown row 0x7777.
            unsigned char versioned[80] = {1};
            EXPECT_EQ(Send(grid, c.message, 0x7777, reinterpret_cast<LPARAM>(versioned)), c.failure);
            EXPECT_EQ(LastError(), E_INVALIDARG);
        }
        // The only row has index 0, so -1 and 1 are the nearest indexes outside the range on
        // either side.
        EXPECT_EQ(Send(grid, Ko::PGM_GETCHILD, 0, -1), 0);
        EXPECT_EQ(Send(grid, Ko::PGM_GETCHILD, 0, 1), 0);
        // Row 0 is the top level and no row of its own, so it has no index; the first real row has
        // index 0.
        EXPECT_EQ(Send(grid, Ko::PGM_GETINDEX, 0, 0), -1);
        EXPECT_EQ(Send(grid, Ko::PGM_GETINDEX, row, 0), 0);
        EXPECT_EQ(Send(grid, Ko::PGM_GETCELLCOUNT, 0, 0), 0);
        EXPECT_EQ(LastError(), E_INVALIDARG);
        EXPECT_EQ(Send(grid, Ko::PGM_DELETECELL, 0, 1), 0);
        // A row inserted without a type is refused.
        Ko::PGITEM untyped{};
        untyped.version = 1;
        // The record is valid apart from its empty mask, so the missing type is what the grid
        // refuses.
        EXPECT_EQ(Send(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&untyped)), 0);
        EXPECT_EQ(LastError(), E_INVALIDARG);
        Ko::PGCOLUMN column{};
        column.version = 1;
        if (mode == 0) {
            // A fresh grid has one column, and that column cannot be deleted: the count is still 1
            // after the refused attempt.
            EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 1);
            EXPECT_EQ(Send(grid, Ko::PGM_DELETECOLUMN, 0, 0), 0);
            EXPECT_EQ(LastError(), E_INVALIDARG);
            EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 1);
            // Columns that do not exist record E_BOUNDS, while bad records and rows record
            // E_INVALIDARG, so a caller can tell the two apart.
            EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMN, 5, reinterpret_cast<LPARAM>(&column)), 0);
            EXPECT_EQ(LastError(), E_BOUNDS);
            // Answers a width on success, so its failure is -1 and not 0.
            EXPECT_EQ(Send(grid, Ko::PGM_SETCOLUMNWIDTH, 3, 50), -1);
            EXPECT_EQ(LastError(), E_BOUNDS);
            EXPECT_EQ(Send(grid, Ko::PGM_GETCELL, row, reinterpret_cast<LPARAM>(&column)), 0);
        } else {
            EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 0);
            EXPECT_EQ(LastError(), E_UNEXPECTED);
            // Outside grid mode the answer is 1 although the call is refused; the recorded
            // E_UNEXPECTED is what tells a caller so.
            EXPECT_EQ(Send(grid, Ko::PGM_DELETECOLUMN, 1, 0), 1);
            EXPECT_EQ(LastError(), E_UNEXPECTED);
            EXPECT_EQ(Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column)), 0);
            EXPECT_EQ(Send(grid, Ko::PGM_SETCOLUMNWIDTH, 0, 50), 0);
            EXPECT_EQ(Send(grid, Ko::PGM_GETHEADER, 0, 0), 0);
            // Without columns a row has a single cell, numbered 0, which stands for its value.
            // That is why the store to cell 1 below is out of bounds.
            EXPECT_EQ(Send(grid, Ko::PGM_GETCELLCOUNT, row, 0), 1);
            // Outside grid mode a cell value goes straight to the property.
            EXPECT_TRUE(SetCell(grid, row, 0, Ko::Variant("direct")));
            EXPECT_FALSE(SetCell(grid, row, 1, Ko::Variant("refused")));
            EXPECT_EQ(LastError(), E_BOUNDS);
        }
        DestroyWindow(grid);
    }
}

// The type in the record is compared with the row's own before anything is stored, so a refused
// PGM_SETITEM leaves no half of the change behind.
TEST_F(PropertyGridTest, SetItemWithTheWrongTypeChangesNothing)
{
    HWND grid = Make(0);
    const PropertyGridRow row = Insert(grid, 0, Ko::VariantTypeInt32, "before");
    Text after("after");
    Ko::PGITEM item{};
    item.version = 1;
    // Three fields are marked at once. The text is the one read back after the refusal, to show
    // that it was not stored ahead of the type check.
    item.mask = Ko::PGIF_TYPE | Ko::PGIF_TEXT | Ko::PGIF_DATA;
    item.type = Ko::VariantTypeString;
    item.text = after.string;
    item.data = 5;
    EXPECT_EQ(Send(grid, Ko::PGM_SETITEM, row, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(LastError(), E_INVALIDARG);
    EXPECT_EQ(RowText(grid, row), "before");
    // The same record with the row's own type goes through, so the type alone caused the refusal.
    item.type = Ko::VariantTypeInt32;
    EXPECT_EQ(Send(grid, Ko::PGM_SETITEM, row, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(RowText(grid, row), "after");
    // All columns -4 is stored as -3.
    Ko::PGCOLUMN column{};
    column.version = 1;
    EXPECT_EQ(Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column)), 1);
    // A wParam of -1 addresses all columns. The answer is the width as stored, which can differ
    // from the width sent.
    EXPECT_EQ(Send(grid, Ko::PGM_SETCOLUMNWIDTH, static_cast<WPARAM>(-1), -4), -3);
    DestroyWindow(grid);
}

// The window text: at most size - 1 characters and a terminator, the
// answer the number copied, as the standard WM_GETTEXT contract says.
TEST_F(PropertyGridTest, WindowTextKeepsTheCallersBuffer)
{
    HWND grid = Make(0, nullptr, "abcdefghij");
    char buffer[8];
    // Filled with a known letter so that a byte written past the allowed size would show.
    std::memset(buffer, 'X', sizeof buffer);
    // Room for 3 means two characters and the terminator: "ab", a zero, and the fourth byte still
    // 'X'. The answer 2 leaves the terminator out.
    EXPECT_EQ(Send(grid, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    // The lengths are given explicitly because the expected bytes contain a zero, at which a plain
    // C string would end.
    EXPECT_EQ(std::string(buffer, 4), std::string("ab\0X", 4));
    // With room for nothing, not even a terminator may be written.
    EXPECT_EQ(Send(grid, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    // A null text empties the window text; the length query below then answers 0.
    Send(grid, WM_SETTEXT, 0, 0);
    EXPECT_EQ(Send(grid, WM_GETTEXTLENGTH, 0, 0), 0);
    DestroyWindow(grid);
}

// Finding, searching and sorting.
TEST_F(PropertyGridTest, SortsBytewiseDescendingByDefault)
{
    HWND grid = Make(0);
    for (const char* text : {"b", "A", "a"})
        Insert(grid, 0, Ko::VariantTypeInt32, text);
    // The group's name starts with a digit, which sorts before any letter in byte order. Its
    // children are inserted in the same order as the top-level rows, so the two levels can be
    // compared after each sort.
    const PropertyGridRow group = Insert(grid, 0, Ko::VariantTypeProps, "0group");
    for (const char* text : {"b", "A", "a"})
        Insert(grid, group, Ko::VariantTypeInt32, text);
    Send(grid, Ko::PGM_SORTCHILDREN, 0, 0);
    // In bytes '0' is 0x30, 'A' 0x41, 'a' 0x61 and 'b' 0x62, so descending order gives b, a, A,
    // 0group. An order that ignored case could not fix the places of "a" and "A".
    EXPECT_EQ(Children(grid, 0), (std::vector<std::string>{"b", "a", "A", "0group"}));
    // Without a sort record the sort goes down into the groups too, not only through the level
    // named.
    EXPECT_EQ(Children(grid, group), (std::vector<std::string>{"b", "a", "A"}));
    // With a record the direction turns to ascending and the sort stays on the level it was sent
    // for.
    Ko::PGSORT ascending{1, Ko::PGSF_TEXT, nullptr, 0};
    Send(grid, Ko::PGM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(&ascending));
    EXPECT_EQ(Children(grid, 0), (std::vector<std::string>{"0group", "A", "a", "b"}));
    EXPECT_EQ(Children(grid, group), (std::vector<std::string>{"b", "a", "A"}));  // one level only
    DestroyWindow(grid);
}

// Three sets nested in one another put "Deep" two levels below the top, so a search of one level
// and a search of the whole subtree give different answers.
TEST_F(PropertyGridTest, FindsChildrenByEachKind)
{
    Ko::PropertySet set;
    Ko::Property outer = set.AddProperty("Outer", Ko::VariantTypeProps);
    Ko::PropertySet middle;
    Ko::Property mid = middle.AddProperty("Middle", Ko::VariantTypeProps);
    Ko::PropertySet deep;
    deep.AddProperty("Deep", Ko::VariantTypeInt32);
    Ko::Variant deepValue, middleValue;
    Ko_InitVariantFromProps(&deepValue, deep.Get());
    // A set is wrapped in a variant before it becomes the value of the property above it, so the
    // nesting is built from the innermost set outwards.
    mid.SetValue(deepValue);
    Ko_InitVariantFromProps(&middleValue, middle.Get());
    outer.SetValue(middleValue);
    HWND grid = Make(0, set.Get());
    Text deepName("Deep");
    Ko::PGFIND find{};
    find.version = 1;
    find.flags = Ko::PGFF_NAME;
    find.name = deepName.string;
    // Only the children of the top level are compared, and "Deep" is not one of them. Not found is
    // 0, apart from the -1 for a refused call.
    EXPECT_EQ(Send(grid, Ko::PGM_FINDCHILD, 0, reinterpret_cast<LPARAM>(&find)), 0);
    find.flags = Ko::PGFF_NAME | Ko::PGFF_SUBTREE;
    const LRESULT found = Send(grid, Ko::PGM_FINDCHILD, 0, reinterpret_cast<LPARAM>(&find));
    ASSERT_NE(found, 0);
    Ko::PGITEM item{};
    item.version = 1;
    // Asks for the property and the parent row together, so that the row found is identified by
    // its property and not just by a non-zero number.
    item.mask = Ko::PGIF_PROPERTY | Ko::PGIF_PARENT;
    ASSERT_EQ(Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(found), reinterpret_cast<LPARAM>(&item)), 1);
    ASSERT_NE(item.property, nullptr);
    EXPECT_EQ(Ko::Property(item.property).GetName(), "Deep");
    // The record hands out the property with a reference of its own, which the caller has to give
    // back.
    item.property->Release();
    EXPECT_NE(item.parent, 0);
    // Identity with the index form answers -1; data with the index form the index.
    find.flags = Ko::PGFF_PROPERTY | Ko::PGFF_INDEX;
    // COM identity is compared on the IUnknown pointer, so the property is cast to that interface
    // before it is turned into a number.
    find.value = reinterpret_cast<LPARAM>(static_cast<IUnknown*>(outer.Get()));
    EXPECT_EQ(Send(grid, Ko::PGM_FINDCHILD, 0, reinterpret_cast<LPARAM>(&find)), -1);
    find.flags = Ko::PGFF_PROPERTY;
    // The search by property answers the row number, and "Outer" is the first top-level row, so
    // the two messages have to agree.
    EXPECT_EQ(Send(grid, Ko::PGM_FINDCHILD, 0, reinterpret_cast<LPARAM>(&find)), Send(grid, Ko::PGM_GETCHILD, 0, 0));
    EXPECT_EQ(Send(grid, Ko::PGM_FINDCHILD, 0, 0), -1);
    EXPECT_EQ(LastError(), E_INVALIDARG);
    DestroyWindow(grid);
}

// The tree is "Alpha one", "Group" with "Alpha inside" in it, "Alpha two" and "Beta". Matches on
// both sides of the group and inside it show when the search enters and leaves a level.
TEST_F(PropertyGridTest, SearchesTheTreeInBothDirections)
{
    HWND grid = Make(0);
    const PropertyGridRow alpha = Insert(grid, 0, Ko::VariantTypeInt32, "Alpha one");
    const PropertyGridRow group = Insert(grid, 0, Ko::VariantTypeProps, "Group");
    const PropertyGridRow inside = Insert(grid, group, Ko::VariantTypeString, "Alpha inside");
    // The grid has just its one initial column, yet the value is kept for cell 1, and the cell
    // search further down finds it there.
    SetCell(grid, inside, 1, Ko::Variant("alpha value"));
    const PropertyGridRow alphaTwo = Insert(grid, 0, Ko::VariantTypeInt32, "Alpha two");
    Insert(grid, 0, Ko::VariantTypeInt32, "Beta");

    Text text("Alpha");
    // The answer is a handle that keeps the search's position between calls. It stays valid until
    // PGM_ENDSEARCH, and 0 would mean that no search was started.
    const LRESULT search = Send(grid, Ko::PGM_BEGINSEARCH, 0x11, reinterpret_cast<LPARAM>(text.string));
    ASSERT_NE(search, 0);
    Ko::PGSEARCHRESULT result{};
    std::vector<LRESULT> answers;
    std::vector<PropertyGridRow> rows;
    // Two calls more than there are results and level ends to report, to show that a finished
    // search stays finished.
    for (int i = 0; i < 6; ++i) {
        answers.push_back(Send(grid, Ko::PGM_SEARCHNEXT, reinterpret_cast<WPARAM>(&result), search));
        // The row is taken only when the call reports a match, since after a 0 the record need not
        // describe this call.
        rows.push_back(answers.back() ? result.row : 0);
    }
    // The group's level ends with one 0, then the search goes on after it;
    // once the top level is done every call answers 0.
    EXPECT_EQ(answers, (std::vector<LRESULT>{1, 1, 0, 1, 0, 0}));
    // Traced call by call: "Alpha one", then "Alpha inside", then 0 as the group runs out, then
    // "Alpha two"; "Beta" does not match, so the last two calls answer 0.
    EXPECT_EQ(rows, (std::vector<PropertyGridRow>{alpha, inside, 0, alphaTwo, 0, 0}));
    // Backwards from the second top-level match: the group is entered from its first child.
    Send(grid, Ko::PGM_ENDSEARCH, 0, search);
    // The same handle is ended a second time. The searches started afterwards show that the grid
    // carries on normally.
    Send(grid, Ko::PGM_ENDSEARCH, 0, search);

    // Cells, ignoring case: the row inside the group, found in cell 1.
    Text lower("ALPHA V");
    // The text includes the "V" because "alpha" alone would match several names; with it only the
    // value "alpha value" in cell 1 fits.
    const LRESULT cells = Send(grid, Ko::PGM_BEGINSEARCH, 0x02 | 0x04 | 0x10, reinterpret_cast<LPARAM>(lower.string));
    EXPECT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, reinterpret_cast<WPARAM>(&result), cells), 1);
    EXPECT_EQ(result.row, inside);
    EXPECT_EQ(result.column, 1);
    Send(grid, Ko::PGM_ENDSEARCH, 0, cells);

    // Flags 0 never match; whole-text equality; backwards from the end.
    Text beta("Beta");
    // "Beta" is the exact text of a row, so it is the flags and not the text that keep this search
    // from matching. The calls below pass no result record, which is allowed when only the answer
    // is wanted.
    const LRESULT none = Send(grid, Ko::PGM_BEGINSEARCH, 0, reinterpret_cast<LPARAM>(beta.string));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, 0, none), 0);
    Send(grid, Ko::PGM_ENDSEARCH, 0, none);
    const LRESULT whole = Send(grid, Ko::PGM_BEGINSEARCH, 0x09, reinterpret_cast<LPARAM>(text.string));
    // No row text is exactly "Alpha"; three merely start with it. Comparing whole texts therefore
    // finds nothing, although the first search with the same text found three rows.
    EXPECT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, 0, whole), 0);
    Send(grid, Ko::PGM_ENDSEARCH, 0, whole);
    // Without a text no search is started: the handle is 0 and the error is recorded.
    EXPECT_EQ(Send(grid, Ko::PGM_BEGINSEARCH, 1, 0), 0);
    EXPECT_EQ(LastError(), E_INVALIDARG);
    DestroyWindow(grid);
}

// A search handle whose rows went, or that was ended, is refused instead
// of walking freed rows.
TEST_F(PropertyGridTest, SearchHandlesSurviveTheirRows)
{
    HWND grid = Make(0);
    const PropertyGridRow group = Insert(grid, 0, Ko::VariantTypeProps, "Group");
    Insert(grid, group, Ko::VariantTypeInt32, "match a");
    Insert(grid, group, Ko::VariantTypeInt32, "match b");
    Text text("match");
    const LRESULT search = Send(grid, Ko::PGM_BEGINSEARCH, 0x11, reinterpret_cast<LPARAM>(text.string));
    Ko::PGSEARCHRESULT result{};
    // The first match lies inside the group, so the search's position is in a level that the next
    // message deletes.
    ASSERT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, reinterpret_cast<WPARAM>(&result), search), 1);
    Send(grid, Ko::PGM_DELETEROW, 0, 0);  // the group and the row found
    // The search starts again from the top, over the rows there are now.
    const PropertyGridRow again = Insert(grid, 0, Ko::VariantTypeInt32, "match c");
    // The handle outlives the deleted rows. Its old position is dropped and the walk begins anew,
    // so the row inserted after the deletion is found.
    EXPECT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, reinterpret_cast<WPARAM>(&result), search), 1);
    EXPECT_EQ(result.row, again);
    Send(grid, Ko::PGM_CLEAR, 0, 0);
    // With no rows left the answer is 0 and the result's row is reset, so the number of the
    // earlier match does not linger in it.
    EXPECT_EQ(Send(grid, Ko::PGM_SEARCHPREVIOUS, reinterpret_cast<WPARAM>(&result), search), 0);
    EXPECT_EQ(result.row, 0);
    Send(grid, Ko::PGM_ENDSEARCH, 0, search);
    Insert(grid, 0, Ko::VariantTypeInt32, "match d");
    // The row "match d" was inserted first so that a live search would have had something to find.
    // The 0 together with E_INVALIDARG is thus a refused handle and not an ordinary miss.
    EXPECT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, 0, search), 0);
    EXPECT_EQ(LastError(), E_INVALIDARG);
    // A number that was never handed out is refused in the same way as an ended handle.
    EXPECT_EQ(Send(grid, Ko::PGM_SEARCHNEXT, 0, 0x12345678), 0);
    EXPECT_EQ(LastError(), E_INVALIDARG);
    // Rows are numbers, never reused: a deleted row stays unknown.
    EXPECT_EQ(RowText(grid, group), "<none>");
    EXPECT_EQ(LastError(), E_INVALIDARG);
    DestroyWindow(grid);
}

// Each property has its own way from value to text: dots for a password, a word for a Bool, the
// option's name for a number with options, and plain digits for a float.
TEST_F(PropertyGridTest, ValueTextsFollowTypeAndMetadata)
{
    HWND grid = Make(0);
    Ko::PropertySet set;
    Ko::Property secret = set.AddProperty("Secret", Ko::VariantTypeString);
    Ko::Variant yes;
    Ko_InitVariantFromBool(&yes, TRUE);
    secret.SetMetadata("UI-Password", yes);
    secret.SetValue(Ko::Variant("h\xC3\xA9"));  // three UTF-8 bytes
    Ko::Property flag = set.AddProperty("Flag", Ko::VariantTypeBool);
    flag.SetValue(yes);
    Ko::Property choice = set.AddProperty("Choice", Ko::VariantTypeInt32);
    // The options are numbered from 0 in list order, so the value 1 stands for "one".
    choice.SetOption(Ko::Variant{Ko::Variant("zero"), Ko::Variant("one")});
    choice.SetValue(Int32(1));
    Ko::Property real = set.AddProperty("Real", Ko::VariantTypeFloat64);
    Ko::Variant number;
    Ko_InitVariantFromFloat64(&number, 1.25);
    real.SetValue(number);
    // Here the set is attached to a grid that already exists, instead of being passed at creation.
    Send(grid, Ko::PGM_SETPROPERTYSET, 0, reinterpret_cast<LPARAM>(set.Get()));
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i)
        texts.push_back(CellText(grid, Send(grid, Ko::PGM_GETCHILD, 0, i), 1));
    // The password shows one dot per byte: the text has two characters in three bytes and gives
    // three dots.
    EXPECT_EQ(texts, (std::vector<std::string>{"\u25CF\u25CF\u25CF", "True", "one", "1.25"}));
    const PropertyGridRow choiceRow = Send(grid, Ko::PGM_GETCHILD, 0, 2);
    // The value 5 has no entry in a list of two. The store still succeeds, and only the display
    // falls back to a question mark.
    EXPECT_TRUE(SetCell(grid, choiceRow, 1, Int32(5)));
    EXPECT_EQ(CellText(grid, choiceRow, 1), "?");
    DestroyWindow(grid);
}

// Real input: clicks select rows, toggle expanders and check boxes and
// follow links; the wheel and the keys scroll without moving the selection.
TEST_F(PropertyGridTest, AnswersClicksWheelAndKeys)
{
    // The bar style is requested at creation, and the 31 rows are meant to outgrow the 300 pixels
    // of height so that there is something to scroll.
    HWND grid = Make(WS_VSCROLL | Ko::PGS_GRIDLINES);
    CWnd& window = *CWnd::FromHandle(grid);
    const PropertyGridRow group = Insert(grid, 0, Ko::VariantTypeProps, "Group");
    std::vector<PropertyGridRow> rows;
    // Rows 1 and 2 get a check box and a link. The first stretch of the test clicks them, and the
    // rest are plain rows to scroll through.
    for (int i = 0; i < 30; ++i)
        rows.push_back(Insert(grid, group, Ko::VariantTypeInt32, ("Row " + std::to_string(i)).c_str(),
                              i == 1 ? Ko::PGRS_CHECKBOX : i == 2 ? Ko::PGRS_LINK : 0));
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = 150;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    // Clicks are matched against the laid-out bands, so a layout has to have taken place before
    // the first one.
    Send(grid, WM_PAINT, 0, 0);
    Ko::PGITEM read{};
    read.version = 1;
    read.mask = Ko::PGIF_STATE;
    read.stateMask = Ko::PGIS_SELECTED | Ko::PGIS_CHECKED | Ko::PGIS_EXPANDED;
    // Clears the state before each read, so that bits of the row asked about earlier cannot show
    // up in the answer.
    const auto state = [&](PropertyGridRow row) {
        read.state = 0;
        Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&read));
        return read.state;
    };
    // Measure the row height from the layout: row 0 of the group is the second band.
    const int height = [&] {
        for (int y = 1; y < 60; ++y) {
            host.notes.clear();
            qm::test::Click(window, CPoint(100, y));
            if (!host.notes.empty() && host.notes.back().row == rows[0])
                return y;  // the first pixel of the second band
        }
        // Reached only if no click met the second band; the assertion below then stops the test,
        // since the later coordinates are multiples of this height.
        return 0;
    }();
    ASSERT_GT(height, 10);
    // The last click of the measuring loop landed on this row, so it is now the selected one, and
    // its notification is still the newest in the list.
    EXPECT_EQ(state(rows[0]) & Ko::PGIS_SELECTED, Ko::PGIS_SELECTED);
    ASSERT_EQ(host.notes.back().hdr.code, NM_CLICK);
    EXPECT_EQ(host.notes.back().hdr.idFrom, 1001u);
    EXPECT_EQ(host.notes.back().column, 0);

    // The check box of row 1: level 1, moved one indent on as the top level has children.
    host.notes.clear();
    qm::test::Click(window, CPoint(2 * height + height / 2, height * 2 + height / 2));
    // The list holds PGN_CHANGED alone: toggling the box does not also count as a click on the
    // row. With a height of 20 the press was at (50, 50), in the third band, which is row 1 after
    // the group and row 0.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    EXPECT_EQ(state(rows[1]) & Ko::PGIS_CHECKED, Ko::PGIS_CHECKED);
    // The link row's name.
    host.notes.clear();
    qm::test::Click(window, CPoint(100, height * 3 + height / 2));
    // A link reports its own code in place of NM_CLICK. The press fell in the fourth band, which
    // holds row 2.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_LINKCLICK}));
    EXPECT_EQ(host.notes.back().row, rows[2]);

    // The wheel: one notch scrolls four rows; a press then lands four rows lower.
    QWheelEvent wheel(QPointF(100, 50), QPointF(100, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // One notch down. The group and rows 0 to 2 leave at the top, so the first band then holds row
    // 3.
    QCoreApplication::sendEvent(window.GetWidget(), &wheel);
    host.notes.clear();
    qm::test::Click(window, CPoint(100, height / 2));
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().row, rows[3]);
    // Down scrolls one row and leaves the selection.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &down);
    // The press above selected row 3, and the key scrolled the view without moving the selection
    // along.
    EXPECT_EQ(Send(grid, Ko::PGM_GETSELECTION, 0, 0), rows[3]);
    host.notes.clear();
    qm::test::Click(window, CPoint(100, height / 2));
    // One more row has left at the top, so the same point now meets row 4.
    EXPECT_EQ(host.notes.back().row, rows[4]);

    // The expander of the group collapses it: PGN_CHANGED, not NM_CLICK.
    Send(grid, WM_VSCROLL, SB_TOP, 0);
    host.notes.clear();
    // Half a height from the left edge is where the top level has its expander. The view was
    // scrolled back to the top first, so the group is in the first band again.
    qm::test::Click(window, CPoint(height / 2, height / 2));
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    EXPECT_EQ(state(group) & Ko::PGIS_EXPANDED, 0u);
    // Below the only band now: nothing hit, the selection cleared.
    host.notes.clear();
    qm::test::Click(window, CPoint(100, height * 3));
    // With the group collapsed there is one band, and a press two bands below it meets no row. It
    // is still reported, but with row 0.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{NM_CLICK}));
    EXPECT_EQ(host.notes.back().row, 0);
    EXPECT_EQ(Send(grid, Ko::PGM_GETSELECTION, 0, 0), 0);
    DestroyWindow(grid);
}

TEST_F(PropertyGridTest, DrawsRowsLinesHeadingsAndTheEmptyText)
{
    qm::test::TempFolder temp("ko-grid-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    // When the environment variable names a folder, the picture of the filled grid is written
    // there and remains; otherwise it goes to the temporary folder.
    const std::string folder = docs && *docs ? std::string(docs) : temp.path().string();

    // The window title doubles as the text that a grid without rows displays.
    HWND empty = Make(0, nullptr, "Nothing to show");
    const std::string emptyPath = temp.path().string() + "/empty.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(empty), emptyPath));
    const QImage blank(QString::fromStdString(emptyPath));
    // Looks for the first picture row that has a pixel unlike the one in the top left corner,
    // which counts as background. It stays -1 if the picture is blank, and the lower bound below
    // then fails.
    int greyTop = -1;
    for (int y = 0; y < blank.height() && greyTop < 0; ++y)
        for (int x = 0; x < blank.width(); ++x)
            if ((blank.pixel(x, y) & 0xFFFFFF) != (blank.pixel(0, 0) & 0xFFFFFF)) {
                greyTop = y;
                break;
            }
    // The band's top lies at 40 % of the free height.
    EXPECT_GT(greyTop, 100);
    // With a client of 300 pixels, a band 20 high would start at 0.4 times 280, which is 112. The
    // two bounds leave room for other font heights.
    EXPECT_LT(greyTop, 140);
    DestroyWindow(empty);

    HWND grid = Make(Ko::PGS_GRIDLINES);
    // The heading, the editable kinds, a check box and a link are put into one grid so that a
    // single picture contains each kind of drawing counted below.
    const PropertyGridRow heading = Insert(grid, 0, Ko::VariantTypeProps, "Connection", Ko::PGRS_HEADING);
    const PropertyGridRow host_ = Insert(grid, heading, Ko::VariantTypeString, "Host name");
    SetCell(grid, host_, 1, Ko::Variant("pacs.example"));
    const PropertyGridRow port = Insert(grid, heading, Ko::VariantTypeInt32, "Port");
    SetCell(grid, port, 1, Int32(104));
    const PropertyGridRow secure = Insert(grid, heading, Ko::VariantTypeBool, "Secure", Ko::PGRS_CHECKBOX);
    Ko::Variant yes;
    Ko_InitVariantFromBool(&yes, TRUE);
    SetCell(grid, secure, 1, yes);
    Insert(grid, 0, Ko::VariantTypeString, "Help", Ko::PGRS_LINK);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = -3;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    column.width = -4;
    Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    // Selecting a row is what brings the highlight colour into the picture.
    Send(grid, Ko::PGM_SELECTROW, port, 0);
    const std::string path = folder + "/kolib-property-grid.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(grid), path));
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    int lines = 0, headingPixels = 0, selection = 0;
    // Taken from the application's palette and not written as a number, since the selection colour
    // depends on the style in use. The mask removes the alpha byte.
    const QRgb highlight = QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            // Each comparison adds 0 or 1, so the three sums count the pixels that have exactly
            // the colour looked for.
            lines += pixel == 0xE5E5E5;
            headingPixels += pixel == 0x1E3287;
            selection += pixel == highlight;
        }
    // One line across the whole client is 400 pixels, so the count can only exceed that with more
    // than one line.
    EXPECT_GT(lines, 400);
    // The bound is low because smoothed text has few pixels in its pure colour; most edge pixels
    // are mixed with the background.
    EXPECT_GT(headingPixels, 5);
    EXPECT_GT(selection, 100);
    DestroyWindow(grid);
}

// The in-place edit: a press on a cell opens it, typing goes through the
// type's character filter, Enter commits with PGN_CHANGED, Esc cancels,
// focus loss commits, and the spin steps by "UI-Delta" within "Min" and "Max".
class PropertyGridEditTest : public PropertyGridTest {
protected:
    // The rows' order is fixed here and used as indexes by the tests: 0 Count, 1 Small, 2 Real, 3
    // Name, 4 Secret.
    void SetUp() override
    {
        PropertyGridTest::SetUp();
        // Focus decides when an edit is committed, so the host has to be the active window before
        // any edit is opened.
        host.GetWidget()->activateWindow();
        Ko::Property count = set.AddProperty("Count", Ko::VariantTypeInt32);
        count.SetValue(Int32(10));
        // The value already equals the maximum, so a step up has to be refused while a step down
        // is possible.
        count.SetMetadata("Max", Int32(10));
        Ko::Property small = set.AddProperty("Small", Ko::VariantTypeUInt16);
        small.SetValue(Int32(1));
        // The step is larger than the value 1 of an unsigned type, so a step down would fall below
        // zero if it were not limited.
        small.SetMetadata("UI-Delta", Int32(5));
        Ko::Property real = set.AddProperty("Real", Ko::VariantTypeFloat64);
        Ko::Variant number;
        Ko_InitVariantFromFloat64(&number, 1.25);
        real.SetValue(number);
        // Limits the digits shown, not those stored: 1.26 is displayed as 1.3.
        real.SetMetadata("UI-FloatDigits", Int32(2));
        Ko::Property name = set.AddProperty("Name", Ko::VariantTypeString);
        name.SetValue(Ko::Variant("Ada"));
        Ko::Property secret = set.AddProperty("Secret", Ko::VariantTypeString);
        Ko::Variant yes;
        Ko_InitVariantFromBool(&yes, TRUE);
        secret.SetMetadata("UI-Password", yes);
        secret.SetValue(Ko::Variant("pw"));
        grid = Make(Ko::PGS_EDITABLE, set.Get());
        Ko::PGCOLUMN column{};
        column.version = 1;
        column.mask = Ko::PGCOLF_WIDTH;
        column.width = 150;
        Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        // Both columns are 150 wide, so a press at x 20 meets the name and one at x 200 the value.
        Send(grid, Ko::PGM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
        // The edit control exists from the start and is only hidden, so it can be fetched once
        // here and used for every later edit.
        CWnd* child = CWnd::FromHandle(grid)->GetDlgItem(102);
        ASSERT_NE(child, nullptr);
        edit = child->GetSafeHwnd();
        ASSERT_NE(edit, nullptr);
        line = qobject_cast<QLineEdit*>(CWnd::FromHandle(edit)->GetWidget());
        ASSERT_NE(line, nullptr);
        // The row height: the first row's band answers NM_CLICK with its row.
        for (int y = 1; y < 60 && height == 0; ++y) {
            host.notes.clear();
            qm::test::Click(*CWnd::FromHandle(grid), CPoint(20, y));
            // Clicks down the name column until the second row answers; the y reached is then the
            // height of one band. Clicks on names open no edit, so the measuring leaves none
            // behind.
            if (!host.notes.empty() && host.notes.back().row == Send(grid, Ko::PGM_GETCHILD, 0, 1))
                height = y;
        }
        // Guards the coordinates in the tests, which are multiples of this height; 0 means that
        // the second row was never met.
        ASSERT_GT(height, 10);
        host.notes.clear();
    }
    // Runs after a failed test body too, so the tests of this fixture leave the destruction of the
    // grid to it.
    void TearDown() override { DestroyWindow(grid); }
    // Presses the middle of a value cell. With a height of 20, index 3 gives the point (200, 70).
    // It assumes that the view is not scrolled.
    void ClickCell(int index)
    {
        qm::test::Click(*CWnd::FromHandle(grid), CPoint(200, index * height + height / 2));
    }
    // Sends each character as a press with a text but no key code, straight to the edit, so it
    // passes the same filter as typed input.
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(line, &press);
        }
    }
    // For keys that act rather than insert, such as Return and Escape: a key code without a text.
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &press);
    }
    // Reads from the property set and not from the grid, so it shows whether a commit really
    // reached the property.
    std::string Value(const char* name) { return set.GetValue(name).GetString(); }

    Ko::PropertySet set;
    HWND grid = nullptr;
    HWND edit = nullptr;
    // The Qt widget behind the edit window, owned by that window. The tests reuse the same pointer
    // for each row's edit.
    QLineEdit* line = nullptr;
    int height = 0;
};

TEST_F(PropertyGridEditTest, EnterCommitsEscCancelsFocusLossCommits)
{
    ClickCell(3);
    ASSERT_TRUE(line->isVisible());
    // The edit starts with the current value, all of it selected, so that the first typed
    // character replaces it.
    EXPECT_EQ(line->text().toStdString(), "Ada");
    // Opening an edit counts as a click and not as a change.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{NM_CLICK}));
    Type("Grace");  // replaces the selected text
    host.notes.clear();
    Key(Qt::Key_Return);
    EXPECT_FALSE(line->isVisible());
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    // The commit names the value column, whereas a change of a whole row is reported with column
    // -1.
    EXPECT_EQ(host.notes[0].column, 1);
    EXPECT_EQ(Value("Name"), "Grace");
    // The cell is read as well as the property, because a commit has to refresh both.
    EXPECT_EQ(CellText(grid, Send(grid, Ko::PGM_GETCHILD, 0, 3), 1), "Grace");

    ClickCell(3);
    Type("Nobody");
    host.notes.clear();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(line->isVisible());
    // A cancelled edit is silent: the parent gets no notification for text that was thrown away.
    EXPECT_TRUE(host.notes.empty());
    EXPECT_EQ(Value("Name"), "Grace");

    // A press on another row moves the focus away: the edit is committed.
    ClickCell(3);
    Type("  Hopper ");
    host.notes.clear();
    // The press lands on the name in row 0, so it opens no new edit that could hide the end of the
    // old one.
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(20, height / 2));
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(Value("Name"), "Hopper");  // trimmed
    // The order is part of the behaviour: the commit is reported before the click that caused it,
    // so a parent handling the click already finds the new value.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED, NM_CLICK}));

    // The password row edits its value behind dots.
    ClickCell(4);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    // The edit holds the real text and not the dots from the cell; only its display is masked.
    EXPECT_EQ(line->text().toStdString(), "pw");
    Key(Qt::Key_Escape);
    ClickCell(3);
    // The same control serves all rows, so the masking left from the password row has to be undone
    // for the next one.
    EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
}

TEST_F(PropertyGridEditTest, FiltersCharactersByType)
{
    struct Case {
        int row;
        const char* typed;
        const char* kept;
    };
    // In the first case the leading minus is kept, the second minus, the letter and the point are
    // refused, and "-5" remains. In the third the second point and the trailing minus drop out and
    // leave "1.25".
    const Case cases[] = {
        {0, "--5a.", "-5"},     // Int32: one leading minus, digits
        {1, "-12x", "12"},      // UInt16: digits only
        {2, "1.2.5-", "1.25"},  // Float64: one point, no minus
        {3, "a-.b", "a-.b"},    // String: everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClickCell(c.row);
        ASSERT_TRUE(line->isVisible());
        // The edit opens with the row's value in it; clearing it leaves just the characters that
        // pass the filter.
        line->clear();
        Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(line->text().toStdString(), c.kept);
        // Cancels, so no case changes the set and each one starts from the original values.
        Key(Qt::Key_Escape);
    }
}

TEST_F(PropertyGridEditTest, SpinStepsWithinTheBounds)
{
    // Opens the edit, sends one step and answers whether the parent was told and what the edit
    // showed. The steps are stored as they happen, so the calls below build on one another.
    const auto spin = [&](int row, bool up) {
        ClickCell(row);
        host.notes.clear();
        // 0 is a line up and 1 a line down, with the edit's handle as the sending control, which
        // is how a spin control reports its arrows.
        Send(grid, WM_VSCROLL, up ? 0 : 1, reinterpret_cast<LPARAM>(edit));
        const bool changed = !host.notes.empty();
        const std::string shown = line->text().toStdString();
        // Escape closes the edit but does not take the step back: the value 9 is read from the set
        // after it.
        Key(Qt::Key_Escape);
        return std::make_pair(changed, shown);
    };
    EXPECT_EQ(spin(0, true), std::make_pair(false, std::string("10")));  // at "Max"
    EXPECT_EQ(spin(0, false), std::make_pair(true, std::string("9")));
    EXPECT_EQ(set.GetValue("Count").value.int32, 9);
    EXPECT_EQ(spin(1, false), std::make_pair(true, std::string("0")));  // 1 - 5 stops at 0
    // The value is already at the lower bound, so the same step changes nothing and reports
    // nothing.
    EXPECT_EQ(spin(1, false), std::make_pair(false, std::string("0")));
    EXPECT_EQ(spin(2, true), std::make_pair(true, std::string("1.3")));  // two significant digits
    // The stored value moved by 0.01, from 1.25 to 1.26, although the edit shows just 1.3.
    EXPECT_DOUBLE_EQ(set.GetValue("Real").value.float64, 1.26);
}

// Bool rows and rows with options edit in a drop-down list; String rows
// with options in an editable one, where each typed change is stored.
TEST_F(PropertyGridTest, ListsChooseAndStoreAtOnce)
{
    host.GetWidget()->activateWindow();
    Ko::PropertySet set;
    Ko::Property flag = set.AddProperty("Flag", Ko::VariantTypeBool);
    Ko::Variant yes;
    Ko_InitVariantFromBool(&yes, TRUE);
    flag.SetValue(yes);
    Ko::Property level = set.AddProperty("Level", Ko::VariantTypeInt32);
    // The Int32 value is an index into this list, so 1 displays "mid" and a step down the list
    // stores 2.
    level.SetOption(Ko::Variant{Ko::Variant("low"), Ko::Variant("mid"), Ko::Variant("high")});
    level.SetValue(Int32(1));
    Ko::Property colour = set.AddProperty("Colour", Ko::VariantTypeString);
    // For a String the options are suggestions: the value is the text itself, and one outside the
    // list is accepted.
    colour.SetOption(Ko::Variant{Ko::Variant("red"), Ko::Variant("green")});
    colour.SetValue(Ko::Variant("red"));
    HWND grid = Make(Ko::PGS_EDITABLE, set.Get());
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = 150;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    Send(grid, Ko::PGM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    // The grid has two combo boxes of its own: the one fetched here can only choose, and the next
    // one can also be typed into.
    auto* list = qobject_cast<QComboBox*>(CWnd::FromHandle(grid)->GetDlgItem(104)->GetWidget());
    auto* editable = qobject_cast<QComboBox*>(CWnd::FromHandle(grid)->GetDlgItem(103)->GetWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(editable, nullptr);
    const PropertyGridRow flagRow = Send(grid, Ko::PGM_GETCHILD, 0, 0);
    const PropertyGridRow levelRow = Send(grid, Ko::PGM_GETCHILD, 0, 1);
    EXPECT_EQ(CellText(grid, levelRow, 1), "mid");

    // A press on the cell opens the list at once; a press on "False" in it stores.
    int height = 0;
    // Measures the band height by clicking names until the second row answers, which is the first
    // pixel of the second band.
    for (int y = 1; y < 60 && height == 0; ++y) {
        host.notes.clear();
        qm::test::Click(*CWnd::FromHandle(grid), CPoint(20, y));
        if (!host.notes.empty() && host.notes.back().row == levelRow)
            height = y;
    }
    ASSERT_GT(height, 10);
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(200, height / 2));
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(list->view()->isVisible());
    // A Bool offers "True" first and "False" second, which is why the press below goes to index 1.
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText().toStdString(), "True");
    host.notes.clear();
    const QPoint option = list->view()->visualRect(list->model()->index(1, 0)).center();
    // Both halves of the click are sent to the popup's viewport, because its rectangle for the
    // entry is given in those coordinates. The release says that no button is held any more.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(option), QPointF(list->view()->viewport()->mapToGlobal(option)),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(list->view()->viewport(), &event);
    }
    // Exactly one change is reported, and the checks that follow find both the popup and the box
    // closed without a further key.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(CellText(grid, flagRow, 1), "False");
    // Starts as true so that reading false proves the value was written.
    bool stored = true;
    EXPECT_TRUE(flag.GetValue().TryGetBool(stored));
    EXPECT_FALSE(stored);

    // The message opens the editor just as a press does, popup included.
    Send(grid, Ko::PGM_EDITCELL, levelRow, 1);
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_EQ(list->currentText().toStdString(), "mid");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &down);
    // The Down key moves from index 1 to 2 and the property has the new value at once; no Enter is
    // needed.
    EXPECT_EQ(level.GetValue().value.int32, 2);
    EXPECT_EQ(CellText(grid, levelRow, 1), "high");
    // Row 0 ends the edit with the list closed.
    Send(grid, Ko::PGM_EDITCELL, levelRow, 1);
    ASSERT_TRUE(list->view()->isVisible());
    Send(grid, Ko::PGM_EDITCELL, 0, 1);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_FALSE(list->isVisible());

    // The String row uses the other control, the one that can be typed into.
    Send(grid, Ko::PGM_EDITCELL, Send(grid, Ko::PGM_GETCHILD, 0, 2), 1);
    ASSERT_TRUE(editable->isVisible());
    EXPECT_EQ(editable->currentText().toStdString(), "red");
    host.notes.clear();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, "s");
    // One letter is added behind the existing text, so "red" becomes "reds". That is no option and
    // is stored all the same.
    QCoreApplication::sendEvent(editable->lineEdit(), &typed);
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    EXPECT_EQ(colour.GetValue().GetString(), "reds");
    // The editor closes after the first stored change, so the one letter typed here also ends the
    // edit.
    EXPECT_FALSE(editable->isVisible());
    DestroyWindow(grid);
}

// DateTime cells in the four patterns against a python3 datetime script
// given the same ticks; the null value shows nothing.
TEST_F(PropertyGridTest, DateTimeTextsMatchPython)
{
    const uint64_t ticks[] = {0ull, 630822816000000000ull, 638448335990000000ull, 638448300000000000ull,
                              638448732000000000ull, 3155378975990000000ull, 599266080000000000ull};
    std::string command = "/usr/bin/python3 " +
                          qm::test::Quote(std::filesystem::path(QM_TEST_DATA_DIR) / "datetime_texts.py");
    // The script receives the same values in the same order as the grid, so its output can be
    // compared line by line.
    for (uint64_t value : ticks)
        command += " " + std::to_string(value);
    const auto ran = qm::test::Shell(command);
    // The script's output is added to the failure message, because a missing interpreter or a
    // script error would otherwise look like a wrong text.
    ASSERT_EQ(ran.status, 0) << ran.output;
    std::istringstream lines(ran.output);
    HWND grid = Make(0);
    // The order of the kinds is the order in which the texts are joined below, and has to match
    // the order in the script's lines.
    const uint32_t kinds[] = {Ko::PGE_DATE, Ko::PGE_TIME12, Ko::PGE_TIME24, Ko::PGE_DATETIME};
    std::vector<PropertyGridRow> rows;
    for (uint32_t kind : kinds) {
        Ko::PGITEM item{};
        item.version = 1;
        // The editor kind is marked in the mask along with the type. These rows have no text,
        // which an insert does not require.
        item.mask = Ko::PGIF_TYPE | Ko::PGIF_EDITOR;
        item.type = Ko::VariantTypeDateTime;
        item.editor = kind;
        rows.push_back(Send(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&item)));
        ASSERT_NE(rows.back(), 0);
    }
    for (uint64_t value : ticks) {
        SCOPED_TRACE(value);
        std::string line;
        // One output line belongs to each value; running out of lines stops the test instead of
        // comparing against an empty string.
        ASSERT_TRUE(std::getline(lines, line));
        std::string shown;
        for (PropertyGridRow row : rows) {
            Ko::Variant moment;
            Ko_InitVariantFromDateTime(&moment, Ko::DateTime{value});
            ASSERT_TRUE(SetCell(grid, row, 1, moment));
            // The separator is added only once there is some text before it, so a value that shows
            // nothing in any pattern yields an empty line and not three bars.
            shown += (shown.empty() ? "" : "|") + CellText(grid, row, 1);
        }
        EXPECT_EQ(shown, line);
    }
    Ko::Variant none;
    Ko_InitVariantFromDateTime(&none, Ko::DateTime{});
    ASSERT_TRUE(SetCell(grid, rows[3], 1, none));
    // The row displayed a date just before, so the empty text also shows that the old one was
    // replaced.
    EXPECT_EQ(CellText(grid, rows[3], 1), "");
    DestroyWindow(grid);
}

// PGS_NOTIFYINSERT reports every new row; PGM_PROPERTYCHANGED reports a
// top-level row's property as a row-level change and ignores others.
TEST_F(PropertyGridTest, ReportsInsertsAndPropertyChanges)
{
    Ko::PropertySet set;
    Ko::Property top = set.AddProperty("Top", Ko::VariantTypeInt32);
    Ko::Property group = set.AddProperty("Group", Ko::VariantTypeProps);
    Ko::PropertySet inner;
    Ko::Property deep = inner.AddProperty("Deep", Ko::VariantTypeInt32);
    Ko::Variant innerValue;
    Ko_InitVariantFromProps(&innerValue, inner.Get());
    group.SetValue(innerValue);
    HWND grid = Make(Ko::PGS_NOTIFYINSERT, set.Get());
    // Three reports for "Top", "Group" and the nested "Deep". They arrive while the window is
    // still being created, so the parent sees rows before it has the grid's handle.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_ROWINSERTED, Ko::PGN_ROWINSERTED, Ko::PGN_ROWINSERTED}));
    // A column of -1 marks a notification about the row as a whole.
    EXPECT_EQ(host.notes[0].column, -1);
    host.notes.clear();
    Insert(grid, 0, Ko::VariantTypeString, "more");
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_ROWINSERTED}));
    host.notes.clear();
    // The property travels as a pointer in wParam, and the grid finds the row that belongs to it.
    Send(grid, Ko::PGM_PROPERTYCHANGED, reinterpret_cast<WPARAM>(top.Get()), 0);
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    EXPECT_EQ(host.notes[0].row, Send(grid, Ko::PGM_GETCHILD, 0, 0));
    EXPECT_EQ(host.notes[0].column, -1);
    host.notes.clear();
    Send(grid, Ko::PGM_PROPERTYCHANGED, reinterpret_cast<WPARAM>(deep.Get()), 0);  // not top level
    Send(grid, Ko::PGM_PROPERTYCHANGED, 0, 0);
    EXPECT_TRUE(host.notes.empty());
    // The set attached is the caller's, in display order.
    Ko::IPropertySet* attached = nullptr;
    EXPECT_EQ(Send(grid, Ko::PGM_GETPROPERTYSET, reinterpret_cast<WPARAM>(&attached), 0), S_OK);
    EXPECT_EQ(attached, set.Get());
    // The message hands the set out with a reference of its own, which is released here.
    if (attached)
        attached->Release();
    Send(grid, Ko::PGM_CLEAR, 0, 1);
    DestroyWindow(grid);
    HWND bare = Make(0);
    // A grid that never got a set has nothing to hand out and says so by its result code, not by
    // S_OK with a null pointer.
    EXPECT_EQ(Send(bare, Ko::PGM_GETPROPERTYSET, reinterpret_cast<WPARAM>(&attached), 0), E_NOINTERFACE);
    // Only the library's own sets are taken.
    EXPECT_EQ(Send(bare, Ko::PGM_SETPROPERTYSET, 0, reinterpret_cast<LPARAM>(top.Get())), 0);
    EXPECT_EQ(Send(bare, Ko::PGM_SETPROPERTYSET, 0, 0), 0);
    DestroyWindow(bare);
}

// Custom draw: the stages a recording parent sees follow its answers, and a
// text colour it sets is used.
TEST_F(PropertyGridTest, AsksTheParentToCustomDraw)
{
    qm::test::TempFolder temp("ko-grid-custom");
    // Without this style the parent is not to be asked; the style makes the grid send a record at
    // each stage.
    HWND grid = Make(Ko::PGS_CUSTOMDRAW);
    const PropertyGridRow first = Insert(grid, 0, Ko::VariantTypeString, "First");
    SetCell(grid, first, 1, Ko::Variant("one"));
    const PropertyGridRow second = Insert(grid, 0, Ko::VariantTypeString, "Second");
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = 150;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    // The selection is made so that the first row's records have a state bit to check.
    Send(grid, Ko::PGM_SELECTROW, first, 0);
    // The answer to one stage decides which later stages are sent. The callback asks for more on
    // the first row and declines on the others, so both courses appear in one paint.
    host.customDraw = [&](Ko::NMPGCUSTOMDRAW& record) -> LRESULT {
        switch (record.stage) {
        // Asks for two things: the records of the items, and one after the background has been
        // erased.
        case Ko::PGCDDS_PREERASE: return Ko::PGCDRF_NOTIFYITEMDRAW | Ko::PGCDRF_NOTIFYPOSTERASE;
        case Ko::PGCDDS_ITEMPREPAINT:
            if (record.row != first)
                return 0;
            record.textColour = 0x0000FF;  // red
            return Ko::PGCDRF_NOTIFYPOSTPAINT | Ko::PGCDRF_NOTIFYITEMDRAW;
        case Ko::PGCDDS_SUBITEMPREPAINT: return Ko::PGCDRF_NOTIFYPOSTPAINT;
        default: return 0;
        }
    };
    const std::string path = temp.path().string() + "/custom.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(grid), path));
    std::vector<std::pair<DWORD, PropertyGridRow>> stages;
    for (const auto& draw : host.draws)
        stages.emplace_back(draw.stage, draw.row);
    // The first row passes through four stages, its sub-item pair nested between its own start and
    // end. The second row was answered 0, so only its opening stage appears. The rows follow after
    // the background's two stages.
    EXPECT_EQ(stages, (std::vector<std::pair<DWORD, PropertyGridRow>>{{Ko::PGCDDS_PREERASE, 0},
                                                                      {Ko::PGCDDS_POSTERASE, 0},
                                                                      {Ko::PGCDDS_ITEMPREPAINT, first},
                                                                      {Ko::PGCDDS_SUBITEMPREPAINT, first},
                                                                      {Ko::PGCDDS_SUBITEMPOSTPAINT, first},
                                                                      {Ko::PGCDDS_ITEMPOSTPAINT, first},
                                                                      {Ko::PGCDDS_ITEMPREPAINT, second}}));
    // Has to hold before the entries are read by index below.
    ASSERT_EQ(host.draws.size(), 7u);
    EXPECT_EQ(host.draws[2].itemState & Ko::PGCDIS_SELECTED, Ko::PGCDIS_SELECTED);
    // The item number counts the rows drawn, 0 and then 1, while the row field holds the grid's
    // row number.
    EXPECT_EQ(host.draws[2].item, 0u);
    EXPECT_EQ(host.draws[6].item, 1u);
    EXPECT_EQ(host.draws[0].hdr.idFrom, 1001u);
    const QImage image(QString::fromStdString(path));
    int red = 0;
    // Only the first 150 columns are searched, which is where the row's name is. The limits are
    // loose because smoothed letters have few pixels of pure red.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 150; ++x)
            red += qRed(image.pixel(x, y)) > 180 && qGreen(image.pixel(x, y)) < 100 && qBlue(image.pixel(x, y)) < 100;
    EXPECT_GT(red, 5);

    // An answer of 0 before the background ends the custom draw of the paint.
    host.draws.clear();
    host.customDraw = [](Ko::NMPGCUSTOMDRAW&) -> LRESULT { return 0; };
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(grid), path));
    ASSERT_EQ(host.draws.size(), 1u);
    // Declining at the first stage means that not even the rows are offered, so one record is all
    // that a whole paint produces.
    EXPECT_EQ(host.draws[0].stage, Ko::PGCDDS_PREERASE);
    DestroyWindow(grid);
}

// Rows appended one by one after a layout, each followed by a scroll to the
// end (a log's pattern), land where a full layout would put them.
TEST_F(PropertyGridTest, AppendedRowsTakeTheNextBand)
{
    HWND grid = Make(WS_VSCROLL);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = 150;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    std::vector<PropertyGridRow> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(Insert(grid, 0, Ko::VariantTypeString, ("Row " + std::to_string(i)).c_str()));
    // Brings the grid into a laid-out state, so the rows added next are appended to an existing
    // layout and not collected for a first one.
    Send(grid, WM_VSCROLL, SB_BOTTOM, 0);  // lays out
    for (int i = 30; i < 50; ++i) {
        rows.push_back(Insert(grid, 0, Ko::VariantTypeString, ("Row " + std::to_string(i)).c_str()));
        // Scrolling after every single row forces each append to take effect at once, instead of
        // letting twenty of them be laid out together.
        Send(grid, WM_VSCROLL, SB_BOTTOM, 0);
    }
    // Answers which row lies at a height, found by a real click. It gives -1 when nothing was
    // reported, since 0 is already the report for a click below the rows.
    const auto rowAt = [&](int y) {
        host.notes.clear();
        qm::test::Click(*CWnd::FromHandle(grid), CPoint(20, y));
        return host.notes.empty() ? PropertyGridRow{-1} : host.notes.back().row;
    };
    // The client is 300 high, so 298 lies within the last band once the view is at its end.
    EXPECT_EQ(rowAt(298), rows.back());
    // A full layout (after a collapse elsewhere would force one) agrees.
    Send(grid, WM_SIZE, 0, 0);
    Send(grid, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(rowAt(298), rows.back());
    Send(grid, WM_VSCROLL, SB_TOP, 0);
    // The other end is checked too, because appending must not have moved the bands above.
    EXPECT_EQ(rowAt(1), rows.front());
    DestroyWindow(grid);
}

// Deleting a row under a Props row removes its property from that set;
// clearing a row drops its children and cells and the selection below it.
TEST_F(PropertyGridTest, DeletesAndClearsRows)
{
    Ko::PropertySet set;
    Ko::Property group = set.AddProperty("Group", Ko::VariantTypeProps);
    Ko::PropertySet inner;
    inner.AddProperty("Keep", Ko::VariantTypeInt32);
    // The second child is the one deleted; "Keep" stays so that the set can be shown to lose
    // exactly one property.
    inner.AddProperty("Drop", Ko::VariantTypeInt32);
    Ko::Variant innerValue;
    Ko_InitVariantFromProps(&innerValue, inner.Get());
    group.SetValue(innerValue);
    HWND grid = Make(0, set.Get());
    const PropertyGridRow groupRow = Send(grid, Ko::PGM_GETCHILD, 0, 0);
    ASSERT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, groupRow, 0), 2);
    const PropertyGridRow drop = Send(grid, Ko::PGM_GETCHILD, groupRow, 1);
    // Selected before its deletion, so the selection has to be given up together with the row.
    Send(grid, Ko::PGM_SELECTROW, drop, 0);
    Send(grid, Ko::PGM_DELETEROW, groupRow, 5);  // out of range: nothing
    EXPECT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, groupRow, 0), 2);
    // Deletes by parent and index, not by the row's own number. Index 1 is "Drop".
    Send(grid, Ko::PGM_DELETEROW, groupRow, 1);
    EXPECT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, groupRow, 0), 1);
    EXPECT_EQ(Send(grid, Ko::PGM_GETSELECTION, 0, 0), 0);
    // The nested set itself has lost the property, not just the grid's display of it.
    EXPECT_EQ(inner.GetCount(), 1u);
    EXPECT_FALSE(inner.GetProperty("Drop"));
    // The old row number is unknown now and has no index, even though another row remains at that
    // level.
    EXPECT_EQ(Send(grid, Ko::PGM_GETINDEX, drop, 0), -1);

    const PropertyGridRow keep = Send(grid, Ko::PGM_GETCHILD, groupRow, 0);
    Send(grid, Ko::PGM_SELECTROW, keep, 0);
    // Clears below the group: its child goes, and with it the selection, but the group's own row
    // stays, as the count of 1 at the end shows.
    Send(grid, Ko::PGM_CLEAR, groupRow, 0);
    EXPECT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, groupRow, 0), 0);
    EXPECT_EQ(Send(grid, Ko::PGM_GETSELECTION, 0, 0), 0);
    EXPECT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, 0, 0), 1);
    // Clearing everything with the columns leaves one column and no rows.
    Send(grid, Ko::PGM_CLEAR, 0, 1);
    EXPECT_EQ(Send(grid, Ko::PGM_GETCHILDCOUNT, 0, 0), 0);
    EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 1);
    DestroyWindow(grid);
}

// The grid's own bars: shown only while the content outgrows the client
// area, with the content as range and the client as page; a real press on
// the bar's arrow scrolls one row, and PGS_NOSCROLLBARS keeps them away.
TEST_F(PropertyGridTest, ShowsItsOwnBarsWhenTheContentOutgrowsIt)
{
    // One combination of style and content size, and which of the two bars it should bring up.
    struct Case {
        DWORD style;
        int rows;
        int width;
        bool vertical;
        bool horizontal;
    };
    // The client is 400 by 300, so 3 rows or a width of 150 fit, while 40 rows or a width of 900
    // do not. The four combinations come first, then the style that forbids bars and the one that
    // asks for them in advance.
    const Case cases[] = {
        {0, 3, 150, false, false},
        {0, 40, 150, true, false},
        {0, 3, 900, false, true},
        {0, 40, 900, true, true},
        {Ko::PGS_NOSCROLLBARS, 40, 900, false, false},
        {WS_VSCROLL | WS_HSCROLL, 3, 150, false, false},  // made with bars: hidden until needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, width " << c.width << ", style " << c.style);
        HWND grid = Make(c.style);
        CWnd& window = *CWnd::FromHandle(grid);
        for (int i = 0; i < c.rows; ++i)
            Insert(grid, 0, Ko::VariantTypeString, ("Row " + std::to_string(i)).c_str());
        Ko::PGCOLUMN column{};
        column.version = 1;
        column.mask = Ko::PGCOLF_WIDTH;
        column.width = c.width;
        Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        // The bars are checked after a paint, once the grid has compared its content with the
        // client area.
        Send(grid, WM_PAINT, 0, 0);
        EXPECT_EQ((window.GetStyle() & WS_VSCROLL) != 0, c.vertical);
        EXPECT_EQ((window.GetStyle() & WS_HSCROLL) != 0, c.horizontal);
        // Read after the bars have settled, because a visible bar takes its share of the client
        // area.
        CRect client;
        window.GetClientRect(client);
        if (c.vertical) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            window.GetScrollInfo(SB_VERT, &info, SIF_ALL);
            EXPECT_EQ(info.nPage, static_cast<UINT>(client.Height()));
            EXPECT_GT(info.nMax, client.Height());
            // A press on the bar's lower arrow scrolls one row: the first
            // band then holds row 1.
            QScrollBar* bar = nullptr;
            // A window can contain other scroll bars that are hidden, so only a visible vertical
            // one is taken.
            for (QScrollBar* child : window.GetWidget()->findChildren<QScrollBar*>())
                if (child->orientation() == Qt::Vertical && child->isVisible())
                    bar = child;
            ASSERT_NE(bar, nullptr);
            // Three pixels above the lower end of the bar lies inside its arrow, whatever the
            // bar's length.
            const QPointF arrow(bar->width() / 2.0, bar->height() - 3.0);
            QMouseEvent press(QEvent::MouseButtonPress, arrow, bar->mapToGlobal(arrow), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, arrow, bar->mapToGlobal(arrow), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &press);
            QCoreApplication::sendEvent(bar, &release);
            // The position is in pixels, so one row's step is the height of a band; the click
            // below checks that it was exactly one row.
            EXPECT_GT(window.GetScrollPos(SB_VERT), 0);
            host.notes.clear();
            qm::test::Click(window, CPoint(20, 2));
            ASSERT_FALSE(host.notes.empty());
            EXPECT_EQ(host.notes.back().row, Send(grid, Ko::PGM_GETCHILD, 0, 1));
            // The end: the thumb's position in all its bits.
            Send(grid, WM_VSCROLL, SB_BOTTOM, 0);
            // The last position is the range minus one page: content 800 high in a client of 300
            // would end at 500.
            EXPECT_EQ(window.GetScrollPos(SB_VERT), static_cast<int>(info.nMax) - client.Height());
        }
        if (c.horizontal) {
            // The line-down code has the same value as the one for a line to the right, so it
            // steps the horizontal bar.
            Send(grid, WM_HSCROLL, SB_LINEDOWN, 0);
            EXPECT_GT(window.GetScrollPos(SB_HORZ), 0);
        }
        // Emptied with its columns, the grid needs no bar.
        Send(grid, Ko::PGM_CLEAR, 0, 1);
        Send(grid, WM_PAINT, 0, 0);
        // The styles given at creation have to go as well, so that a grid made with bars ends
        // without them when it is empty.
        EXPECT_EQ(window.GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
        DestroyWindow(grid);
    }
}

// The spin arrows are pressed with the mouse in the edit's right strip: the
// press posts the step to the grid, which applies "UI-Delta" within "Min"
// and "Max" and keeps the edit open.
TEST_F(PropertyGridEditTest, SpinArrowsInTheEditsStripStep)
{
    // One press on an arrow, whether it changes the value, and the text the edit shows afterwards.
    struct Case {
        int row;
        bool up;
        bool changed;
        const char* shown;
    };
    // The cases build on one another and cannot be reordered: the fourth expects no change because
    // the third has already brought the value down to 0.
    const Case cases[] = {
        {0, true, false, "10"},  // Int32 at "Max"
        {0, false, true, "9"},
        {1, false, true, "0"},  // UInt16 1 - 5 stops at 0
        {1, false, false, "0"},
        {2, true, true, "1.3"},  // Float64 1.25 to 1.26, two significant digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.up ? " up" : " down"));
        ClickCell(c.row);
        ASSERT_TRUE(line->isVisible());
        // The strip is a child of the edit's widget and is found by its object name, as it has no
        // window of its own to ask for.
        auto* strip = line->findChild<QWidget*>("KoPropertyGridEditStrip");
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->isVisible());
        // right() is the last pixel inside a rectangle, so the strip has to end at the width minus
        // one to lie flush with the edit.
        EXPECT_EQ(strip->geometry().right(), line->width() - 1);
        host.notes.clear();
        // The upper half steps up and the lower half down, so the press goes two pixels from the
        // matching end.
        const QPointF at(strip->width() / 2.0, c.up ? 2.0 : strip->height() - 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &press);
        QCoreApplication::sendEvent(strip, &release);
        // The step is posted, so it arrives only when the event loop runs. A case without a change
        // can only wait for nothing to come, and does so for 50 milliseconds.
        qm::test::RunUntil([&] { return !host.notes.empty(); }, c.changed ? 2000 : 50);
        EXPECT_EQ(!host.notes.empty(), c.changed);
        EXPECT_EQ(line->text().toStdString(), c.shown);
        EXPECT_TRUE(line->isVisible());  // the step leaves the edit open
        // Closes the edit so that the next case can open its own row; the steps already stored
        // remain.
        Key(Qt::Key_Escape);
    }
    EXPECT_DOUBLE_EQ(set.GetValue("Real").value.float64, 1.26);
    // A String row's edit has no strip.
    ClickCell(3);
    // The strip still exists, as the edit is shared between the rows, but it is hidden for a row
    // that has nothing to step.
    EXPECT_FALSE(line->findChild<QWidget*>("KoPropertyGridEditStrip")->isVisible());
    Key(Qt::Key_Escape);
}

// The date-time picker: each kind shows its pattern; the time pickers show
// the time on 2000-01-01 and commit only the time of day, the date picker
// only the start of the day; Up on the first section and Enter commit.
TEST_F(PropertyGridTest, DateTimePickerShowsTheKindsPatternAndCommitsItsPart)
{
    host.GetWidget()->activateWindow();
    HWND grid = Make(Ko::PGS_EDITABLE);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    // The first column ends at 120 and the second at 360, so presses at x 20 and x 200 meet the
    // name and the value.
    column.width = 120;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    column.width = 240;
    Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    // 2024-03-05 14:30:15 local.
    Ko::DateTimeInfo info{2024, 3, 5, 0, 14, 30, 15, 0, 0, 0};
    Ko::DateTime moment;
    // The moment is built through the library from its calendar parts, and the expected ticks
    // below are calculated from this one value.
    ASSERT_EQ(Ko_MakeDateTime(&info, &moment), S_OK);
    const uint64_t day = Ko::DateTime::TicksPerDay;
    const uint64_t ticks = moment.value;
    // One picker kind with its pattern, the date it should display and the ticks it should store.
    struct Case {
        uint32_t kind;
        const char* format;
        const char* shownDate;  // the picker's date
        uint64_t committed;     // after Up on the first section and Enter
    };
    // Up on the first section adds a month or an hour. From 5 March a month is 31 days. The date
    // kind first cuts the time off with the remainder of a day, and the time kinds keep only that
    // remainder and add 3600 seconds of 10,000,000 ticks, giving 15:30:15.
    const Case cases[] = {
        {Ko::PGE_DATE, "MM/dd/yyyy", "2024-03-05", ticks - ticks % day + 31 * day},  // month + 1
        {Ko::PGE_TIME12, "hh:mm:ss AP", "2000-01-01", ticks % day + 3600ull * 10000000ull},
        {Ko::PGE_TIME24, "HH:mm:ss", "2000-01-01", ticks % day + 3600ull * 10000000ull},
        {Ko::PGE_DATETIME, "MM/dd/yyyy hh:mm:ss AP", "2024-03-05", ticks + 31 * day},
    };
    std::vector<PropertyGridRow> rows;
    for (const Case& c : cases) {
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_TYPE | Ko::PGIF_EDITOR;
        item.type = Ko::VariantTypeDateTime;
        item.editor = c.kind;
        rows.push_back(Send(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&item)));
        Ko::Variant value;
        Ko_InitVariantFromDateTime(&value, moment);
        // Each row gets the full moment, date and time, so what a picker leaves out at the commit
        // is its own doing.
        ASSERT_TRUE(SetCell(grid, rows.back(), 1, value));
    }
    CWnd& window = *CWnd::FromHandle(grid);
    // One picker control serves all four kinds; it is hidden until a cell is opened and takes the
    // pattern of that cell's row.
    auto* picker = qobject_cast<QDateTimeEdit*>(window.GetDlgItem(105)->GetWidget());
    ASSERT_NE(picker, nullptr);
    // The band height from the first row's band.
    int height = 0;
    // Measures the band height by the selection instead of the notifications: the first y that
    // selects the second row is the height.
    for (int y = 1; y < 60 && height == 0; ++y) {
        qm::test::Click(window, CPoint(20, y));
        if (Send(grid, Ko::PGM_GETSELECTION, 0, 0) == rows[1])
            height = y;
    }
    ASSERT_GT(height, 10);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.format);
        host.notes.clear();
        qm::test::Click(window, CPoint(200, static_cast<int>(i) * height + height / 2));
        ASSERT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->displayFormat().toStdString(), c.format);
        EXPECT_EQ(picker->date().toString(Qt::ISODate).toStdString(), c.shownDate);
        // The time is carried in the date picker too, although its pattern does not show it; it is
        // dropped only when the value is stored.
        EXPECT_EQ(picker->time().toString("HH:mm:ss").toStdString(), "14:30:15");
        // Makes the first section current, so that the Up key changes the month or the hour
        // whichever pattern is displayed.
        picker->setCurrentSectionIndex(0);
        host.notes.clear();
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &up);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &enter);
        EXPECT_FALSE(picker->isVisible());
        // The Up key alone has reported nothing; the single change comes from Enter.
        EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
        Ko::PGCELL cell{};
        cell.version = 1;
        cell.mask = Ko::PGCF_VALUE;
        cell.column = 1;
        ASSERT_EQ(Send(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(rows[i]), reinterpret_cast<LPARAM>(&cell)), 1);
        // The cell's value is compared in ticks, which would reveal a part the displayed text
        // hides.
        EXPECT_EQ(cell.value.value.dateTime, c.committed);
    }
    // Esc leaves the value as it was.
    host.notes.clear();
    qm::test::Click(window, CPoint(200, height / 2));
    ASSERT_TRUE(picker->isVisible());
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &up);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &escape);
    EXPECT_FALSE(picker->isVisible());
    // The press that opens the picker may be reported, but a PGN_CHANGED would mean that the
    // cancelled step had been stored.
    EXPECT_TRUE(host.Codes().empty() || host.Codes() == std::vector<UINT>{NM_CLICK});
    DestroyWindow(grid);
}

// Path rows browse with Ko_BrowseForFiles: a press on a cell's browse strip
// (no cell in edit) or on the open edit's strip. The kind comes from
// "UI-FolderBrowserType" (2, a folder, without it), the filter from
// "UI-FolderBrowserFilter", else "All Files\*.*" for kinds other than 2,
// its backslash the pair separator; the chosen path is stored.
TEST_F(PropertyGridTest, PathRowsBrowseWithTheirKindAndFilter)
{
    host.GetWidget()->activateWindow();
    qm::test::TempFolder folder("ko-grid-browse");
    // The dialog for existing files accepts only a file that is there, so one is created for it to
    // choose.
    std::ofstream(folder.path() / "scan.png") << "x";
    std::filesystem::create_directory(folder.path() / "series");
    // A browse configuration, the way the dialog is reached, and what the dialog should then be
    // set to.
    struct Case {
        const char* name;
        int kind;             // -1: no "UI-FolderBrowserType"
        const char* filter;   // null: no "UI-FolderBrowserFilter"
        bool throughTheEdit;  // open the edit first and press its strip
        QFileDialog::FileMode mode;
        QStringList filters;
        const char* chosen;
    };
    // The three cases cover the defaults, a kind without a filter, which gets the one for all
    // files, and a kind with its own filter, the last of them reached through the open edit.
    const Case cases[] = {
        {"folder by default", -1, nullptr, false, QFileDialog::Directory, {}, "series"},
        {"kind 0, all files", 0, nullptr, false, QFileDialog::ExistingFile, {"All Files (*.*)"}, "scan.png"},
        {"kind 0, own filter", 0, "Images\\*.png", true, QFileDialog::ExistingFile, {"Images (*.png)"}, "scan.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ko::PropertySet set;
        Ko::Property path = set.AddProperty("Where", Ko::VariantTypePath);
        // The current value is the folder itself, which is why the dialog is expected to open
        // there.
        path.SetValue(Ko::Variant(folder.path().string().c_str()));
        if (c.kind >= 0) {
            Ko::Variant kind;
            Ko_InitVariantFromUInt32(&kind, static_cast<uint32_t>(c.kind));
            path.SetMetadata(Ko::MetadataFolderBrowserType, kind);
        }
        if (c.filter)
            path.SetMetadata(Ko::MetadataFolderBrowserFilter, Ko::Variant(c.filter));
        HWND grid = Make(Ko::PGS_EDITABLE, set.Get());
        CWnd& window = *CWnd::FromHandle(grid);
        Ko::PGCOLUMN column{};
        column.version = 1;
        column.mask = Ko::PGCOLF_WIDTH;
        column.width = 100;
        Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        column.width = 280;
        // The columns are 100 and 280 wide, so the value cell reaches from x 100 to 380.
        Send(grid, Ko::PGM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
        Send(grid, WM_PAINT, 0, 0);
        // Set by the handler, so that a change coming from anywhere but the dialog cannot pass for
        // a successful browse.
        bool seen = false;
        // Registered before the press, because a modal dialog does not return to the test until it
        // is closed. An assertion failing in here leaves only the handler; the checks after the
        // wait notice it.
        qm::test::WhenModal([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            seen = true;
            EXPECT_EQ(files->fileMode(), c.mode);
            // A folder dialog has no file filter to compare, so the list is empty for that case.
            if (!c.filters.isEmpty()) {
                EXPECT_EQ(files->nameFilters(), c.filters);
            }
            EXPECT_EQ(QDir(files->directory()).absolutePath().toStdString(), folder.path().string());
            files->selectFile(QString::fromStdString((folder.path() / c.chosen).string()));
            auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(box, nullptr);
            box->buttons().front()->click();
        });
        host.notes.clear();
        if (c.throughTheEdit) {
            qm::test::Click(window, CPoint(150, 5));
            auto* line = qobject_cast<QLineEdit*>(window.GetDlgItem(102)->GetWidget());
            ASSERT_TRUE(line && line->isVisible());
            auto* strip = line->findChild<QWidget*>("KoPropertyGridEditStrip");
            ASSERT_TRUE(strip && strip->isVisible());
            // Drops the click that opened the edit, so that the wait below ends only with what the
            // browsing reports.
            host.notes.clear();
            const QPointF at(strip->width() / 2.0, strip->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(strip, &press);
        } else {
            // The point is x 374, six pixels inside the cell's right edge at 380. No edit is open
            // at this moment.
            qm::test::Click(window, CPoint(100 + 280 - 6, 5));  // the cell's browse strip
            EXPECT_TRUE(host.notes.empty());  // a browse press sends nothing
        }
        // The dialog comes up from the event loop and not within the press, so the loop is run
        // until the parent hears of the stored path.
        ASSERT_TRUE(qm::test::RunUntil([&] { return !host.notes.empty(); }, 10000));
        EXPECT_TRUE(seen);
        EXPECT_EQ(host.Codes().back(), Ko::PGN_CHANGED);
        EXPECT_EQ(set.GetValue("Where").GetString(), (folder.path() / c.chosen).string());
        // Browsing leaves no edit open, including the case in which it was started from one.
        EXPECT_FALSE(window.GetDlgItem(102)->GetWidget()->isVisible());
        DestroyWindow(grid);
    }
}

// Panel mode: a real control per row, chosen by type and metadata, bound
// through "UI-Binding", placed in bands of 30 pixels from y 13, read back
// from real input on the list, the check box and the slider; a group's
// caption collapses it; PGM_PROPERTYCHANGED remakes a group's controls.
class PropertyGridPanelTest : public PropertyGridTest {
protected:
    // The order decides the control identifiers and the bands: the rows are numbered from 0 in
    // display order and the identifiers from 1000, so "Advanced" has 1005 and its two children
    // follow it.
    void SetUp() override
    {
        PropertyGridTest::SetUp();
        host.GetWidget()->activateWindow();
        Ko::Property enabled = set.AddProperty("Enabled", Ko::VariantTypeBool);
        enabled.SetDisplayName("Enabled");
        enabled.SetValue(Flag(true));
        Ko::Property count = set.AddProperty("Count", Ko::VariantTypeInt32);
        count.SetDisplayName("Count");
        // The bounds enclose the value 20 with room on both sides, so one key step on the slider
        // changes it.
        count.SetMetadata(Ko::MetadataMin, Int32(5));
        count.SetMetadata(Ko::MetadataMax, Int32(50));
        count.SetValue(Int32(20));
        Ko::Property gain = set.AddProperty("Gain", Ko::VariantTypeFloat64);
        gain.SetDisplayName("Gain");
        gain.SetMetadata(Ko::MetadataFloatDigits, Int32(2));
        Ko::Variant real;
        Ko_InitVariantFromFloat64(&real, 1.5);
        gain.SetValue(real);
        Ko::Property level = set.AddProperty("Level", Ko::VariantTypeInt32);
        level.SetOption(Ko::Variant{Ko::Variant("low"), Ko::Variant("mid"), Ko::Variant("high")});
        level.SetValue(Int32(1));
        Ko::Property speed = set.AddProperty("Speed", Ko::VariantTypeString);
        speed.SetOption(Ko::Variant{Ko::Variant("fast"), Ko::Variant("slow")});
        speed.SetValue(Ko::Variant("slow"));
        // The nested set is filled before it becomes the value of "Advanced", so the group's
        // children are there when the grid reads it.
        Ko::Property name = inner.AddProperty("Name", Ko::VariantTypeString);
        name.SetValue(Ko::Variant("CT"));
        Ko::Property depth = inner.AddProperty("Depth", Ko::VariantTypeInt32);
        depth.SetValue(Int32(3));
        Ko::Variant nested;
        Ko_InitVariantFromProps(&nested, inner.Get());
        Ko::Property advanced = set.AddProperty("Advanced", Ko::VariantTypeProps);
        advanced.SetDisplayName("Advanced");
        advanced.SetValue(nested);
    }
    static Ko::Variant Flag(bool value)
    {
        Ko::Variant v;
        Ko_InitVariantFromBool(&v, value ? TRUE : FALSE);
        return v;
    }
    // Reads which window a property is bound to. A property without the metadata, or with one of
    // another type, gives null, so "not bound" can be checked directly.
    static HWND Binding(const Ko::PropertySet& of, const char* name)
    {
        Ko::Variant bound;
        Ko::detail::TextArgument key(Ko::MetadataBinding);
        of.GetProperty(name)->GetMetadata(key.string, &bound);
        return bound.type == Ko::VariantTypeHWND ? bound.value.hwnd : nullptr;
    }
    static std::string ClassOf(HWND window)
    {
        CWnd* made = CWnd::FromHandle(window);
        return made ? std::string(made->GetClassName()) : std::string("<none>");
    }
    Ko::PropertySet set;
    Ko::PropertySet inner;
};

TEST_F(PropertyGridPanelTest, ControlsFollowTypesAndMetadataAndAreBound)
{
    // Mode 1 is the panel: the style's two lowest bits replace the columns by one control per row.
    HWND grid = Make(1, set.Get());
    Send(grid, WM_PAINT, 0, 0);
    struct Case {
        const Ko::PropertySet* of;
        const char* name;
        const char* control;
        int id;
        int top;
        int x;
    };
    // The tops follow from the row number, 13 plus 30 for each row above: "Speed", row 4, is at
    // 133. Identifier 1005 and top 163 are missing here because the group's caption takes them.
    // The children start one indent of 30 further right.
    const Case cases[] = {
        {&set, "Enabled", "Button", 1000, 13, 0},  {&set, "Count", "KoSlider", 1001, 43, 0},
        {&set, "Gain", "KoSlider", 1002, 73, 0},   {&set, "Level", "ComboBox", 1003, 103, 0},
        {&set, "Speed", "ComboBox", 1004, 133, 0}, {&inner, "Name", "Edit", 1006, 193, 30},
        {&inner, "Depth", "KoSlider", 1007, 223, 30},
    };
    CRect client;
    CWnd::FromHandle(grid)->GetClientRect(client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND bound = Binding(*c.of, c.name);
        // Checked before anything is asked of the window, as a null or dead handle would make the
        // calls after it meaningless.
        ASSERT_TRUE(IsWindow(bound));
        EXPECT_EQ(ClassOf(bound), c.control);
        CWnd* control = CWnd::FromHandle(bound);
        EXPECT_EQ(control->GetDlgCtrlID(), c.id);
        EXPECT_TRUE(control->IsWindowVisible());
        CRect place;
        control->GetWindowRect(place);
        // GetWindowRect answers in screen coordinates, while the expected places are relative to
        // the grid.
        CWnd::FromHandle(grid)->ScreenToClient(place);
        EXPECT_EQ(place.top, c.top);
        // A drop-down list reports only its selection field.
        if (std::string(c.control) == "ComboBox")
            EXPECT_LE(place.Height(), 30);
        else
            EXPECT_EQ(place.Height(), 30);
        EXPECT_EQ(place.left, c.x);
        EXPECT_GT(place.Width(), 0);
        // The right margin is the same 13 pixels as the one above the first row.
        EXPECT_LE(place.right, client.Width() - 13);
    }
    // The group's caption is bound to the grid itself, one indent in by 13.
    EXPECT_EQ(Binding(set, "Advanced"), grid);
    // The caption is fetched by its identifier because the group's binding names the grid and not
    // this control.
    CWnd* caption = CWnd::FromHandle(grid)->GetDlgItem(1005);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::string(caption->GetClassName()), "KoActionLabel");
    CRect place;
    caption->GetWindowRect(place);
    CWnd::FromHandle(grid)->ScreenToClient(place);
    EXPECT_EQ(place.left, 13);
    EXPECT_EQ(place.top, 163);
    // Column messages are refused outside grid mode; cells read the property.
    EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 0);
    EXPECT_EQ(LastError(), E_UNEXPECTED);

    // Deleting a row unbinds and destroys its control; its identifier comes back first.
    const HWND speed = Binding(set, "Speed");
    // Index 4 at the top level is "Speed".
    Send(grid, Ko::PGM_DELETEROW, 0, 4);
    EXPECT_FALSE(IsWindow(speed));
    // Adding a property to the set does not make a row by itself here; the insert below does that,
    // given just the property, from which the type follows.
    Ko::Property again = set.AddProperty("Again", Ko::VariantTypeString);
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = Ko::PGIF_PROPERTY;
    item.property = again.Get();
    ASSERT_NE(Send(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // The identifier freed by "Speed" is used again before a new one is counted up.
    EXPECT_EQ(CWnd::FromHandle(Binding(set, "Again"))->GetDlgCtrlID(), 1004);
    DestroyWindow(grid);
    // The controls go with their grid, so the binding must not lead to a living window any more.
    EXPECT_FALSE(IsWindow(Binding(set, "Enabled")));
}

TEST_F(PropertyGridPanelTest, RealInputSetsThePropertiesAndNotifies)
{
    HWND grid = Make(1, set.Get());
    Send(grid, WM_PAINT, 0, 0);
    // The rows are looked up anew at each use, by index, in the order in which the set was filled.
    const auto row = [&](int index) { return Send(grid, Ko::PGM_GETCHILD, 0, index); };

    host.notes.clear();
    CWnd* box = CWnd::FromHandle(Binding(set, "Enabled"));
    CRect r;
    box->GetClientRect(r);
    // Eight pixels from the left is on the box itself; the y is taken from the control's own
    // height.
    qm::test::Click(*box, CPoint(8, r.Height() / 2));
    EXPECT_FALSE(set.GetValue("Enabled").value.boolean);
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    EXPECT_EQ(host.notes[0].row, row(0));
    // A panel has no columns, so its changes are reported for the whole row.
    EXPECT_EQ(host.notes[0].column, -1);
    // The box follows its property when told.
    set.GetProperty("Enabled").SetValue(Flag(true));
    // This message goes to the control itself and not to the grid. The control then reads its
    // property again and shows the check mark.
    SendMessage(box->GetSafeHwnd(), Ko::PGM_PROPERTYCHANGED, reinterpret_cast<WPARAM>(set.GetProperty("Enabled").Get()), 0);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(box->GetWidget())->isChecked());

    host.notes.clear();
    auto* combo = qobject_cast<QComboBox*>(CWnd::FromHandle(Binding(set, "Level"))->GetWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The box is closed, so the Down key moves the choice directly from index 1 to 2, and the
    // property follows without a further key.
    QCoreApplication::sendEvent(combo, &down);
    EXPECT_EQ(set.GetValue("Level").value.int32, 2);
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().hdr.code, Ko::PGN_CHANGED);
    EXPECT_EQ(host.notes.back().row, row(3));

    host.notes.clear();
    CWnd* slider = CWnd::FromHandle(Binding(set, "Count"));
    // The slider window wraps a Qt slider as a child, and the keys have to go to that child.
    QSlider* track = slider->GetWidget()->findChild<QSlider*>();
    ASSERT_NE(track, nullptr);
    track->setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(track, &right);
    qm::test::RunUntil([&] { return !host.notes.empty(); }, 2000);  // the trackbar reports when the loop runs
    // One key step moves the value by 1, from 20 to 21, within the bounds 5 and 50.
    EXPECT_EQ(set.GetValue("Count").value.int32, 21);
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().row, row(1));

    // The group's glyph collapses it: its children's controls go out of sight.
    host.notes.clear();
    CWnd* caption = CWnd::FromHandle(grid)->GetDlgItem(1005);
    caption->GetClientRect(r);
    // Six pixels from the left is the glyph that opens and closes the group.
    qm::test::Click(*caption, CPoint(6, r.Height() / 2));
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    // The notification comes at once, but the controls are moved and hidden by the next layout,
    // which the paint triggers.
    Send(grid, WM_PAINT, 0, 0);
    EXPECT_FALSE(CWnd::FromHandle(Binding(inner, "Name"))->IsWindowVisible());

    // PGM_PROPERTYCHANGED on the group makes its children's controls again.
    const HWND oldDepth = Binding(inner, "Depth");
    // Changes the value behind the grid's back, so the new control has something to show that the
    // old one did not.
    inner.GetProperty("Depth").SetValue(Int32(9));
    host.notes.clear();
    Send(grid, Ko::PGM_PROPERTYCHANGED, reinterpret_cast<WPARAM>(set.GetProperty("Advanced").Get()), 0);
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{Ko::PGN_CHANGED}));
    // The old window is really gone, so a handle kept from before the change cannot be used any
    // more.
    EXPECT_FALSE(IsWindow(oldDepth));
    const HWND newDepth = Binding(inner, "Depth");
    ASSERT_TRUE(IsWindow(newDepth));
    Ko::SliderValues values{1, Ko::SLVF_VALUE, 0, 0, 0};
    SendMessage(newDepth, Ko::SLM_GETVALUES, 0, reinterpret_cast<LPARAM>(&values));
    // The slider works in floats even for an Int32 property, hence the float comparison.
    EXPECT_FLOAT_EQ(values.value, 9.0f);

    qm::test::TempFolder temp("ko-panel-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-property-panel.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(grid), path));
    DestroyWindow(grid);
}

// Mode 2 makes and binds the controls (groups get none) but neither places
// nor shows them; mode 3 makes nothing.
TEST_F(PropertyGridPanelTest, ControlsOnlyModeAndNothingMode)
{
    HWND grid = Make(2, set.Get(), "no rows text");
    Send(grid, WM_PAINT, 0, 0);
    // A control of each kind that the top level binds is looked at: sliders for the numbers and
    // combo boxes for the rows with options.
    for (const char* name : {"Count", "Gain", "Level", "Speed"}) {
        SCOPED_TRACE(name);
        const HWND bound = Binding(set, name);
        ASSERT_TRUE(IsWindow(bound));
        EXPECT_FALSE(CWnd::FromHandle(bound)->IsWindowVisible());
        CRect place;
        CWnd::FromHandle(bound)->GetWindowRect(place);
        // A width of 0 shows that no layout has touched the control, which is more than its merely
        // being hidden.
        EXPECT_EQ(place.Width(), 0);
    }
    EXPECT_TRUE(IsWindow(Binding(inner, "Depth")));
    EXPECT_EQ(Binding(set, "Advanced"), nullptr);
    // The group uses up no identifier in this mode, so 1005, which is its caption in a panel, goes
    // to the first child instead.
    EXPECT_EQ(CWnd::FromHandle(grid)->GetDlgItem(1005), CWnd::FromHandle(Binding(inner, "Name")));
    DestroyWindow(grid);

    HWND nothing = Make(3, set.Get());
    Send(nothing, WM_PAINT, 0, 0);
    // The same set was bound by the grid just destroyed, so the null also shows that destroying a
    // grid takes its bindings out of the properties.
    EXPECT_EQ(Binding(set, "Count"), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nothing)->GetDlgItem(1000), nullptr);
    DestroyWindow(nothing);
}

// Style changes: the mode bits never change; panels drop the grid's own
// bits 0x0004-0x0100 and keep the rest; mode 3 keeps its style whole.
TEST_F(PropertyGridTest, StyleChangesFollowTheMode)
{
    struct Case {
        DWORD mode;
        DWORD added;
        DWORD kept;  // of the added bits, those the grid takes
    };
    // In mode 1, for example, the grid lines are dropped while the insert notification and the tab
    // stop are kept. In mode 3 even the tab stop, which is an ordinary window style, is refused.
    const Case cases[] = {
        {0, Ko::PGS_GRIDLINES | Ko::PGS_CUSTOMDRAW, Ko::PGS_GRIDLINES | Ko::PGS_CUSTOMDRAW},
        {0, 1, 0},  // a new mode: nothing changes
        {1, Ko::PGS_GRIDLINES | Ko::PGS_NOTIFYINSERT | WS_TABSTOP, Ko::PGS_NOTIFYINSERT | WS_TABSTOP},
        {2, Ko::PGS_NOSCROLLBARS | Ko::PGS_CUSTOMDRAW, Ko::PGS_CUSTOMDRAW},
        {3, Ko::PGS_CUSTOMDRAW | WS_TABSTOP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " adding " << c.added);
        HWND grid = Make(c.mode);
        const DWORD before = static_cast<DWORD>(GetWindowLongPtr(grid, GWL_STYLE));
        // The new style holds the old bits as well, so a difference afterwards can only come from
        // the added ones.
        SetWindowLongPtr(grid, GWL_STYLE, static_cast<LONG_PTR>(before | c.added));
        const DWORD after = static_cast<DWORD>(GetWindowLongPtr(grid, GWL_STYLE));
        EXPECT_EQ(after, before | c.kept);
        // Adding a bit to the mode field must not turn one mode into another, since the children
        // and columns belong to the mode chosen at creation.
        EXPECT_EQ(after & Ko::PGS_MODEMASK, c.mode);
        DestroyWindow(grid);
    }
}

// The header control: PGM_GETHEADER hands it out in grid mode; its items
// follow the columns; with PGS_HEADER it sits above the rows; a dragged
// divider ends the edit and becomes the column's width; column 0's check
// box sets every top-level row; PGS_FORWARDHEADER passes its notices on.
TEST_F(PropertyGridTest, HeaderFollowsTheColumnsAndTheUsersDrags)
{
    // The three styles show the header, allow the edit that the drag has to end, and pass the
    // header's notifications on to the host.
    HWND grid = Make(Ko::PGS_HEADER | Ko::PGS_EDITABLE | Ko::PGS_FORWARDHEADER);
    const PropertyGridRow first = Insert(grid, 0, Ko::VariantTypeString, "First");
    const PropertyGridRow second = Insert(grid, 0, Ko::VariantTypeString, "Second");
    SetCell(grid, first, 1, Ko::Variant("a"));
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH | Ko::PGCOLF_FORMAT | Ko::PGCOLF_TEXT;
    column.width = 120;
    column.format = Ko::PGCOLFMT_CHECKBOX;
    Text name("Name");
    column.text = name.string;
    Send(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    Text value("Value");
    // The same record is filled again for the second column; only its text, format and width
    // differ.
    column.text = value.string;
    column.format = 0;
    column.width = 200;
    Send(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    Send(grid, WM_PAINT, 0, 0);

    // The header is a window of its own that the grid owns, so the test can address it with the
    // standard header messages.
    const HWND header = reinterpret_cast<HWND>(Send(grid, Ko::PGM_GETHEADER, 0, 0));
    ASSERT_TRUE(IsWindow(header));
    EXPECT_EQ(CWnd::FromHandle(header)->GetDlgCtrlID(), 101);
    EXPECT_TRUE(CWnd::FromHandle(header)->IsWindowVisible());
    EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 2);
    char16_t text[16] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = text;
    // The room for the text is counted in characters, as the buffer holds UTF-16 units.
    item.cchTextMax = 16;
    SendMessage(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(text), u"Value");
    EXPECT_EQ(item.cxy, 200);
    CRect place;
    CWnd::FromHandle(header)->GetWindowRect(place);
    // The rows begin under the header, so its height is added to every y in the grid from here on.
    const int top = place.Height();
    ASSERT_GT(top, 10);
    // A line in the grid-line colour under the items, as long as their widths.
    {
        auto* headerView = CWnd::FromHandle(header)->GetWidget();
        // Leaves picture to the right of the last item, so that the sample at 330 lies in the
        // header but beyond the columns.
        ASSERT_GT(place.Width(), 340);
        const QImage shot = headerView->grab().toImage();
        // The items are 120 and 200 wide and end at 320: 119 is the last pixel of the first, 319
        // the last of the second. The line has to run through both, and 330 must not have it.
        for (int x : {5, 119, 200, 319})
            EXPECT_EQ(shot.pixel(x, top - 1) & 0xFFFFFF, 0xE5E5E5u) << x;
        EXPECT_NE(shot.pixel(330, top - 1) & 0xFFFFFF, 0xE5E5E5u);
        // Halfway up the header the colour must be absent, so a header filled with it would not
        // pass.
        EXPECT_NE(shot.pixel(200, top / 2) & 0xFFFFFF, 0xE5E5E5u);
    }
    // The first band starts below the header.
    host.notes.clear();
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(20, top + 2));
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().row, first);

    // A drag of the divider after column 0: the edit ends, the width follows.
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(150, top + 2));
    auto* line = qobject_cast<QLineEdit*>(CWnd::FromHandle(grid)->GetDlgItem(102)->GetWidget());
    ASSERT_TRUE(line->isVisible());
    auto* view = qobject_cast<QHeaderView*>(CWnd::FromHandle(header)->GetWidget());
    ASSERT_NE(view, nullptr);
    host.notes.clear();
    // The header view takes its input on the viewport. A move names no button of its own but says
    // which one is held, as a real drag does.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, top / 2.0);
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    // The first column is 120 wide, so 119 is on its divider, and moving to 159 pulls it 40 pixels
    // to the right.
    send(QEvent::MouseButtonPress, 119, Qt::LeftButton);
    send(QEvent::MouseMove, 159, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 159, Qt::NoButton);
    EXPECT_FALSE(line->isVisible());
    column.mask = Ko::PGCOLF_WIDTH;
    ASSERT_EQ(Send(grid, Ko::PGM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&column)), 1);
    // Only growth is required, because the exact width depends on where the style places the grip
    // of the divider.
    EXPECT_GT(column.width, 120);
    // Forwarded to the parent as well.
    ASSERT_FALSE(host.notes.empty());
    // The very first notification is the start of the drag, so the parent can hear of it before
    // the width changes.
    EXPECT_EQ(host.notes.front().hdr.code, HDN_BEGINTRACKW);

    // Column 0's check box sets every top-level row, then flips.
    const QPointF box(10, top / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, box, view->viewport()->mapToGlobal(box), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    Ko::PGITEM read{};
    read.version = 1;
    read.mask = Ko::PGIF_STATE;
    read.stateMask = Ko::PGIS_CHECKED;
    // Neither row was given a check box or a state before, so the bit can only come from the press
    // on the header.
    for (PropertyGridRow row : {first, second}) {
        Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&read));
        EXPECT_EQ(read.state, Ko::PGIS_CHECKED);
    }
    item.mask = HDI_FORMAT;
    SendMessage(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The header's own box shows the new state as well, so the next press would clear the rows
    // again.
    EXPECT_EQ(item.fmt, HDF_CHECKBOX | HDF_CHECKED);

    // Items another program changes on the header change the column records.
    struct Change {
        UINT message;
        WPARAM index;
        int width;
        LRESULT count;  // columns after it
        int column;     // whose width is then read
        int expected;
    };
    // Traced from two columns: 70 is inserted at 2, 30 goes to the end as number 3, and column 1
    // becomes 90. Deleting item 2 moves the 30 down to place 2. Changes to items that do not exist
    // leave count and widths alone.
    const Change changes[] = {
        {HDM_INSERTITEMW, 2, 70, 3, 2, 70},
        {HDM_INSERTITEMW, 99, 30, 4, 3, 30},  // past the end: appended
        {HDM_SETITEMW, 1, 90, 4, 1, 90},
        {HDM_SETITEMW, 7, 50, 4, 1, 90},  // no such item
        {HDM_DELETEITEM, 2, 0, 3, 2, 30},
        {HDM_DELETEITEM, 9, 0, 3, 2, 30},
    };
    for (const Change& change : changes) {
        // Both the message and the index are traced, since the same message occurs more than once
        // in the list.
        SCOPED_TRACE(change.message);
        SCOPED_TRACE(change.index);
        HDITEMW sent{};
        sent.mask = HDI_WIDTH;
        sent.cxy = change.width;
        SendMessage(header, change.message, change.index, reinterpret_cast<LPARAM>(&sent));
        EXPECT_EQ(Send(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), change.count);
        column.mask = Ko::PGCOLF_WIDTH;
        ASSERT_EQ(Send(grid, Ko::PGM_GETCOLUMN, change.column, reinterpret_cast<LPARAM>(&column)), 1);
        EXPECT_EQ(column.width, change.expected);
        Send(grid, WM_PAINT, 0, 0);
        // Asked again after a paint, because that is when the header could be brought back out of
        // step with the columns.
        EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), change.count);
    }

    // Without PGS_HEADER the header hides and the rows start at the top.
    SetWindowLongPtr(grid, GWL_STYLE, GetWindowLongPtr(grid, GWL_STYLE) & ~LONG_PTR{Ko::PGS_HEADER});
    Send(grid, WM_PAINT, 0, 0);
    EXPECT_FALSE(CWnd::FromHandle(header)->IsWindowVisible());
    host.notes.clear();
    // The y no longer includes the header's height: the first band has moved up to the top edge.
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(20, 2));
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().row, first);
    DestroyWindow(grid);

    // A panel has no columns and so no header to hand out; the answer is 0.
    HWND panel = Make(1);
    EXPECT_EQ(Send(panel, Ko::PGM_GETHEADER, 0, 0), 0);
    DestroyWindow(panel);
}

// WS_EX_CLIENTEDGE gives the grid a one-pixel frame in COLORREF 0x908782
// along its four edges, which follows the window's size; without it there
// is none.
TEST_F(PropertyGridTest, ClientEdgeDrawsTheFrameAlongTheEdges)
{
    for (const DWORD extended : {DWORD{0}, DWORD{WS_EX_CLIENTEDGE}}) {
        SCOPED_TRACE(extended);
        // Made directly and not through Make, which passes no extended style.
        HWND grid = CreateWindowEx(extended, "KoPropUIWnd", "", WS_CHILD | WS_VISIBLE | Ko::PGS_HEADER, 0, 0, 400,
                                   300, host.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{1001}), nullptr, nullptr);
        ASSERT_NE(grid, nullptr);
        Insert(grid, 0, Ko::VariantTypeString, "Row");
        // The second size is smaller, so a frame left at the old place would be outside the
        // picture and missing along the new edges.
        for (const CSize size : {CSize(400, 300), CSize(260, 180)}) {
            CWnd::FromHandle(grid)->MoveWindow(0, 0, size.cx, size.cy, TRUE);
            Send(grid, WM_PAINT, 0, 0);
            // The widget is drawn into a picture of its own, so other windows cannot cover the
            // edges.
            const QImage shot = CWnd::FromHandle(grid)->GetWidget()->grab().toImage();
            ASSERT_EQ(shot.width(), size.cx);
            // The middle of each edge and one corner. The far edges are at size minus one, which
            // is where a frame one pixel wide has to lie.
            const QPoint edges[] = {{size.cx / 2, 0}, {size.cx / 2, size.cy - 1}, {0, size.cy / 2},
                                    {size.cx - 1, size.cy / 2}, {0, 0}};
            // A COLORREF keeps blue in its highest byte and a Qt pixel red, so 0x908782 reads as
            // 0x828790 in the picture. The comparison is checked against whether the style was
            // given, so one loop serves both cases.
            for (const QPoint at : edges)
                EXPECT_EQ((shot.pixel(at) & 0xFFFFFF) == 0x828790u, extended != 0) << at.x() << "," << at.y();
            // The centre must not have the colour, which rules out a window painted with it from
            // edge to edge.
            EXPECT_NE(shot.pixel(size.cx / 2, size.cy / 2) & 0xFFFFFF, 0x828790u);
        }
        DestroyWindow(grid);
    }
}

}  // namespace property_grid_test

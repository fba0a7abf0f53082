// libFuzzer target for the property grid: the bytes choose a mode and
// styles, then a sequence of messages (rows, cells, columns, items, finding,
// searching, sorting, editing), presses, keys, wheel turns and paints, with
// records from the bytes; row and search handles are earlier answers or
// random numbers. Every answer must leave the grid usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Ko/Property.h"
#include "Ko/PropertyGrid.h"
#include "Ko/String.h"
#include "Ko/Variant.h"
#include "graphics_window_classes.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"

namespace {

// A cursor over the fuzz input, which it does not own. Only Next moves it, and past the end Next
// answers 0 without advancing, so a step begun on the last byte still completes, with zeros for
// its remaining arguments, and at never exceeds size.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // The first byte read becomes the highest: 01 02 at the very end of the input gives
    // 0x01020000, the two missing bytes counting as 0.
    uint32_t Next32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Next();
        return value;
    }
    // A string of up to 15 bytes, or null.
    KoString* String()
    {
        // 0xFF is taken out first to mean null; otherwise only the low four bits are the length,
        // so 0x23 gives three characters and 0x10 an empty string. The caller releases the result
        // with Ko_FreeString.
        const uint8_t length = Next();
        if (length == 0xFF)
            return nullptr;
        std::string text;
        for (int i = 0; i < (length & 15); ++i)
            text.push_back(static_cast<char>(Next()));
        KoString* out = nullptr;
        Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &out);
        return out;
    }
};

// Shares the caller's Bytes by reference, so the loop that runs the steps sees what each one
// consumed. Both handle lists start with 0, which keeps the modulo in Row and Search from dividing
// by zero. Handles are not taken out after a delete, clear or end of search, so later steps also
// send stale ones.
struct Session {
    HWND grid;
    Bytes& bytes;
    std::vector<LPARAM> rows{0};
    std::vector<LPARAM> searches{0};

    // A first byte under 16 sends a raw 32-bit number; any other picks an earlier answer, so 0x20
    // then 5 with three rows gives rows[2]. Once the input has run out, the first byte reads as 0
    // and the handle is 0.
    LPARAM Row() { return bytes.Next() < 16 ? static_cast<LPARAM>(bytes.Next32()) : rows[bytes.Next() % rows.size()]; }
    LPARAM Search()
    {
        return bytes.Next() < 16 ? static_cast<LPARAM>(bytes.Next32()) : searches[bytes.Next() % searches.size()];
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(grid, message, wParam, lParam); }
    Ko::Variant Value()
    {
        Ko::Variant value;
        switch (bytes.Next() % 5) {
        case 0: Ko_InitVariantFromInt32(&value, static_cast<int32_t>(bytes.Next32())); break;
        case 1: Ko_InitVariantFromBool(&value, bytes.Next() & 1); break;
        case 2: {
            KoString* text = bytes.String();
            Ko_InitVariantFromString(&value, text);
            Ko_FreeString(text);
            break;
        }
        case 3: Ko_InitVariantFromFloat64(&value, static_cast<double>(bytes.Next32()) / 7.0); break;
        default: Ko_InitVariantFromDateTime(&value, Ko::DateTime{static_cast<uint64_t>(bytes.Next32()) << 24}); break;
        }
        return value;
    }

    // Takes at least one byte from an input that still has some, so the caller's loop always
    // advances. Byte values wrap at 18: 17 and 35 both paint, while 18 inserts a row as 0 does.
    void Step()
    {
        switch (bytes.Next() % 18) {
        case 0: {
            Ko::PGITEM item{};
            item.version = bytes.Next() % 3;
            item.mask = bytes.Next() & 0xFF;
            item.type = bytes.Next() % 21;
            item.editor = bytes.Next() % 14;
            item.text = bytes.String();
            item.style = bytes.Next() & 7;
            item.state = bytes.Next() & 31;
            item.stateMask = bytes.Next() & 31;
            const LRESULT row = Send(Ko::PGM_INSERTROW, static_cast<WPARAM>(Row()), reinterpret_cast<LPARAM>(&item));
            Ko_FreeString(item.text);
            // A zero answer adds nothing, as the list already holds 0.
            if (row)
                rows.push_back(row);
            break;
        }
        case 1: Send(Ko::PGM_DELETEROW, static_cast<WPARAM>(Row()), bytes.Next() % 4); break;
        case 2: Send(Ko::PGM_CLEAR, static_cast<WPARAM>(bytes.Next() & 1 ? Row() : 0), bytes.Next() & 3); break;
        case 3: {
            Ko::PGCELL cell{};
            cell.version = bytes.Next() % 3;
            cell.mask = bytes.Next() & 15;
            // The signed remainder runs from -5 to 5 (0xFF gives -1), so negative columns are sent
            // as well as ones beyond those the grid has.
            cell.column = static_cast<int8_t>(bytes.Next()) % 6;
            cell.value = Value();
            cell.data = bytes.Next();
            Send(Ko::PGM_SETCELL, static_cast<WPARAM>(Row()), reinterpret_cast<LPARAM>(&cell));
            break;
        }
        case 4: {
            Ko::PGCELL cell{};
            cell.version = 1;
            cell.mask = Ko::PGCF_VALUE | Ko::PGCF_TEXT | Ko::PGCF_DATA;
            cell.column = static_cast<int8_t>(bytes.Next()) % 6;
            // The text is freed only when the message reports success, while the value is
            // destroyed either way.
            if (Send(Ko::PGM_GETCELL, static_cast<WPARAM>(Row()), reinterpret_cast<LPARAM>(&cell)))
                Ko_FreeString(cell.text);
            Ko_DestroyVariant(&cell.value);
            break;
        }
        case 5: {
            KoString* text = bytes.String();
            const LRESULT search = Send(Ko::PGM_BEGINSEARCH, bytes.Next() & 0x1F, reinterpret_cast<LPARAM>(text));
            Ko_FreeString(text);
            if (search)
                searches.push_back(search);
            break;
        }
        case 6: {
            Ko::PGSEARCHRESULT found{};
            const bool forward = bytes.Next() & 1;
            // Half of the calls pass no result record, so the grid must also cope with a search
            // step whose answer has nowhere to go.
            Send(forward ? Ko::PGM_SEARCHNEXT : Ko::PGM_SEARCHPREVIOUS,
                 bytes.Next() & 1 ? reinterpret_cast<WPARAM>(&found) : 0, Search());
            break;
        }
        case 7: Send(Ko::PGM_ENDSEARCH, 0, Search()); break;
        case 8: {
            Ko::PGSORT sort{1, static_cast<uint32_t>(bytes.Next() & 0x3F), nullptr, 0};
            Send(Ko::PGM_SORTCHILDREN, static_cast<WPARAM>(Row()), bytes.Next() & 1 ? reinterpret_cast<LPARAM>(&sort) : 0);
            break;
        }
        case 9: {
            Ko::PGFIND find{};
            find.version = bytes.Next() % 2;
            find.flags = bytes.Next() & 0x33;
            // No function is supplied here for the grid to call, so the callback kind is turned
            // into 0 before sending. The mask 0x33 lets only bits 0, 1, 4 and 5 through, and the
            // last two survive this.
            if ((find.flags & 0x0F) == Ko::PGFF_CALLBACK)
                find.flags &= ~0x0Fu;
            find.text = bytes.String();
            find.name = bytes.String();
            find.value = bytes.Next();
            Send(Ko::PGM_FINDCHILD, static_cast<WPARAM>(Row()), reinterpret_cast<LPARAM>(&find));
            Ko_FreeString(find.text);
            Ko_FreeString(find.name);
            break;
        }
        case 10: {
            Ko::PGCOLUMN column{};
            column.version = bytes.Next() % 3;
            // The text bit is held back because this step neither sets nor frees a column's text.
            column.mask = bytes.Next() & 0x7F & ~Ko::PGCOLF_TEXT;
            // The width runs from -512 to 508 and the minimum from -128 to 127, independently, so
            // the minimum can exceed the width.
            column.width = static_cast<int8_t>(bytes.Next()) * 4;
            column.minWidth = static_cast<int8_t>(bytes.Next());
            column.maxWidth = 1000;
            const UINT messages[] = {Ko::PGM_INSERTCOLUMN, Ko::PGM_DELETECOLUMN, Ko::PGM_GETCOLUMN, Ko::PGM_SETCOLUMN,
                                     Ko::PGM_SETCOLUMNWIDTH, Ko::PGM_GETCOLUMNCOUNT};
            const UINT message = messages[bytes.Next() % 6];
            // Going through intptr_t keeps the sign, so -1 arrives as a WPARAM with all bits set.
            // Indexes run from -4 to 4.
            const auto index = static_cast<WPARAM>(static_cast<intptr_t>(static_cast<int8_t>(bytes.Next()) % 5));
            // Setting the width takes the number itself in lParam; the other messages are given
            // the record's address.
            Send(message, index, message == Ko::PGM_SETCOLUMNWIDTH ? column.width : reinterpret_cast<LPARAM>(&column));
            break;
        }
        case 11: {
            // Each coordinate is an even number up to 510, so presses also land outside the 300 by
            // 200 grid.
            const LPARAM point = static_cast<LPARAM>((bytes.Next() * 2) | ((bytes.Next() * 2) << 16));
            const UINT messages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MOUSEMOVE};
            Send(messages[bytes.Next() % 3], 0, point);
            break;
        }
        case 12: {
            const UINT keys[] = {VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
            Send(WM_KEYDOWN, keys[bytes.Next() % 8], 0);
            break;
        }
        // The wheel distance sits in the high word and runs from -1024 to 1016: byte 128 gives 0
        // and 143 gives 120, one notch.
        case 13: Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<int16_t>(bytes.Next() * 8 - 1024)) << 16, 0); break;
        case 14: Send(bytes.Next() & 1 ? WM_HSCROLL : WM_VSCROLL, bytes.Next() % 9, 0); break;
        case 15: {
            // Opening, the optional scroll and finishing stay in one step, so the editor is
            // reached without the input having to line up three steps. The scroll takes its lParam
            // from child 102, unlike the plain scrolls above, which send 0.
            Send(Ko::PGM_EDITCELL, static_cast<WPARAM>(Row()), bytes.Next() % 4);
            const WPARAM keys[] = {0, 9, 13, 27};
            if (bytes.Next() & 1)
                Send(WM_VSCROLL, bytes.Next() & 1, reinterpret_cast<LPARAM>(CWnd::FromHandle(grid)->GetDlgItem(102)));
            Send(Ko::PGM_EDITORDONE, keys[bytes.Next() % 4], 0);
            break;
        }
        case 16: {
            Ko::PGITEM item{};
            item.version = 1;
            item.mask = bytes.Next() & 0x1FF;
            if (bytes.Next() & 1) {
                // Name and text are not asked for, since this branch would not free them.
                item.mask &= ~(Ko::PGIF_NAME | Ko::PGIF_TEXT | Ko::PGIF_PROPERTY);
                if (Send(Ko::PGM_GETITEM, static_cast<WPARAM>(Row()), reinterpret_cast<LPARAM>(&item)) && item.property)
                    item.property->Release();
            } else {
                // The property pointer stays null here, so its bit must not claim that one is
                // supplied.
                item.mask &= ~Ko::PGIF_PROPERTY;
                item.type = bytes.Next() % 20;
                item.editor = bytes.Next() % 14;
                item.name = bytes.String();
                item.text = bytes.String();
                item.style = bytes.Next() & 7;
                item.state = bytes.Next() & 31;
                item.stateMask = bytes.Next() & 31;
                Send(Ko::PGM_SETITEM, static_cast<WPARAM>(Row()), reinterpret_cast<LPARAM>(&item));
                Ko_FreeString(item.name);
                Ko_FreeString(item.text);
            }
            break;
        }
        default: Send(WM_PAINT, 0, 0); break;
        }
    }
};

}  // namespace

// Qt's font database keeps fontconfig's caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker finds this function by its exact name, which is why it has C linkage and
    // must not be renamed.
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process. The platform has to be chosen before the application object is
    // created, and the final 0 leaves a value already set in the environment alone.
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qm::platform::ui::EnsureApplication();
        return Vu::RegisterWindowClasses() == S_OK;
    }();
    // One parent window serves every input and is deliberately kept; only the grid is made anew
    // each time.
    static CWnd* host = [] {
        auto* made = new CWnd;
        made->CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
        return made;
    }();
    if (!ready || size < 1)
        return 0;
    Bytes bytes{data, size};
    const DWORD style = (bytes.Next() & 0x7FF) | (bytes.Next() & 1 ? WS_VSCROLL : 0);
    HWND grid = CreateWindowEx(0, "KoPropUIWnd", "empty", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200,
                               host->GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{7}), nullptr, nullptr);
    if (!grid)
        return 0;
    Session session{grid, bytes};
    // The cap bounds the time one long input can take; checking More stops the run before it turns
    // into steps made only of padding zeros.
    for (int steps = 0; bytes.More() && steps < 400; ++steps)
        session.Step();
    // Rows and searches still open are left for the grid's destruction to deal with, and the next
    // input starts from a new grid.
    DestroyWindow(grid);
    return 0;
}

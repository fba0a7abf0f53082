// The property dialog: a property grid over a clone of the caller's set,
// OK, Cancel and Reset, the top-level values checked on OK, and extra
// commands on the OK button's menu when there are any.
#include "property_dialog.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "Ko/Property.h"
#include "Ko/PropertyDialog.h"
#include "Ko/PropertyGrid.h"
#include "dialog_object.h"
#include "kocore/error.h"
#include "property_grid.h"
#include "wide_text.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

constexpr int kGridId = 1000;
constexpr int kResetId = 1001;
constexpr DWORD kGridStyle = 0x56000068;  // child, visible, clipping, grid lines, editable, empty cells edit
constexpr DWORD kOkStyle = 0x50010001;
constexpr DWORD kOkSplitStyle = 0x5001000D;
constexpr DWORD kPropertyDialogButtonStyle = 0x50010000;
constexpr UINT kPropertyDialogMessageBoxOk = 0x0000;
constexpr UINT kPropertyDialogMenuString = 0x0000;
constexpr UINT kTrackReturnCommand = 0x0100;
constexpr UINT kSize = 0x0005;

std::string DialogStringOf(const KoString* string)
{
    return string && string->data ? std::string(string->data, string->length) : std::string();
}

// The wide text is read after `held` is freed, which works only while WideText keeps converted
// characters of its own.
std::u16string DialogUtf16(const std::string& text)
{
    KoString* held = nullptr;
    Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &held);
    const WideText wide(held);
    Ko_FreeString(held);
    return std::u16string(wide.Text(), wide.Length());
}

// Without a property the result is an empty variant, so callers test for VariantTypeEmpty before
// they use a bound or flag.
Ko::Variant DialogMetadata(Ko::IProperty* property, const char* key)
{
    Ko::Variant value;
    if (property) {
        Ko::detail::TextArgument name(key);
        property->GetMetadata(name.string, &value);
    }
    return value;
}

// Works on a clone of the caller's set. Fill shows the clone in the grid, OnOK copies the grid's
// cells back into it once every top-level row has passed Validate, and GetPropertySet hands it
// out. The title and commands have to be set before the dialog is created, because CreateTemplate
// and OnInitDialog read them just once per showing. The strings are raw KoString pointers owned by
// this object and freed in the destructor.
class PropertyDialog final : public DialogObject<PropertyDialog, Ko::Dialogs::IPropertyDialog> {
public:
    ~PropertyDialog() override
    {
        Ko_FreeString(m_title);
        for (auto& command : m_commands)
            Ko_FreeString(command.second);
        DropMenu();
    }

    HRESULT SetTitle(KoString* title) override
    {
        // The duplicate is made before the old title is freed, so passing in the string already
        // held does no harm. A null title clears it.
        KoString* copy = nullptr;
        if (title)
            Ko_DuplicateString(title, &copy);
        Ko_FreeString(m_title);
        m_title = copy;
        return S_OK;
    }

    // The id becomes the dialog's result when the command is chosen. It must not be 0, which
    // OnNotify reads as a menu closed without a choice.
    HRESULT AddCommand(UINT id, KoString* text) override
    {
        KoString* copy = nullptr;
        if (text)
            Ko_DuplicateString(text, &copy);
        try {
            m_commands.emplace_back(id, copy);
        } catch (...) {
            // When emplace_back throws, the vector does not own the copy yet, so it is freed here;
            // the exception becomes an error code instead of leaving the interface method.
            Ko_FreeString(copy);
            return SetError(E_OUTOFMEMORY);
        }
        return S_OK;
    }

    HRESULT SetPropertySet(Ko::IPropertySet* set) override
    {
        if (!set)
            return SetError(E_INVALIDARG);
        Ko::Handle<Ko::IPropertySet> clone;
        const HRESULT result = set->Clone(clone.ReleaseAndGetAddressOf());
        m_set = std::move(clone);
        return result;
    }

    // Hands out the dialog's own clone with an added reference, not a further copy. Without a set
    // the result is null, still with S_OK.
    HRESULT GetPropertySet(Ko::IPropertySet** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        *out = m_set.Get();
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override
    {
        const HFONT font = owner ? reinterpret_cast<HFONT>(Window::Send(owner, WM_GETFONT)) : nullptr;
        const std::u16string title = DialogUtf16(DialogStringOf(m_title));
        out = Ko::DialogTemplate(title.c_str(), style | WS_THICKFRAME | DS_CENTER | DS_SETFONT, 0, font, 640, 480,
                                 250, 150);
        // The positions are provisional: Place moves all four controls whenever the dialog gets a
        // size message.
        out.AddControl(u"KoPropUIWnd", nullptr, kGridStyle, 0, 0, 0, 250, 100, kGridId);
        out.AddControl(u"Button", u"Ok", m_commands.empty() ? kOkStyle : kOkSplitStyle, 0, 0, 0, 50, 14, IDOK);
        out.AddControl(u"Button", u"Cancel", kPropertyDialogButtonStyle, 0, 0, 20, 50, 14, IDCANCEL);
        out.AddControl(u"Button", u"Reset", kPropertyDialogButtonStyle, 0, 0, 40, 50, 14, kResetId);
    }

    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kSize) {
            Place();
            return {true, 1};
        }
        return Ko::DialogHandle::DialogProc(message, wParam, lParam);
    }

    bool OnInitDialog() override
    {
        const auto item = Ko::WindowSystemField(&qm::platform::WindowResolver::getDlgItem);
        if (!item)
            return false;
        m_grid = item(window, kGridId);
        m_ok = item(window, IDOK);
        m_cancel = item(window, IDCANCEL);
        m_reset = item(window, kResetId);
        // The template already orders the controls grid, OK, Cancel, Reset,
        // which is the z-order and the tab order.
        DropMenu();
        if (!m_commands.empty()) {
            const auto create = Ko::WindowSystemField(&qm::platform::WindowResolver::createPopupMenu);
            const auto append = Ko::WindowSystemField(&qm::platform::WindowResolver::appendMenu);
            m_menu = create ? create() : nullptr;
            for (const auto& command : m_commands)
                if (m_menu && append)
                    append(m_menu, kPropertyDialogMenuString, command.first, DialogStringOf(command.second).c_str());
        }
        // Place takes the button size, gap and margins from this layout.
        m_layout.Update(window);
        Fill();
        return true;
    }

    // Returning false keeps the dialog open. All rows are checked before the first value is
    // written, so a failing row leaves the set without a partial update. OnNotify runs the same
    // path for menu commands.
    bool OnOK() override
    {
        PropertyGrid* grid = Grid();
        if (!grid)
            return true;
        for (const auto& row : grid->root->children) {
            std::string failure;
            if (!Validate(*row, failure)) {
                // The id is copied because `row` may be gone once the box's message loop has run.
                // For the same reason this branch returns without going on with the iteration.
                const Ko::PropertyGridRow id = row->id;
                if (const auto box = Ko::WindowSystemField(&qm::platform::WindowResolver::messageBox))
                    box(window, failure.c_str(), nullptr, kPropertyDialogMessageBoxOk);
                // The box ran a loop of its own: the row is looked up again.
                PropertyGrid* now = Grid();
                if (PropertyGridRow* failing = now ? now->RowOf(id, false) : nullptr) {
                    // The row may have failed for want of a value cell, so the cell is requested
                    // with the row's type before editing starts in it.
                    now->CellFor(*failing, 1, failing->EffectiveType());
                    now->BeginEdit(failing, 1, true);
                }
                return false;
            }
        }
        Ko::PropertySet held(m_set.Get());
        for (const auto& row : grid->root->children) {
            // Rows without a property or a present value cell are skipped, so the set keeps what
            // it had for them.
            if (!row->property || row->cells.empty() || !row->cells[0].present)
                continue;
            KoString* name = nullptr;
            row->property->GetName(&name);
            const Ko::Property target = held.GetProperty(DialogStringOf(name).c_str());
            Ko_FreeString(name);
            if (target.Get())
                target->SetValue(&row->cells[0].value);
        }
        return true;
    }

    void OnCommand(UINT id, UINT code, HWND) override
    {
        if (id == kResetId && code == BN_CLICKED) {
            // Fill attaches the clone again, which discards cell edits that OnOK has not written
            // yet.
            Window::Send(m_grid, Ko::PGM_CLEAR, 0, 0);
            Fill();
        }
    }

    Ko::MessageResult OnNotify(NMHDR* header) override
    {
        if (!header || header->code != BCN_DROPDOWN || header->hwndFrom != m_ok || !m_menu)
            return {};
        const auto rect = Ko::WindowSystemField(&qm::platform::WindowResolver::getWindowRect);
        const auto track = Ko::WindowSystemField(&qm::platform::WindowResolver::trackPopupMenu);
        RECT place{};
        if (rect)
            rect(m_ok, &place);
        // With this flag the call returns the chosen id itself, or 0 when the menu is dismissed.
        // The menu opens at the lower left corner of the OK button.
        const int chosen = track ? track(m_menu, kTrackReturnCommand, place.left, place.bottom, window) : 0;
        // The command goes through the same checks as OK: choosing id 2000 ends the dialog with
        // 2000 only if OnOK accepts every row, otherwise the dialog stays open.
        if (chosen != 0 && OnOK())
            End(chosen);
        return {true, 0};
    }

    void OnDestroy() override
    {
        DropMenu();
        // With the handles cleared, Grid() returns null and Place does nothing if a late message
        // still arrives.
        m_grid = m_ok = m_cancel = m_reset = nullptr;
    }

private:
    // The grid window keeps its object pointer in its window data at offset 0. It is fetched anew
    // for each use, since the object can go away while a message loop runs.
    PropertyGrid* Grid() const
    {
        return m_grid ? reinterpret_cast<PropertyGrid*>(Window::Long(m_grid, 0)) : nullptr;
    }

    void Fill()
    {
        if (m_set.Get())
            Window::Send(m_grid, Ko::PGM_SETPROPERTYSET, 0, reinterpret_cast<LPARAM>(m_set.Get()));
        Window::Send(m_grid, Ko::PGM_SETCOLUMNWIDTH, 1, static_cast<LPARAM>(Ko::PGCW_FILL));
    }

    // Lays the buttons out from the right edge and gives the grid the rest. With a 400 x 300
    // client area, 75 x 23 buttons, a gap of 6 and margins of 11, the buttons sit at y 266, Cancel
    // at x 314, OK at 233 and Reset at 134, four gaps further left. The grid is 255 high, which
    // leaves one margin above the buttons and one below.
    void Place()
    {
        const auto move = Ko::WindowSystemField(&qm::platform::WindowResolver::moveWindow);
        const auto show = Ko::WindowSystemField(&qm::platform::WindowResolver::showWindow);
        if (!move || !show || !m_grid)
            return;
        const RECT client = Window::ClientRect(window);
        const int w = m_layout.ButtonSize.cx;
        const int h = m_layout.ButtonSize.cy;
        const int gap = m_layout.ControlGap.cx;
        const int y = client.bottom - h - m_layout.Margin.cy;
        const int cancel = client.right - m_layout.Margin.cx - w;
        const int ok = cancel - w - gap;
        const int reset = ok - 4 * gap - w;
        move(m_grid, client.left, client.top, client.right - client.left,
             client.bottom - 2 * m_layout.Margin.cy - client.top - h, TRUE);
        move(m_ok, ok, y, w, h, TRUE);
        move(m_cancel, cancel, y, w, h, TRUE);
        move(m_reset, reset, y, w, h, TRUE);
        for (HWND control : {m_grid, m_ok, m_cancel, m_reset})
            show(control, 5 /* SW_SHOW */);
        // The fill width is requested again because the grid has just changed size.
        Window::Send(m_grid, Ko::PGM_SETCOLUMNWIDTH, 1, static_cast<LPARAM>(Ko::PGCW_FILL));
    }

    // The first rule the row breaks, as the text shown to the user.
    static bool Validate(const PropertyGridRow& row, std::string& failure)
    {
        Ko::IProperty* property = row.property.Get();
        const PropertyGridCell* cell = !row.cells.empty() && row.cells[0].present ? &row.cells[0] : nullptr;
        bool mayBeNull = true;
        const Ko::Variant flag = DialogMetadata(property, Ko::MetadataMayBeNull);
        // Absent metadata, or metadata that is not a boolean, means that null is allowed.
        if (flag.type == Ko::VariantTypeEmpty || !flag.TryGetBool(mayBeNull))
            mayBeNull = true;
        if (!mayBeNull) {
            const uint32_t type = row.EffectiveType();
            // A string or path variant can have the right type and still hold a null pointer; that
            // counts as missing too.
            const bool missing =
                !cell || cell->value.type == Ko::VariantTypeEmpty ||
                (type == Ko::VariantTypeString && cell->value.type == Ko::VariantTypeString && !cell->value.value.string) ||
                (type == Ko::VariantTypePath && cell->value.type == Ko::VariantTypePath && !cell->value.value.path);
            if (missing) {
                failure = fmt::format("{} must have a value", row.text);
                return false;
            }
        }
        // A missing value that is allowed has nothing to compare with the bounds.
        if (!cell)
            return true;
        // The bound as the cell would show it: option rows show the option.
        const auto boundText = [&](const Ko::Variant& bound) {
            Ko::Variant shown;
            // The bound is converted to the cell's type so that its text matches what the row
            // displays; if that fails, it is shown unconverted.
            if (bound.type != cell->value.type && SUCCEEDED(Ko_ConvertVariant(&shown, &bound, cell->value.type)))
                return PropertyGridValueText(row, shown);
            return PropertyGridValueText(row, bound);
        };
        const Ko::Variant minimum = DialogMetadata(property, Ko::MetadataMin);
        // Both bounds are inclusive: with a minimum of 1, the value 0 compares below it and is
        // refused, while 1 passes.
        if (minimum.type != Ko::VariantTypeEmpty && Ko_CompareVariant(&cell->value, &minimum) < 0) {
            failure = fmt::format("{} must have a value greater than {}", row.text, boundText(minimum));
            return false;
        }
        const Ko::Variant maximum = DialogMetadata(property, Ko::MetadataMax);
        if (maximum.type != Ko::VariantTypeEmpty && Ko_CompareVariant(&cell->value, &maximum) > 0) {
            failure = fmt::format("{} must have a value less than {}", row.text, boundText(maximum));
            return false;
        }
        return true;
    }

    // Can be called repeatedly, as OnInitDialog, OnDestroy and the destructor do, because the
    // handle is cleared after the first call.
    void DropMenu() noexcept
    {
        if (!m_menu)
            return;
        if (const auto destroy = Ko::WindowSystemField(&qm::platform::WindowResolver::destroyMenu))
            destroy(m_menu);
        m_menu = nullptr;
    }

    Ko::Handle<Ko::IPropertySet> m_set;
    KoString* m_title = nullptr;
    std::vector<std::pair<UINT, KoString*>> m_commands;
    HWND m_grid = nullptr;
    HWND m_ok = nullptr;
    HWND m_cancel = nullptr;
    HWND m_reset = nullptr;
    HMENU m_menu = nullptr;
    Ko::DialogLayout m_layout;
};

}  // namespace

void* MakePropertyDialog() { return Make<PropertyDialog>(); }

}  // namespace Vu::Dialogs

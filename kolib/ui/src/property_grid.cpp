/*
 * Keeps a property grid window's tree of rows, its columns and its cells, and answers the window
 * messages that read and change them. PropertyGridProc stores the grid object in the window at
 * WM_CREATE and passes later messages to WindowProc, which hands the PGM_ messages to
 * OnGridMessage. Rows are owned by their parent's child list, while an id map and raw pointers
 * (selected, hot, activeRow) also refer to them, so a row goes through Unregister before it is
 * destroyed. Display text depends on a row's editor and options, so ChooseEditor runs before cells
 * are filled. Mode 0 keeps values and their text in cells; the other modes read and write the
 * property itself.
 */
#include "property_grid.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Ko/DateTime.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "platform/win_error.h"
#include "property_objects.h"

namespace Vu {
namespace {

// The Win32 values of GWL_STYLE and GWLP_ID, for use with the get/setWindowLongPtr functions that
// are looked up at run time.
constexpr int kGridGwlStyle = -16;
constexpr int kGridGwlpId = -12;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr LRESULT DLGC_WANTARROWS = 0x0001;

// Reads one metadata entry. A null property gives an empty variant, and the result of GetMetadata
// is not checked, so callers judge by the type of what comes back rather than by an error code.
Ko::Variant GridMetadata(Ko::IProperty* property, const char* key)
{
    Ko::Variant value;
    if (!property)
        return value;
    Ko::detail::TextArgument name(key);
    property->GetMetadata(name.string, &value);
    return value;
}

void SetMetadata(Ko::IProperty* property, const char* key, const Ko::Variant& value)
{
    if (!property)
        return;
    Ko::detail::TextArgument name(key);
    property->SetMetadata(name.string, &value);
}

// Tests for an empty variant first, so that a missing entry reads as "not set" whatever
// TryGetUInt32 would make of it. Callers then fall back to their own default.
bool ReadUnsigned(const Ko::Variant& value, uint32_t& out)
{
    return value.type != Ko::VariantTypeEmpty && value.TryGetUInt32(out);
}

// Copies by the stored length, not up to a terminator, so embedded zero characters survive. A null
// string or null data becomes an empty std::string.
std::string GridStringOf(const KoString* string)
{
    return string && string->data ? std::string(string->data, string->length) : std::string();
}

// The caller owns the result and frees it with Ko_FreeString. It is null if the creation call sets
// nothing, since its result code is not looked at.
KoString* GridNewString(const std::string& text)
{
    KoString* out = nullptr;
    Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &out);
    return out;
}

// The invalid tick value and a failed format both give empty text, so a date cell without a usable
// date shows blank.
std::string GridFormatDateTime(uint64_t ticks, const char* pattern)
{
    if (ticks == Ko::DateTime::InvalidValue)
        return {};
    Ko::DateTime value;
    value.value = ticks;
    Ko::detail::TextArgument text(pattern);
    KoString* out = nullptr;
    if (FAILED(Ko_FormatCustomDateTime(value, text.string, &out)))
        return {};
    // The characters are copied out before the library's string is freed.
    std::string formatted = GridStringOf(out);
    Ko_FreeString(out);
    return formatted;
}

}  // namespace

// Makes the helper of the unnamed namespace callable from other source files.
Ko::Variant PropertyGridMetadata(Ko::IProperty* property, const char* key) { return GridMetadata(property, key); }

uint32_t PropertyGridRow::DeclaredType() const noexcept
{
    return property.Get() ? property->GetType() : Ko::VariantTypeEmpty;
}

// The type that a single cell of the row holds. For a vector property it is the element type named
// by the "UI-PropType" metadata: a vector marked with the number of VariantTypeInt32 is edited and
// converted as Int32, while DeclaredType still says vector. Without that entry the vector type
// itself is returned.
uint32_t PropertyGridRow::EffectiveType() const noexcept
{
    const uint32_t type = DeclaredType();
    if (type != Ko::VariantTypeVector)
        return type;
    uint32_t element = 0;
    if (ReadUnsigned(GridMetadata(property.Get(), "UI-PropType"), element))
        return element;
    return type;
}

// Makes the text that a cell shows. A row with options treats a numeric or boolean value as an
// index into them; otherwise the text follows the value's own type, with the row's editor choosing
// the pattern for dates.
std::string PropertyGridValueText(const PropertyGridRow& row, const Ko::Variant& value)
{
    const uint32_t type = value.type;
    // Strings and paths are excluded because their options are suggestions for the text, not names
    // for numbers.
    if (type != Ko::VariantTypeString && type != Ko::VariantTypePath && !row.options.empty()) {
        int64_t index = -1;
        bool hasIndex = true;
        switch (type) {
        // True maps to 0 and false to 1, matching the order {"True", "False"} that ChooseEditor
        // puts into the options.
        case Ko::VariantTypeBool: index = value.value.boolean ? 0 : 1; break;
        case Ko::VariantTypeInt8: index = value.value.int8; break;
        case Ko::VariantTypeInt16: index = value.value.int16; break;
        case Ko::VariantTypeUInt8: index = value.value.uint8; break;
        case Ko::VariantTypeUInt16: index = value.value.uint16; break;
        case Ko::VariantTypeInt32:
        case Ko::VariantTypeUInt32:
        case Ko::VariantTypeInt64:
        // Only the low 32 bits count, read as signed. A UInt32 of 0xFFFFFFFF becomes -1, which is
        // outside the options and so shows "?".
        case Ko::VariantTypeUInt64: index = static_cast<int32_t>(value.value.uint64 & 0xFFFFFFFFu); break;
        default: hasIndex = false; break;
        }
        // With options {"Low", "High"}, a value of 1 gives "High" and a value of 5 gives "?".
        // Types that cannot be an index, such as floats, leave hasIndex false and go on to the
        // plain formatting below.
        if (hasIndex)
            return index >= 0 && static_cast<size_t>(index) < row.options.size() ? row.options[static_cast<size_t>(index)]
                                                                                 : std::string("?");
    }
    switch (type) {
    case Ko::VariantTypeBool: return value.value.boolean ? "True" : "False";
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8:
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16:
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt32:
    case Ko::VariantTypeInt64:
    case Ko::VariantTypeUInt64:
    case Ko::VariantTypeFloat32:
    case Ko::VariantTypeFloat64:
    case Ko::VariantTypePath: {
        std::string text;
        value.TryGetString(text);
        return text;
    }
    case Ko::VariantTypeString: {
        const std::string text = GridStringOf(value.value.string);
        bool password = false;
        // The flag is looked up each time the text is made, so changing the metadata shows only
        // once the cell's text is stored again. Masking affects this text alone; the cell's value
        // keeps the real string.
        if (GridMetadata(row.property.Get(), "UI-Password").TryGetBool(password) && password) {
            std::string dots;
            for (size_t i = 0; i < text.size(); ++i)
                dots += "\u25CF";
            return dots;
        }
        return text;
    }
    case Ko::VariantTypeDateTime:
        // The same value reads differently by editor: 13:05:00 is "01:05:00 PM" under PGE_TIME12
        // and "13:05:00" under PGE_TIME24. Editors not listed here get date and time together.
        switch (row.editor) {
        case Ko::PGE_DATE: return GridFormatDateTime(value.value.dateTime, "MM/dd/yyyy");
        case Ko::PGE_TIME12: return GridFormatDateTime(value.value.dateTime, "hh:mm:ss tt");
        case Ko::PGE_TIME24: return GridFormatDateTime(value.value.dateTime, "HH:mm:ss");
        default: return GridFormatDateTime(value.value.dateTime, "MM/dd/yyyy hh:mm:ss tt");
        }
    default: return {};
    }
}

// Builds an empty grid: a hidden root row backed by a property of the set type, one column, and
// the pool of panel control ids. The mode comes from the creation style and stays the same for the
// window's life, as WM_STYLECHANGING refuses to alter it.
PropertyGrid::PropertyGrid(HWND made, const CREATESTRUCT& creation) noexcept
    : window(made),
      controlId(reinterpret_cast<UINT_PTR>(creation.hMenu)),
      mode(static_cast<uint32_t>(creation.style) & Ko::PGS_MODEMASK),
      windowText(creation.lpszName ? creation.lpszName : "")
{
    root = std::make_unique<PropertyGridRow>();
    Vu::Property* made_property = Vu::Property::Create(nullptr, Ko::VariantTypeProps);
    if (made_property) {
        root->property = made_property;
        // The root's handle holds its own reference, so the one from Create is given back.
        made_property->Release();
    }
    root->editor = Ko::PGE_NONE;
    columns.emplace_back();
    // Filled downwards so that the end of the list holds 1000, the lowest id. The range has to
    // agree with the one that WM_COMMAND routes to PanelCommand.
    for (int id = 1999; id >= 1000; --id)
        freePanelIds.push_back(id);
}

PropertyGrid::~PropertyGrid()
{
    // Searches go first because their positions can point at rows owned by the root.
    searches.clear();
    root.reset();
}

// Turns a row id from a message into a row. Id 0 means the hidden root where the caller allows it,
// and no row otherwise; an unknown or already deleted id gives null, so stale ids are caught here
// and not followed as pointers.
PropertyGridRow* PropertyGrid::RowOf(Ko::PropertyGridRow id, bool rootForZero) noexcept
{
    if (id == 0)
        return rootForZero ? root.get() : nullptr;
    const auto found = rows.find(id);
    return found == rows.end() ? nullptr : found->second;
}

// Takes a row and all its descendants out of whatever refers to them, without freeing them.
// Callers erase the owning unique_ptr afterwards; doing it the other way round would leave
// selected, hot, activeRow or the id map pointing at freed memory.
void PropertyGrid::Unregister(PropertyGridRow& row) noexcept
{
    for (auto& child : row.children)
        Unregister(*child);
    UnbindPanel(row, false);
    if (selected == &row)
        selected = nullptr;
    // An edit in progress on this row is ended while the row still exists and can still be found
    // by its id.
    if (activeRow == &row)
        EndEdit();
    if (hot == &row)
        hot = nullptr;
    rows.erase(row.id);
}

// Removes everything below a row but keeps the row. The children are all unregistered before the
// list is cleared, since clearing is what frees them.
void PropertyGrid::DestroyChildren(PropertyGridRow& row) noexcept
{
    if (row.children.empty())
        return;
    for (auto& child : row.children)
        Unregister(*child);
    row.children.clear();
    // The searches' positions may point into what went.
    ForgetRowsInSearches();
}

// Empties the grid but keeps the root row, which lives as long as the grid. The edit is ended
// first, while its row and cell still exist.
void PropertyGrid::Reset(bool resetColumns) noexcept
{
    EndEdit();
    selected = nullptr;
    hot = nullptr;
    DestroyChildren(*root);
    root->cells.clear();
    scrollX = scrollY = 0;
    // One column is put back at once, because column 0 is expected to exist at all times:
    // ColumnMessage writes to it without adding it.
    if (resetColumns) {
        columns.clear();
        columns.emplace_back();
    }
    // In this code level 3 goes with rows or columns that come, go or change measure, level 2 with
    // visibility, expansion, editor or window size, and level 1 with content alone.
    RequestUpdate(3);
}

// Sends a WM_NOTIFY to the parent window and waits for it to return. The parent's handler can send
// messages back to the grid meanwhile, so callers should not count on grid state staying unchanged
// across this call. Without a parent nothing is sent.
void PropertyGrid::Notify(UINT code, const PropertyGridRow* row, int column, int x, int y)
{
    const auto send = Ko::WindowSystemField(&qm::platform::WindowResolver::sendMessage);
    const auto parentOf = Ko::WindowSystemField(&qm::platform::WindowResolver::getParent);
    const HWND parent = parentOf ? parentOf(window) : nullptr;
    if (!send || !parent)
        return;
    // The identifier as it is now: a dialog may renumber its controls.
    const auto get = Ko::WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
    controlId = get ? static_cast<UINT_PTR>(get(window, kGridGwlpId)) : controlId;
    Ko::NMPROPGRID record{};
    record.hdr = {window, controlId, code};
    // The root is never named to the parent; it is reported as row 0, the same value that stands
    // for it in incoming messages.
    record.row = row && row != root.get() ? row->id : 0;
    record.column = column;
    record.rowData = row ? row->data : 0;
    // Columns count from 1 while cells count from 0, so column 2 reads cells[1]. The -1 passed for
    // whole-row events fails this test and leaves cellData at zero.
    if (row && column >= 1 && static_cast<size_t>(column) <= row->cells.size())
        record.cellData = row->cells[static_cast<size_t>(column - 1)].data;
    record.x = x;
    record.y = y;
    send(parent, WM_NOTIFY, controlId, reinterpret_cast<LPARAM>(&record));
}

// Keeps the row's text and the property's display name metadata the same, so a row later made from
// this property shows the same text.
void PropertyGrid::SetDisplayText(PropertyGridRow& row, std::string text)
{
    row.text = std::move(text);
    SetMetadata(row.property.Get(), Ko::MetadataDisplayName, Ko::Variant(row.text.c_str()));
}

// Creates a row and appends it to the parent. The child list owns it; the id map only holds a
// plain pointer. Ids come from a counter and are not taken from deleted rows. Running out of
// memory is reported through SetError and a null result, as the function is noexcept.
PropertyGridRow* PropertyGrid::NewRow(PropertyGridRow& parent, Ko::Handle<Ko::IProperty> property) noexcept
{
    try {
        auto row = std::make_unique<PropertyGridRow>();
        row->id = nextId++;
        row->parent = &parent;
        row->property = std::move(property);
        // The raw pointer is taken before the unique_ptr is moved away, and stays valid because
        // moving the owner does not move the row.
        PropertyGridRow* made = row.get();
        parent.children.push_back(std::move(row));
        rows.emplace(made->id, made);
        return made;
    } catch (...) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

// Turns the requested editor in row.editor into one that suits the row's type and the mode, and
// writes the answer back over the request. It also rebuilds the options, so cell texts made
// earlier have to be stored again afterwards, as SetItem does.
void PropertyGrid::ChooseEditor(PropertyGridRow& row)
{
    row.options.clear();
    // Existing panel controls are released before the editor changes; new ones are made at the end
    // from the new choice.
    UnbindPanel(row, true);
    const uint32_t type = row.EffectiveType();
    const bool panel = mode == 1;
    const uint32_t kind = row.editor;
    const Ko::Variant optionList = GridMetadata(row.property.Get(), Ko::MetadataOption);
    const auto fillOptions = [&] {
        // Does nothing when the metadata is not a vector, so the options simply stay empty.
        for (uint32_t i = 0; optionList.type == Ko::VariantTypeVector && i < optionList.count; ++i)
            row.options.push_back(optionList.value.elements[i].GetString());
    };
    uint32_t result = Ko::PGE_NONE;
    switch (type) {
    case Ko::VariantTypeBool:
        // An automatic Bool becomes a check box in mode 1 and a True/False list elsewhere. Any
        // request other than PGE_NONE ends the same way.
        result = kind == Ko::PGE_NONE ? Ko::PGE_NONE : panel ? Ko::PGE_CHECKBOX : Ko::PGE_LIST;
        if (result == Ko::PGE_LIST)
            row.options = {"True", "False"};
        break;
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8:
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16:
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt32:
    case Ko::VariantTypeInt64:
    case Ko::VariantTypeUInt64:
        // Integers with an option vector become a list, but only under PGE_AUTOMATIC. An Int32 row
        // asking for PGE_TEXT passes on to the float rules below and stays a plain number even
        // when options exist.
        if (kind == Ko::PGE_AUTOMATIC && optionList.type == Ko::VariantTypeVector) {
            result = Ko::PGE_LIST;
            fillOptions();
            break;
        }
        // Integers without a list follow the same text or slider choice as floats.
        [[fallthrough]];
    case Ko::VariantTypeFloat32:
    case Ko::VariantTypeFloat64:
        if (kind == Ko::PGE_TEXT || kind == Ko::PGE_NONE)
            result = kind;
        else
            result = panel ? Ko::PGE_SLIDER : Ko::PGE_TEXT;
        break;
    case Ko::VariantTypeString: {
        // An empty option vector counts as none, so such a string gets a text editor and not a
        // list with nothing in it.
        const bool hasOptions = optionList.type == Ko::VariantTypeVector && optionList.count >= 1;
        if (kind == Ko::PGE_TEXT || kind == Ko::PGE_LINK || kind == Ko::PGE_NONE)
            result = kind;
        else
            result = hasOptions ? Ko::PGE_EDITABLELIST : Ko::PGE_TEXT;
        if (result == Ko::PGE_EDITABLELIST)
            fillOptions();
        break;
    }
    case Ko::VariantTypeDateTime:
        // The range test relies on the date and time editors having consecutive values from
        // PGE_DATE to PGE_TIME24. Other requests, PGE_AUTOMATIC included if it lies outside that
        // range, become PGE_DATETIME.
        result = (kind >= Ko::PGE_DATE && kind <= Ko::PGE_TIME24) || kind == Ko::PGE_NONE ? kind : Ko::PGE_DATETIME;
        break;
    case Ko::VariantTypePath: result = kind == Ko::PGE_NONE ? Ko::PGE_NONE : Ko::PGE_TEXT; break;
    case Ko::VariantTypeProps: result = kind == Ko::PGE_NONE ? Ko::PGE_NONE : Ko::PGE_GROUP; break;
    default: result = Ko::PGE_NONE; break;
    }
    row.editor = result;
    if (mode == 1 || mode == 2)
        MakePanelControls(row);
}

// Must run whenever the value, the options or the editor changes, because the stored text is what
// PGM_GETCELL returns and is not worked out again on reading.
void PropertyGrid::StoreCellText(PropertyGridRow& row, size_t slot)
{
    PropertyGridCell& cell = row.cells[slot];
    cell.text = PropertyGridValueText(row, cell.value);
}

// Puts a value into an existing cell; the slot has to be there already, which CellFor sees to. The
// value is converted to the row's effective type unless unconverted is set. When conversion fails
// the cell and the property stay untouched and false is returned.
bool PropertyGrid::StoreCell(PropertyGridRow& row, size_t slot, const Ko::Variant& value, bool writeThrough,
                             bool unconverted)
{
    PropertyGridCell& cell = row.cells[slot];
    const uint32_t effective = row.EffectiveType();
    if (value.type == effective || unconverted) {
        cell.value = value;
    } else {
        Ko::Variant converted;
        if (FAILED(Ko_ConvertVariant(&converted, &value, effective)))
            return false;
        cell.value = std::move(converted);
    }
    // writeThrough is false while a row is being filled from its property, where writing the same
    // value back would be pointless.
    if (writeThrough && row.property.Get()) {
        const uint32_t declared = row.DeclaredType();
        // For a plain property the cell's type equals the declared one and the whole value is set.
        // For a vector property, slot 2 replaces element 2 alone. An unconverted value of some
        // other type stays in the cell only.
        if (declared == cell.value.type) {
            row.property->SetValue(&cell.value);
        } else if (declared == Ko::VariantTypeVector) {
            // The element is replaced inside the vector the property holds,
            // without a change event.
            HRESULT found = S_OK;
            // From gives null for a property that is not this library's own class, and then the
            // element is not written. The slot is checked against the count, so a cell beyond the
            // end of the vector never makes it grow.
            if (Vu::Property* held = Vu::Property::From(row.property.Get(), found)) {
                const Ko::Variant& vector = held->HeldValue();
                if (vector.type == Ko::VariantTypeVector && slot < vector.count)
                    vector.value.elements[slot] = cell.value;
            }
        }
    }
    StoreCellText(row, slot);
    RequestUpdate(1);
    return true;
}

// Returns the cell for a column counted from 1, creating it if needed. Asking for column 3 of an
// empty row makes three cells, of which only the third is marked present; GetCell refuses the
// other two. The reference lasts until the row's cells are next resized.
PropertyGridCell& PropertyGrid::CellFor(PropertyGridRow& row, int column, uint32_t type)
{
    const size_t slot = static_cast<size_t>(column - 1);
    if (row.cells.size() <= slot)
        row.cells.resize(slot + 1);
    PropertyGridCell& cell = row.cells[slot];
    if (!cell.present) {
        cell.present = true;
        cell.value = Ko::Variant();
        // The default from the metadata describes the property's declared type, so it is used only
        // for that type. A vector element or a value of another type starts from the blank value
        // of its own type.
        if (type == row.DeclaredType()) {
            Ko::Variant initial = GridMetadata(row.property.Get(), Ko::MetadataDefault);
            if (initial.type == Ko::VariantTypeEmpty)
                Ko_InitVariant(&initial, type);
            cell.value = std::move(initial);
        } else {
            Ko_InitVariant(&cell.value, type);
        }
        StoreCellText(row, slot);
    }
    return cell;
}

// Makes a row for a property and, for a property set, rows for its members by calling itself. Null
// is returned if the item is null or does not offer IProperty. Text, editor and data are set
// first, then the insert notification goes out, then cells and children follow, and RowAdded comes
// last.
PropertyGridRow* PropertyGrid::AddFromProperty(PropertyGridRow& parent, Ko::IProperty* item)
{
    Ko::Handle<Ko::IProperty> property;
    if (!item || FAILED(item->QueryInterface(Ko::IProperty::IID, reinterpret_cast<void**>(property.ReleaseAndGetAddressOf()))))
        return nullptr;
    PropertyGridRow* row = NewRow(parent, property);
    if (!row)
        return nullptr;
    const Ko::Variant shown = GridMetadata(property.Get(), Ko::MetadataDisplayName);
    // A display name that is missing or not a string gives the row empty text, not the property's
    // own name.
    SetDisplayText(*row, shown.type == Ko::VariantTypeString ? GridStringOf(shown.value.string) : std::string());
    uint32_t editor = 0;
    row->editor = ReadUnsigned(GridMetadata(property.Get(), "UI-PropEdit"), editor) ? editor : Ko::PGE_AUTOMATIC;
    const Ko::Variant data = GridMetadata(property.Get(), "UI-Data");
    if (data.type == Ko::VariantTypeUnknown)
        row->data = reinterpret_cast<LPARAM>(data.value.unknown);
    ChooseEditor(*row);
    // The parent hears of a row before it hears of that row's children, but at this point the row
    // has no cells yet.
    if (GetWindowLongPtrOf(Ko::PGS_NOTIFYINSERT))
        Notify(Ko::PGN_ROWINSERTED, row, -1);
    const uint32_t declared = row->DeclaredType();
    Ko::Variant value;
    property->GetValue(&value);
    if (mode == 0 && declared != Ko::VariantTypeProps) {
        // A single value fills column 1. A vector of three fills columns 1 to 3, one element each,
        // and the elements keep their own types.
        if (declared != Ko::VariantTypeVector) {
            CellFor(*row, 1, row->EffectiveType());
            StoreCell(*row, 0, value, false, false);
        } else if (value.type == Ko::VariantTypeVector) {
            for (uint32_t i = 0; i < value.count; ++i) {
                CellFor(*row, static_cast<int>(i + 1), row->EffectiveType());
                StoreCell(*row, i, value.value.elements[i], false, true);
            }
        }
    }
    if (declared == Ko::VariantTypeProps) {
        // Members are added unless "UI-Recurse" is present and reads as false. The value is set
        // again on failure so that a flag that cannot be read as a boolean also means yes.
        bool recurse = true;
        const Ko::Variant flag = GridMetadata(property.Get(), "UI-Recurse");
        if (flag.type == Ko::VariantTypeEmpty || !flag.TryGetBool(recurse))
            recurse = true;
        Ko::PropertySet set;
        if (recurse && value.TryGetPropertySet(set)) {
            for (UINT i = 0; i < set->GetCount(); ++i) {
                Ko::Handle<Ko::IProperty> child;
                // A member that cannot be fetched is passed over and the rest are still added.
                if (SUCCEEDED(set->GetAt(i, child.ReleaseAndGetAddressOf())))
                    AddFromProperty(*row, child.Get());
            }
        }
    }
    RowAdded(*row);
    return row;
}

// Adds a row either around a property that the caller supplies or around a new one of the given
// type. A supplied property takes precedence, and the other fields of the record are then not
// used. The result is the new row's id, or 0 on failure, which is never a valid row id for the
// caller.
LRESULT PropertyGrid::InsertRow(PropertyGridRow& parent, const Ko::PGITEM& item)
{
    if (item.mask & Ko::PGIF_PROPERTY) {
        if (!item.property) {
            SetError(E_INVALIDARG);
            return 0;
        }
        PropertyGridRow* row = AddFromProperty(parent, item.property);
        return row ? row->id : 0;
    }
    if (!(item.mask & Ko::PGIF_TYPE)) {
        SetError(E_INVALIDARG);
        return 0;
    }
    Ko::Handle<Ko::IProperty> property;
    if (Vu::Property* made = Vu::Property::Create(nullptr, item.type)) {
        property = made;
        // The handle keeps its own reference, so the creation reference is given back.
        made->Release();
    } else {
        SetError(E_OUTOFMEMORY);
        return 0;
    }
    PropertyGridRow* row = NewRow(parent, property);
    if (!row)
        return 0;
    SetDisplayText(*row, (item.mask & Ko::PGIF_TEXT) ? GridStringOf(item.text) : std::string());
    row->editor = (item.mask & Ko::PGIF_EDITOR) ? item.editor : Ko::PGE_AUTOMATIC;
    ChooseEditor(*row);
    Ko::PGITEM rest = item;
    // The text is the row's already.
    rest.mask &= ~(Ko::PGIF_EDITOR | Ko::PGIF_TYPE | Ko::PGIF_TEXT);
    SetItem(*row, rest);
    if (GetWindowLongPtrOf(Ko::PGS_NOTIFYINSERT))
        Notify(Ko::PGN_ROWINSERTED, row, -1);
    RowAdded(*row);
    return row->id;
}

// Read from the window on each call, so later style changes take effect without the grid keeping a
// copy. If the lookup function is unavailable, no style bit counts as set.
DWORD PropertyGrid::Style() const noexcept
{
    const auto get = Ko::WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
    return get ? static_cast<DWORD>(get(window, kGridGwlStyle)) : 0;
}

// Tests style bits of the window; true if at least one of the bits given is set.
bool PropertyGrid::GetWindowLongPtrOf(DWORD styleBit) const noexcept { return (Style() & styleBit) != 0; }

// Applies the fields named in the mask to an existing row and returns 1. The type can be stated
// but not changed: a mismatch with the effective type is refused before anything is modified.
LRESULT PropertyGrid::SetItem(PropertyGridRow& row, const Ko::PGITEM& item)
{
    if ((item.mask & Ko::PGIF_TYPE) && item.type != row.EffectiveType()) {
        SetError(E_INVALIDARG);
        return 0;
    }
    if ((item.mask & Ko::PGIF_EDITOR) && item.editor != row.editor) {
        row.editor = item.editor;
        ChooseEditor(row);
        // The options and the date pattern follow the editor, so the texts of the present cells
        // are made again. An Int32 of 1 can change from "High" to "1" when the list editor is
        // replaced by a text editor.
        for (size_t i = 0; i < row.cells.size(); ++i)
            if (row.cells[i].present)
                StoreCellText(row, i);
        RequestUpdate(2);
    }
    if ((item.mask & Ko::PGIF_NAME) && item.name && row.property.Get()) {
        KoString* current = nullptr;
        row.property->GetName(&current);
        // The name is set only if it differs. The string from GetName belongs to this function and
        // is freed whether or not the names matched.
        if (GridStringOf(current) != GridStringOf(item.name)) {
            HRESULT found = S_OK;
            if (Vu::Property* held = Vu::Property::From(row.property.Get(), found))
                held->SetNameString(GridStringOf(item.name));
        }
        Ko_FreeString(current);
    }
    if ((item.mask & Ko::PGIF_TEXT) && item.text)
        SetDisplayText(row, GridStringOf(item.text));
    if (item.mask & Ko::PGIF_DATA)
        row.data = item.data;
    if (item.mask & Ko::PGIF_STYLE) {
        row.style = item.style;
        PanelRowChanged(row, false, true);
    }
    if (item.mask & Ko::PGIF_STATE) {
        // Only bits present in stateMask are looked at. With PGIS_EXPANDED in the mask and a state
        // of 0 the row collapses; without it in the mask the row stays as it is.
        const uint32_t bits = item.stateMask;
        if (bits & Ko::PGIS_VISIBLE)
            row.visible = (item.state & Ko::PGIS_VISIBLE) != 0;
        if (bits & Ko::PGIS_EXPANDED)
            row.expanded = (item.state & Ko::PGIS_EXPANDED) != 0;
        // A row without an editor ignores a change of its enabled state.
        if ((bits & Ko::PGIS_ENABLED) && row.editor != Ko::PGE_NONE)
            row.enabled = (item.state & Ko::PGIS_ENABLED) != 0;
        if (bits & Ko::PGIS_SELECTED) {
            // The edit ends before the selection moves to or away from this row. Deselecting a row
            // that is not selected leaves both the edit and the selection alone.
            if ((item.state & Ko::PGIS_SELECTED) || selected == &row)
                EndEdit();
            if (item.state & Ko::PGIS_SELECTED)
                Select(&row);
            else if (selected == &row)
                Select(nullptr);
        }
        if (bits & Ko::PGIS_CHECKED) {
            row.checked = (item.state & Ko::PGIS_CHECKED) != 0;
            PanelRowChanged(row, true, false);
        }
        if (bits & (Ko::PGIS_VISIBLE | Ko::PGIS_EXPANDED))
            RequestUpdate(2);
    }
    RequestUpdate(1);
    return 1;
}

// Fills in only the fields asked for. The name and text are strings made for the caller, and the
// property is handed over with an added reference, so the caller releases all three.
void PropertyGrid::GetItem(PropertyGridRow& row, Ko::PGITEM& item)
{
    if (item.mask & Ko::PGIF_TYPE)
        item.type = row.DeclaredType();
    if (item.mask & Ko::PGIF_EDITOR)
        item.editor = row.editor;
    if (item.mask & Ko::PGIF_NAME) {
        item.name = nullptr;
        if (row.property.Get())
            row.property->GetName(&item.name);
    }
    if (item.mask & Ko::PGIF_TEXT)
        item.text = GridNewString(row.text);
    if (item.mask & Ko::PGIF_DATA)
        item.data = row.data;
    if (item.mask & Ko::PGIF_STYLE)
        item.style = row.style;
    if (item.mask & Ko::PGIF_STATE) {
        const uint32_t state = (row.visible ? Ko::PGIS_VISIBLE : 0) | (row.enabled ? Ko::PGIS_ENABLED : 0) |
                               (row.expanded ? Ko::PGIS_EXPANDED : 0) | (row.selected ? Ko::PGIS_SELECTED : 0) |
                               (row.checked ? Ko::PGIS_CHECKED : 0);
        item.state = state & item.stateMask;
    }
    // A top-level row reports parent 0, which is how the messages refer to the hidden root.
    if (item.mask & Ko::PGIF_PARENT)
        item.parent = row.parent && row.parent != root.get() ? row.parent->id : 0;
    if (item.mask & Ko::PGIF_PROPERTY) {
        item.property = row.property.Get();
        if (item.property)
            item.property->AddRef();
    }
}

// At most one row is selected; the pointer and the row's own flag change together. Null clears the
// selection. It does not end an edit, so callers do that first where needed.
void PropertyGrid::Select(PropertyGridRow* row) noexcept
{
    if (selected)
        selected->selected = false;
    selected = row;
    if (row)
        row->selected = true;
    RequestUpdate(1);
}

// Deletes a child by its position and also takes its property out of the parent's set, so that the
// set and the tree agree. It returns 0 whether or not a row was deleted; an index out of range is
// ignored.
LRESULT PropertyGrid::DeleteRow(PropertyGridRow& parent, LPARAM index)
{
    if (index < 0 || static_cast<size_t>(index) >= parent.children.size())
        return 0;
    PropertyGridRow& row = *parent.children[static_cast<size_t>(index)];
    Ko::Variant parentValue;
    // Skipped when the parent is not backed by a property set or the set cannot be read; the row
    // itself is still deleted.
    if (parent.property.Get() && parent.property->GetType() == Ko::VariantTypeProps &&
        SUCCEEDED(parent.property->GetValue(&parentValue)) && row.property.Get()) {
        Ko::PropertySet set;
        if (parentValue.TryGetPropertySet(set)) {
            KoString* name = nullptr;
            row.property->GetName(&name);
            set->Remove(name);
            Ko_FreeString(name);
        }
    }
    // Unregister needs the row alive, and the erase on the next line frees it, so the reference
    // must not be used after that.
    Unregister(row);
    parent.children.erase(parent.children.begin() + index);
    ForgetRowsInSearches();
    RequestUpdate(3);
    return 0;
}

void PropertyGrid::ClearRow(PropertyGridRow& row)
{
    DestroyChildren(row);
    row.cells.clear();
    RequestUpdate(3);
}

// Stores a value, a data word or both. In mode 0 columns count from 1 and the cell is made on
// demand; in the other modes there are no cells, and a column of 0 or less writes the property
// itself.
LRESULT PropertyGrid::SetCell(PropertyGridRow& row, const Ko::PGCELL& cell)
{
    if (mode != 0) {
        if (cell.column > 0) {
            SetError(E_BOUNDS);
            return 0;
        }
        if ((cell.mask & Ko::PGCF_VALUE) && row.property.Get())
            return SUCCEEDED(row.property->SetValue(&cell.value)) ? 1 : 0;
        return 1;
    }
    if (cell.column < 1) {
        SetError(E_BOUNDS);
        return 0;
    }
    const bool hasValue = (cell.mask & (Ko::PGCF_VALUE | Ko::PGCF_UNCONVERTED)) != 0;
    // This is the type a new cell starts with, not the one it ends with. A string "12" sent to an
    // Int32 row starts as a string cell, and StoreCell then converts it to the number 12, unless
    // PGCF_UNCONVERTED keeps it a string.
    const uint32_t type = hasValue && cell.value.type != row.EffectiveType() ? cell.value.type : row.EffectiveType();
    CellFor(row, cell.column, type);
    const size_t slot = static_cast<size_t>(cell.column - 1);
    if (hasValue && !StoreCell(row, slot, cell.value, true, (cell.mask & Ko::PGCF_UNCONVERTED) != 0))
        return 0;
    if (cell.mask & Ko::PGCF_DATA)
        row.cells[slot].data = cell.data;
    // With an automatically sized column, new content can change the column's width, so more than
    // a repaint is asked for.
    RequestUpdate(AnyAutoSize() ? 3 : 1);
    return 1;
}

// Reads a cell back under the same column rules as SetCell, but without creating one: a cell that
// was never set fails with E_BOUNDS. In the modes without cells only the value can be read.
LRESULT PropertyGrid::GetCell(PropertyGridRow& row, Ko::PGCELL& cell)
{
    if (mode != 0) {
        if (cell.column > 0) {
            SetError(E_BOUNDS);
            return 0;
        }
        if ((cell.mask & Ko::PGCF_VALUE) && row.property.Get()) {
            Ko::Variant value;
            row.property->GetValue(&value);
            Ko_CopyVariant(&cell.value, &value);
        }
        return 1;
    }
    if (cell.column < 1 || static_cast<size_t>(cell.column) > row.cells.size() ||
        !row.cells[static_cast<size_t>(cell.column - 1)].present) {
        SetError(E_BOUNDS);
        return 0;
    }
    const PropertyGridCell& held = row.cells[static_cast<size_t>(cell.column - 1)];
    if (cell.mask & Ko::PGCF_VALUE)
        Ko_CopyVariant(&cell.value, &held.value);
    if (cell.mask & Ko::PGCF_TEXT)
        cell.text = GridNewString(held.text);
    if (cell.mask & Ko::PGCF_DATA)
        cell.data = held.data;
    return 1;
}

// Replaces the whole content with the rows of a property set. A null object returns 0 and changes
// nothing. The rows are added after the sort, so their order follows the set's display order.
LRESULT PropertyGrid::AttachSet(IUnknown* object)
{
    if (!object)
        return 0;
    attached = nullptr;
    HRESULT result = S_OK;
    Vu::PropertySet* set = Vu::PropertySet::From(object, result);
    if (!set)
        return 0;
    attached = static_cast<Ko::IPropertySet*>(set);
    Reset(true);
    set->SortByDisplayOrder();
    // Reset left one column, and mode 0 needs a second for the values. The widths set below rely
    // on both being there.
    if (mode == 0)
        columns.emplace_back();
    for (UINT i = 0; i < set->GetCount(); ++i) {
        Ko::Handle<Ko::IProperty> item;
        if (SUCCEEDED(set->GetAt(i, item.ReleaseAndGetAddressOf())))
            AddFromProperty(*root, item.Get());
    }
    if (mode == 0) {
        columns[0].width = Ko::PGCW_LARGER;
        columns[1].width = Ko::PGCW_FILL;
    }
    RequestUpdate(3);
    return 1;
}

// Copies only the fields named in the mask, for both new and existing columns. Width and automatic
// size share the record's width field, and PGCOLF_AUTOSIZE sets both of them.
void PropertyGrid::ApplyColumn(PropertyGridColumn& column, const Ko::PGCOLUMN& record)
{
    if (record.mask & Ko::PGCOLF_TEXT)
        column.text = GridStringOf(record.text);
    if (record.mask & Ko::PGCOLF_DATA)
        column.data = record.data;
    if (record.mask & Ko::PGCOLF_MINWIDTH)
        column.minWidth = record.minWidth;
    if (record.mask & Ko::PGCOLF_MAXWIDTH)
        column.maxWidth = record.maxWidth;
    if (record.mask & Ko::PGCOLF_WIDTH)
        column.width = record.width;
    if (record.mask & Ko::PGCOLF_AUTOSIZE) {
        column.autoSize = record.width;
        column.width = record.width;
    }
    if (record.mask & Ko::PGCOLF_FORMAT)
        column.format = record.format;
    RequestUpdate(3);
}

// Handles the column messages. Only mode 0 has columns; elsewhere setting a width is quietly
// ignored, and the rest report E_UNEXPECTED, with a delete still answering 1.
LRESULT PropertyGrid::ColumnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<intptr_t>(wParam);
    if (mode != 0) {
        if (message == Ko::PGM_SETCOLUMNWIDTH)
            return 0;
        SetError(E_UNEXPECTED);
        return message == Ko::PGM_DELETECOLUMN ? 1 : 0;
    }
    switch (message) {
    case Ko::PGM_GETCOLUMNCOUNT: return static_cast<LRESULT>(columns.size());
    case Ko::PGM_DELETECOLUMN:
        // Column 0 cannot be deleted, which keeps the column list from becoming empty.
        if (index < 1) {
            SetError(E_INVALIDARG);
            return 0;
        }
        if (static_cast<size_t>(index) < columns.size()) {
            columns.erase(columns.begin() + index);
            RequestUpdate(3);
        } else {
            SetError(E_BOUNDS);
        }
        return 0;
    case Ko::PGM_SETCOLUMNWIDTH: {
        const auto width = static_cast<int32_t>(lParam);
        // A negative index sets all the columns. PGCW_FILL is turned into PGCW_LARGER here, as not
        // every column can take the remaining space, and the returned width tells the caller which
        // was used.
        if (index < 0) {
            for (PropertyGridColumn& column : columns)
                column.width = width == Ko::PGCW_FILL ? Ko::PGCW_LARGER : width;
            RequestUpdate(3);
            return width == Ko::PGCW_FILL ? Ko::PGCW_LARGER : width;
        }
        if (static_cast<size_t>(index) >= columns.size()) {
            SetError(E_BOUNDS);
            return -1;
        }
        columns[static_cast<size_t>(index)].width = width;
        RequestUpdate(3);
        return width;
    }
    default: break;
    }
    auto* record = reinterpret_cast<Ko::PGCOLUMN*>(lParam);
    if (!record || record->version < 1 || index < 0) {
        SetError(E_INVALIDARG);
        return 0;
    }
    if (message == Ko::PGM_INSERTCOLUMN) {
        if (static_cast<size_t>(index) > columns.size()) {
            SetError(E_BOUNDS);
            return 0;
        }
        // Column 0 already exists, so inserting at 0 fills in that column and adds none. An index
        // equal to the count appends: with two columns, index 2 makes a third and index 3 is
        // refused.
        if (index > 0)
            columns.insert(columns.begin() + index, PropertyGridColumn{});
        ApplyColumn(columns[static_cast<size_t>(index)], *record);
        return 1;
    }
    if (static_cast<size_t>(index) >= columns.size()) {
        SetError(E_BOUNDS);
        return 0;
    }
    PropertyGridColumn& column = columns[static_cast<size_t>(index)];
    if (message == Ko::PGM_SETCOLUMN) {
        ApplyColumn(column, *record);
        return 1;
    }
    // At most the first 64 bytes of the heading are returned, in a new string for the caller.
    if (record->mask & Ko::PGCOLF_TEXT)
        record->text = GridNewString(column.text.substr(0, 64));
    if (record->mask & Ko::PGCOLF_DATA)
        record->data = column.data;
    // One field answers for both flags; if both are asked for, the automatic size wins.
    if (record->mask & (Ko::PGCOLF_WIDTH | Ko::PGCOLF_AUTOSIZE))
        record->width = (record->mask & Ko::PGCOLF_AUTOSIZE) ? column.autoSize : column.width;
    if (record->mask & Ko::PGCOLF_MINWIDTH)
        record->minWidth = column.minWidth;
    if (record->mask & Ko::PGCOLF_MAXWIDTH)
        record->maxWidth = column.maxWidth;
    if (record->mask & Ko::PGCOLF_FORMAT)
        record->format = column.format;
    return 1;
}

// Records must carry a version of 1 or more.
template <class Record>
Record* RecordOf(LPARAM lParam) noexcept
{
    auto* record = reinterpret_cast<Record*>(lParam);
    if (!record || record->version < 1) {
        SetError(E_INVALIDARG);
        return nullptr;
    }
    return record;
}

// Checks and unpacks the PGM_ messages. For the row messages wParam is a row id and lParam an
// index or a record. Id 0 means the root where children are concerned (insert, delete, count,
// find, sort), but is refused where a row's own data or cells are.
LRESULT PropertyGrid::OnGridMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto rowArgument = static_cast<Ko::PropertyGridRow>(wParam);
    switch (message) {
    case Ko::PGM_INSERTROW: {
        PropertyGridRow* parent = RowOf(rowArgument, true);
        auto* item = RecordOf<Ko::PGITEM>(lParam);
        if (!parent || !item) {
            SetError(E_INVALIDARG);
            return 0;
        }
        return InsertRow(*parent, *item);
    }
    case Ko::PGM_DELETEROW:
        if (PropertyGridRow* parent = RowOf(rowArgument, true))
            return DeleteRow(*parent, lParam);
        SetError(E_INVALIDARG);
        return 0;
    case Ko::PGM_CLEAR:
        if (rowArgument == 0) {
            // Either of the two low bits makes the columns go as well; with both clear only the
            // rows are removed.
            Reset((lParam & 3) != 0);
        } else if (PropertyGridRow* row = RowOf(rowArgument, false)) {
            ClearRow(*row);
        } else {
            SetError(E_INVALIDARG);
        }
        return 0;
    case Ko::PGM_GETCHILDCOUNT:
        if (PropertyGridRow* row = RowOf(rowArgument, true))
            return static_cast<LRESULT>(row->children.size());
        SetError(E_INVALIDARG);
        return 0;
    case Ko::PGM_GETCHILD: {
        PropertyGridRow* row = RowOf(rowArgument, true);
        if (!row) {
            SetError(E_INVALIDARG);
            return 0;
        }
        if (lParam < 0 || static_cast<size_t>(lParam) >= row->children.size())
            return 0;
        return row->children[static_cast<size_t>(lParam)]->id;
    }
    case Ko::PGM_GETITEM:
    case Ko::PGM_SETITEM: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        auto* item = RecordOf<Ko::PGITEM>(lParam);
        if (!row || !item) {
            SetError(E_INVALIDARG);
            return 0;
        }
        if (message == Ko::PGM_SETITEM)
            return SetItem(*row, *item);
        GetItem(*row, *item);
        return 1;
    }
    case Ko::PGM_GETCOLUMNCOUNT:
    case Ko::PGM_INSERTCOLUMN:
    case Ko::PGM_DELETECOLUMN:
    case Ko::PGM_GETCOLUMN:
    case Ko::PGM_SETCOLUMN:
    case Ko::PGM_SETCOLUMNWIDTH: return ColumnMessage(message, wParam, lParam);
    case Ko::PGM_GETCELLCOUNT: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        if (!row) {
            SetError(E_INVALIDARG);
            return 0;
        }
        // Modes without cells answer 1, for the single value held by the property.
        return mode == 0 ? static_cast<LRESULT>(row->cells.size()) : 1;
    }
    case Ko::PGM_GETCELL:
    case Ko::PGM_SETCELL: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        auto* cell = RecordOf<Ko::PGCELL>(lParam);
        if (!row || !cell) {
            SetError(E_INVALIDARG);
            return 0;
        }
        return message == Ko::PGM_SETCELL ? SetCell(*row, *cell) : GetCell(*row, *cell);
    }
    case Ko::PGM_DELETECELL: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        if (!row) {
            SetError(E_INVALIDARG);
            return 0;
        }
        if (lParam >= 1 && static_cast<size_t>(lParam) <= row->cells.size()) {
            // The cell is blanked, not erased, so the cells after it keep their column numbers.
            // Deleting column 2 of three leaves column 3 where it was.
            row->cells[static_cast<size_t>(lParam - 1)] = PropertyGridCell{};
            RequestUpdate(1);
        }
        return 1;
    }
    case Ko::PGM_FINDCHILD: {
        PropertyGridRow* row = RowOf(rowArgument, true);
        auto* find = RecordOf<Ko::PGFIND>(lParam);
        if (!row || !find) {
            SetError(E_INVALIDARG);
            return -1;
        }
        return FindChild(*row, *find);
    }
    case Ko::PGM_GETINDEX: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        // The answer is -1 when there is no such row, since 0 is the index of a first child.
        if (!row || !row->parent)
            return -1;
        const auto& siblings = row->parent->children;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == row)
                return static_cast<LRESULT>(i);
        return -1;
    }
    case Ko::PGM_BEGINSEARCH: return BeginSearch(wParam, reinterpret_cast<KoString*>(lParam));
    case Ko::PGM_SEARCHNEXT:
    case Ko::PGM_SEARCHPREVIOUS:
        // The arguments change places here: lParam names the search and wParam points to the
        // result record.
        return Search(lParam, reinterpret_cast<Ko::PGSEARCHRESULT*>(wParam), message == Ko::PGM_SEARCHNEXT);
    case Ko::PGM_ENDSEARCH: return EndSearch(lParam);
    case Ko::PGM_SETPROPERTYSET: return AttachSet(reinterpret_cast<IUnknown*>(lParam));
    case Ko::PGM_GETPROPERTYSET: {
        auto** out = reinterpret_cast<Ko::IPropertySet**>(wParam);
        // These failures are returned as an HRESULT as well as recorded, so the caller can test
        // the answer itself. On success the caller receives a reference to release.
        if (!attached) {
            SetError(E_NOINTERFACE);
            return E_NOINTERFACE;
        }
        if (!out) {
            SetError(E_POINTER);
            return E_POINTER;
        }
        return attached->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(out));
    }
    case Ko::PGM_GETSELECTION: return selected ? selected->id : 0;
    case Ko::PGM_SELECTROW: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        // Id 0 is allowed and clears the selection; only a nonzero id that is not found is an
        // error.
        if (rowArgument != 0 && !row) {
            SetError(E_INVALIDARG);
            return 0;
        }
        EndEdit();
        Select(row);
        return 0;
    }
    case Ko::PGM_EDITCELL:
        if (rowArgument == 0) {
            EndEdit();
        } else if (PropertyGridRow* row = RowOf(rowArgument, false)) {
            BeginEdit(row, static_cast<int>(lParam), true);
        } else {
            SetError(E_INVALIDARG);
        }
        return 0;
    case Ko::PGM_EDITORDONE:
        EditorDone(wParam);
        return 0;
    case Ko::PGM_ENSUREVISIBLE: {
        PropertyGridRow* row = RowOf(rowArgument, false);
        if (!row) {
            SetError(E_INVALIDARG);
            return 0;
        }
        // A row under a collapsed parent has no place on screen, so its ancestors are opened
        // first. Layout then has to run before row->top is read, as the old position does not
        // reflect the opened rows.
        for (PropertyGridRow* up = row->parent; up && up != root.get(); up = up->parent)
            up->expanded = true;
        Layout();
        // The header covers the top of the window, so its height is taken off: with a top of 300
        // and a header of 24 the grid scrolls to 276.
        if (row->top >= 0)
            ScrollTo(row->top - (headerHeight));
        return 0;
    }
    case Ko::PGM_GETHEADER: return mode == 0 ? reinterpret_cast<LRESULT>(header) : 0;
    case Ko::PGM_SORTCHILDREN: {
        PropertyGridRow* row = RowOf(rowArgument, true);
        auto* sort = reinterpret_cast<Ko::PGSORT*>(lParam);
        // A null record is accepted and passed on to Sort; only a record that is present must
        // carry a version.
        if (!row || (sort && sort->version < 1)) {
            SetError(E_INVALIDARG);
            return 0;
        }
        Sort(*row, sort);
        return 0;
    }
    case Ko::PGM_PROPERTYCHANGED: {
        // wParam is a property pointer here, not a row id. Only top-level rows are compared, by
        // pointer, and the first match ends the loop.
        Ko::Handle<Ko::IProperty> property(reinterpret_cast<Ko::IProperty*>(wParam));
        for (auto& row : root->children)
            if (row->property == property) {
                // A group's controls are made again from the current values.
                if (row->EffectiveType() == Ko::VariantTypeProps && (mode == 1 || mode == 2)) {
                    for (auto& child : row->children) {
                        // Old controls are released before new ones are made, so that a child does
                        // not end up with two sets of them.
                        UnbindPanel(*child, true);
                        MakePanelControls(*child);
                    }
                    RequestUpdate(2);
                }
                Notify(Ko::PGN_CHANGED, row.get(), -1);
                break;
            }
        return 0;
    }
    default: return 0;
    }
}

// Handles a message for a live grid; what it does not recognise goes to the system's default
// procedure. PropertyGridProc wraps the call and catches what it throws.
LRESULT PropertyGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // PGM_PROPERTYCHANGED lies outside the run of the other grid messages and is tested on its
    // own. A new message has to fall inside the run, or be added here, to reach OnGridMessage.
    if ((message >= Ko::PGM_INSERTROW && message <= Ko::PGM_SORTCHILDREN) || message == Ko::PGM_PROPERTYCHANGED)
        return OnGridMessage(message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT:
        // The caption is kept by the grid and not by the default procedure, so WM_GETTEXT and
        // WM_GETTEXTLENGTH are answered from the same string.
        windowText = lParam ? reinterpret_cast<const char*>(lParam) : "";
        RequestUpdate(1);
        return 1;
    case WM_GETTEXT: {
        // At most size - 1 characters and a terminator, as every caller of
        // WM_GETTEXT expects; the answer counts the characters copied.
        auto* buffer = reinterpret_cast<char*>(lParam);
        const auto size = static_cast<size_t>(wParam);
        if (!buffer || size == 0)
            return 0;
        // With a buffer of 4 and the text "Hello", "Hel" and a terminator are written and 3 is
        // returned. The zero size was refused above, as size - 1 would wrap round to a huge
        // number.
        const size_t count = std::min(size - 1, windowText.size());
        std::memcpy(buffer, windowText.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(windowText.size());
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(fontHandle);
    case WM_SIZE:
        // Showing or hiding a scroll bar changes the client area and brings a WM_SIZE of its own.
        // The flag marks that case, so an open editor is not closed merely because a bar appeared.
        if (!updatingBars)
            EndEdit();
        RequestUpdate(columns.end() != std::find_if(columns.begin(), columns.end(),
                                                    [](const PropertyGridColumn& c) { return c.autoSize != 0; })
                          ? 3
                          : 2);
        return 0;
    // Says that the background is dealt with, so Windows does not clear it before WM_PAINT, which
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SETFOCUS:
        RequestUpdate(1);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The casts to short keep the sign: a captured mouse left of the window sends 0xFFFF,
        // which has to read as -1 and not 65535.
        if (mode == 0)
            OnButtonDown(message == WM_RBUTTONDOWN, static_cast<short>(LOWORD(lParam)),
                         static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        if (mode == 0)
            OnMouseMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEWHEEL: {
        if (!GetWindowLongPtrOf(WS_VSCROLL))
            return 0;
        const int delta = static_cast<short>(HIWORD(wParam));
        // One wheel notch is 120, which gives 4 rows: with rows of 20 pixels a notch away from the
        // user scrolls up by 80. Turns smaller than 30 divide to 0 and do not scroll.
        ScrollTo(scrollY - (delta / 30) * rowHeight);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // A WM_VSCROLL with a control's handle in lParam comes from that control, not from the
        // window's own bar. When it names the edit field it changes the value, with code 0 (line
        // up) passed on as true.
        if (message == WM_VSCROLL && edit && lParam == reinterpret_cast<LPARAM>(edit)) {
            Spin(LOWORD(wParam) == 0);
            return 0;
        }
        const bool horizontal = message == WM_HSCROLL;
        const int position = horizontal ? scrollX : scrollY;
        // A page is 4 rows whatever the window's height, the same step that the Page Up and Page
        // Down keys use.
        const int page = 4 * rowHeight;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(position - rowHeight, horizontal); break;
        case SB_LINEDOWN: ScrollTo(position + rowHeight, horizontal); break;
        case SB_PAGEUP: ScrollTo(position - page, horizontal); break;
        case SB_PAGEDOWN: ScrollTo(position + page, horizontal); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            // The bar's own track position has all 32 bits; the word only 16.
            int track = static_cast<short>(HIWORD(wParam));
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS | SIF_POS;
            const auto read = Ko::WindowSystemField(&qm::platform::WindowResolver::getScrollInfo);
            // The 16-bit position stays as the fallback when the bar is not shown or cannot be
            // read. While dragging, the track position is taken as it is; on release the distance
            // from the bar's position is added to the grid's, so a position of 100 with the bar at
            // 100 and the track at 340 gives 340.
            if (read && (Style() & (horizontal ? WS_HSCROLL : WS_VSCROLL)) &&
                read(window, horizontal ? SB_HORZ : SB_VERT, &info))
                track = LOWORD(wParam) == SB_THUMBTRACK ? info.nTrackPos : position + (info.nTrackPos - info.nPos);
            ScrollTo(track, horizontal);
            break;
        }
        case SB_TOP: ScrollTo(0, horizontal); break;
        case SB_BOTTOM:
            Settle();
            ScrollTo(MaxScroll(horizontal), horizontal);
            break;
        default: break;
        }
        return 0;
    }
    case WM_KEYDOWN:
        Settle();
        switch (wParam) {
        case VK_PRIOR: ScrollTo(scrollY - 4 * rowHeight); break;
        case VK_NEXT: ScrollTo(scrollY + 4 * rowHeight); break;
        case VK_HOME: ScrollTo(0); break;
        case VK_END: ScrollTo(MaxScroll()); break;
        case VK_UP: ScrollTo(scrollY - rowHeight); break;
        case VK_DOWN: ScrollTo(scrollY + rowHeight); break;
        case VK_LEFT: ScrollTo(scrollX - rowHeight, true); break;
        case VK_RIGHT: ScrollTo(scrollX + rowHeight, true); break;
        default: break;
        }
        return 0;
    // Asks the dialog manager to leave the arrow keys to the grid; otherwise they would move the
    // focus to another control and never reach WM_KEYDOWN.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_STYLECHANGING:
        // The record can be changed in place before Windows applies it. wParam tells the ordinary
        // style from the extended one, which is left alone.
        if (auto* change = reinterpret_cast<STYLESTRUCT*>(lParam); change && static_cast<int>(wParam) == kGridGwlStyle) {
            // The mode is fixed at creation; panels take none of the grid's
            // own bits; mode 3 takes nothing.
            if (((change->styleOld ^ change->styleNew) & Ko::PGS_MODEMASK) != 0 || mode == 3)
                change->styleNew = change->styleOld;
            else if (mode == 1 || mode == 2)
                change->styleNew &= ~DWORD{0x01FC};
        }
        return 0;
    case WM_STYLECHANGED:
        RequestUpdate(AnyAutoSize() ? 3 : 2);
        return 0;
    case WM_COMMAND:
        // The low word is the child's control id and the high word its notification code. Ids from
        // 1000 to 1999 are those handed out from the pool filled in the constructor.
        if (LOWORD(wParam) == 103 || LOWORD(wParam) == 104)
            ListCommand(LOWORD(wParam), HIWORD(wParam));
        else if (LOWORD(wParam) == 102 && HIWORD(wParam) == 0 && mode == 0)
            Browse();
        else if (LOWORD(wParam) >= 1000 && LOWORD(wParam) <= 1999)
            PanelCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        if (const auto* notice = reinterpret_cast<const NMHDR*>(lParam)) {
            // Without the test for a null header, a notice with a null sender would be taken for
            // the header's in modes that have none.
            if (header && notice->hwndFrom == header)
                return HeaderNotify(*notice, lParam);
            return PanelNotify(*notice);
        }
        return 0;
    default: {
        const auto def = Ko::WindowSystemField(&qm::platform::WindowResolver::defWindowProc);
        return def ? def(window, message, wParam, lParam) : 0;
    }
    }
}

// The window procedure that ties a PropertyGrid to its window. The object is created at WM_CREATE,
// kept in the window's extra bytes at offset 0, and deleted at WM_NCDESTROY. Messages outside that
// span, such as those sent before WM_CREATE, find no object and get default handling.
LRESULT PropertyGridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto get = Ko::WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
    const auto set = Ko::WindowSystemField(&qm::platform::WindowResolver::setWindowLongPtr);
    const auto def = Ko::WindowSystemField(&qm::platform::WindowResolver::defWindowProc);
    if (!get || !set)
        return 0;
    auto* grid = reinterpret_cast<PropertyGrid*>(get(window, 0));
    if (message == WM_CREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // Returning -1 from WM_CREATE makes Windows destroy the window, so the creating call
        // fails.
        if (!creation)
            return -1;
        auto* made = new (std::nothrow) PropertyGrid(window, *creation);
        if (!made || !made->root)
            return -1;
        set(window, 0, reinterpret_cast<LONG_PTR>(made));
        // The pointer is already stored by now, because the calls that follow can send messages to
        // this same window, and those need to find the grid.
        const auto parentOf = Ko::WindowSystemField(&qm::platform::WindowResolver::getParent);
        const auto send = Ko::WindowSystemField(&qm::platform::WindowResolver::sendMessage);
        const HWND parent = parentOf ? parentOf(window) : nullptr;
        made->SetFont(parent && send ? reinterpret_cast<HFONT>(send(parent, WM_GETFONT, 0, 0)) : nullptr);
        if (made->mode == 0)
            made->MakeEditors();
        // Both bars stay hidden until the content needs them.
        if (const auto show = Ko::WindowSystemField(&qm::platform::WindowResolver::showScrollBar)) {
            // Marks the WM_SIZE that hiding the bars can cause as the grid's own doing.
            made->updatingBars = true;
            show(window, SB_BOTH, FALSE);
            made->updatingBars = false;
        }
        // A creation parameter is taken as a property set and attached as if the message had been
        // sent, after the font and editors are in place.
        if (creation->lpCreateParams)
            made->WindowProc(Ko::PGM_SETPROPERTYSET, 0, reinterpret_cast<LPARAM>(creation->lpCreateParams));
        return 0;
    }
    if (!grid)
        return def ? def(window, message, wParam, lParam) : 0;
    if (message == WM_DESTROY) {
        // The child windows still exist during WM_DESTROY, so the edit, the rows with their panel
        // controls, and then the editors are taken down here and not in the destructor.
        grid->Reset(true);
        grid->DestroyEditors();
        return def ? def(window, message, wParam, lParam) : 0;
    }
    // The last message a window receives. The slot is cleared before the delete so that nothing
    // can reach the freed object through the window, and the default call afterwards uses only the
    // window handle.
    if (message == WM_NCDESTROY) {
        set(window, 0, 0);
        delete grid;
        return def ? def(window, message, wParam, lParam) : 0;
    }
    // Exceptions must not travel through the system code that called this procedure. They are
    // turned into the stored error, and the message answers 0.
    try {
        return grid->WindowProc(message, wParam, lParam);
    } catch (...) {
        SetErrorFromException(std::current_exception());
        return 0;
    }
}

}  // namespace Vu

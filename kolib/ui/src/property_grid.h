// The property grid behind a window of the class "KoPropUIWnd": the object
// in the window's first extra word, its rows, cells and columns. Rows and
// search handles are numbers from the grid's own counter, looked up in
// tables, so a stale number sent by a caller finds nothing instead of
// freed memory.
#pragma once

class QWidget;

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ko/Handle.h"
#include "Ko/Property.h"
#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "Ko/Variant.h"
#include "platform/dib_section.h"
#include "platform/win_messages.h"

namespace Vu {

class PropertyGrid;
class PropertyGridEditFilter;

struct PropertyGridCell {
    bool present = false;
    Ko::Variant value;
    LPARAM data = 0;
    std::string text;  // UTF-8, as shown
};

struct PropertyGridRow {
    Ko::PropertyGridRow id = 0;
    PropertyGridRow* parent = nullptr;
    Ko::Handle<Ko::IProperty> property;
    std::vector<std::unique_ptr<PropertyGridRow>> children;
    std::vector<PropertyGridCell> cells;  // slot i is column i + 1
    std::string text;                     // display text, mirrored in "UI-DisplayName"
    LPARAM data = 0;
    uint32_t style = 0;
    uint32_t editor = Ko::PGE_AUTOMATIC;
    std::vector<std::string> options;
    bool visible = true;
    bool enabled = true;
    bool expanded = true;
    bool selected = false;
    bool checked = false;
    // Layout: the band's top in content coordinates, -1 while not laid out.
    int top = -1;
    int level = 0;
    // Panel modes: the row's control, its hidden companion label and the
    // control's identifier from the grid's pool (0 for none).
    HWND panelControl = nullptr;
    HWND panelLabel = nullptr;
    int panelId = 0;

    uint32_t DeclaredType() const noexcept;
    uint32_t EffectiveType() const noexcept;
};

struct PropertyGridColumn {
    std::string text;
    LPARAM data = 0;
    int32_t width = 0;
    int32_t minWidth = INT32_MIN;
    int32_t maxWidth = INT32_MAX;
    int32_t autoSize = 0;
    uint32_t format = 0;
};

struct PropertyGridSearch {
    uint32_t flags = 0;
    std::string text;
    std::vector<std::pair<PropertyGridRow*, int>> stack;
    Ko::PropertyGridRow foundRow = 0;
    int32_t foundColumn = 0;
};

class PropertyGrid {
public:
    explicit PropertyGrid(HWND window, const CREATESTRUCT& creation) noexcept;
    ~PropertyGrid();
    PropertyGrid(const PropertyGrid&) = delete;
    PropertyGrid& operator=(const PropertyGrid&) = delete;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Rows (property_grid.cpp).
    PropertyGridRow* RowOf(Ko::PropertyGridRow id, bool rootForZero) noexcept;
    void DestroyChildren(PropertyGridRow& row) noexcept;
    void Reset(bool columns) noexcept;
    void StoreCellText(PropertyGridRow& row, size_t slot);
    void Notify(UINT code, const PropertyGridRow* row, int column, int x = 0, int y = 0);
    size_t VisibleRowCount() const noexcept;

    // Finding, searching, sorting (property_grid_search.cpp).
    LRESULT FindChild(PropertyGridRow& row, const Ko::PGFIND& find);
    LRESULT BeginSearch(WPARAM flags, KoString* text);
    LRESULT Search(LPARAM handle, Ko::PGSEARCHRESULT* result, bool forward);
    LRESULT EndSearch(LPARAM handle) noexcept;
    void Sort(PropertyGridRow& row, const Ko::PGSORT* sort);
    void ForgetRowsInSearches() noexcept;
    PropertyGridCell& CellFor(PropertyGridRow& row, int column, uint32_t type);
    DWORD Style() const noexcept;

    // Layout, painting, input (property_grid_view.cpp).
    void SetFont(HFONT font);
    void Measure();
    void Layout();
    void RequestUpdate(int level) noexcept;
    // Does the measuring and layout the pending level asks for.
    void Settle();
    bool AnyAutoSize() const noexcept;
    void RowAdded(PropertyGridRow& row) noexcept;
    void Paint();
    LRESULT CustomDraw(Ko::NMPGCUSTOMDRAW& record);
    struct Hit {
        int result = 0;  // 0 nothing, 1 name, 2 cell, 3 browse strip
        int part = 0;    // 4 expander, 5 check box
        PropertyGridRow* row = nullptr;
        int column = 0;
    };
    Hit HitTest(int x, int y);
    void OnButtonDown(bool right, int x, int y);
    void OnMouseMove(int x, int y);
    // Scrolls vertically, or horizontally, to the position (clamped).
    void ScrollTo(int position, bool horizontal = false) noexcept;
    // Shows, hides and sets the window's own bars for the content size.
    void UpdateBars() noexcept;

    // The panel controls of modes 1 and 2 (property_grid_panel.cpp).
    void MakePanelControls(PropertyGridRow& row);
    void FillPanelControl(PropertyGridRow& row, const Ko::Variant& value);
    // Unbinds and destroys the row's controls; with children, its subtree's too.
    void UnbindPanel(PropertyGridRow& row, bool children) noexcept;
    void PlacePanelControls();
    LRESULT PanelCommand(int id, UINT code);
    LRESULT PanelNotify(const NMHDR& header);
    void PanelRowChanged(PropertyGridRow& row, bool checkedChanged, bool styleChanged);

    // The header control (grid mode): its items follow the column records,
    // it sits above the rows with PGS_HEADER, and its user's changes come
    // back as notifications (property_grid_header.cpp).
    void SyncHeader();
    void PlaceHeader();
    void WatchHeader();
    LRESULT HeaderNotify(const NMHDR& header, LPARAM record);
    // The header's item messages sent by anyone but the grid: an inserted
    // item gets a fresh column record, a deleted one loses its record, a
    // width set on an item is copied into its record.
    void HeaderItemsChanged(UINT message, WPARAM wParam, LPARAM lParam, LRESULT answer);
    bool syncingHeader = false;
    QWidget* headerLine = nullptr;  // the grid-line pen's line under the header's items
    // With WS_EX_CLIENTEDGE: one-pixel strips in the frame pen's colour along
    // the four edges, above every child (property_grid_view.cpp).
    QWidget* frame[4] = {};
    void PlaceFrame();

    // The in-place editor (property_grid_editors.cpp).
    void MakeEditors();
    void DestroyEditors() noexcept;
    // The date-time picker over the active cell, and its commit.
    void ShowPicker();
    void CommitPicker();
    // The browse command (WM_COMMAND 102, code 0): a path chosen with
    // Ko_BrowseForFiles for the active cell, or the cell under the mouse.
    void Browse();
    // The glyph of the browse strips and the font it is drawn in ("?" in the
    // normal font where neither symbol font exists).
    void BrowseGlyph(QFont& glyphFont, QString& glyph) const;
    void BeginEdit(PropertyGridRow* row, int column, bool show);
    void ShowEditor();
    void ShowList();
    QRect ActiveCellRect() const;
    void ListCommand(int id, UINT code);
    void EndEdit() noexcept;
    void EditorDone(WPARAM key);
    void Spin(bool up);
    int MaxScroll(bool horizontal = false) const noexcept;

    HWND window = nullptr;
    UINT_PTR controlId = 0;
    uint32_t mode = 0;
    std::string windowText;
    HFONT fontHandle = nullptr;
    QFont font;
    int textMarginX = 2;
    int textMarginY = 3;
    int rowHeight = 20;
    int indent = 20;
    int headerHeight = 0;

    HWND edit = nullptr;
    HWND editableList = nullptr;
    HWND list = nullptr;
    HWND picker = nullptr;
    HWND header = nullptr;
    bool headerChecked = false;  // the state of column 0's header check box
    PropertyGridEditFilter* editFilter = nullptr;
    QWidget* editStrip = nullptr;  // the edit's spin or browse strip, a child of its widget
    // Where the mouse was last seen over the grid (client coordinates).
    int mouseX = -1;
    int mouseY = -1;
    PropertyGridRow* activeRow = nullptr;
    int activeColumn = 0;
    bool filling = false;

    std::unique_ptr<PropertyGridRow> root;
    std::vector<PropertyGridColumn> columns;
    PropertyGridRow* selected = nullptr;
    PropertyGridRow* hot = nullptr;
    Ko::Handle<Ko::IPropertySet> attached;
    int scrollY = 0;
    int scrollX = 0;
    int contentWidth = 0;
    int contentHeight = 0;
    int pendingLevel = 0;
    bool someRowHasChildren = false;
    // Set while the grid shows or hides its bars: the resize that follows
    // must not end an edit being opened.
    bool updatingBars = false;

    // Panel control identifiers 1000-1999, the next one handed out last;
    // the rows that own a control by its identifier.
    std::vector<int> freePanelIds;
    std::unordered_map<int, PropertyGridRow*> panelRows;

    std::unordered_map<Ko::PropertyGridRow, PropertyGridRow*> rows;
    std::unordered_map<LPARAM, PropertyGridSearch> searches;
    Ko::PropertyGridRow nextId = 1;

private:
    LRESULT OnGridMessage(UINT message, WPARAM wParam, LPARAM lParam);
    PropertyGridRow* NewRow(PropertyGridRow& parent, Ko::Handle<Ko::IProperty> property) noexcept;
    void ChooseEditor(PropertyGridRow& row);
    PropertyGridRow* AddFromProperty(PropertyGridRow& parent, Ko::IProperty* property);
    LRESULT InsertRow(PropertyGridRow& parent, const Ko::PGITEM& item);
    LRESULT SetItem(PropertyGridRow& row, const Ko::PGITEM& item);
    void GetItem(PropertyGridRow& row, Ko::PGITEM& item);
    LRESULT DeleteRow(PropertyGridRow& parent, LPARAM index);
    void ClearRow(PropertyGridRow& row);
    bool StoreCell(PropertyGridRow& row, size_t slot, const Ko::Variant& value, bool writeThrough, bool unconverted);
    LRESULT SetCell(PropertyGridRow& row, const Ko::PGCELL& cell);
    LRESULT GetCell(PropertyGridRow& row, Ko::PGCELL& cell);
    LRESULT AttachSet(IUnknown* object);
    LRESULT ColumnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyColumn(PropertyGridColumn& column, const Ko::PGCOLUMN& record);
    void Select(PropertyGridRow* row) noexcept;
    void Unregister(PropertyGridRow& row) noexcept;
    void SetDisplayText(PropertyGridRow& row, std::string text);
    bool GetWindowLongPtrOf(DWORD styleBit) const noexcept;
};

// Text of a cell value as the grid shows it (the row supplies its options,
// editor kind and the property's metadata).
// Whether a character typed into the edit of a property of the declared type
// is kept, given the edit's text so far.
bool PropertyGridAcceptsCharacter(uint32_t declaredType, const std::u16string& text, char16_t character);

std::string PropertyGridValueText(const PropertyGridRow& row, const Ko::Variant& value);

// A copy of the property's metadata of that name; Empty when there is none.
Ko::Variant PropertyGridMetadata(Ko::IProperty* property, const char* key);

LRESULT PropertyGridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Vu

// The thumbnail strip: its window, the entry list, the cell grid and its
// scrolling, painting and configuration.
#include "imaging_ui/thumbnail_ctrl.h"

#include <algorithm>
#include <climits>

#include "imaging/image.h"
#include "imaging_ui/thumbnail_button.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/shell_drop.h"
#include "platform/ui/window_map.h"
#include "thumbnail_job.h"
#include "utility/colour_helpers.h"
#include "utility_ui/font_sizes.h"
#include "utility/translator.h"

// Keeps an ordered list of entries and shows part of it through a grid of cell buttons, where a
// cell holds the index of its entry and not the entry itself. Insertions pass through InsertEntry,
// which lets UpdateScrollNeed rebuild the cells when the list outgrows the grid. Setters store
// their value and then repaint, rebuild the grid or do neither, depending on what the value
// affects. Entries may have a load running on a worker, so teardown stops new loads, waits for the
// running ones and only then frees the entries. Animation is paused around layout and painting.
COLORREF COIPThumbnailCtrl::defaultEntryBackgroundColor = GetSysColor(COLOR_BTNFACE);
COLORREF COIPThumbnailCtrl::defaultCaptionColor = RGB(0, 0, 0);
COLORREF COIPThumbnailCtrl::defaultSelectedCaptionColor = RGB(255, 0, 0);

// Columns and rows are raised to at least 1 because the layout and scroll arithmetic divides by
// them; a grid of 0 by -3 becomes 1 by 1.
COIPThumbnailCtrl::COIPThumbnailCtrl(int orientation, int columns, int rows, BOOL fitCaptionPerCell,
                                     int thumbnailSize)
    : fitCaptionPerCell(fitCaptionPerCell),
      pressedFrameColor(GetSysColor(COLOR_HIGHLIGHT)),
      selectedFrameColor(GetSysColor(COLOR_HIGHLIGHT)),
      backgroundColor(GetSysColor(COLOR_BTNFACE)),
      emptyText(OSPTranslate("<No Images>")),
      m_orientation(orientation),
      m_columns(std::max(1, columns)),
      m_rows(std::max(1, rows)),
      m_thumbnailSize(thumbnailSize)
{
    // Program tests find a cell by its entry's keys.
    using qm::platform::ui::WindowMapEntry;
    // The callback captures this and walks m_cells, so the registration must not outlive the
    // control. It reports rectangles in the control's client coordinates.
    qm::platform::ui::RegisterWindowMapSource(this, "thumbnails", [this](std::vector<WindowMapEntry>& out) {
        for (const auto& cell : m_cells) {
            if (!cell || cell->entryIndex < 0 || !cell->GetSafeHwnd() || !cell->IsWindowVisible())
                continue;
            // These defaults, -1 and 0, are reported when the cell's index no longer names an
            // entry.
            int32_t key1 = -1, key2 = 0;
            GetEntryKeys(cell->entryIndex, -1, 0, &key1, &key2);
            CRect r;
            cell->GetWindowRect(&r);
            ScreenToClient(&r);
            CString keys;
            keys.Format("%d %d", key1, key2);
            out.push_back({keys, r, true, IsSelected(cell->entryIndex) != FALSE});
        }
    });
    // Displays here are true colour: the 256-colour palette is never needed.
}

COIPThumbnailCtrl::~COIPThumbnailCtrl()
{
    // This comes first because the registered callback reads the cells and entries that are torn
    // down below.
    qm::platform::ui::UnregisterWindowMapSource(this);
    // Inside a destructor this call reaches this class's own DestroyWindow, which already empties
    // the cells and entries. The calls below then find nothing left; they matter for a control
    // that never had a window.
    if (GetSafeHwnd())
        DestroyWindow();
    // RemoveAllEntries waits for the loaders, so the owned shared image is deleted only after the
    // entries are gone.
    StopAnimation();
    DestroyCells();
    RemoveAllEntries();
    if (m_ownsSharedImage)
        delete m_sharedImage;
}

BOOL COIPThumbnailCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, "", style | WS_CHILD, rect, parent, id))
        return FALSE;
    // SetupWindow is also called from PreSubclassWindow. Once the tooltip window exists a second
    // call returns at once, so either route may come first.
    SetupWindow();
    return TRUE;
}

void COIPThumbnailCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    SetupWindow();
    CRect client;
    GetClientRect(client);
    // With an empty client area there is no room to divide into cells; OnSize lays them out when
    // the window gets a size.
    if (!client.IsRectEmpty())
        LayoutCells();
}

void COIPThumbnailCtrl::SetupWindow()
{
    // The tooltip window doubles as the mark that setup has been done.
    if (m_toolTip.GetSafeHwnd())
        return;
    MapMessage(kOIPThumbnailLoadedMessage, [this](WPARAM, LPARAM value) {
        // The message carries a heap-allocated shared_ptr. Taking it into a unique_ptr frees that
        // holder on leaving the handler, while the job itself lives on as long as someone else
        // shares it.
        std::unique_ptr<std::shared_ptr<OIPThumbnailJob>> carried(
            reinterpret_cast<std::shared_ptr<OIPThumbnailJob>*>(value));
        if (carried)
            OnEntryLoaded(*carried);
        return LRESULT(0);
    });
    MapMessage(WM_DROPFILES, [this](WPARAM drop, LPARAM) {
        OnDropFiles(reinterpret_cast<HDROP>(drop));
        return LRESULT(0);
    });
    if (m_toolTip.Create(this)) {
        m_toolTip.Activate(TRUE);
        // Setting a maximum width is what lets a tooltip break its text at line ends; without it
        // the text stays on one line.
        m_toolTip.SetMaxTipWidth(32767);
        // One tool, id 0, over the whole control; its text is asked for
        // each time it shows.
        const CRect everywhere(0, 0, 32767, 32767);
        m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &everywhere, 0);
    }
}

BOOL COIPThumbnailCtrl::DestroyWindow()
{
    // The order matters: the flags go up before the wait, so that LoadNextVisible queues nothing
    // new while WaitForLoads spins. Cells go before entries, and both go while the window still
    // exists. m_stopping stays set afterwards; Reset clears it.
    StopAnimation();
    m_stopping = TRUE;
    m_loadingSuspended = TRUE;
    WaitForLoads();
    // Loading is already marked as suspended; this call adds the wait for each entry's loader.
    // RemoveAllEntries then finds loading suspended and does not resume it.
    SuspendLoading(TRUE);
    DestroyCells();
    RemoveAllEntries();
    return CWnd::DestroyWindow();
}

BOOL COIPThumbnailCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg && m_toolTip.GetSafeHwnd()) {
        // The tool is the control itself: the cells' mouse messages are
        // handed on in its coordinates.
        MSG relayed = *msg;
        CWnd* from = CWnd::FromHandle(msg->hwnd);
        if (from && from != this && IsChild(from) && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
            // The halves of lParam are signed: a captured mouse left of the cell gives 0xFFFB,
            // which must be read as -5 and not 65531. A point at (5, 5) in a cell placed at (100,
            // 0) is relayed as (105, 5).
            CPoint point(static_cast<SHORT>(LOWORD(msg->lParam)), static_cast<SHORT>(HIWORD(msg->lParam)));
            from->ClientToScreen(&point);
            ScreenToClient(&point);
            relayed.hwnd = GetSafeHwnd();
            relayed.lParam = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        }
        m_toolTip.RelayEvent(&relayed);
    }
    return CWnd::PreTranslateMessage(msg);
}

// --- the entry list ------------------------------------------------------

COIPThumbnailCtrlEntry* COIPThumbnailCtrl::GetEntry(int index)
{
    // An index of -1 is an ordinary input here: it is what FindEntry returns for unknown keys and
    // what an unused cell holds. Callers need only test for null.
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

COIPThumbnailButton* COIPThumbnailCtrl::GetCell(int cell) const
{
    if (cell < 0 || cell >= static_cast<int>(m_cells.size()))
        return nullptr;
    return m_cells[static_cast<size_t>(cell)].get();
}

COIPThumbnailCtrlEntry* COIPThumbnailCtrl::AddEntry(int* index)
{
    return InsertEntry(GetEntryCount(), index);
}

COIPThumbnailCtrlEntry* COIPThumbnailCtrl::InsertEntry(int before, int* index)
{
    // Negative or too large means append: with five entries, -1, 5 and 9 all give position 5,
    // while 2 moves entries 2 to 4 up by one. Cells keep their old indexes until
    // AssignEntriesToCells runs again, at the next paint or scroll.
    const int at = before < 0 || before >= GetEntryCount() ? GetEntryCount() : before;
    COIPThumbnailCtrlEntry* entry = nullptr;
    try {
        // The entry is owned by the local pointer until the insertion succeeds, so running out of
        // memory at either step leaks nothing. The caller then gets null and *index stays
        // untouched.
        auto made = std::make_unique<COIPThumbnailCtrlEntry>(this);
        entry = made.get();
        m_entries.insert(m_entries.begin() + at, std::move(made));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (index)
        *index = at;
    // This may destroy and recreate all the cells, so a cell pointer obtained before an insertion
    // must not be used after it.
    UpdateScrollNeed();
    return entry;
}

template <typename Fill>
int COIPThumbnailCtrl::InsertWith(int index, Fill fill)
{
    // The entry is put into the list first and filled afterwards. The pointer stays good even if
    // the vector grows, because the vector holds pointers to separately allocated entries. The
    // fill runs before this returns, which is why the callers' lambdas may capture their arguments
    // by reference.
    int at = -1;
    COIPThumbnailCtrlEntry* entry = InsertEntry(index, &at);
    if (!entry)
        return -1;
    fill(entry);
    Invalidate(TRUE);
    return at;
}

int COIPThumbnailCtrl::InsertText(int index, const char* caption, int32_t key1, int32_t key2)
{
    return InsertWith(index, [&](COIPThumbnailCtrlEntry* e) { e->SetText(caption, key1, key2); });
}

int COIPThumbnailCtrl::InsertFile(int index, const char* path, const char* caption, int32_t key1, int32_t key2,
                                  BOOL loadNow, int32_t extra)
{
    return InsertWith(index, [&](COIPThumbnailCtrlEntry* e) { e->SetFile(path, caption, key1, key2, loadNow, extra); });
}

int COIPThumbnailCtrl::InsertImages(int index, const std::vector<COIPImage*>* images, const char* caption,
                                    int32_t key1, int32_t key2, BOOL unused, BOOL borrow)
{
    // This check comes before InsertWith so that a null list does not leave an unfilled entry
    // behind.
    if (!images)
        return -1;
    return InsertWith(index,
                      [&](COIPThumbnailCtrlEntry* e) { e->SetImages(images, caption, key1, key2, unused, borrow); });
}

int COIPThumbnailCtrl::InsertImage(int index, COIPImage* image, const char* caption, int32_t key1, int32_t key2,
                                   BOOL loadNow, BOOL borrow)
{
    return InsertWith(index,
                      [&](COIPThumbnailCtrlEntry* e) { e->SetImage(image, caption, key1, key2, loadNow, borrow); });
}

int COIPThumbnailCtrl::InsertPackedDIB(int index, HGLOBAL block, const char* caption, int32_t key1, int32_t key2,
                                       BOOL loadNow)
{
    return InsertWith(index, [&](COIPThumbnailCtrlEntry* e) { e->SetPackedDIB(block, caption, key1, key2, loadNow); });
}

int COIPThumbnailCtrl::InsertCopy(int index, const COIPThumbnailCtrlEntry* entry)
{
    return InsertWith(index, [&](COIPThumbnailCtrlEntry* e) { e->CopyFrom(entry); });
}

int COIPThumbnailCtrl::AppendText(const char* caption, int32_t key1, int32_t key2)
{
    // An index of -1 makes InsertEntry append; the other Append methods rely on the same rule.
    return InsertText(-1, caption, key1, key2);
}

int COIPThumbnailCtrl::AppendFile(const char* path, const char* caption, int32_t key1, int32_t key2, BOOL loadNow,
                                  int32_t extra)
{
    return InsertFile(-1, path, caption, key1, key2, loadNow, extra);
}

int COIPThumbnailCtrl::AppendImages(const std::vector<COIPImage*>* images, const char* caption, int32_t key1,
                                    int32_t key2, BOOL unused, BOOL borrow)
{
    return InsertImages(-1, images, caption, key1, key2, unused, borrow);
}

int COIPThumbnailCtrl::AppendImage(COIPImage* image, const char* caption, int32_t key1, int32_t key2, BOOL loadNow,
                                   BOOL borrow)
{
    return InsertImage(-1, image, caption, key1, key2, loadNow, borrow);
}

int COIPThumbnailCtrl::AppendPackedDIB(HGLOBAL block, const char* caption, int32_t key1, int32_t key2, BOOL loadNow)
{
    return InsertPackedDIB(-1, block, caption, key1, key2, loadNow);
}

int COIPThumbnailCtrl::AppendLentImage(const char* caption, int32_t key1, int32_t key2)
{
    // No image is passed in: the entry gets only its caption and keys, and keys are what LentImage
    // hands to the lender.
    return InsertWith(-1, [&](COIPThumbnailCtrlEntry* e) { e->SetLentImage(caption, key1, key2); });
}

int COIPThumbnailCtrl::AppendCopy(const COIPThumbnailCtrlEntry* entry)
{
    return InsertCopy(-1, entry);
}

int COIPThumbnailCtrl::FindEntry(int32_t key1, int32_t key2)
{
    // Keys need not be unique. The search runs from the front, so the entry with the lowest index
    // wins, and the cost grows with the list.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->key1 == key1 && m_entries[i]->key2 == key2)
            return static_cast<int>(i);
    return -1;
}

COIPThumbnailCtrlEntry* COIPThumbnailCtrl::GetEntryByKeys(int32_t key1, int32_t key2)
{
    return GetEntry(FindEntry(key1, key2));
}

void COIPThumbnailCtrl::RemoveAllEntries()
{
    // Loading is halted so that no worker is still busy with an entry being freed. The earlier
    // state is restored at the end, so a caller that had suspended loading keeps it suspended. The
    // grid and scroll position are left alone; RemoveAll rebuilds them as well.
    const BOOL wasSuspended = m_loadingSuspended;
    SuspendLoading(TRUE);
    // Indexes of -1 make IsLayoutValid false, so lookups by cell find nothing until entries are
    // assigned again.
    for (auto& cell : m_cells)
        cell->entryIndex = -1;
    // From the front, as the list has always been emptied.
    while (!m_entries.empty())
        m_entries.erase(m_entries.begin());
    // Resuming also invalidates the window and looks for the next load.
    if (!wasSuspended)
        SuspendLoading(FALSE);
}

void COIPThumbnailCtrl::RemoveAll()
{
    RemoveAllEntries();
    LayoutCells();
}

void COIPThumbnailCtrl::RemoveEntry(int index)
{
    if (index < 0 || index >= GetEntryCount())
        return;
    // The entry leaves the list before it is destroyed, so during the wait for its loader no
    // search can find it by index or keys.
    std::unique_ptr<COIPThumbnailCtrlEntry> removed = std::move(m_entries[static_cast<size_t>(index)]);
    m_entries.erase(m_entries.begin() + index);
    // Only indexes past the new end are cleared. Removing entry 1 of five leaves four, so a cell
    // holding 4 becomes unused, while cells holding 1 to 3 now name the entries that moved down.
    for (auto& cell : m_cells)
        if (cell->entryIndex >= GetEntryCount())
            cell->entryIndex = -1;
    removed.reset();  // waits for its loader
    if (m_rangeAnchor >= GetEntryCount())
        m_rangeAnchor = -1;
    // When the remaining entries fit the grid, this drops the scroll bar and rebuilds the cells.
    UpdateScrollNeed();
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COIPThumbnailCtrl::RemoveEntryByKeys(int32_t key1, int32_t key2)
{
    // Unknown keys give -1, which RemoveEntry ignores.
    RemoveEntry(FindEntry(key1, key2));
}

// --- entry fields ----------------------------------------------------------

void COIPThumbnailCtrl::SetEntryKeys(int index, int32_t key1, int32_t key2)
{
    // Duplicates are not checked: an entry given the keys of one earlier in the list can no longer
    // be reached by keys.
    if (COIPThumbnailCtrlEntry* entry = GetEntry(index)) {
        entry->key1 = key1;
        entry->key2 = key2;
    }
}

void COIPThumbnailCtrl::GetEntryKeys(int index, int32_t default1, int32_t default2, int32_t* key1, int32_t* key2)
{
    // The defaults let a caller tell a missing entry from a real one, and either output pointer
    // may be null.
    const COIPThumbnailCtrlEntry* entry = GetEntry(index);
    if (key1)
        *key1 = entry ? entry->key1 : default1;
    if (key2)
        *key2 = entry ? entry->key2 : default2;
}

void COIPThumbnailCtrl::SetEntryText(int index, const char* text)
{
    // Null becomes an empty string. Unlike SetEntryCaption, this does not repaint.
    if (COIPThumbnailCtrlEntry* entry = GetEntry(index))
        entry->text = text ? text : "";
}

CString COIPThumbnailCtrl::GetEntryText(int index)
{
    const COIPThumbnailCtrlEntry* entry = GetEntry(index);
    // An empty result can mean either a bad index or an entry with no text; GetEntryPath and
    // GetEntryCaption behave alike.
    return entry ? entry->text : CString();
}

CString COIPThumbnailCtrl::GetEntryPath(int index)
{
    const COIPThumbnailCtrlEntry* entry = GetEntry(index);
    return entry ? entry->path : CString();
}

CString COIPThumbnailCtrl::GetEntryCaption(int index)
{
    const COIPThumbnailCtrlEntry* entry = GetEntry(index);
    return entry ? entry->caption : CString();
}

void COIPThumbnailCtrl::SetEntryCaption(int index, const char* caption)
{
    COIPThumbnailCtrlEntry* entry = GetEntry(index);
    if (!entry)
        return;
    entry->caption = caption ? caption : "";
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COIPThumbnailCtrl::SetEntryBackgroundColor(int index, COLORREF color)
{
    if (COIPThumbnailCtrlEntry* entry = GetEntry(index)) {
        entry->backgroundColor = color;
        RepaintEntryCell(index, FALSE);
    }
}

void COIPThumbnailCtrl::SetEntryCaptionColor(int index, COLORREF color)
{
    if (COIPThumbnailCtrlEntry* entry = GetEntry(index)) {
        entry->captionColor = color;
        RepaintEntryCell(index, FALSE);
    }
}

void COIPThumbnailCtrl::SetEntrySelectedCaptionColor(int index, COLORREF color)
{
    if (COIPThumbnailCtrlEntry* entry = GetEntry(index)) {
        entry->selectedCaptionColor = color;
        RepaintEntryCell(index, FALSE);
    }
}

void COIPThumbnailCtrl::SetDefaultEntryBackgroundColor(COLORREF color)
{
    // The three defaults are static and so shared by all the strips in the process. Setting one
    // repaints nothing.
    defaultEntryBackgroundColor = color;
}

void COIPThumbnailCtrl::SetDefaultCaptionColor(COLORREF color)
{
    defaultCaptionColor = color;
}

void COIPThumbnailCtrl::SetDefaultSelectedCaptionColor(COLORREF color)
{
    defaultSelectedCaptionColor = color;
}

void COIPThumbnailCtrl::RepaintEntryCell(int index, BOOL erase)
{
    int cell = -1;
    // An entry scrolled out of view has no cell, so nothing is repainted and its stored value
    // shows when it comes into view.
    if (GetSafeHwnd() && FindCell(index, &cell))
        m_cells[static_cast<size_t>(cell)]->Invalidate(erase);
}

// --- configuration ---------------------------------------------------------

namespace {
void RepaintWithErase(CWnd* window)
{
    if (window->GetSafeHwnd())
        window->Invalidate(TRUE);
}
}  // namespace

void COIPThumbnailCtrl::SetSharedImage(COIPImage* image, BOOL owned)
{
    // Passing the current image again must not delete it; such a call changes only who owns it.
    if (m_ownsSharedImage && m_sharedImage != image)
        delete m_sharedImage;
    m_sharedImage = image;
    m_ownsSharedImage = owned;
}

void COIPThumbnailCtrl::UseGrayPalette()
{
    // True-colour displays need no palette: none is built.
    m_palette.reset();
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetMaxCaptionLength(UINT length)
{
    maxCaptionLength = length;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetOrientation(int orientation)
{
    // The value 1 fills row by row and scrolls vertically; other values fill column by column and
    // scroll horizontally. The rebuild also returns the strip to its start.
    m_orientation = orientation;
    LayoutCells();
}

void COIPThumbnailCtrl::SetGrid(int columns, int rows)
{
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    LayoutCells();
}

namespace {
int ThumbnailSideFor(int width, int height)
{
    // The result is half the longer side but never below 128: 600 by 400 gives 300, while 256 and
    // 200 both give 128.
    const int longer = std::max(width, height);
    return longer >= 256 ? longer / 2 : 128;
}
}  // namespace

int COIPThumbnailCtrl::SetThumbnailSizeFromRect(int left, int top, int right, int bottom)
{
    // Normalizing accepts corners given in either order. A rectangle without area gives 256,
    // bypassing the halving.
    CRect rect(left, top, right, bottom);
    rect.NormalizeRect();
    m_thumbnailSize = rect.IsRectEmpty() ? 256 : ThumbnailSideFor(rect.Width(), rect.Height());
    return m_thumbnailSize;
}

void COIPThumbnailCtrl::SetThumbnailSizeFromClient()
{
    if (!GetSafeHwnd() || m_columns == 0 || m_rows == 0) {
        m_thumbnailSize = 256;
        return;
    }
    CRect client;
    GetClientRect(client);
    // A client area without size, as when minimized, leaves the previous thumbnail size in place.
    if (client.IsRectEmpty())
        return;
    // Ten pixels per cell are set aside before the size is derived. An 800 by 600 client with two
    // columns and one row gives 390 by 590, so the side becomes 295. The result is only stored; no
    // layout or repaint follows.
    const int width = std::max(0, client.Width() / m_columns - 10);
    const int height = std::max(0, client.Height() / m_rows - 10);
    m_thumbnailSize = ThumbnailSideFor(width, height);
}

void COIPThumbnailCtrl::SetFitCaptionPerCell(BOOL fit)
{
    fitCaptionPerCell = fit;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetMaxCaptionSize(int size)
{
    maxCaptionSize = size;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetCaptionFontIndirect(const LOGFONT* font)
{
    if (!font)
        return;
    auto made = std::make_unique<CFont>();
    // If the font cannot be created, the previous one stays in use and the new object is freed
    // here. On success ownership passes to SetCaptionFont.
    if (made->CreateFontIndirect(font))
        SetCaptionFont(made.release());
}

void COIPThumbnailCtrl::SetCaptionFont(CFont* font)
{
    // The control takes ownership, so the font must be heap-allocated and the caller must not
    // delete it. Null drops the current font, and ComputeCommonCaptionSize may then work out a
    // common size again.
    m_captionFont.reset(font);
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetToolTipCallbackEx(OIPThumbnailToolTipCallbackEx callback, uintptr_t context)
{
    m_toolTipCallbackEx = callback;
    m_toolTipContext = context;
}

void COIPThumbnailCtrl::SetImageLender(OIPThumbnailImageLender lender, uintptr_t context)
{
    // The context is kept as given and passed back on each call, so whatever it refers to must
    // stay valid until the lender is replaced.
    m_imageLender = lender;
    m_imageLenderContext = context;
}

COIPImage* COIPThumbnailCtrl::LentImage(int32_t key1, int32_t key2) const
{
    return m_imageLender ? m_imageLender(m_imageLenderContext, key1, key2) : nullptr;
}

void COIPThumbnailCtrl::SetShowEmptyText(BOOL show)
{
    showEmptyText = show;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetEmptyText(const char* text)
{
    emptyText = text ? text : "";
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetCellBorder3D(BOOL border)
{
    cellBorder3D = border;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetThemedCells(BOOL themed)
{
    themedCells = themed;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetBackgroundColor(COLORREF color)
{
    backgroundColor = color;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetFrameColors(COLORREF selected, COLORREF pressed)
{
    selectedFrameColor = selected;
    pressedFrameColor = pressed;
    RepaintWithErase(this);
}

void COIPThumbnailCtrl::SetCheckBoxes(BOOL show)
{
    checkBoxes = show;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPThumbnailCtrl::AddDropWindow(HWND window)
{
    m_dropTargets.Register(window);
}

void COIPThumbnailCtrl::SetAcceptFiles(BOOL accept)
{
    // This needs an existing window. It makes Windows send WM_DROPFILES, which SetupWindow routes
    // to OnDropFiles.
    DragAcceptFiles(GetSafeHwnd(), accept);
}

// --- animation -------------------------------------------------------------

void COIPThumbnailCtrl::StartAnimation()
{
    // Stopping first lets a changed interval take effect. The interval is raised to at least 1
    // millisecond.
    m_animationTimer.Stop();
    m_animationTimer.Start(this, static_cast<UINT>(std::max(1, m_animationInterval)));
    m_animationWasRunning = TRUE;
}

void COIPThumbnailCtrl::StopAnimation()
{
    // Clearing the flag makes this a lasting stop: a later ResumeAnimation does nothing, unlike
    // after PauseAnimation.
    m_animationWasRunning = FALSE;
    m_animationTimer.Stop();
}

void COIPThumbnailCtrl::PauseAnimation()
{
    // Pause and resume do not nest: a second pause finds the timer stopped and records FALSE, so
    // neither resume would restart it.
    m_animationWasRunning = m_animationTimer.IsRunning();
    m_animationTimer.Stop();
}

void COIPThumbnailCtrl::ResumeAnimation()
{
    if (m_animationWasRunning)
        m_animationTimer.Start(this, static_cast<UINT>(std::max(1, m_animationInterval)));
}

void COIPThumbnailCtrl::OnTimer(UINT_PTR id)
{
    // One timer drives the whole grid, so the cells animate in step.
    if (m_animationTimer.IsTimerID(id))
        for (auto& cell : m_cells)
            cell->Animate();
    CWnd::OnTimer(id);
}

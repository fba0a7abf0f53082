#include "plotwright/font_combo_box.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/ui/font_enumeration.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/window_class.h"

namespace {

constexpr UINT kBoxWants = DLGC_WANTARROWS | DLGC_WANTCHARS;

CPoint PointOf(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// A point of one window in another's client coordinates.
CPoint Between(CWnd& from, CWnd& to, CPoint point)
{
    from.ClientToScreen(&point);
    to.ScreenToClient(&point);
    return point;
}

struct Collecting {
    std::vector<tagOCTRLPFontEntry>* entries;
    uint32_t mask;
};

int CollectFace(const LOGFONT* font, const TEXTMETRIC*, DWORD fontType, LPARAM lParam)
{
    auto* collecting = reinterpret_cast<Collecting*>(lParam);
    if ((fontType & collecting->mask) == 0)
        return 1;
    for (const tagOCTRLPFontEntry& entry : *collecting->entries)
        if (std::strcmp(entry.font.lfFaceName, font->lfFaceName) == 0)
            return 1;  // the same face again, for another character set
    tagOCTRLPFontEntry entry{};
    entry.font = *font;
    entry.fontType = fontType;
    collecting->entries->push_back(entry);
    return 1;
}

// The text height of "W" in a device context's current font.
int LetterHeight(CDC& dc) { return dc.GetTextExtent("W", 1).cy; }

}  // namespace

// ---- the edit ----

LRESULT COCTRLPFCBEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (box) {
        switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE || wParam == VK_UP || wParam == VK_DOWN) {
                box->HandleKey(static_cast<UINT>(wParam));
                return 0;
            }
            break;
        case WM_SETFOCUS:
            box->SetFocus();
            return 0;
        case WM_LBUTTONDOWN:
            box->ClickAt(Between(*this, *box, PointOf(lParam)));
            return 0;
        case WM_GETDLGCODE:
            return kBoxWants;
        default:
            break;
        }
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---- the list ----

BOOL COCTRLPFCBList::Create(const RECT& rect, COCTRLPFontComboBox* owner)
{
    box = owner;
    const LPCTSTR className = OWPRegisterWindowClass("COCTRLPFCBList", CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr);
    return CreateEx(0, className, "", WS_CHILD | WS_BORDER | SS_NOTIFY, rect, owner, kId);
}

int COCTRLPFCBList::RowAt(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (box->IsScrollBarShown())
        client.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (!client.PtInRect(point) || box->m_itemHeight <= 0)
        return -1;
    const int row = topIndex + point.y / box->m_itemHeight;
    return row < box->GetCount() ? row : -1;
}

void COCTRLPFCBList::OnPaint()
{
    CPaintDC dc(this);
    box->PaintList(dc);
}

void COCTRLPFCBList::OnMouseMove(UINT, CPoint point)
{
    const int row = RowAt(point);
    if (row == hoverIndex)
        return;
    hoverIndex = row;
    Invalidate(FALSE);
}

void COCTRLPFCBList::OnLButtonDown(UINT, CPoint point)
{
    const int row = RowAt(point);
    if (row < 0)
        return;
    box->CloseList();
    box->Select(row);
    ReleaseCapture();
}

void COCTRLPFCBList::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    const int visible = box->m_visibleItems;
    int top = topIndex;
    switch (code) {
    case SB_LINEUP:
        --top;
        break;
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_PAGEUP:
        top -= visible;
        break;
    case SB_PAGEDOWN:
        top += visible;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        top = static_cast<int>(position);
        break;
    default:
        return;
    }
    top = std::clamp(top, 0, std::max(0, box->GetCount() - visible));
    if (top == topIndex)
        return;
    topIndex = top;
    box->m_scrollBar.SetScrollPos(topIndex);
    Invalidate(FALSE);
}

// ---- the scroll bar ----

LRESULT COCTRLPFCBScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (box && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN)) {
        const CPoint point = PointOf(lParam);
        const CPoint inBox = Between(*this, *box, point);
        const CPoint inList = Between(*this, box->List(), point);
        CRect client;
        GetClientRect(&client);
        const bool inside = client.PtInRect(point) != FALSE;
        // Outside its own strip the bar holds the capture for the box and
        // the list, which get the event in their own coordinates.
        if (!inside) {
            if (message == WM_MOUSEMOVE) {
                box->OnMouseMove(static_cast<UINT>(wParam), inBox);
                box->List().OnMouseMove(static_cast<UINT>(wParam), inList);
            } else {
                box->OnLButtonDown(static_cast<UINT>(wParam), inBox);
            }
            return 0;
        }
    }
    return CScrollBar::WindowProc(message, wParam, lParam);
}

// ---- the box ----

COCTRLPFontComboBox::COCTRLPFontComboBox()
{
    m_edit.box = this;
    m_list.box = this;
    m_scrollBar.box = this;
}

COCTRLPFontComboBox::~COCTRLPFontComboBox() = default;

BOOL COCTRLPFontComboBox::Create(const RECT& rect, CWnd* parent, UINT id)
{
    const LPCTSTR className =
        OWPRegisterWindowClass("COCTRLPFontComboBox", CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr);
    return CreateEx(0, className, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, rect, parent, id);
}

BOOL COCTRLPFontComboBox::Initialize()
{
    if (m_initialised)
        return TRUE;
    if (!GetSafeHwnd())
        return FALSE;
    if (!m_edit.Create(WS_CHILD | ES_AUTOHSCROLL | ES_READONLY, CRect(0, 0, 10, 10), this, COCTRLPFCBEdit::kId) ||
        !m_list.Create(CRect(0, 0, 10, 10), this) ||
        !m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 10, 10), &m_list, COCTRLPFCBScrollBar::kId))
        return FALSE;
    if (CFont* font = GetFont())
        m_edit.SetFont(font);
    Layout();
    if (!FillFonts())
        return FALSE;
    m_initialised = TRUE;
    return TRUE;
}

BOOL COCTRLPFontComboBox::FillFonts()
{
    m_filling = TRUE;
    m_edit.ShowWindow(SW_SHOW);
    LOGFONT pattern{};
    if (CFont* font = GetFont())
        font->GetLogFont(&pattern);
    pattern.lfCharSet = DEFAULT_CHARSET;
    pattern.lfPitchAndFamily = 0;
    pattern.lfFaceName[0] = '\0';
    std::vector<tagOCTRLPFontEntry> collected;
    Collecting collecting{&collected, fontTypeMask};
    {
        CClientDC dc(this);
        EnumFontFamiliesEx(dc.GetSafeHdc(), &pattern, CollectFace, reinterpret_cast<LPARAM>(&collecting), 0);
    }
    for (tagOCTRLPFontEntry& entry : collected) {
        entry.font.lfHeight = m_itemFontHeight;
        entry.font.lfWidth = 0;
    }
    // strcmp orders by unsigned bytes.
    std::sort(collected.begin(), collected.end(), [](const tagOCTRLPFontEntry& a, const tagOCTRLPFontEntry& b) {
        return std::strcmp(a.font.lfFaceName, b.font.lfFaceName) < 0;
    });
    m_entries = std::move(collected);
    m_selected = -1;
    m_list.topIndex = 0;
    m_list.hoverIndex = -1;
    m_edit.SetWindowText("");
    m_filling = FALSE;
    Layout();
    UpdateScrollBar();
    Invalidate(FALSE);
    return TRUE;
}

void COCTRLPFontComboBox::SetItemFontSize(int points)
{
    {
        CClientDC dc(this);
        m_itemFontHeight = MulDiv(points, dc.GetDeviceCaps(LOGPIXELSY), 72);
    }
    for (tagOCTRLPFontEntry& entry : m_entries)
        entry.font.lfHeight = m_itemFontHeight;
    Layout();
    Invalidate(FALSE);
}

BOOL COCTRLPFontComboBox::Select(int index)
{
    if (index < -1 || index >= GetCount())
        return FALSE;
    m_selected = index;
    if (m_edit.GetSafeHwnd()) {
        m_edit.SetWindowText(index >= 0 ? m_entries[static_cast<size_t>(index)].font.lfFaceName : "");
        m_edit.SetSel(0, -1);
    }
    Invalidate(FALSE);
    return TRUE;
}

BOOL COCTRLPFontComboBox::SelectFace(const char* name)
{
    if (m_entries.empty() || name == nullptr)
        return FALSE;
    for (int i = 0; i < GetCount(); ++i)
        if (strcasecmp(m_entries[static_cast<size_t>(i)].font.lfFaceName, name) == 0)
            return Select(i);
    return FALSE;
}

CString COCTRLPFontComboBox::GetSelectedFace() const
{
    if (m_selected < 0 || m_selected >= GetCount())
        return CString();
    return CString(m_entries[static_cast<size_t>(m_selected)].font.lfFaceName);
}

BOOL COCTRLPFontComboBox::IsScrollBarShown() const
{
    return m_scrollBar.GetSafeHwnd() && m_visibleItems < GetCount();
}

int COCTRLPFontComboBox::ScrollExtra(int track, int visible, int count)
{
    // Only a track longer than 30 pixels: at exactly 30 the term divides by
    // zero, and a shorter one has no room for a 30-pixel thumb anyway.
    if (track <= 30 || visible <= 0)
        return 0;
    const int pages = (count - 1) / visible;
    if (pages <= 0 || track / pages >= 30)
        return 0;
    return (track * visible - 30 * count - 30) / (30 - track);
}

void COCTRLPFontComboBox::UpdateScrollBar()
{
    if (!m_list.GetSafeHwnd() || !m_scrollBar.GetSafeHwnd())
        return;
    CRect client;
    m_list.GetClientRect(&client);
    // The arrows of a vertical bar are as tall as the bar is wide.
    const int track = client.Height() - 2 * GetSystemMetrics(SM_CXVSCROLL);
    const int extra = ScrollExtra(track, m_visibleItems, GetCount());
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, GetCount() + extra - 1);
    info.nPage = static_cast<UINT>(std::max(0, m_visibleItems + extra));
    info.nPos = m_list.topIndex;
    m_scrollBar.SetScrollInfo(&info, TRUE);
}

CRect COCTRLPFontComboBox::ParentClientOfBox(CRect& boxInParent)
{
    CRect parentClient(0, 0, 1 << 20, 1 << 20);
    GetWindowRect(&boxInParent);
    if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&boxInParent);
        parent->GetClientRect(&parentClient);
    }
    return parentClient;
}

void COCTRLPFontComboBox::Layout()
{
    if (!GetSafeHwnd())
        return;
    int letter = 0;
    {
        CClientDC dc(this);
        CFont* font = GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        letter = LetterHeight(dc);
        for (const tagOCTRLPFontEntry& entry : m_entries) {
            LOGFONT shape = entry.font;
            shape.lfHeight = m_itemFontHeight;
            shape.lfWidth = 0;
            shape.lfWeight = FW_DONTCARE;
            CFont itemFont;
            if (!itemFont.CreateFontIndirect(&shape))
                continue;
            CFont* before = dc.SelectObject(&itemFont);
            m_itemHeight = std::max(m_itemHeight, LetterHeight(dc) + 2);
            dc.SelectObject(before);
        }
        if (old)
            dc.SelectObject(old);
    }
    m_visibleItems = std::min(GetCount(), kMaximumVisibleItems);
    m_closedHeight = letter + kExtraHeight;
    if (!m_dropped) {
        CRect client;
        GetClientRect(&client);
        m_closedWidth = client.Width();
    }
    CRect boxInParent;
    const CRect parentClient = ParentClientOfBox(boxInParent);
    for (;;) {
        m_listHeight = m_visibleItems * m_itemHeight + (m_visibleItems > 0 ? 2 : 0);
        m_droppedWidth = std::max(listWidthOverride >= 0 ? listWidthOverride : m_closedWidth, m_closedWidth);
        m_droppedWidth = std::min(m_droppedWidth, static_cast<int>(parentClient.right - boxInParent.left));
        m_droppedHeight = m_closedHeight + m_listHeight + 2;
        // Fewer rows while the open box would pass the parent's bottom, but
        // never fewer than none: an empty list that does not fit stays empty.
        if (boxInParent.top + m_droppedHeight <= parentClient.bottom || m_visibleItems == 0)
            break;
        --m_visibleItems;
    }
    ResizeBox();
    m_buttonRect = CRect(m_closedWidth - kButtonWidth, 2, m_closedWidth - 2, m_closedHeight - 4);
    if (m_edit.GetSafeHwnd()) {
        if (CFont* font = GetFont())
            m_edit.SetFont(font, FALSE);
        m_edit.MoveWindow(5, 3, std::max(0, static_cast<int>(m_buttonRect.left) - 3 - 5),
                          std::max(0, m_closedHeight - 6), TRUE);
    }
    m_listRect = CRect(0, m_closedHeight + 1, m_droppedWidth, m_closedHeight + 1 + m_listHeight);
    if (m_list.GetSafeHwnd()) {
        m_list.MoveWindow(m_listRect, TRUE);
        CRect listClient;
        m_list.GetClientRect(&listClient);
        const int width = GetSystemMetrics(SM_CXVSCROLL);
        m_scrollBar.MoveWindow(listClient.Width() - width, 0, width, listClient.Height(), TRUE);
        UpdateScrollBar();
        m_scrollBar.ShowWindow(m_visibleItems < GetCount() ? SW_SHOW : SW_HIDE);
    }
}

void COCTRLPFontComboBox::ResizeBox()
{
    const int width = m_dropped ? m_droppedWidth : m_closedWidth;
    const int height = m_dropped ? m_droppedHeight : m_closedHeight;
    CRect window;
    GetWindowRect(&window);
    if (window.Width() != width || window.Height() != height)
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COCTRLPFontComboBox::ShowList(BOOL open)
{
    m_dropped = open;
    ResizeBox();
    if (!open) {
        m_list.ShowWindow(SW_HIDE);
        UpdateWindow();
        return;
    }
    Layout();
    m_list.ShowWindow(SW_SHOW);
    m_list.hoverIndex = -1;
    int top = 0;
    if (m_selected >= 0)
        top = std::max(0, std::min(m_selected, GetCount() - m_visibleItems));
    m_list.topIndex = top;
    UpdateScrollBar();
    m_scrollBar.ShowWindow(m_visibleItems < GetCount() ? SW_SHOW : SW_HIDE);
    m_list.Invalidate(FALSE);
    // One repaint once the resize has been shown.
    SetTimer(kRepaintTimer, 1);
}

void COCTRLPFontComboBox::CloseList()
{
    if (!m_dropped)
        return;
    ShowList(FALSE);
    Invalidate(FALSE);
    ReleaseCapture();
}

void COCTRLPFontComboBox::HandleKey(UINT key)
{
    if (key == VK_ESCAPE) {
        CloseList();
        return;
    }
    if (key != VK_UP && key != VK_DOWN)
        return;
    int next = key == VK_DOWN ? (m_selected < 0 ? 0 : m_selected + 1) : m_selected - 1;
    if (next < 0)
        return;
    next = std::min(next, GetCount() - 1);
    if (next >= 0 && next != m_selected)
        Select(next);
}

void COCTRLPFontComboBox::ClickAt(CPoint point) { OnLButtonDown(0, point); }

void COCTRLPFontComboBox::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    if (m_buttonState != 0)
        return;
    if (m_buttonRect.PtInRect(point)) {
        SetCapture();
        m_buttonState = 1;
        ShowList(!m_dropped);
        Invalidate(FALSE);
        return;
    }
    if (point.y < m_closedHeight) {
        const BOOL open = !m_dropped;
        if (open)
            SetCapture();
        else
            ReleaseCapture();
        m_buttonState = 0;
        ShowList(open);
        Invalidate(FALSE);
        return;
    }
    if (m_dropped && !m_listRect.PtInRect(point)) {
        CloseList();
        return;
    }
    if (m_dropped)
        m_list.OnLButtonDown(0, Between(*this, m_list, point));
}

void COCTRLPFontComboBox::OnMouseMove(UINT, CPoint point)
{
    const BOOL onButton = m_buttonRect.PtInRect(point);
    if (m_buttonState == 1 && !onButton) {
        m_buttonState = 2;
        Invalidate(FALSE);
    } else if (m_buttonState == 2 && onButton) {
        m_buttonState = 1;
        Invalidate(FALSE);
    } else if (m_buttonState == 0 && m_dropped && m_listRect.PtInRect(point)) {
        m_list.OnMouseMove(0, Between(*this, m_list, point));
    }
}

void COCTRLPFontComboBox::OnLButtonUp(UINT, CPoint)
{
    if (m_buttonState == 0)
        return;
    m_buttonState = 0;
    if (!m_dropped)
        ReleaseCapture();
    Invalidate(FALSE);
}

void COCTRLPFontComboBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_ESCAPE || key == VK_UP || key == VK_DOWN) {
        HandleKey(key);
        return;
    }
    CStatic::OnKeyDown(key, repeat, flags);
}

void COCTRLPFontComboBox::OnSetFocus(CWnd*) { Invalidate(FALSE); }

void COCTRLPFontComboBox::OnKillFocus(CWnd*) { Invalidate(FALSE); }

void COCTRLPFontComboBox::OnTimer(UINT_PTR id)
{
    if (id != kRepaintTimer)
        return;
    KillTimer(kRepaintTimer);
    Invalidate(FALSE);
}

LRESULT COCTRLPFontComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return kBoxWants | (m_dropped ? DLGC_WANTALLKEYS : 0);
    return CStatic::WindowProc(message, wParam, lParam);
}

void COCTRLPFontComboBox::OnPaint()
{
    CPaintDC dc(this);
    if (m_filling && !m_initialised)
        return;
    PaintBox(dc);
}

void COCTRLPFontComboBox::PaintBox(CDC& dc)
{
    const CRect closed(0, 0, m_closedWidth, m_closedHeight);
    dc.FillSolidRect(&closed, GetSysColor(COLOR_WINDOW));
    dc.Draw3dRect(&closed, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (m_dropped) {
        dc.SaveDC();
        dc.ExcludeClipRect(&m_listRect);
        dc.FillSolidRect(0, m_closedHeight, m_closedWidth, m_listHeight + 2, GetSysColor(COLOR_BTNFACE));
        dc.RestoreDC(-1);
    }
    const CRect button = m_buttonRect;
    dc.FillSolidRect(&button, GetSysColor(COLOR_BTNFACE));
    const bool pressed = m_buttonState == 1;
    if (pressed)
        dc.Draw3dRect(&button, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        dc.Draw3dRect(&button, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    const COLORREF glyph = GetSysColor(COLOR_BTNTEXT);
    const int shift = pressed ? 1 : 0;
    const int x0 = button.left + (button.Width() - 7) / 2 + shift;
    const int y0 = button.top + (button.Height() - 6) / 2 + shift;
    for (int row : {0, 1, 3})
        dc.FillSolidRect(x0, y0 + row, 7, 1, glyph);
    dc.FillSolidRect(x0 + 1, y0 + 4, 5, 1, glyph);
    dc.FillSolidRect(x0 + 2, y0 + 5, 3, 1, glyph);
    dc.FillSolidRect(x0 + 3, y0 + 6, 1, 1, glyph);
    if (GetFocus() == this && !m_dropped) {
        const CRect focus(2, 2, button.left - 2, m_closedHeight - 2);
        dc.DrawFocusRect(&focus);
    }
    if (m_edit.GetSafeHwnd())
        m_edit.Invalidate(FALSE);
    if (m_dropped && m_list.GetSafeHwnd())
        m_list.Invalidate(FALSE);
}

void COCTRLPFontComboBox::PaintList(CDC& dc)
{
    CRect client;
    m_list.GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    const int width = client.Width() - (IsScrollBarShown() ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
        return;
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    memory.SetBkMode(TRANSPARENT);
    for (int row = 0; row < m_visibleItems; ++row) {
        const int index = m_list.topIndex + row;
        if (index >= GetCount())
            break;
        CRect rect(0, row * m_itemHeight, width, (row + 1) * m_itemHeight);
        const bool hover = index == m_list.hoverIndex;
        memory.FillSolidRect(&rect, GetSysColor(hover ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        memory.SetTextColor(GetSysColor(hover ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        CFont face;
        CFont* oldFont = nullptr;
        if (face.CreateFontIndirect(&m_entries[static_cast<size_t>(index)].font))
            oldFont = memory.SelectObject(&face);
        rect.left += 4;
        memory.DrawText(m_entries[static_cast<size_t>(index)].font.lfFaceName, -1, &rect,
                        DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (oldFont)
            memory.SelectObject(oldFont);
    }
    dc.BitBlt(0, 0, width, client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(oldBitmap);
}

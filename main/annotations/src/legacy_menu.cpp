/*
 * Builds and runs popup menus for pen size, watermark level, colour and fill, and returns the
 * chosen item's value, or -1 when nothing is chosen. One table ties each command id to its text,
 * value and look; the Show methods pick ids from it, and Run tracks the menu and turns the id back
 * into a value. Swatch and thickness items are owner-drawn, so the owner window must pass its
 * messages to RouteLegacyMenuMessage while a menu is open. That function works through the single
 * object from TheLegacyMenu.
 */
#include "annotations/legacy_menu.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/color_dialog.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility/translator.h"

namespace {

// Text items are ordinary strings that Windows draws; the other two looks are added as owner-drawn
// items.
enum class Look { Swatch, Thickness, Text };

// value is what the menu returns. For a swatch it is also the COLORREF to paint, with red in the
// low byte (0x0000FF is red), and for a thickness it is the line width in pixels.
struct StyleItem {
    UINT id;
    const char* text;
    int value;
    Look look;
};

constexpr UINT kCustomColor = 32046;

// Ids must be unique, since Find stops at the first match. The runs 32018-32026, 32027-32030,
// 32240-32242 and 32243-32245 are walked by loops and must stay unbroken. Black has the value 0,
// so callers must test for -1 and not for zero.
constexpr StyleItem kItems[] = {
    {32018, "&Red", 0x0000FF, Look::Swatch},
    {32019, "&Green", 0x00FF00, Look::Swatch},
    {32020, "&Blue", 0xFF0000, Look::Swatch},
    {32021, "&Yellow", 0x00FFFF, Look::Swatch},
    {32022, "&Magenta", 0xFF00FF, Look::Swatch},
    {32023, "&Cyan", 0xFFFF00, Look::Swatch},
    {32024, "Dark Re&d", 0x000080, Look::Swatch},
    {32025, "Dark Gree&n", 0x008000, Look::Swatch},
    {32026, "Dark Bl&ue", 0x800000, Look::Swatch},
    {32027, "&Very Dark Gray", 0x404040, Look::Swatch},
    {32028, "&Dark Gray", 0x808080, Look::Swatch},
    {32029, "&Gray", 0xC0C0C0, Look::Swatch},
    {32030, "&Light Gray", 0xE1E1E1, Look::Swatch},
    {32047, "&White", 0xFFFFFF, Look::Swatch},
    {32048, "Blac&k", 0x000000, Look::Swatch},
    {kCustomColor, "Custom ...", -1, Look::Text},
    {32246, "&No Fill", kLegacyMenuNoFill, Look::Text},
    {32247, "&Fill", kLegacyMenuFill, Look::Text},
    {32031, "&1 Pixel", 1, Look::Thickness},
    {32032, "&2 Pixels", 2, Look::Thickness},
    {32033, "&3 Pixels", 3, Look::Thickness},
    {32034, "&4 Pixels", 4, Look::Thickness},
    {32036, "&5 Pixels", 5, Look::Thickness},
    {32037, "&7 Pixels", 7, Look::Thickness},
    {32038, "&10 Pixels", 10, Look::Thickness},
    {32039, "15 Pixels", 15, Look::Thickness},
    {32040, "20 Pixels", 20, Look::Thickness},
    {32041, "25 Pixels", 25, Look::Thickness},
    {32042, "30 Pixels", 30, Look::Thickness},
    {32043, "40 Pixels", 40, Look::Thickness},
    {32044, "50 Pixels", 50, Look::Thickness},
    {32045, "100 Pixels", 100, Look::Thickness},
    {32240, "Watermark &75%", 75, Look::Text},
    {32241, "Watermark &50%", 50, Look::Text},
    {32242, "Watermark &25%", 25, Look::Text},
    {32243, "Watermark -25%", -25, Look::Text},
    {32244, "Watermark -50%", -50, Look::Text},
    {32245, "Watermark -75%", -75, Look::Text},
};

const StyleItem* Find(UINT id)
{
    const auto* it = std::find_if(std::begin(kItems), std::end(kItems), [id](const StyleItem& i) { return i.id == id; });
    return it == std::end(kItems) ? nullptr : it;
}

// The owner-drawn ids: swatches and thickness samples.
const StyleItem* FindDrawn(int controlId)
{
    // A negative id is turned away before the cast, which would make it a large unsigned number.
    const StyleItem* item = controlId >= 0 ? Find(static_cast<UINT>(controlId)) : nullptr;
    return item && item->look != Look::Text ? item : nullptr;
}

// Draws disabled text: a highlight copy first, then a shadow copy one pixel up and to the left,
// which must come second to lie on top. The shadow sits at the same (3, 2) offset as enabled text.
void DrawEmbossed(CDC& dc, const CString& text, CRect area)
{
    CRect light = area;
    light.OffsetRect(4, 3);
    dc.SetTextColor(GetSysColor(COLOR_3DHILIGHT));
    dc.DrawText(text, &light, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    CRect shadow = area;
    shadow.OffsetRect(3, 2);
    dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    dc.DrawText(text, &shadow, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
}

// The tick scales with the system check mark width. For a size of 15 it runs from (3, 7) to (6,
// 11) to (12, 3), measured from left and top.
void DrawCheckMark(CDC& dc, const CRect& rect)
{
    const int size = GetSystemMetrics(SM_CXMENUCHECK);
    const int left = rect.left + 4;
    const int top = rect.top + (rect.Height() - size) / 2;
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(left + size / 5, top + size / 2);
    dc.LineTo(left + size * 2 / 5, top + size * 3 / 4);
    dc.LineTo(left + size * 4 / 5, top + size / 4);
    // The old pen goes back before the local pen is destroyed, as a selected GDI object must not
    // be deleted.
    dc.SelectObject(old);
}

}  // namespace

CLegacyMenu& TheLegacyMenu()
{
    static CLegacyMenu menu;
    return menu;
}

// On an unknown id value and text are left untouched. The text is the untranslated one, with its &
// marks.
BOOL CLegacyMenu::LookUpItem(UINT id, int& value, const char*& text)
{
    const StyleItem* item = Find(id);
    if (!item)
        return FALSE;
    value = item->value;
    text = item->text;
    return TRUE;
}

void CLegacyMenu::AppendItem(CMenu& menu, UINT id)
{
    const StyleItem* item = Find(id);
    if (!item)
        return;
    // Owner-drawn items carry no text or data; MeasureMenuItem and DrawMenuItem find them again by
    // id. An id outside the table adds nothing.
    if (item->look == Look::Text)
        menu.AppendMenu(MF_STRING, id, OSPTranslate(item->text));
    else
        menu.AppendMenu(MF_OWNERDRAW, id, nullptr);
}

void CLegacyMenu::AppendColors(CMenu& menu)
{
    AppendItem(menu, 32047);
    AppendItem(menu, 32048);
    menu.AppendMenu(MF_SEPARATOR);
    for (UINT id = 32018; id <= 32026; ++id)
        AppendItem(menu, id);
    menu.AppendMenu(MF_SEPARATOR);
    for (UINT id = 32027; id <= 32030; ++id)
        AppendItem(menu, id);
    menu.AppendMenu(MF_SEPARATOR);
    AppendItem(menu, kCustomColor);
}

// Tracks the menu and destroys it, so the caller must not use it afterwards. TPM_RETURNCMD makes
// the call return the chosen id, or 0 on cancel, instead of sending WM_COMMAND to the owner.
int CLegacyMenu::Run(CMenu& menu, int x, int y, CWnd* owner)
{
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, owner));
    menu.DestroyMenu();
    if (chosen == kCustomColor) {
        // currentColor is the colour the dialog opens with; the pick is returned to the caller and
        // is not stored back here.
        CColorDialog dialog(currentColor, CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT, owner);
        if (dialog.DoModal() != IDOK)
            return -1;
        return static_cast<int>(dialog.GetColor());
    }
    const StyleItem* item = chosen ? Find(chosen) : nullptr;
    return item ? item->value : -1;
}

int CLegacyMenu::ShowPenSizeMenu(int x, int y, CWnd* owner)
{
    CMenu menu;
    if (!owner || !menu.CreatePopupMenu())
        return -1;
    // The ids are listed one by one because the run has a gap: 32035 is not in the table.
    for (UINT id : {32031u, 32032u, 32033u, 32034u, 32036u, 32037u, 32038u, 32039u, 32040u, 32041u, 32042u, 32043u,
                    32044u, 32045u})
        AppendItem(menu, id);
    return Run(menu, x, y, owner);
}

int CLegacyMenu::ShowWatermarkMenu(int x, int y, CWnd* owner)
{
    CMenu menu;
    if (!owner || !menu.CreatePopupMenu())
        return -1;
    for (UINT id = 32240; id <= 32242; ++id)
        AppendItem(menu, id);
    menu.AppendMenu(MF_SEPARATOR);
    for (UINT id = 32243; id <= 32245; ++id)
        AppendItem(menu, id);
    return Run(menu, x, y, owner);
}

int CLegacyMenu::ShowColorMenu(int x, int y, CWnd* owner)
{
    CMenu menu;
    if (!owner || !menu.CreatePopupMenu())
        return -1;
    AppendColors(menu);
    return Run(menu, x, y, owner);
}

int CLegacyMenu::ShowFillColorMenu(int x, int y, CWnd* owner)
{
    CMenu menu;
    if (!owner || !menu.CreatePopupMenu())
        return -1;
    // "No Fill" returns kLegacyMenuNoFill, so a caller has three outcomes to tell apart: that
    // value, a colour and -1.
    AppendItem(menu, 32246);
    menu.AppendMenu(MF_SEPARATOR);
    AppendColors(menu);
    return Run(menu, x, y, owner);
}

int CLegacyMenu::ShowFillMenu(int x, int y, CWnd* owner)
{
    CMenu menu;
    if (!owner || !menu.CreatePopupMenu())
        return -1;
    AppendItem(menu, 32246);
    AppendItem(menu, 32247);
    return Run(menu, x, y, owner);
}

BOOL CLegacyMenu::MeasureMenuItem(int controlId, LPMEASUREITEMSTRUCT item) const
{
    if (!item || !FindDrawn(static_cast<int>(item->itemID)))
        return FALSE;
    (void)controlId;  // menus have no control id; the item id decides
    const int line = GetSystemMetrics(SM_CYMENU);
    // Width follows from the height: a system menu height of 20 gives an item of 160 by 20.
    item->itemWidth = static_cast<UINT>(8 * line);
    item->itemHeight = static_cast<UINT>(line);
    return TRUE;
}

BOOL CLegacyMenu::DrawMenuItem(int controlId, LPDRAWITEMSTRUCT item) const
{
    (void)controlId;
    // WM_DRAWITEM is also sent for owner-drawn buttons, lists and other controls; those are left
    // to the caller.
    if (!item || item->CtlType != ODT_MENU)
        return FALSE;
    const StyleItem* style = FindDrawn(static_cast<int>(item->itemID));
    if (!style)
        return FALSE;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc)
        return FALSE;
    const CRect rect(item->rcItem);
    // Selection shows as a frame and not as a filled bar, so the swatch stays visible. Drawing the
    // frame in the menu colour otherwise wipes out an earlier highlight.
    CBrush frame(GetSysColor((item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
    dc->FrameRect(&rect, &frame);
    if (item->itemState & ODS_CHECKED)
        DrawCheckMark(*dc, rect);
    CRect area(rect.left + GetSystemMetrics(SM_CXMENUCHECK), rect.top + 1, rect.right - 6, rect.bottom - 1);
    const bool enabled = !(item->itemState & (ODS_GRAYED | ODS_DISABLED));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->GetTextColor();
    const CString text = OSPTranslate(style->text);
    if (style->look == Look::Thickness) {
        // The sample is at most 10 lines thick and the text tells larger sizes apart. Value 3
        // draws rows -1, 0 and 1 around the centre; value 100 draws ten rows, -5 to 4.
        const int n = std::min(style->value, 10);
        const int centre = (area.top + area.bottom) / 2;
        const int from = (area.left + area.right) / 2;
        CPen pen(PS_SOLID, 1, enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW));
        CPen* old = dc->SelectObject(&pen);
        for (int d = 0; d < n; ++d) {
            dc->MoveTo(from, centre + d - n / 2);
            dc->LineTo(area.right - 4, centre + d - n / 2);
        }
        dc->SelectObject(old);
    } else if (enabled) {
        CRect swatch(area.left + area.Width() / 2, area.top, area.right, area.bottom);
        dc->FillSolidRect(&swatch, static_cast<COLORREF>(style->value));
    }
    if (enabled) {
        CRect at = area;
        at.OffsetRect(3, 2);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->DrawText(text, &at, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    } else {
        DrawEmbossed(*dc, text, area);
    }
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    return TRUE;
}

// Meant to be called from the owner's message handling. TRUE means the message was dealt with and
// *result, if given, was set; FALSE means the caller should go on with its normal processing.
BOOL RouteLegacyMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_MEASUREITEM &&
        TheLegacyMenu().MeasureMenuItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) {
        if (result)
            *result = TRUE;
        return TRUE;
    }
    if (message == WM_DRAWITEM &&
        TheLegacyMenu().DrawMenuItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) {
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return FALSE;
}

// The style pop-up menus of the label property dialogs: pen sizes,
// watermark levels, colours and fills, each answering the chosen value or
// -1. Colour swatches and line-thickness samples are owner-drawn items, so
// every label dialog routes WM_MEASUREITEM and WM_DRAWITEM through
// MeasureMenuItem and DrawMenuItem first.
#pragma once

#include "platform/afx.h"
#include "platform/ui/owner_draw_items.h"

class CWnd;
class CMenu;

constexpr int kLegacyMenuNoFill = 0x7FFFFFFF;
constexpr int kLegacyMenuFill = 0x3FFFFFFF;

class CLegacyMenu {
public:
    virtual ~CLegacyMenu() = default;

    int ShowPenSizeMenu(int x, int y, CWnd* owner);
    int ShowWatermarkMenu(int x, int y, CWnd* owner);
    int ShowColorMenu(int x, int y, CWnd* owner);
    int ShowFillColorMenu(int x, int y, CWnd* owner);
    int ShowFillMenu(int x, int y, CWnd* owner);

    BOOL MeasureMenuItem(int controlId, LPMEASUREITEMSTRUCT item) const;
    BOOL DrawMenuItem(int controlId, LPDRAWITEMSTRUCT item) const;

    // The colour "Custom ..." starts the colour dialog from.
    COLORREF currentColor = 0xFF0000;

    // The item's value and text, FALSE for an id that is not a style item.
    static BOOL LookUpItem(UINT id, int& value, const char*& text);

private:
    static void AppendItem(CMenu& menu, UINT id);
    static void AppendColors(CMenu& menu);
    int Run(CMenu& menu, int x, int y, CWnd* owner);
};

// The program's one instance.
CLegacyMenu& TheLegacyMenu();

// Hands a WM_MEASUREITEM or WM_DRAWITEM for a style menu item to the one
// instance; FALSE (message not taken) for anything else.
BOOL RouteLegacyMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Translating windows in place: dialogs translate themselves when they open,
// so captions, labels, button texts, combo-box items, tab captions, list
// column headings and menus show in the user's language. Item texts of list
// boxes, list controls and tree controls are data and stay as they are.
#pragma once

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

class CWnd;
class CMenu;
class CComboBox;
class CTabCtrl;
class CListCtrl;

// The window and, depth first, its children; a combo box, tab control or list
// control is translated as such (its children are not visited). Nothing
// happens without an active translation or for null.
void OSPTranslateWindow(CWnd* window);
// A menu object given where a window is expected: the menu and its submenus.
void OSPTranslateWindow(CMenu* menu);

// Every item in place, keeping item data and the selection.
void OSPTranslateComboBox(CComboBox* comboBox);
// Every tab caption (at most 1023 characters).
void OSPTranslateTabCtrl(CTabCtrl* tabCtrl);
// Every column heading (at most 255 characters).
void OSPTranslateListCtrlColumns(CListCtrl* listCtrl);
// The menu and its submenus.
void OSPTranslateMenuObject(CMenu* menu);
// Each item's text (at most 255 characters), submenus too when asked; a
// string resource with an item's id registers its prompt and tool tip parts.
// TRUE while a translation is active.
BOOL OSPTranslateMenu(HMENU menu, BOOL withSubmenus);

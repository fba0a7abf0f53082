// A page of a label property dialog whose buttons drop the style menus: the
// menus' owner-drawn items are measured and drawn before the page sees them.
#pragma once

#include "platform/ui/property_sheet.h"

class CLabelPropertyPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

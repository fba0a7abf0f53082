/*
 * Offers each message to the legacy menu router first and leaves those it declines to
 * CPropertyPage.
 */
#include "annotations/label_property_page.h"

#include "annotations/legacy_menu.h"

BOOL CLabelPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return RouteLegacyMenuMessage(message, wParam, lParam, result) ||
           CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

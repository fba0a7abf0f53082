/*
 * Picks the translated tool tip for one of two buttons by comparing window handles, and gives an
 * empty string otherwise.
 */
#include "pages/search_field_button_tips.h"

#include "configuration/program_configuration.h"
#include "utility/translator.h"

namespace qm::pages {

CString SearchFieldButtonTip(HWND window, const CWnd& clear, const CWnd& recent)
{
    // Null is refused first because GetSafeHwnd() is null for a button not yet created.
    if (!theConfiguration.m_allowToolTips || !window)
        return CString();
    if (window == clear.GetSafeHwnd())
        return OSPTranslate("Clear: empties every typed field and the results.");
    if (window == recent.GetSafeHwnd())
        return OSPTranslate("Recently used patients: choose one to fill in the fields.");
    return CString();
}

}  // namespace qm::pages

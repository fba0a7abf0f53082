/*
 * Describes a page of two check boxes, for tooltips and for thumbnail pop-ups, as a table for the
 * check box base class.
 */
#include "preferences/pages/pref_page_interface_tooltip_info_popups.h"

// Only the thumbnail row passes a fourth value, TRUE; the tooltip row keeps the default.
CPrefPageInterface_TooltipInfoPopups::CPrefPageInterface_TooltipInfoPopups()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageInterface_TooltipInfoPopups", "Tooltips And Info Popup Options",
                              {
                                  {IDC_ALLOW_TOOLTIPS, "Allow tooltip display", &CProgramConfigurationFields::m_allowToolTips},
                                  {IDC_THUMBNAIL_POPUPS, "Allow info pop-ups on image thumbnails",
                                   &CProgramConfigurationFields::m_thumbnailInfoPopups, TRUE},
                              })
{
}

#include "preferences/pages/pref_page_interface_tooltip_info_popups.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "utility/translator.h"
#include "utility/window_translation.h"

CPrefPageInterface_TooltipInfoPopups::CPrefPageInterface_TooltipInfoPopups()
    : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface_TooltipInfoPopups";
}

CPrefPageInterface_TooltipInfoPopups::~CPrefPageInterface_TooltipInfoPopups() = default;

void CPrefPageInterface_TooltipInfoPopups::CreateControls()
{
    auto units = [this](int left, int top, int width, int height) {
        CRect rect(left, top, left + width, top + height);
        MapDialogRect(rect);
        return rect;
    };
    const CRect size = units(0, 0, 330, 36);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_allowTooltips.Create("Allow tooltip display", style, units(7, 4, 300, 12), this, IDC_ALLOW_TOOLTIPS);
    m_thumbnailPopups.Create("Allow info pop-ups on image thumbnails", style, units(7, 19, 300, 12), this,
                             IDC_THUMBNAIL_POPUPS);
}

BOOL CPrefPageInterface_TooltipInfoPopups::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_allowTooltips);
    StyleCheckBox(&m_thumbnailPopups);
    // Kept in the shared file.
    MarkRequiredCheckBox(&m_thumbnailPopups);
    m_allowTooltips.SetCheck(theConfiguration.m_allowToolTips ? 1 : 0);
    m_thumbnailPopups.SetCheck(theConfiguration.m_thumbnailInfoPopups ? 1 : 0);
    return TRUE;
}

BOOL CPrefPageInterface_TooltipInfoPopups::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int tooltips = m_allowTooltips.GetCheck() ? 1 : 0;
    const int popups = m_thumbnailPopups.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_allowToolTips = tooltips;
        fields.m_thumbnailInfoPopups = popups;
    });
    return TRUE;
}

void CPrefPageInterface_TooltipInfoPopups::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Tooltips And Info Popup Options"), "");
}

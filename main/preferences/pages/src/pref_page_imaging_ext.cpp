#include "preferences/pages/pref_page_imaging_ext.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

namespace {

struct ImagingExtChoice {
    const char* text;
    int32_t value;
};

constexpr ImagingExtChoice kChoices[] = {
    {"Do not allow", 0},
    {"Allow only on same day", 2},
    {"Allow always", 3},
    {"Prompt if different day", 1},
};

constexpr int32_t kNoChoice = 1;

}  // namespace

CPrefPageImagingExt::CPrefPageImagingExt()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageImagingExt", "Image Extensions General Options",
                              {
                                  {IDC_AUTO_USE, "Automatically use appropriate imaging extensions when possible",
                                   &F::m_useAppropriateImagingExtensions},
                                  {IDC_NEW_STUDY, "Create new studies when capturing new images into an existing study",
                                   &F::m_newStudiesForExisting, TRUE},
                              })
{
}

void CPrefPageImagingExt::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight();
    m_sameSeriesLabel.Create("Allow capture into the same series", WS_CHILD | WS_VISIBLE, Units(7, top + 2, 150, 10),
                             this, IDC_SAME_SERIES_LABEL);
    m_sameSeries.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                        Units(160, top, 160, 80), this, IDC_SAME_SERIES);
}

BOOL CPrefPageImagingExt::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleNormalStatic(&m_sameSeriesLabel, FALSE, TRUE);
    MarkRequiredStatic(&m_sameSeriesLabel);
    const int32_t stored = theConfiguration.m_imagingExtensionOption;
    for (const ImagingExtChoice& choice : kChoices)
        m_sameSeries.SetItemData(m_sameSeries.AddString(OSPTranslate(choice.text)), static_cast<DWORD_PTR>(choice.value));
    // A stored value of no item shows no choice.
    m_sameSeries.SetCurSel(-1);
    for (int item = 0; item < m_sameSeries.GetCount(); ++item)
        if (static_cast<int32_t>(m_sameSeries.GetItemData(item)) == stored)
            m_sameSeries.SetCurSel(item);
    return TRUE;
}

BOOL CPrefPageImagingExt::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int item = m_sameSeries.GetCurSel();
    const int32_t value = item < 0 ? kNoChoice : static_cast<int32_t>(m_sameSeries.GetItemData(item));
    theConfiguration.Change([&](F& fields) { fields.m_imagingExtensionOption = value; });
    return TRUE;
}

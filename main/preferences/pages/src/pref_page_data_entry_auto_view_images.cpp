#include "preferences/pages/pref_page_data_entry_auto_view_images.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

CPrefPageDataEntry_AutoViewImages::CPrefPageDataEntry_AutoViewImages()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageDataEntry_AutoViewImages", "Auto View Image Options",
          {
              {IDC_SINGLE_MATCH, "Automatically proceed to image display when a single patient is matched",
               &F::m_autoProceedWithImageDisplay},
              {IDC_MULTIPLE_MATCH_WARNING,
               "Display a warning message if multiple patient matches prevents auto image display",
               &F::m_warnMultipleMatches},
          })
{
}

CPrefPageDataEntry_AutoViewImages::~CPrefPageDataEntry_AutoViewImages() = default;

void CPrefPageDataEntry_AutoViewImages::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight() + 2;
    m_studiesLabel.Create("Do not automatically proceed to view images if the study count is greater than ...",
                          WS_CHILD | WS_VISIBLE, Units(7, top, 316, 10), this, IDC_STUDIES_LABEL);
    m_studies.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Units(7, top + 13, 100, 120),
                     this, IDC_STUDIES);
}

BOOL CPrefPageDataEntry_AutoViewImages::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleNormalStatic(&m_studiesLabel, FALSE, TRUE);
    m_studies.ResetContent();
    const int32_t stored = theConfiguration.m_autoDisplayStudyCutoff;
    int chosen = -1;
    for (int studies = kStudyStep; studies <= kMostStudies; studies += kStudyStep) {
        CString item;
        item.Format(OSPTranslate("%ld Studies").GetString(), static_cast<long>(studies));
        const int index = m_studies.AddString(item);
        m_studies.SetItemData(index, static_cast<DWORD_PTR>(studies));
        if (studies == stored)
            chosen = index;
    }
    // A stored count that is not offered shows no choice.
    m_studies.SetCurSel(chosen);
    return TRUE;
}

BOOL CPrefPageDataEntry_AutoViewImages::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int choice = m_studies.GetCurSel();
    const int32_t studies =
        choice < 0 ? kStudiesWhenNoneChosen : static_cast<int32_t>(m_studies.GetItemData(choice));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_autoDisplayStudyCutoff = studies; });
    return TRUE;
}

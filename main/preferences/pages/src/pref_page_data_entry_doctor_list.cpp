/*
 * Offers one check box for custom doctor names and a large button that opens the doctor list. The
 * check box is described to the base class in the constructor, while the button is created in
 * CreateControls, styled in OnInitDialog and answered in OnCommand. The button stores nothing
 * itself, so there is no SaveOptions here.
 */
#include "preferences/pages/pref_page_data_entry_doctor_list.h"

#include "controls/dialog_styling.h"
#include "databases/doctors_database.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

CPrefPageDataEntry_DoctorList::CPrefPageDataEntry_DoctorList()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageDataEntry_DoctorList", "Referring Doctor List",
                              {
                                  {IDC_CUSTOM_NAMES, "Allow entry of custom doctor names on worklist screen",
                                   &F::m_referringDoctorOption},
                              })
{
}

CPrefPageDataEntry_DoctorList::~CPrefPageDataEntry_DoctorList() = default;

void CPrefPageDataEntry_DoctorList::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    m_manageDoctors.Create("Manage Referring Doctor List", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                           Units(7, CheckBoxesHeight() + 2, 190, 40), this, IDC_MANAGE_DOCTORS);
}

BOOL CPrefPageDataEntry_DoctorList::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleHelpButton(&m_manageDoctors, 1163, RGB(0xC0, 0xC0, 0xC0), nullptr, FALSE, RGB(255, 0, 255));
    m_manageDoctors.SetHelpText(OSPTranslate("Permits the user to edit and modify the doctor quick select list"));
    return TRUE;
}

BOOL CPrefPageDataEntry_DoctorList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only this button is answered here; other commands, clicks on the check box among them, must
    // still reach the base page.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MANAGE_DOCTORS) {
        // The permission check, when the settings ask for one, is the list's own.
        theDoctorsDatabase.ShowDoctorList(this);
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

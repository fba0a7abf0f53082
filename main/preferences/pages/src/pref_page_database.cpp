/*
 * Lets the user choose where images are retrieved from and whether retrieved images are kept
 * locally or added to the ToStore database. CreateControls makes the three controls, OnInitDialog
 * loads them from the configuration and SaveOptions writes them back together. InitHeader supplies
 * the page's heading to an information box owned by the caller.
 */
#include "preferences/pages/pref_page_database.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrefPageDatabase::CPrefPageDatabase() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabase";
}

CPrefPageDatabase::~CPrefPageDatabase() = default;

void CPrefPageDatabase::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 52);
    // SWP_NOMOVE makes the two zeros meaningless, so only the size is set. The last box ends at 36
    // + 12 = 48 units, inside the height of 52; a further row needs a taller page.
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_source.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(7, 4, 250, 60), this,
                    IDC_SOURCE);
    m_keepLocally.Create("Save and keep retrieved images in the local database*", kCheckBox, units(7, 22, 316, 12),
                         this, IDC_KEEP_LOCALLY);
    m_addToStore.Create("Add retrieved images to the ToStore database*", kCheckBox, units(7, 36, 316, 12), this,
                        IDC_ADD_TO_STORE);
}

BOOL CPrefPageDatabase::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_keepLocally);
    StyleCheckBox(&m_addToStore);
    for (const char* item :
         {"If available retrieve images from local database", "Always retrieve images from DICOM server if available"})
        m_source.AddString(OSPTranslate(item));
    // The row index is the stored value, so the two strings above must keep their order.
    m_source.SetCurSel(theConfiguration.m_databasePageOption);
    m_keepLocally.SetCheck(theConfiguration.m_keepRetrievedImages ? 1 : 0);
    m_addToStore.SetCheck(theConfiguration.m_addRetrievedToStore ? 1 : 0);
    return TRUE;
}

BOOL CPrefPageDatabase::SaveOptions()
{
    // A page whose window does not exist has no controls to read, so it reports success and leaves
    // the settings as they are.
    if (!GetSafeHwnd())
        return TRUE;
    // No selection is saved as 0, the row that prefers the local database.
    const int source = m_source.GetCurSel() < 0 ? 0 : m_source.GetCurSel();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_databasePageOption = source;
        fields.m_keepRetrievedImages = m_keepLocally.GetCheck() ? 1 : 0;
        fields.m_addRetrievedToStore = m_addToStore.GetCheck() ? 1 : 0;
    });
    return TRUE;
}

void CPrefPageDatabase::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Retrieval Preference*"), "");
}

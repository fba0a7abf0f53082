/*
 * Offers three drop-down lists: how multiple images are displayed, whether a floating progression
 * view is shown, and whether the floating image desktop is shown. The position of an entry is
 * itself the stored value, so loading and saving pass numbers straight between the lists and the
 * configuration. A value without a matching entry appears as no selection, and no selection is
 * saved as -1.
 */
#include "preferences/pages/pref_page_interface_multiple_image_display.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The three labels share this id, so they cannot be told apart by a lookup and are reached through
// their members.
constexpr UINT kLabelId = 0xFFFF;

}  // namespace

CPrefPageInterface_MultipleImageDisplay::CPrefPageInterface_MultipleImageDisplay()
    : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface_MultipleImageDisplay";
}

CPrefPageInterface_MultipleImageDisplay::~CPrefPageInterface_MultipleImageDisplay() = default;

void CPrefPageInterface_MultipleImageDisplay::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 58);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const DWORD label = WS_CHILD | WS_VISIBLE;
    // Sorting must stay off, because a changed order would give the stored numbers other meanings.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_displayModeLabel.Create("Multiple Image Display", label, units(7, 6, 110, 10), this, kLabelId);
    m_displayMode.Create(list, units(120, 4, 200, 80), this, IDC_DISPLAY_MODE);
    m_floatingViewsLabel.Create("Floating Views", label, units(7, 23, 110, 10), this, kLabelId);
    m_floatingViews.Create(list, units(120, 21, 200, 60), this, IDC_FLOATING_VIEWS);
    m_imageDesktopLabel.Create("Image Desktop", label, units(7, 40, 110, 10), this, kLabelId);
    m_imageDesktop.Create(list, units(120, 38, 200, 60), this, IDC_IMAGE_DESKTOP);
}

BOOL CPrefPageInterface_MultipleImageDisplay::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* text : {&m_displayModeLabel, &m_floatingViewsLabel, &m_imageDesktopLabel})
        StyleBoldStatic(text, FALSE, TRUE);
    // Translation changes the text but not the order: 0 is the collection, 1 the thumbnails and 2
    // the anatomical grouping. A new entry belongs at the end, so that saved values keep their
    // meaning.
    for (const char* item : {"Display images as a collection of images", "Display images as a list of thumbnails",
                             "Display images grouped anatomically"})
        m_displayMode.AddString(OSPTranslate(item));
    for (const char* item : {"None", "Display floating progression view"})
        m_floatingViews.AddString(OSPTranslate(item));
    for (const char* item : {"None", "Display the floating image desktop window"})
        m_imageDesktop.AddString(OSPTranslate(item));
    // A mode this list does not offer (the mixed-modality grouping of the
    // viewing page) shows no choice.
    const CProgramConfiguration& store = theConfiguration;
    // Selecting comes after the entries have been added, since a position can only be selected
    // once it exists. A stored 3 is past the last entry and leaves the list without a selection.
    m_displayMode.SetCurSel(store.m_retrievedImagesPageValue);
    m_floatingViews.SetCurSel(store.m_floatingViews);
    m_imageDesktop.SetCurSel(store.m_imageDesktopOption);
    return TRUE;
}

BOOL CPrefPageInterface_MultipleImageDisplay::SaveOptions()
{
    // If the page was never opened, the three stored values stay as they are, and no -1 is written
    // for lists that do not exist.
    if (!GetSafeHwnd())
        return TRUE;
    // Stored as chosen, no choice (-1) included: the viewing page, saved
    // after this one, decides the mode it alone offers.
    const int mode = m_displayMode.GetCurSel();
    // These two positions are also stored unchanged: 0 for "None" and 1 for the floating window.
    const int floating = m_floatingViews.GetCurSel();
    const int desktop = m_imageDesktop.GetCurSel();
    // The selections are read beforehand, so the change itself only assigns three numbers and
    // touches no control.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_retrievedImagesPageValue = mode;
        fields.m_floatingViews = floating;
        fields.m_imageDesktopOption = desktop;
    });
    return TRUE;
}

// The title is translated on each call, and a null box is simply passed over.
void CPrefPageInterface_MultipleImageDisplay::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Multiple Image Display Options"), "");
}

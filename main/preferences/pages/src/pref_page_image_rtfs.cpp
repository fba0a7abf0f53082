/*
 * Edits the settings for real-time filters: whether they run on color and on large images, what
 * counts as large, and which filter is used at program start. OnInitDialog loads the controls from
 * theConfiguration and fills the filter list from the IADLL manager; SaveOptions writes the
 * settings back in one Change call. The rules editor opened from OnCommand works apart from this,
 * since its changes do not wait for SaveOptions. The currently selected filter is shown for
 * information and is not written here.
 */
#include "preferences/pages/pref_page_image_rtfs.h"

#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "capture/iadll_rules_dlg.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kRulesPicture = 665;
constexpr COLORREF kImageRtfsPictureTransparent = 0xC0C0C0;
// Lowest size limit, in pixels, that SaveOptions will store.
constexpr UINT kSmallestLargeDimension = 100;
// Stands for an empty stored filter name. The same untranslated text is added to the list,
// searched for and compared when saving, so all three uses must keep sharing this constant.
const char* const kPreviouslySelected = "<Previously Selected>";

}  // namespace

CPrefPageImageRTFs::CPrefPageImageRTFs() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImageRTFs";
}

CPrefPageImageRTFs::~CPrefPageImageRTFs() = default;

void CPrefPageImageRTFs::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 128);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_onColor.Create("Allow real time filters on color images", kCheckBox, units(7, 4, 316, 12), this, IDC_ON_COLOR);
    m_onLarge.Create("Allow real time filters on large images", kCheckBox, units(7, 18, 316, 12), this, IDC_ON_LARGE);
    m_largeLabel.Create("Large images are defined to have a dimension greater than (in pixels): ", WS_CHILD | WS_VISIBLE,
                        units(18, 34, 240, 10), this, IDC_LARGE_LABEL);
    // ES_NUMBER accepts typed digits only, but the box can still be empty or hold a small number;
    // SaveOptions deals with both.
    m_largeDimension.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, units(260, 32, 50, 13), this,
                            IDC_LARGE_DIMENSION);
    m_startupLabel.Create("Default RTF when program starts", WS_CHILD | WS_VISIBLE, units(7, 52, 120, 10), this,
                          IDC_STARTUP_LABEL);
    m_startupFilter.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                           units(130, 50, 180, 80), this, IDC_STARTUP_FILTER);
    m_current.Create("", WS_CHILD | WS_VISIBLE, units(7, 68, 316, 12), this, IDC_CURRENT);
    m_editRules.Create("Edit Real-Time Filter Rules", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(7, 84, 200, 40), this,
                       IDC_EDIT_RULES);
}

BOOL CPrefPageImageRTFs::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_onColor);
    StyleCheckBox(&m_onLarge);
    StyleBoldStatic(&m_largeLabel, FALSE, TRUE);
    StyleBoldStatic(&m_startupLabel, FALSE, TRUE);
    StyleNormalStatic(&m_current, TRUE, TRUE);
    m_editRules.SetBitmap(kRulesPicture, kImageRtfsPictureTransparent);
    m_editRules.SetHelpText(OSPTranslate("Edits the rules that choose a real-time filter for each kind of image."));
    const CProgramConfigurationFields& store = theConfiguration;
    m_onColor.SetCheck(store.m_realTimeFiltersOnColor ? 1 : 0);
    m_onLarge.SetCheck(store.m_realTimeFiltersOnLarge ? 1 : 0);
    SetDlgItemInt(IDC_LARGE_DIMENSION, static_cast<UINT>(store.m_realTimeFilterSizeLimit), FALSE);

    CStringArray names;
    GetIADLLManager().ListDisplayNames(names, "");
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_startupFilter.AddString(names[i]);
    m_startupFilter.AddString(kPreviouslySelected);
    // Selects the first row that begins with the stored text, ignoring case: a stored "Sharp"
    // would match a row named "Sharpen". Empty text has to be skipped, because a prefix of length
    // 0 would match the very first row.
    int chosen = -1;
    if (!store.m_realTimeFilterText.IsEmpty())
        for (int i = 0; i < m_startupFilter.GetCount() && chosen < 0; ++i) {
            CString item;
            m_startupFilter.GetLBText(i, item);
            if (item.Left(store.m_realTimeFilterText.GetLength()).CompareNoCase(store.m_realTimeFilterText) == 0)
                chosen = i;
        }
    // Reached when no filter name is stored or the stored one is no longer listed. The list is
    // sorted, so the row of the placeholder has to be looked up.
    if (chosen < 0)
        chosen = m_startupFilter.FindStringExact(-1, kPreviouslySelected);
    m_startupFilter.SetCurSel(chosen);

    // An id of 0 leaves the line blank; otherwise the filter's display name is looked up from the
    // id.
    const uint64_t active = static_cast<uint64_t>(store.m_defaultRealTimeFilterId);
    CString current;
    if (active != 0)
        current.Format(OSPTranslate("Currenly selected RTF is '%s'"),
                       GetIADLLManager().GetFilterDisplayName(active, "").GetString());
    m_current.SetTextNow(current);
    return TRUE;
}

// Emptying OSPLastError first matters, because text left by an earlier failure would be taken for
// a failed write. The warning needs both a nonzero result from the editor and a new error text,
// and it names the rules file.
void CPrefPageImageRTFs::OnEditRules()
{
    // The rules are written by the editor at once; a write that failed would
    // lose them at the next start, so it is told here.
    OSPLastError.Empty();
    if (EditRealTimeFilterRules(this) == 0 || OSPLastError.IsEmpty())
        return;
    CString text;
    text.Format(OSPTranslate("The file '%s' could not be written.  %s"), GetIADLLRules().GetFilePath().GetString(),
                OSPLastError.GetString());
    OSPMessageBoxWarning(OSPTranslate("Unable To Save"), "%s", text.GetString());
}

BOOL CPrefPageImageRTFs::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_EDIT_RULES) {
        OnEditRules();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImageRTFs::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // GetDlgItemInt gives 0 for an empty or unreadable box, so that case is raised to the minimum
    // too: blank and 99 both become 100, while 512 is kept.
    UINT dimension = GetDlgItemInt(IDC_LARGE_DIMENSION, nullptr, FALSE);
    if (dimension < kSmallestLargeDimension)
        dimension = kSmallestLargeDimension;
    CString startup;
    // The name is stored rather than the row number, since rows shift as filters come and go. The
    // placeholder is stored as empty text, which OnInitDialog turns back into the placeholder row.
    m_startupFilter.GetWindowText(startup);
    if (startup.CompareNoCase(kPreviouslySelected) == 0)
        startup.Empty();
    const int32_t onColor = m_onColor.GetCheck() ? 1 : 0;
    const int32_t onLarge = m_onLarge.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_realTimeFiltersOnColor = onColor;
        fields.m_realTimeFiltersOnLarge = onLarge;
        fields.m_realTimeFilterSizeLimit = static_cast<int32_t>(dimension);
        fields.m_realTimeFilterText = startup;
    });
    return TRUE;
}

void CPrefPageImageRTFs::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Real-Time Image Filters"), "");
}

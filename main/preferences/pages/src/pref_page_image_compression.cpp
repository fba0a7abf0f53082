/*
 * Lets the user choose how grayscale, color and CT images are compressed, and whether images
 * already compressed are compressed again. Each list row carries its compression number as item
 * data, and that number, not the row position, travels between theConfiguration and the list.
 * OnInitDialog fills the lists and selects the stored kinds through Fill; SaveOptions reads them
 * back through SelectedKind and stores all four settings in one Change call.
 */
#include "preferences/pages/pref_page_image_compression.h"

#include <initializer_list>
#include <utility>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/combo_helpers.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

using KindItem = std::pair<const char*, int32_t>;

// The kinds offered, numbered as the compression code numbers them; RLE and
// JPEG-LS stay readable but are not offered for storage.
constexpr KindItem kKinds[] = {
    {"Uncompressed", 0}, {"JPEG Lossless", 2}, {"JPEG Standard (Lossy)", 3}, {"JPEG2000 Lossless", 6}};
// CT volumes are kept lossless.
constexpr KindItem kCTKinds[] = {{"Uncompressed", 0}, {"JPEG2000 Lossless", 6}};

// Rebuilds the list from a table and selects the row whose item data equals kind. With kCTKinds
// and kind 6 the row "JPEG2000 Lossless" is selected, wherever sorting has put it. N is deduced
// from the array, so a table can grow without a separate count to maintain.
template <size_t N>
void Fill(CComboBox& list, const KindItem (&items)[N], int32_t kind)
{
    list.ResetContent();
    for (const auto& [text, value] : items)
        OSPComboAddString(&list, OSPTranslate(text), static_cast<DWORD_PTR>(value));
    // A kind that is not in the table, such as 3 for the CT list, falls back to row 0. That is the
    // first row as displayed, which in a sorted list need not be the first entry of the table.
    if (!OSPComboSelectItemData(&list, static_cast<DWORD_PTR>(kind)))
        list.SetCurSel(0);
}

// Reads the number that Fill attached to the row. The 0 passed along is the number both tables
// give to "Uncompressed".
int32_t SelectedKind(CComboBox& list) { return static_cast<int32_t>(OSPComboGetSelectedData(&list, 0)); }

}  // namespace

CPrefPageImageCompression::CPrefPageImageCompression() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImageCompression";
}

CPrefPageImageCompression::~CPrefPageImageCompression() = default;

void CPrefPageImageCompression::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 86);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // CBS_SORT orders rows by their translated text, so a row's position can differ between
    // languages; settings must therefore go through the item data.
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT;
    m_grayscaleLabel.Create("Grayscale Image Compression:", WS_CHILD | WS_VISIBLE, units(7, 6, 130, 10), this,
                            IDC_GRAYSCALE_LABEL);
    m_grayscale.Create(kList, units(140, 4, 150, 80), this, IDC_GRAYSCALE);
    m_colorLabel.Create("Color Image Compression:", WS_CHILD | WS_VISIBLE, units(7, 24, 130, 10), this,
                        IDC_COLOR_LABEL);
    m_color.Create(kList, units(140, 22, 150, 80), this, IDC_COLOR);
    m_ctLabel.Create("CT Image Compression:", WS_CHILD | WS_VISIBLE, units(7, 42, 130, 10), this, IDC_CT_LABEL);
    m_ct.Create(kList, units(140, 40, 150, 60), this, IDC_CT);
    m_recompress.Create("If an image is already compressed, recompress it using the current compression settings.",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, units(7, 60, 316, 20),
                        this, IDC_RECOMPRESS);
}

void CPrefPageImageCompression::FillCompressionList(CComboBox& list, int32_t kind) { Fill(list, kKinds, kind); }

void CPrefPageImageCompression::FillCTCompressionList(CComboBox& list, int32_t kind) { Fill(list, kCTKinds, kind); }

BOOL CPrefPageImageCompression::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* label : {&m_grayscaleLabel, &m_colorLabel, &m_ctLabel}) {
        StyleBoldStatic(label, FALSE, TRUE);
        MarkRequiredStatic(label);
    }
    StyleCheckBox(&m_recompress);
    MarkRequiredCheckBox(&m_recompress);
    const CProgramConfigurationFields& store = theConfiguration;
    // Grayscale and color share the full table, while the CT list gets the shorter one.
    FillCompressionList(m_grayscale, store.m_grayscaleCompression);
    FillCompressionList(m_color, store.m_colorCompression);
    FillCTCompressionList(m_ct, store.m_ctCompression);
    m_recompress.SetCheck(store.m_recompressImages ? 1 : 0);
    return TRUE;
}

BOOL CPrefPageImageCompression::SaveOptions()
{
    // A page without a window has no selections to read, so the stored kinds are left as they are.
    if (!GetSafeHwnd())
        return TRUE;
    const int32_t grayscale = SelectedKind(m_grayscale);
    const int32_t color = SelectedKind(m_color);
    const int32_t ct = SelectedKind(m_ct);
    const int32_t recompress = m_recompress.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_recompressImages = recompress;
        fields.m_grayscaleCompression = grayscale;
        fields.m_colorCompression = color;
        fields.m_ctCompression = ct;
    });
    return TRUE;
}

void CPrefPageImageCompression::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Compression"), "");
}

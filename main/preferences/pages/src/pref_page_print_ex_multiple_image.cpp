/*
 * Lets the user pick how several images are printed together, from one list that stands for two
 * stored fields: a format and a count of images per page. The table kItems ties each row to its
 * pair of values. OnInitDialog turns the stored pair into a row through ShownItem, and SaveOptions
 * turns the chosen row back into the pair through the table.
 */
#include "preferences/pages/pref_page_print_ex_multiple_image.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr int32_t kSeparatePages = 0;
constexpr int32_t kSeveralPerPage = 1;
constexpr int32_t kLayout = 2;
constexpr int32_t kContactSheet = 3;
// Items that keep the stored count of images per page.
constexpr int32_t kCountKept = 0;

// One row of the list, with the values it stores. The text is the untranslated form and is
// translated when the list is filled.
struct Item {
    const char* text;
    int32_t format;
    int32_t perPage;
};

// The combo box does not sort, so a row's number is its index here. ShownItem has those numbers
// written in, so a change of order must be made in both places. Formats are not row numbers:
// kLayout is 2 but sits in row 5.
constexpr Item kItems[] = {
    {"Print each as separate image", kSeparatePages, kCountKept},
    {"2 images per page", kSeveralPerPage, 2},
    {"3 images per page", kSeveralPerPage, 3},
    {"4 images per page", kSeveralPerPage, 4},
    {"Contact sheet", kContactSheet, kCountKept},
    {"Layout", kLayout, kCountKept},
};

int ShownItem(int32_t format, int32_t perPage)
{
    // The rows for 2, 3 and 4 images are rows 1, 2 and 3, so a count of 3 gives row 2. A count
    // outside that range shows row 0, separate images.
    if (format == kSeveralPerPage)
        return perPage >= 2 && perPage <= 4 ? perPage - 1 : 0;
    if (format == kContactSheet)
        return 4;
    if (format == kLayout)
        return 5;
    return 0;
}

}  // namespace

CPrefPagePrintEx_MultipleImage::CPrefPagePrintEx_MultipleImage() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePrintEx_MultipleImage";
}

CPrefPagePrintEx_MultipleImage::~CPrefPagePrintEx_MultipleImage() = default;

void CPrefPagePrintEx_MultipleImage::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 24);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_formatLabel.Create("Multiple Print Format", WS_CHILD | WS_VISIBLE, units(7, 6, 150, 10), this,
                         IDC_FORMAT_LABEL);
    m_format.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(160, 4, 160, 90), this,
                    IDC_FORMAT);
}

BOOL CPrefPagePrintEx_MultipleImage::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_formatLabel, FALSE, TRUE);
    for (const Item& item : kItems)
        m_format.AddString(OSPTranslate(item.text));
    const CProgramConfigurationFields& store = theConfiguration;
    m_format.SetCurSel(ShownItem(store.m_multipleImagePrintFormat, store.m_imagesPerPage));
    return TRUE;
}

BOOL CPrefPagePrintEx_MultipleImage::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int chosen = m_format.GetCurSel();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        // With no row selected the index is -1, and the format falls back to separate pages while
        // the count is left alone.
        if (chosen < 0 || chosen >= static_cast<int>(std::size(kItems))) {
            fields.m_multipleImagePrintFormat = kSeparatePages;
            return;
        }
        fields.m_multipleImagePrintFormat = kItems[chosen].format;
        // Choosing the contact sheet, for example, leaves a stored count of 4 in place; only the
        // rows with a number of images replace it.
        if (kItems[chosen].perPage != kCountKept)
            fields.m_imagesPerPage = kItems[chosen].perPage;
    });
    return TRUE;
}

void CPrefPagePrintEx_MultipleImage::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Multiple Image Printing Options"), "");
}

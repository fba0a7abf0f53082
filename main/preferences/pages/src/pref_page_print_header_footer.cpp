/*
 * Edits the texts and fonts printed in the page header and in the footers of the different print
 * kinds. Two tables drive the page: GroupOf gives each kind its label and the tags its boxes
 * offer, and kTexts ties each combo box to a group, a column and a configuration field.
 * CreateControls, OnInitDialog and SaveOptions walk the same tables, so an index means the same
 * box in all of them. The two fonts are kept in members while the page is open, and SaveOptions
 * stores them along with the texts.
 */
#include "preferences/pages/pref_page_print_header_footer.h"

#include <vector>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/font_dialog.h"
#include "utility_ui/font_sizes.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

using H = CPrefPagePrint_HeaderFooter;
using F = CProgramConfigurationFields;

namespace {

// The tags every kind offers first: dates, times, the computer and the user.
const std::vector<const char*> kCommonTags = {"<DATE>", "<DATELONG>", "<DATESHORT>", "<TIME>",
                                              "<TIME12>", "<TIME24>", "<COMPUTERNAME>", "<USER>"};

// Puts the common tags first and the group's own after them, which is the order the drop-down list
// shows.
std::vector<const char*> Tags(std::vector<const char*> more)
{
    std::vector<const char*> tags = kCommonTags;
    tags.insert(tags.end(), more.begin(), more.end());
    return tags;
}

struct Group {
    UINT labelId;
    const char* label;
    std::vector<const char*> tags;
};

// The table is built once, on the first call, and later calls return references into it. The index
// is not checked, so callers must pass 0 up to kGroupCount - 1.
const Group& GroupOf(int group)
{
    static const Group groups[H::kGroupCount] = {
        {1703, "Common Header", Tags({"<PRINTEDDATE>", "<PRINTEDDATESHORT>"})},
        {1704, "Single Image Footer",
         Tags({"<PAGE>", "<PAGEOFPAGE>", "<PRINTEDDATE>", "<PRINTEDDATESHORT>", "<IMAGEMAG>", "<SIGNATURE>"})},
        {1707, "Multiple Image Footer",
         Tags({"<PAGE>", "<PAGEOFPAGE>", "<PRINTEDDATE>", "<PRINTEDDATESHORT>", "<IMAGEMAG>", "<IMAGECOUNT>",
               "<SIGNATURE>"})},
        {1710, "Contact Sheet Footer", Tags({"<PRINTEDDATE>", "<PRINTEDDATESHORT>", "<IMAGECOUNT>", "<SIGNATURE>"})},
        {1714, "Layout Footer", Tags({"<PRINTEDDATE>", "<PRINTEDDATESHORT>", "<SIGNATURE>", "<LAYOUTNAME>"})},
    };
    return groups[group];
}

// Describes one combo box. The group is an index for GroupOf and also sets the row on the page;
// the member pointer names the field that is both loaded and saved.
struct Text {
    UINT id;
    int group;
    int column;  // 0 left, 1 middle, 2 right
    CString F::*member;
};

// Entry i belongs to m_texts[i], so this order also fixes which control gets which id and field.
// The header group has a left and a right box but no middle one.
constexpr Text kTexts[H::kTextCount] = {
    {H::IDC_HEADER_LEFT, 0, 0, &F::m_headerLeft},
    {H::IDC_HEADER_RIGHT, 0, 2, &F::m_headerRight},
    {H::IDC_SINGLE_LEFT, 1, 0, &F::m_singleFooterLeft},
    {H::IDC_SINGLE_MIDDLE, 1, 1, &F::m_singleFooterMiddle},
    {H::IDC_SINGLE_RIGHT, 1, 2, &F::m_singleFooterRight},
    {H::IDC_MULTIPLE_LEFT, 2, 0, &F::m_multipleFooterLeft},
    {H::IDC_MULTIPLE_MIDDLE, 2, 1, &F::m_multipleFooterMiddle},
    {H::IDC_MULTIPLE_RIGHT, 2, 2, &F::m_multipleFooterRight},
    {H::IDC_CONTACT_LEFT, 3, 0, &F::m_contactFooterLeft},
    {H::IDC_CONTACT_MIDDLE, 3, 1, &F::m_contactFooterMiddle},
    {H::IDC_CONTACT_RIGHT, 3, 2, &F::m_contactFooterRight},
    {H::IDC_LAYOUT_LEFT, 4, 0, &F::m_layoutFooterLeft},
    {H::IDC_LAYOUT_MIDDLE, 4, 1, &F::m_layoutFooterMiddle},
    {H::IDC_LAYOUT_RIGHT, 4, 2, &F::m_layoutFooterRight},
};

// Height of one group in dialog units, label and boxes together; a new group moves the font
// buttons down by this much.
constexpr int kGroupStep = 30;

}  // namespace

CPrefPagePrint_HeaderFooter::CPrefPagePrint_HeaderFooter() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePrint_HeaderFooter";
}

CPrefPagePrint_HeaderFooter::~CPrefPagePrint_HeaderFooter() = default;

void CPrefPagePrint_HeaderFooter::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 4 + kGroupCount * kGroupStep + 20);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int group = 0; group < kGroupCount; ++group)
        m_groupLabels[group].Create(GroupOf(group).label, WS_CHILD | WS_VISIBLE,
                                    units(7, 4 + group * kGroupStep, 200, 10), this, GroupOf(group).labelId);
    for (int i = 0; i < kTextCount; ++i) {
        // The boxes sit 12 units below their group's label: group 2 has its label at 4 + 60 = 64
        // and its boxes at 76. Columns are 106 apart and 102 wide, so column 2 runs from 219 to
        // 321.
        const int top = 16 + kTexts[i].group * kGroupStep;
        m_texts[i].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                          units(7 + kTexts[i].column * 106, top, 102, 120), this, kTexts[i].id);
    }
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const int buttons = 4 + kGroupCount * kGroupStep;
    m_headerFontButton.Create("Header Font", kButton, units(7, buttons, 80, 16), this, IDC_HEADER_FONT);
    m_footerFontButton.Create("Footer Font", kButton, units(92, buttons, 80, 16), this, IDC_FOOTER_FONT);
}

BOOL CPrefPagePrint_HeaderFooter::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic& label : m_groupLabels)
        StyleBoldStatic(&label, FALSE, TRUE);
    const CProgramConfigurationFields& store = theConfiguration;
    for (int i = 0; i < kTextCount; ++i) {
        // An empty first entry lets the user clear a text from the list. The tags after it go in
        // untranslated, since they are markers rather than words to read.
        m_texts[i].AddString("");
        for (const char* tag : GroupOf(kTexts[i].group).tags)
            m_texts[i].AddString(tag);
        // The stored text need not be one of the entries.
        m_texts[i].SetWindowText(store.*(kTexts[i].member));
    }
    // Working copies: the font buttons change these, and the store keeps its own fonts until
    // SaveOptions.
    m_headerFont = store.m_headerFont;
    m_footerFont = store.m_footerFont;
    return TRUE;
}

void CPrefPagePrint_HeaderFooter::ChooseFont(LOGFONT& font)
{
    // The fonts are held with their size in points while the dialog works with a display height,
    // so the size is converted on a copy going in and converted back coming out. The caller's font
    // is assigned only after OK; cancelling leaves it untouched.
    LOGFONT shown = font;
    OSPFontPointsToHeightForDisplay(shown);
    CFontDialog dialog(&shown, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, this);
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONT chosen = dialog.GetLogFont();
    OSPFontHeightToPointsForDisplay(chosen);
    font = chosen;
}

BOOL CPrefPagePrint_HeaderFooter::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_HEADER_FONT) {
        ChooseFont(m_headerFont);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_FOOTER_FONT) {
        ChooseFont(m_footerFont);
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPagePrint_HeaderFooter::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // All the texts are read from the controls first, so the change below just copies finished
    // values into the fields.
    CString texts[kTextCount];
    for (int i = 0; i < kTextCount; ++i)
        m_texts[i].GetWindowText(texts[i]);
    theConfiguration.Change([&](F& fields) {
        for (int i = 0; i < kTextCount; ++i)
            fields.*(kTexts[i].member) = texts[i];
        fields.m_headerFont = m_headerFont;
        fields.m_footerFont = m_footerFont;
    });
    return TRUE;
}

void CPrefPagePrint_HeaderFooter::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Printed Header And Footer"), "");
}

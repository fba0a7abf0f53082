/*
 * Edits one text tile: its text template, colour, alignment, font face and largest size.
 * OnInitDialog turns the fields of m_tile into control states and OnOK does the reverse, so both
 * must agree on list order, flag bits and item data. The alignment controls are check boxes that
 * OnAlignmentClicked makes act as two groups of three. Both setup and OnOK write to m_tile before
 * the dialog is accepted, so a caller should take it over only after IDOK, as EditTile does.
 */
#include "plotwright/text_tile_dlg.h"

#include "controls/teeth_selection_functions.h"
#include "platform/ui/cursor.h"
#include "controls/designer_dialog_helpers.h"
#include "plotwright/topic_help_dlg.h"
#include "utility_ui/background_set.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace plotwright {

using namespace qm::controls;

namespace {

// The text colours offered, by list index.
constexpr COLORREF kColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                RGB(0, 0, 0)};
// Same order as kColors and as the indexes returned by ColorIndex; a change to one list has to be
// made in all three.
const char* const kColorNames[] = {"White", "Light Gray", "Gray", "Dark Gray", "Black"};

// The low four bits of the format flags: horizontal and vertical alignment.
constexpr UINT kAlignmentBits = 0xF;
// With neither horizontal bit set the text is left justified, and with neither vertical bit it is
// at the top. For example, 0x6 is right justified and vertically centred.
constexpr UINT kCentred = 0x1, kRight = 0x2, kVerticallyCentred = 0x4, kBottom = 0x8;

// Follows the order of the identifiers from IDC_LEFT to IDC_BOTTOM, since CreateControls numbers
// the boxes by their index here.
const char* const kAlignmentTexts[] = {"Left justified",      "Centered",        "Right justified",
                                       "Top justified",       "Vertically centered", "Bottom justified"};

// Largest font sizes offered, in tenths of a point.
constexpr UINT kSmallestSize = 60, kLargestSize = 1200, kSizeStep = 20;

// Gives the list index for a stored colour: RGB(64, 64, 64) gives 3. A colour that is not offered
// gives 0, the entry for white.
int ColorIndex(COLORREF color)
{
    switch (color) {
    case RGB(0, 0, 0): return 4;
    case RGB(64, 64, 64): return 3;
    case RGB(128, 128, 128): return 2;
    case RGB(192, 192, 192): return 1;
    default: return 0;
    }
}

}  // namespace

CTextTileDlg::CTextTileDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Text Tile");
    eraseBackground = TRUE;
}

CTextTileDlg::~CTextTileDlg() = default;

// Runs the dialog on a copy, so the tile is untouched after a cancel. The referenced image tile
// may be null; it is only borrowed and must outlive the call.
BOOL CTextTileDlg::EditTile(COPPPrintImageLayoutTextTile& tile, const COPPPrintImageLayoutImageTile* referenced,
                            CWnd* parent)
{
    CTextTileDlg dialog(parent);
    dialog.m_tile = tile;
    dialog.m_referencedImageTile = referenced;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    tile = dialog.m_tile;
    return TRUE;
}

void CTextTileDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_banner.Create("", child, units(5, 5, 390, 16), this, IDC_BANNER);
    m_textLabel.Create("Text Format:", child, units(5, 28, 200, 9), this, IDC_TEXT_LABEL);
    m_help.CreateEx(0, nullptr, "", child, units(365, 24, 30, 22), this, IDC_HELP_PICTURE);
    m_template.Create(child | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                      units(5, 48, 390, 64), this, IDC_TEMPLATE);
    m_colorLabel.Create("Text Color:", child, units(5, 118, 120, 9), this, IDC_COLOR_LABEL);
    m_color.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(5, 128, 120, 100), this, IDC_COLOR);
    m_alignmentLabel.Create("Text Alignment:", child, units(135, 118, 200, 9), this, IDC_ALIGNMENT_LABEL);
    // Three columns: left and top, the centred ones, right and bottom.
    const int columns[3][2] = {{135, 78}, {215, 95}, {312, 85}};
    // The remainder picks the column and the quotient the row: box 4, "Vertically centered", gets
    // column 1 and row 1, so x = 215 and y = 129 + 13 = 142.
    for (int i = 0; i < 6; ++i)
        m_alignment[i].Create(kAlignmentTexts[i], child | WS_TABSTOP,
                              units(columns[i % 3][0], 129 + (i / 3) * 13, columns[i % 3][1], 11), this,
                              IDC_LEFT + i);
    m_fontLabel.Create("Text Font:", child, units(5, 160, 190, 9), this, IDC_FONT_LABEL);
    m_sizeLabel.Create("Maximum Font Size:", child, units(205, 160, 190, 9), this, IDC_SIZE_LABEL);
    m_size.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(205, 170, 100, 150), this,
                  IDC_MAXIMUM_SIZE);
    m_ok.Create("OK", child | WS_TABSTOP, units(165, 250, 112, 40), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, units(283, 250, 112, 40), this, IDCANCEL);
    // Last, so that its open list lies over the controls below it.
    m_font.Create(units(5, 170, 190, 14), this, IDC_FONT);
    SizeClientInUnits(*this, 400, 295);
}

BOOL CTextTileDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_ok, 146, "Accept the current settings.");
    SetUpDesignerButton(m_cancel, 147, "Discards the current settings.");
    m_help.SetBitmap(19001, RGB(255, 0, 255));
    TakeProgramBackground(*m_help.GetBackground());

    m_banner.SetTextNow(OSPTranslate(m_tile.m_reference != 0 ? "Image Referenced Text Box" : "Standalone Text Box"));
    // A negative height asks for the character height. At 96 dots per inch, 16 pixels are 16 * 72
    // / 96 = 12 points.
    m_bannerFont.CreateFont(-16, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");  // 12 points
    m_banner.CopyFont(&m_bannerFont);
    m_banner.SetColorAndWeight(RGB(255, 255, 255), TRUE);
    m_banner.SetCenter(TRUE);
    m_banner.SetVerticalCenter(TRUE);
    m_banner.background.SetColor(kDesignerNavy);
    m_banner.background.SetSolid();
    for (COCTRLPColorStatic* label : {&m_textLabel, &m_colorLabel, &m_alignmentLabel, &m_fontLabel, &m_sizeLabel}) {
        TakeProgramBackground(label->background);
        label->SetColorAndWeight(kDesignerNavy, label != &m_sizeLabel);
    }

    // The check boxes lie on the program background of the pair (1, 0),
    // its tiles lined up with the dialog's.
    const COSPBackground* checkBackground = OSPGetBackgroundSet().Find(1, 0);
    for (COCTRLPCheckBox& box : m_alignment) {
        box.SetImages(122, 123, RGB(0, 255, 255));
        // Find gives null if the background was not registered; the box then keeps the one it has.
        if (checkBackground)
            box.background.CopyFrom(checkBackground);
        // Has to follow CopyFrom, because the registered background is anchored to the top-level
        // window and the copy could bring that anchor along.
        box.background.SetAnchor(OSP_ANCHOR_PARENT);
    }

    // Only an empty template gets a default text. It depends on the referenced image: one with
    // teeth gets lines for teeth and instance number, one without gets the body part, and a tile
    // without an image gets the standalone text.
    if (m_tile.m_template.IsEmpty()) {
        if (m_referencedImageTile != nullptr)
            m_tile.m_template = OSPTeethSelectionHasTeeth(&m_referencedImageTile->m_teeth)
                                    ? "<IMAGEUID>\r\nTaken: <TAKENDATE>\r\nTeeth: <TEETH>\r\nInstance No: <INSTANCENUMBER>"
                                    : "<IMAGEUID>\r\nTaken: <TAKENDATE>\r\nBody Part: <BODYPART>";
        else
            m_tile.m_template = kStandaloneTemplate;
    }
    m_template.SetWindowText(m_tile.m_template);

    const UINT format = m_tile.m_format;
    // Exactly one box of each group is checked, and centring wins if both bits of a pair are set.
    // Format 0x9 checks the centred box and the bottom one.
    GetAlignmentBox((format & kCentred) ? IDC_CENTERED : (format & kRight) ? IDC_RIGHT : IDC_LEFT).SetCheck(1);
    GetAlignmentBox((format & kVerticallyCentred) ? IDC_VCENTERED : (format & kBottom) ? IDC_BOTTOM : IDC_TOP)
        .SetCheck(1);

    for (const char* name : kColorNames)
        m_color.AddString(OSPTranslate(name));
    m_color.SetCurSel(ColorIndex(m_tile.m_color));

    {
        // Every installed face is measured once, which takes a moment.
        CWaitCursor wait;
        m_font.SetItemFontSize(14);
        m_font.Initialize();
        // Comes after Initialize, which prepares the list in which the face is looked up.
        m_font.SelectFace(m_tile.m_face);
    }

    // Offers 6, 8, 10 and so on up to 120 points: (1200 - 60) / 20 + 1 = 58 entries.
    for (UINT size = kSmallestSize; size <= kLargestSize; size += kSizeStep) {
        CString text;
        text.Format("%lu pnt", static_cast<unsigned long>(size / 10));
        const int index = m_size.AddString(text);
        // Keeps the size in tenths of a point with the item, so OnOK need not read it back from
        // the text.
        m_size.SetItemData(index, size);
        if (size == m_tile.m_maxSize)
            m_size.SetCurSel(index);
    }
    return TRUE;
}

void CTextTileDlg::OnAlignmentClicked(UINT id)
{
    // The clicked box has turned itself over; checked, it is the only one
    // of its group.
    if (GetAlignmentBox(id).GetCheck() == 0)
        return;
    // Relies on consecutive identifiers within each group. A click on IDC_BOTTOM starts at
    // IDC_TOP, clears that box and IDC_VCENTERED, and leaves the horizontal group alone.
    const UINT first = id < IDC_TOP ? IDC_LEFT : IDC_TOP;
    for (UINT other = first; other < first + 3; ++other)
        if (other != id)
            GetAlignmentBox(other).SetCheck(0);
}

void CTextTileDlg::ShowTextFormatHelp() { CTopicHelpDlg::ShowTextFormatHelp(this); }

BOOL CTextTileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The range check needs the six identifiers to be consecutive, with IDC_LEFT first and
    // IDC_BOTTOM last.
    if (HIWORD(wParam) == BN_CLICKED && id >= IDC_LEFT && id <= IDC_BOTTOM) {
        OnAlignmentClicked(id);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_HELP_PICTURE) {
        ShowTextFormatHelp();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void CTextTileDlg::OnOK()
{
    // Flags above the alignment bits are kept. From 0x15 this leaves 0x10, and with the right and
    // top boxes checked the result is 0x12.
    UINT format = m_tile.m_format & ~kAlignmentBits;
    if (GetAlignmentBox(IDC_LEFT).GetCheck() == 0)
        format |= GetAlignmentBox(IDC_CENTERED).GetCheck() != 0 ? kCentred : kRight;
    // As in the horizontal group, the last choice is the fallback: not top and not centred is
    // stored as bottom.
    if (GetAlignmentBox(IDC_TOP).GetCheck() == 0)
        format |= GetAlignmentBox(IDC_VCENTERED).GetCheck() != 0 ? kVerticallyCentred : kBottom;
    m_tile.m_format = format;
    const int color = m_color.GetCurSel();
    // Index 4 is black, and so is the fallback, so the last entry and a missing selection both end
    // in RGB(0, 0, 0).
    m_tile.m_color = color >= 0 && color < 4 ? kColors[color] : RGB(0, 0, 0);

    CString text;
    m_template.GetWindowText(text);
    // The dialog stays open. Alignment and colour are already in m_tile by now and are simply
    // written again on the next OK.
    if (text.IsEmpty()) {
        OSPMessageBoxWarning("Invalid Specification", "%s", "You must provide formatting text for this text tile.");
        return;
    }
    m_tile.m_template = text;
    m_tile.m_face = m_font.GetSelectedFace();
    const int size = m_size.GetCurSel();
    // Without a selection, as when the stored size matched no entry, the largest size of 120
    // points is stored.
    m_tile.m_maxSize = size >= 0 ? static_cast<UINT>(m_size.GetItemData(size)) : kLargestSize;
    EndDialog(IDOK);
}

}  // namespace plotwright

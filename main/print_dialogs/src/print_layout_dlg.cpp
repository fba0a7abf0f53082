// The print layout dialog of the Windows print dialogs.
#include "print_dialogs/print_layout_dlg.h"

#include <algorithm>
#include <memory>

#include "annotations/label_manager.h"
#include "controls/dialog_styling.h"
#include "controls/on_the_fly_dialog.h"
#include "imaging/image.h"
#include "print_dialogs/edit_print_layout.h"
#include "printing/replaceable_strings.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

#include "child_placement.h"

using namespace qm::printing;

namespace {

constexpr int kPrintLayoutDlgMargin = 5;
constexpr COLORREF kPrintLayoutDlgLightGrey = 0xC0C0C0;
// Clear of IDOK and IDCANCEL, which the prompt's buttons carry.
constexpr int kTextEditId = 1000;

}  // namespace

CPrintLayoutDlg::CPrintLayoutDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Print Layout");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
}

// The places given here fit the opening size. OnSize computes them anew but keeps the sizes of the
// title and the buttons, so a different button size is set here and not there.
void CPrintLayoutDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP;
    m_title.Create("Please drag-and-drop the images to the correct positions in the layout.", child,
                   CRect(5, 5, 795, 27), this, IDC_TITLE);
    m_strip.Create(CRect(5, 32, 398, 460), this, IDC_STRIP);
    m_layoutControl.Create(this, CRect(402, 32, 795, 460), IDC_LAYOUT);
    m_editLayout.Create("Edit Layout", push, CRect(402, 462, 522, 488), this, IDC_EDIT_LAYOUT);
    m_autoPopulateButton.Create("Auto Populate", push, CRect(5, 505, 215, 553), this, IDC_AUTO_POPULATE);
    m_clearAssociations.Create("Clear Associations", push, CRect(220, 505, 430, 553), this,
                               IDC_CLEAR_ASSOCIATIONS);
    m_print.Create("Print", push | BS_DEFPUSHBUTTON, CRect(470, 505, 630, 553), this, IDOK);
    m_cancel.Create("Cancel", push, CRect(635, 505, 795, 553), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 800, 560, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CPrintLayoutDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleTitleStaticText(&m_title, FALSE, TRUE, FALSE);
    StyleHelpButton(&m_print, 165, kPrintLayoutDlgLightGrey, OSPTranslate("Print the image to the selected printer."), FALSE,
                    kPrintLayoutDlgLightGrey);
    StyleHelpButton(&m_cancel, 147, kPrintLayoutDlgLightGrey, OSPTranslate("Return without printing the image."), FALSE, kPrintLayoutDlgLightGrey);
    StyleHelpButton(&m_autoPopulateButton, 229, kPrintLayoutDlgLightGrey,
                    OSPTranslate("Automatically fills in the layout with the available images."), FALSE, kPrintLayoutDlgLightGrey);
    StyleHelpButton(&m_clearAssociations, 264, kPrintLayoutDlgLightGrey, OSPTranslate("Removes the current image associations."),
                    FALSE, kPrintLayoutDlgLightGrey);
    StyleImageButton(&m_editLayout, 234, kPrintLayoutDlgLightGrey);
    // Without a picture the button would be blank, so it gets its text back.
    if (!m_editLayout.image)
        m_editLayout.SetWindowText(OSPTranslate("Edit Layout"));
    // Editing needs the import and export library's dialog.
    m_editLayout.EnableWindow(IsEditPrintLayoutInstalled());

    // Hands the filling object the layout, the images and both controls. It has to come before the
    // other m_filling calls, which work on what is attached here.
    m_filling.Attach(&m_layout, m_images, &m_strip, &m_layoutControl);
    m_filling.ConfigureControls(this);
    CoverMainWindow(this);
    // The dialog has just been enlarged, and the strip should have its final size before
    // thumbnails are put into it.
    OnSize(0, 0, 0);
    m_filling.FillImageStrip();
    // Comes after the strip is filled, since populating the layout draws on the available images.
    if (m_autoPopulate)
        m_filling.AutoPopulate();
    return TRUE;
}

void CPrintLayoutDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    if (!m_layoutControl.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // A minimized window has an empty client area. Placing the controls in it would give negative
    // widths and heights.
    if (client.IsRectEmpty())
        return;
    const int left = client.left + kPrintLayoutDlgMargin, right = client.right - kPrintLayoutDlgMargin, bottom = client.bottom - kPrintLayoutDlgMargin;
    const CSize title = SizeOf(m_title);
    Place(m_title, left, kPrintLayoutDlgMargin, right, kPrintLayoutDlgMargin + title.cy);
    const CSize button = SizeOf(m_cancel);
    Place(m_cancel, right - button.cx, bottom - button.cy, right, bottom);
    const CSize print = SizeOf(m_print);
    Place(m_print, right - button.cx - kPrintLayoutDlgMargin - print.cx, bottom - print.cy, right - button.cx - kPrintLayoutDlgMargin, bottom);
    const CSize automatic = SizeOf(m_autoPopulateButton);
    Place(m_autoPopulateButton, left, bottom - automatic.cy, left + automatic.cx, bottom);
    const CSize clear = SizeOf(m_clearAssociations);
    const int clearLeft = left + automatic.cx + kPrintLayoutDlgMargin;
    Place(m_clearAssociations, clearLeft, bottom - clear.cy, clearLeft + clear.cx, bottom);
    const int top = kPrintLayoutDlgMargin + title.cy + kPrintLayoutDlgMargin;
    const int buttonsTop = bottom - button.cy - kPrintLayoutDlgMargin;
    const CSize edit = SizeOf(m_editLayout);
    // Splits the width between strip and layout with a gap of 4 pixels. For a client 800 by 560,
    // left is 5, right 795 and middle 400, so the strip spans 5 to 398 and the layout 402 to 795.
    // With buttons 48 high buttonsTop is 502, and an edit button 26 high leaves the layout ending
    // at 474.
    const int middle = (left + right) / 2;
    Place(m_strip, left, top, middle - 2, buttonsTop);
    Place(m_layoutControl, middle + 2, top, right, buttonsTop - edit.cy - 2);
    Place(m_editLayout, middle + 2, buttonsTop - edit.cy, middle + 2 + edit.cx, buttonsTop);
}

// Asks for a new text and fills its placeholders at once. Cancel leaves the tile as it was.
void CPrintLayoutDlg::EditTextTile(COPPPrintImageLayoutTextTile* tile)
{
    CString text = tile->m_template;
    COCTRLPOnTheFlyDialog::OkCancelBitmaps bitmaps;
    bitmaps.okBitmap = 146;
    bitmaps.okTransparent = kPrintLayoutDlgLightGrey;
    bitmaps.cancelBitmap = 147;
    bitmaps.cancelTransparent = kPrintLayoutDlgLightGrey;
    if (!COCTRLPOnTheFlyDialog::ShowEditBoxArray(
            this, OSPTranslate("Please Enter The Text For This Text Tile"),
            OSPTranslate("Please enter the text you would like to print for this text tile."), 13038, RGB(255, 0, 255),
            CRect(0, 0, 600, 200), 60, bitmaps, OSPTranslate("Text:"), kTextEditId,
            OSPTranslate("Enter the text that should be displayed for this tile."), &text, 1))
        return;
    // The template keeps the text as typed, with its placeholders, so that a later edit starts
    // from them. Only m_filledText has them replaced.
    tile->m_template = text;
    tile->m_filledText = text;
    // A text tile that belongs to an image tile takes its values from the image placed there.
    // While that tile has no image, the filled text keeps the placeholders as typed. A text tile
    // on its own takes the values from the patient of m_images.
    if (COPPPrintImageLayoutImageTile* image = m_layout.FindImageTileForTextTile(tile)) {
        CKoDicomImageWrapper* wrapper = image->m_image ? m_filling.FindWrapperOfImage(image->m_image) : nullptr;
        if (wrapper && wrapper->Get())
            ReplaceStringsForImage(&tile->m_filledText, *wrapper, kNotProvided);
    } else {
        ReplaceStringsForPatient(&tile->m_filledText, m_images, kNotProvided);
    }
}

// A click on a text tile edits it, and a click on an image tile gives its image back. The clicked
// tile is found through the layout's selection, so the layout must have it selected before the
// message comes.
void CPrintLayoutDlg::OnTileClicked()
{
    COPPPrintImageLayoutTileBase* tile = m_layout.GetFirstSelected();
    if (!tile)
        return;
    // The type field is what makes the casts valid; whatever is not a text tile is handled as an
    // image tile.
    if (tile->m_type == COPPPrintImageLayoutTileBase::TypeText)
        EditTextTile(static_cast<COPPPrintImageLayoutTextTile*>(tile));
    else
        m_filling.ReturnTileImage(static_cast<COPPPrintImageLayoutImageTile*>(tile));
    m_filling.Repaint();
}

void CPrintLayoutDlg::OnEditLayout()
{
    // The editor gets a copy, so leaving it without accepting changes nothing in the layout being
    // filled.
    COPPPrintImageLayout copy;
    copy.CopyFrom(m_layout);
    if (!EditPrintLayout(this, copy))
        return;
    // Tile copies keep their image references: placed images stay placed.
    m_layout.CopyFrom(copy);
    // The layout's content was replaced by the copy, so the control is given the layout again
    // before it is repainted.
    m_layoutControl.SetLayout(&m_layout);
    m_filling.Repaint();
}

// Replaces the image of each filled tile by a clone with its labels drawn in. The clone keeps the
// labels out of the images that the thumbnails and other tiles use. A tile whose frame or record
// is not found keeps its image without labels.
void CPrintLayoutDlg::BurnInLabels()
{
    CLabelManagerImg labels;
    for (INT_PTR i = 0; i < m_layout.m_tiles.GetSize(); ++i) {
        if (m_layout.m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        auto* tile = static_cast<COPPPrintImageLayoutImageTile*>(m_layout.m_tiles[i]);
        const _KoDicomImageWrapperImageConGlob* frame = m_filling.FindFrameOfImage(tile->m_image);
        if (!frame || !frame->wrapper || !frame->wrapper->Get())
            continue;
        COIPImage* copy = frame->frame->image->Clone(TRUE);
        if (!copy)
            continue;
        // Cleared only after the clone exists, so a failed clone leaves the tile with its plain
        // image and not empty. The frame was looked up through the tile's image, so that step must
        // also come before this one.
        tile->ClearContent();
        // One label manager serves all tiles. Without this, the labels of the tile before would be
        // drawn into the next image as well.
        labels.DeleteAllLabels(FALSE);
        LoadImageLabels(*frame->wrapper, labels);
        // The call gets the address of the pointer and may set it, so the tile is given the value
        // that copy has afterwards.
        labels.RenderIntoImage(&copy, nullptr);
        tile->SetImage(copy, TRUE);
    }
    labels.DeleteAllLabels(FALSE);
}

// Completes the layout before the dialog answers IDOK, because the caller renders m_layout right
// after that.
void CPrintLayoutDlg::OnOK()
{
    for (INT_PTR i = 0; i < m_layout.m_tiles.GetSize(); ++i) {
        if (m_layout.m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeText)
            continue;
        auto* text = static_cast<COPPPrintImageLayoutTextTile*>(m_layout.m_tiles[i]);
        // Only free text tiles that are still empty are filled here. A text already filled in, for
        // example through EditTextTile, is not overwritten, and a tile that refers to an image is
        // left to the filling of that image.
        if (text->m_reference == 0 && text->m_filledText.IsEmpty()) {
            text->m_filledText = text->m_template;
            ReplaceStringsForPatient(&text->m_filledText, m_images, kNotProvided);
        }
    }
    // Done last, because afterwards the tiles hold clones, which can no longer be matched to the
    // frames by their image pointer.
    if (m_printLabels)
        BurnInLabels();
    COCTRLPDialog::OnOK();
}

BOOL CPrintLayoutDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_AUTO_POPULATE: m_filling.AutoPopulate(); return TRUE;
        case IDC_CLEAR_ASSOCIATIONS: m_filling.ClearAssociations(); return TRUE;
        case IDC_EDIT_LAYOUT: OnEditLayout(); return TRUE;
        default: break;
        }
    }
    // Print and Cancel are also clicks, but they have no case above and reach OnOK and OnCancel
    // through the base class.
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

LRESULT CPrintLayoutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The click on a tile comes as a private window message and not as a command, so it is caught
    // here before the base class sees it.
    if (message == kLayoutTileClicked) {
        OnTileClicked();
        return 0;
    }

    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}

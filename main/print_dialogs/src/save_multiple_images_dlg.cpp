// The save as one image dialog.
#include "print_dialogs/save_multiple_images_dlg.h"

#include <algorithm>
#include <memory>

#include "annotations/label_manager.h"
#include "capture/real_time_filter.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/calibrations_database.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/image_type.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "printing/print_layout_list.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

#include "child_placement.h"

using namespace qm::printing;

namespace {

constexpr int kSaveMultipleImagesDlgMargin = 5;
constexpr COLORREF kSaveMultipleImagesDlgLightGrey = 0xC0C0C0;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
const CRect kSaveMultipleImagesDlgAny(0, 0, 10, 10);

// GetWindowRect gives screen coordinates, while OnSize calculates in the dialog's client
// coordinates.
CRect ChildRect(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

}  // namespace

// Finds the factor for measurements drawn on an image: the image's own calibration if it has a
// usable one, otherwise the one the calibrations database gives for the device, size and
// resolution. Without a wrapper, an image or a calibration key it is 1.0.
double GetLabelCalibrationScale(const CKoDicomImageWrapper* wrapper, const COIPImage* image)
{
    _KRMCalibrationRecord record{};
    if (!wrapper || !wrapper->Get() || !image || !FindCalibrationKey(*wrapper, &record))
        return 1.0;
    DWORD width = 0, height = 0;
    image->GetSize(&width, &height);
    LONG x = 0, y = 0;
    image->GetResolution(&x, &y);
    // Sizes are ordered by value, not by direction, so a 60 x 40 image and the same image turned
    // to 40 x 60 both look up 40 and 60.
    record.sizeSmall = std::min<uint32_t>(width, height);
    record.sizeLarge = std::max<uint32_t>(width, height);
    // A negative resolution is raised to 0 before the cast; -1 would otherwise become 4294967295.
    record.resolutionSmall = static_cast<uint32_t>(std::max<LONG>(0, std::min(x, y)));
    record.resolutionLarge = static_cast<uint32_t>(std::max<LONG>(0, std::max(x, y)));
    if (HasImageCalibrationScale(*wrapper)) {
        const double own = GetImageCalibrationScale(*wrapper);
        // Only a usable factor may scale a measurement drawn on the export.
        if (CKRMDatabaseCalibrations::IsUsableFactor(own))
            return own;
    }
    return theCalibrationsDatabase.GetScale(record.manufacturer, record.model, record.sizeSmall, record.sizeLarge,
                                            record.resolutionSmall, record.resolutionLarge);
}

CSaveMultipleImagesAsSingleImage::CSaveMultipleImagesAsSingleImage(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Save Multiple Images As A Single Image");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
}

void CSaveMultipleImagesAsSingleImage::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP;
    const DWORD check = push | BS_AUTOCHECKBOX;
    // The rectangles are drawn for a dialog of 800 x 560. OnSize reads the controls' sizes and
    // some of their positions back from the windows, so a button made wider here keeps its width
    // when the dialog is resized.
    m_layoutTitle.Create("Layout Format", child, CRect(5, 5, 795, 25), this, IDC_LAYOUT_TITLE);
    m_layoutCombo.Create(push | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(5, 28, 795, 228), this, IDC_LAYOUT_COMBO);
    m_autoPopulateLayout.Create("Auto populate layout", check, CRect(5, 62, 225, 84), this,
                                IDC_AUTO_POPULATE_LAYOUT);
    m_applyFilter.Create("Apply selected real-time filter to images", check, CRect(230, 62, 570, 84), this,
                         IDC_APPLY_FILTER);
    m_printLabels.Create("Print image labels", check, CRect(575, 62, 795, 84), this, IDC_PRINT_LABELS);
    m_title.Create("Please drag-and-drop the images to the correct positions in the layout.", child,
                   CRect(5, 90, 795, 112), this, IDC_TITLE);
    m_strip.Create(CRect(5, 118, 398, 500), this, IDC_STRIP);
    m_layoutControl.Create(this, CRect(402, 118, 795, 500), IDC_LAYOUT);
    m_autoPopulate.Create("Auto Populate", push, CRect(5, 505, 215, 553), this, IDC_AUTO_POPULATE);
    m_clearAssociations.Create("Clear Associations", push, CRect(220, 505, 430, 553), this,
                               IDC_CLEAR_ASSOCIATIONS);
    m_save.Create("Save", push | BS_DEFPUSHBUTTON, CRect(470, 505, 630, 553), this, IDOK);
    m_cancel.Create("Cancel", push, CRect(635, 505, 795, 553), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 800, 560, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CSaveMultipleImagesAsSingleImage::OnInitDialog()
{
    // Holds OnLayoutChanged back until the combo box, the check boxes and the strip are all set
    // up.
    m_initializing = TRUE;
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // A caller that has already chosen frames keeps that choice; otherwise all frames are loaded
    // and selected.
    if (m_images && !m_framesChosen) {
        m_images->LoadAllImages(nullptr, WrapperSortNone, nullptr);
        m_images->SelectAll();
    }

    StyleTitleStaticText(&m_title, FALSE, TRUE, FALSE);
    StyleHelpButton(&m_save, 171, kSaveMultipleImagesDlgLightGrey, OSPTranslate("Saves the image."), FALSE, kTransparent);
    StyleHelpButton(&m_cancel, 147, kSaveMultipleImagesDlgLightGrey, OSPTranslate("Return without printing the image."), FALSE,
                    kTransparent);
    StyleHelpButton(&m_autoPopulate, 229, kSaveMultipleImagesDlgLightGrey,
                    OSPTranslate("Automatically fills in the layout with the available images."), FALSE, kTransparent);
    StyleHelpButton(&m_clearAssociations, 264, kSaveMultipleImagesDlgLightGrey, OSPTranslate("Removes the current image associations."),
                    FALSE, kTransparent);
    StyleTitleStatic(&m_layoutTitle, FALSE, TRUE, 0);
    for (COCTRLPCheckBox* box : {&m_autoPopulateLayout, &m_applyFilter, &m_printLabels})
        StyleCheckBox(box);

    // The filling works on this dialog's own layout, strip and layout control through these
    // pointers, so they have to be attached before any other call on it.
    m_filling.Attach(&m_layout, m_images, &m_strip, &m_layoutControl);
    m_filling.ConfigureControls(this);

    CoverMainWindow(this);
    // The placement reads the client rectangle itself, so zeros do as arguments.
    OnSize(0, 0, 0);

    m_filling.FillImageStrip();
    struct Remembered {
        CString layout;
        int32_t autoPopulate, applyFilter, labels;
        int64_t filter;
    };
    // The five settings are copied out in one read, so they belong together even if the
    // configuration changes afterwards.
    const Remembered remembered = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Remembered{f.m_saveAsOneLayoutFormat, f.m_saveAsOneAutoPopulate, f.m_saveAsOneOption,
                          f.m_saveAsOnePrintLabels, f.m_defaultRealTimeFilterId};
    });
    FillLayoutComboBox(&m_layoutCombo, remembered.layout);
    m_autoPopulateLayout.SetCheck(remembered.autoPopulate ? 1 : 0);
    m_applyFilter.SetCheck(remembered.applyFilter ? 1 : 0);
    m_printLabels.SetCheck(remembered.labels ? 1 : 0);
    m_initializing = FALSE;
    // Called by hand now that the flag is cleared. It reads the combo box and the automatic
    // filling tick, so both must hold their remembered values by then, and the strip must already
    // have its images.
    OnLayoutChanged();
    // The box may stay ticked while greyed out; OnOK tests the filter number again before it
    // filters.
    m_applyFilter.EnableWindow(remembered.filter != 0);
    return TRUE;
}

void CSaveMultipleImagesAsSingleImage::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // A size message can arrive before CreateControls has made the controls.
    if (!m_layoutControl.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // An empty client area, as when minimised, would give rectangles with negative sizes.
    if (client.IsRectEmpty())
        return;
    const int right = client.right - kSaveMultipleImagesDlgMargin;
    const int bottom = client.bottom - kSaveMultipleImagesDlgMargin;
    // The title and the combo box keep their left, top and height; only the right edge follows the
    // dialog.
    for (CWnd* stretched : {static_cast<CWnd*>(&m_title), static_cast<CWnd*>(&m_layoutCombo)}) {
        const CRect rect = ChildRect(*this, *stretched);
        Place(*stretched, rect.left, rect.top, right, rect.bottom);
    }
    // The right-hand buttons are placed from the right edge inwards. In a client area 800 wide,
    // right is 795, so Cancel (160 wide) spans 635 to 795 and Save (160 wide) 470 to 630.
    const CRect cancel = ChildRect(*this, m_cancel);
    Place(m_cancel, right - cancel.Width(), bottom - cancel.Height(), right, bottom);
    const CRect save = ChildRect(*this, m_save);
    const int saveRight = right - cancel.Width() - kSaveMultipleImagesDlgMargin;
    Place(m_save, saveRight - save.Width(), bottom - save.Height(), saveRight, bottom);
    // The left-hand buttons are placed from the left: Auto Populate (210 wide) spans 5 to 215 and
    // Clear Associations 220 to 430.
    const CRect autoPopulate = ChildRect(*this, m_autoPopulate);
    const int left = client.left + kSaveMultipleImagesDlgMargin;
    Place(m_autoPopulate, left, bottom - autoPopulate.Height(), left + autoPopulate.Width(), bottom);
    const CRect clear = ChildRect(*this, m_clearAssociations);
    const int clearLeft = left + autoPopulate.Width() + kSaveMultipleImagesDlgMargin;
    Place(m_clearAssociations, clearLeft, bottom - clear.Height(), clearLeft + clear.Width(), bottom);
    const int buttonsTop = bottom - cancel.Height();
    const CRect strip = ChildRect(*this, m_strip);
    // The strip and the layout share the width with a gap of 4 between them: from 5 to 795 the
    // middle is 400, so the strip ends at 398 and the layout starts at 402. Both end one margin
    // above the buttons.
    const int middle = (strip.left + right) / 2;
    Place(m_strip, strip.left, strip.top, middle - 2, buttonsTop - kSaveMultipleImagesDlgMargin);
    Place(m_layoutControl, middle + 2, strip.top, right, buttonsTop - kSaveMultipleImagesDlgMargin);
}

void CSaveMultipleImagesAsSingleImage::OnLayoutChanged()
{
    if (m_initializing || !m_layoutCombo.GetSafeHwnd() || m_layoutCombo.GetCurSel() < 0)
        return;
    // The images go back to the strip while the old tiles still hold them; the copy below replaces
    // those tiles.
    m_filling.ClearAssociations();
    if (const COPPPrintImageLayout* chosen = ThePrintLayouts().GetSelectedLayout(&m_layoutCombo)) {
        // A copy is filled, so the layout in the program's list stays without images.
        m_layout.CopyFrom(*chosen);
        m_layoutControl.SetLayout(&m_layout);
        if (m_autoPopulateLayout.GetCheck())
            m_filling.AutoPopulate();
        Invalidate(FALSE);
        m_filling.Repaint();
        return;
    }
    // An entry that stands for no layout, such as "<No Layouts Defined>", ends here. The control
    // is given the emptied layout, so the previous one no longer shows.
    m_layout.Clear();
    m_layoutControl.SetLayout(&m_layout);
    OSPMessageBoxWarning(OSPTranslate("Layout Export Error"), "%s",
                         OSPTranslate("A valid layout was not selected.  Please select a valid layout before "
                                      "continuing.")
                             .GetString());
}

// Gives the clicked tile's image back to the strip. Returns 1 when an image went back, and 0 for
// no selection, a tile of another type or an empty image tile.
LRESULT CSaveMultipleImagesAsSingleImage::OnTileClicked()
{
    COPPPrintImageLayoutTileBase* tile = m_layout.GetFirstSelected();
    if (!tile || tile->m_type != COPPPrintImageLayoutTileBase::TypeImage)
        return 0;
    auto* imageTile = static_cast<COPPPrintImageLayoutImageTile*>(tile);
    if (!imageTile->m_image)
        return 0;
    m_filling.ReturnTileImage(imageTile);
    m_filling.Repaint();
    return 1;
}

// Stores the settings, then turns the placed images into what will be saved. The finished pictures
// stay in m_layout, where the caller finds them after the dialog has closed.
void CSaveMultipleImagesAsSingleImage::OnOK()
{
    const CString name = m_layoutCombo.GetSelectedText();
    const int32_t autoPopulate = m_autoPopulateLayout.GetCheck() ? 1 : 0;
    const int32_t applyFilter = m_applyFilter.GetCheck() ? 1 : 0;
    const int32_t labels = m_printLabels.GetCheck() ? 1 : 0;
    int64_t filter = 0;
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_saveAsOneLayoutFormat = name;
        if (!name.IsEmpty())
            f.m_printLayouts.Add(name);
        f.m_saveAsOneAutoPopulate = autoPopulate;
        f.m_saveAsOneOption = applyFilter;
        f.m_saveAsOnePrintLabels = labels;
        // The filter is not chosen in this dialog, so its number is read here rather than written.
        filter = f.m_defaultRealTimeFilterId;
    });
    // Each placed image's wrapper is found before filtering gives a tile a
    // picture that is no frame's, so the labels still find their image.
    TileWrappers tiles;
    for (INT_PTR i = 0; i < m_layout.m_tiles.GetSize(); ++i) {
        if (m_layout.m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        auto* tile = static_cast<COPPPrintImageLayoutImageTile*>(m_layout.m_tiles[i]);
        CKoDicomImageWrapper* wrapper = tile->m_image ? m_filling.FindWrapperOfImage(tile->m_image) : nullptr;
        // Tiles without an image or a loaded wrapper are left out, so they are neither filtered
        // nor labelled.
        if (wrapper && wrapper->Get())
            tiles.emplace_back(tile, wrapper);
    }
    // Filtering goes first so that the labels are drawn over the filtered picture and are not
    // filtered themselves.
    if (applyFilter && filter != 0)
        ApplyRealTimeFilter(tiles, static_cast<uint64_t>(filter));
    if (labels)
        BurnInLabels(tiles);
    COCTRLPDialog::OnOK();
}

void CSaveMultipleImagesAsSingleImage::ApplyRealTimeFilter(const TileWrappers& tiles, uint64_t key)
{
    COSPStatusIndicator level(OSPTranslate("Generating RTF images ..."));
    for (const auto& [tile, wrapper] : tiles) {
        tagImageAttributes record;
        FillImageAttributes(*wrapper, record);
        CString outputName;
        // A null result leaves the tile with the picture it had. TRUE makes the tile the owner of
        // the new one.
        if (COIPImage* filtered = ApplyRealTimeFilterOrAutoEnhancement(key, FALSE, tile->m_image, wrapper->fileName,
                                                                       &record, outputName, nullptr))
            tile->SetImage(filtered, TRUE);
    }
}

void CSaveMultipleImagesAsSingleImage::BurnInLabels(const TileWrappers& tiles)
{
    COSPStatusIndicator level(OSPTranslate("Generating label images ..."));
    CLabelManagerImg labels;
    for (const auto& [tile, wrapper] : tiles) {
        if (!tile->m_image || !HasImageLabelData(*wrapper))
            continue;
        // One label manager serves all tiles, so the previous image's labels are cleared before
        // the next ones are loaded.
        labels.DeleteAllLabels(FALSE);
        LoadImageLabels(*wrapper, labels);
        // The wrapper supplies the calibration data, while size and resolution come from the
        // tile's current picture, which may be the filtered one.
        labels.SetCalibration(GetLabelCalibrationScale(wrapper, tile->m_image));
        // The labels are drawn into a 24-bit copy: it can show their colours, and the frame the
        // tile may only be borrowing stays as it was.
        COIPImage* copy = OIPConvertTo24Bit(tile->m_image, nullptr);
        if (!copy)
            continue;
        // The call gets the address of the pointer and may change it, so the copy goes to the tile
        // only afterwards.
        labels.RenderIntoImage(&copy, nullptr);
        tile->SetImage(copy, TRUE);
        labels.DeleteAllLabels(FALSE);
    }
}

BOOL CSaveMultipleImagesAsSingleImage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == IDC_AUTO_POPULATE) {
        m_filling.AutoPopulate();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_CLEAR_ASSOCIATIONS) {
        m_filling.ClearAssociations();
        return TRUE;
    }
    // The base class handles the click first, then the tick is read. Ticking fills the layout at
    // once; unticking leaves the tiles as they are.
    if (code == BN_CLICKED && id == IDC_AUTO_POPULATE_LAYOUT) {
        const BOOL result = COCTRLPDialog::OnCommand(wParam, lParam);
        if (m_autoPopulateLayout.GetCheck())
            m_filling.AutoPopulate();
        return result;
    }
    if (code == CBN_SELCHANGE && id == IDC_LAYOUT_COMBO) {
        OnLayoutChanged();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

LRESULT CSaveMultipleImagesAsSingleImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The layout control reports a clicked tile with this message; the value returned by
    // OnTileClicked goes back to it.
    if (message == kLayoutTileClicked)
        return OnTileClicked();
    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}

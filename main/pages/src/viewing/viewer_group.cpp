/*
 * Common services for pages that show several image viewers side by side: cell layout, creation,
 * linking, shared tools, overlays and the looks of the related buttons. The functions hold no
 * state of their own; the switches for information and linking and the key of the real-time filter
 * live in the program configuration. A page normally creates a viewer, attaches it to its window
 * for notices, then links the group. FilterForDisplay makes the picture to show, with filter and
 * stored labels applied, and leaves the source image untouched.
 */
#include "pages/viewer_group.h"

#include "annotations/label_manager.h"
#include "annotations/labelled_copy.h"
#include "capture/real_time_filter.h"
#include "configuration/program_configuration.h"
#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/dialog_styling.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/image_type.h"
#include "imaging/image.h"
#include "imaging_ui/image_viewer_control.h"
#include "utility_ui/status_indicator.h"
#include "utility/tile_layout.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr COLORREF kActiveText = 0x800000;
constexpr COLORREF kActiveBackground = 0x00FF00;
constexpr UINT kActiveBitmap = 649;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr int kProgramBackground = 3;

uint64_t CurrentFilterKey()
{
    return theConfiguration.Read(
        [](const CProgramConfigurationFields& f) { return static_cast<uint64_t>(f.m_defaultRealTimeFilterId); });
}

}  // namespace

// Both flags live in the per-computer file; showing the information is on
// when the file does not say.
BOOL IsShowImageInformationOn()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_compareShowText != 0; });
}

void SetShowImageInformation(BOOL on)
{
    theConfiguration.Change([on](CProgramConfigurationFields& f) { f.m_compareShowText = on ? 1 : 0; });
}

BOOL IsLinkViewsOn()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_compareImageBarOption != 0; });
}

void SetLinkViews(BOOL on)
{
    theConfiguration.Change([on](CProgramConfigurationFields& f) { f.m_compareImageBarOption = on ? 1 : 0; });
}

// The result is empty for a count of zero or less and for an empty area. Otherwise it holds as
// many cells as the grid reports, so go by its size rather than by count.
std::vector<CRect> ViewerGroupCells(const CRect& area, int count)
{
    std::vector<CRect> cells;
    if (count <= 0 || area.IsRectEmpty())
        return cells;
    COSPGridLayout grid;
    grid.Layout(area, count);
    for (int i = 0; i < grid.GetCellCount(); ++i) {
        CRect cell = grid.GetCell(i);
        // Two pixels come off every side, so cells that touch in the grid end up four pixels
        // apart.
        cell.DeflateRect(2, 2);
        cells.push_back(cell);
    }
    return cells;
}

BOOL CreateCompareView(CWnd* parent, COIPImageViewerControl& viewer, UINT id)
{
    // The size of 10 by 10 is only a start; the caller is expected to move the viewer into its
    // cell.
    if (!viewer.Create(CRect(0, 0, 10, 10), parent, id, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE))
        return FALSE;
    viewer.GetBackground().SetColor(0);
    viewer.SetToolbarOptions(TRUE, TRUE, 0xFFFFFFFFu, 0xFFFFFFFFu);
    viewer.ZoomToFit();
    if (theConfiguration.m_verticalImageToolbars)
        viewer.SetToolbarVertical();
    else
        viewer.SetToolbarHorizontal();
    return TRUE;
}

void AttachViewerToWindow(COIPImageViewerControl& viewer, CWnd* window)
{
    viewer.SetNotifyWindow(window, kViewerGroupMessage);
    if (theConfiguration.m_allowToolTips == 1)
        viewer.SetToolTips(TRUE);
}

// Old links are removed first, so calling this again, or with another set, does not pile them up.
// Then each pair is linked once: three viewers give the pairs 0-1, 0-2 and 1-2.
void LinkViewerGroup(const std::vector<COIPImageViewerControl*>& viewers, BOOL on)
{
    for (COIPImageViewerControl* viewer : viewers)
        viewer->UnlinkAllViewers();
    if (!on)
        return;
    for (size_t i = 0; i < viewers.size(); ++i)
        for (size_t j = i + 1; j < viewers.size(); ++j)
            viewers[i]->LinkViewers(viewers[j]);
}

void ShareViewerTool(const std::vector<COIPImageViewerControl*>& viewers, int mode)
{
    // Viewers already in the mode are skipped. The change sends a notice, and if its handler calls
    // this function again, the check lets the exchange come to an end.
    for (COIPImageViewerControl* viewer : viewers)
        if (!viewer->IsMouseMode(mode))
            viewer->SetMouseMode(mode, TRUE);
}

void ShowViewerGroupInformation(const std::vector<COIPImageViewerControl*>& viewers, BOOL on)
{
    for (COIPImageViewerControl* viewer : viewers) {
        // Only the flag and colour change: the texts stay the viewer's.
        viewer->SetOverlay(on, 0xFFFFFF, nullptr);
    }
}

LRESULT AnswerCopyPermission()
{
    // The answer is in the form of a message result: 1 allows the copy and 0 refuses it.
    return CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE) ? 1 : 0;
}

void RecordClipboardCopy(const Ko::Dicom::Dataset* dataset, const char* text)
{
    // The audit call takes a reference, so an empty dataset stands in when the image has none and
    // the copy is still recorded.
    const Ko::Dicom::Dataset none(nullptr);
    theAuditTrail.RecordDatasetEvent(kAuditCopyImageToClipboard, dataset ? *dataset : none, text);
}

// Returns a new image owned by the caller, or null when neither a filter nor labels change the
// picture; the caller then shows the original. filterName is emptied at the start, so it does not
// keep the name of an earlier filter.
std::unique_ptr<COIPImage> FilterForDisplay(const COIPImage* image, const Ko::Dicom::Dataset& dataset,
                                            const char* fileName, CString& filterName)
{
    filterName.Empty();
    if (!image)
        return nullptr;
    std::unique_ptr<COIPImage> shown;
    if (IsRealTimeFilterActive(image)) {
        COSPStatusIndicator indicator(OSPTranslate("Generating Filtered Image"));
        // The record is large: on the heap, zeroed, its size in its first word.
        auto attributes = std::make_unique<tagImageAttributes>();
        // Without a dataset the attributes stay zeroed, and the filter still runs.
        if (!!dataset)
            FillImageAttributes(dataset, *attributes);
        shown.reset(ApplyRealTimeFilterOrAutoEnhancement(CurrentFilterKey(), FALSE, image, fileName ? fileName : "",
                                                         attributes.get(), filterName,
                                                         COSPStatus::GetPositionCallback(indicator.GetLevel())));
    }
    // The labels stored with the image are part of what it shows; they are
    // drawn over the filtered picture, as the single-image page draws them.
    if (!!dataset && HasImageLabelData(dataset)) {
        CLabelManagerImg labels;
        LoadImageLabels(dataset, labels);
        // The labelled copy is made from the filtered image if there is one, otherwise from the
        // source. It is complete before it replaces shown, and if it cannot be made the filtered
        // picture is kept.
        if (labels.GetCount() > 0)
            if (std::unique_ptr<COIPImage> labelled =
                    qm::annotations::MakeLabelledCopy(shown ? shown.get() : image, &labels, FALSE))
                shown = std::move(labelled);
    }
    return shown;
}

// Each branch sets text colour, background and bitmap, so that nothing of the other look remains
// when the button switches. A button without a window is left alone.
void SetFilterButtonLook(COCTRLPBitmapButton& button, const CString& caption, BOOL active)
{
    if (!button.GetSafeHwnd())
        return;
    button.SetWindowText(caption);
    if (active) {
        button.textColor = kActiveText;
        button.background.SetColor(kActiveBackground);
        button.background.SetSolid();
        button.SetBitmap(kActiveBitmap, kMagenta);
    } else {
        button.textColor = 0;
        OCTRLPApplyProgramBackground(&button, button.background, kProgramBackground, TRUE);
        button.SetBitmap(0, kMagenta);
    }
    button.Invalidate(FALSE);
}

void ShowRealTimeFilterButton(COCTRLPBitmapButton& button)
{
    // The key is read once, so caption and colours agree. Zero means that no real-time filter is
    // chosen.
    const uint64_t key = CurrentFilterKey();
    // These captions are set as they stand.
    SetFilterButtonLook(button, key != 0 ? GetRealTimeFilterName(key) : CString("<No Real-Time Filter>"), key != 0);
}

void ShowLinkViewsButton(COCTRLPButtonWithHelp& button, BOOL on)
{
    if (on)
        button.SetGradientColors(0x008000, 0x400000, 0x008080, 0x004040, 0xC0C0C0, 0x808080);
    else
        StyleHelpButtonColors(&button);
    button.Invalidate(FALSE);
}

}  // namespace qm::pages

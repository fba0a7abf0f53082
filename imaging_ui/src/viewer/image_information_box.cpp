/*
 * Builds a control with an information heading, five fixed panes and up to three optional ones.
 * Each pane's child window comes from a factory that creates it hidden and hands over a raw
 * pointer, or null if the window could not be created. The panes are then registered under
 * consecutive integer keys, and one of them is activated last, once its key is known.
 */
#include "imaging_ui/image_information_box.h"

#include <memory>

#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "controls/multiple_window_thumbnail_control.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/list_ctrl.h"
#include "utility/translator.h"

namespace {

constexpr DWORD kNoSortHeader = 0x8000;  // LVS_NOSORTHEADER
// COLORREF keeps red in the low byte, so this is red 0x00, green 0x5D and blue 0xB6.
constexpr COLORREF kBlueBand = 0xB65D00;
// Magenta reads the same in RGB and BGR order.
constexpr COLORREF kPictureMask = 0xFF00FF;
const CRect kStartRect(0, 0, 100, 100);

struct Pane {
    const char* caption;
    UINT picture;
};

void AddPane(COCTRLPMultipleWindowControl* control, int key, const char* caption, CWnd* pane, UINT picture)
{
    control->SetEntry(key, caption, pane, TRUE);
    control->SetEntryPicture(key, picture, kPictureMask);
    control->FitEntryWidth(key);
    control->SetEntryColor(key, 0xFFFFFF);
}

}  // namespace

CListCtrl* CreateInformationListControl(CWnd* parent)
{
    // The unique_ptr deletes the object if Create fails; release() passes it to the caller only
    // after success.
    auto list = std::make_unique<CListCtrl>();
    if (!list->Create(WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | kNoSortHeader, kStartRect, parent, 0))
        return nullptr;
    // Adds to the styles already set instead of replacing them.
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, OSPTranslate("Name"), LVCFMT_LEFT);
    list->InsertColumn(1, OSPTranslate("Value"), LVCFMT_LEFT);
    return list.release();
}

COCTRLPInformationBox* CreateCalibrationBox(CWnd* parent)
{
    auto box = std::make_unique<COCTRLPInformationBox>();
    if (!box->Create("", WS_CHILD, kStartRect, parent, 0))
        return nullptr;
    return box.release();
}

COIPThumbnailCtrl* CreateImagesThumbnailStrip(CWnd* parent)
{
    auto strip = std::make_unique<COIPThumbnailCtrl>(1, 2, 2, TRUE, 128);
    if (!strip->Create(WS_CHILD, kStartRect, parent, 0))
        return nullptr;
    strip->SetDefaultEntryBackgroundColor(0);
    strip->SetBackgroundColor(0);
    strip->SetDefaultCaptionColor(0xC0C0C0);
    strip->SetDefaultSelectedCaptionColor(0xFFFFFF);
    strip->SetQueueLoading(TRUE);
    strip->SetThumbnailSize(256);
    strip->SetMultipleSelection(FALSE);
    strip->SetFitCaptionPerCell(TRUE);
    // Blue, not red, since COLORREF holds blue in the high byte.
    strip->SetFrameColors(0xFF0000, 0xFF0000);
    strip->SetCellBorder3D(FALSE);
    strip->SetThemedCells(FALSE);
    strip->SetGrid(4, 1);
    return strip.release();
}

COCTRLPMultipleWindowThumbnailControl* CreateSeriesWindowStrip(CWnd* parent)
{
    auto strip = std::make_unique<COCTRLPMultipleWindowThumbnailControl>();
    if (!strip->Create(kStartRect, parent, 0, WS_CHILD))
        return nullptr;
    strip->background.SetColor(0);
    strip->SetOrientation(1);
    strip->SetGrid(4, 1);
    return strip.release();
}

void BuildImageInformationBox(COCTRLPMultipleWindowControl* control, BOOL withCalibration, BOOL withImages,
                              BOOL withSeries)
{
    // Builds once: a control that already has entries is left untouched, so a later call with
    // other flags adds no panes.
    if (!control || control->GetEntryCount() > 0)
        return;
    control->captionSize = 110;
    control->entryBackgroundColors[0] = kBlueBand;
    control->entryBackgroundColors[1] = kBlueBand;
    control->leftMargin = control->captionInset = control->rightMargin = control->bottomMargin = 3;
    control->layoutNeeded = TRUE;
    if (control->GetSafeHwnd())
        control->Invalidate(TRUE);

    control->SetFirstCaption("Image\nInformation");
    control->FitEntryWidth(0);
    control->FitEntryFont(0);
    control->SetEntryBackground(0, 0x008000, 0);

    static const Pane fixed[] = {
        {"Image", 13082}, {"Series", 13083}, {"Study", 13084}, {"Patient", 13085}, {"Misc", 236}};
    // Key 0 belongs to the heading set up above, so the fixed panes take keys 1 to 5.
    for (int i = 0; i < 5; ++i)
        AddPane(control, i + 1, fixed[i].caption, CreateInformationListControl(control), fixed[i].picture);

    // Optional panes take the next free key in order, so their keys depend on the flags: Images
    // gets the first free key without Calibration and the second with it. Zero in imagesKey or
    // seriesKey means the pane was not added.
    int nextKey = OCTRLP_INFO_MISC + 1, imagesKey = 0, seriesKey = 0;
    if (withCalibration)
        AddPane(control, nextKey++, "Calibration", CreateCalibrationBox(control), 13086);
    if (withImages) {
        imagesKey = nextKey++;
        AddPane(control, imagesKey, "Images", CreateImagesThumbnailStrip(control), 13071);
    }
    if (withSeries) {
        seriesKey = nextKey++;
        AddPane(control, seriesKey, "Series", CreateSeriesWindowStrip(control), 13071);
    }
    // The series strip is preferred, then the images strip, then the patient list.
    control->Activate(seriesKey ? seriesKey : imagesKey ? imagesKey : OCTRLP_INFO_PATIENT);
}

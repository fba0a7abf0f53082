// What the windows that show several images side by side (the compare views
// and the image desktop) do alike: their viewers are made one way, are
// linked all to all or not at all, always share one tool, ask the copy
// permission, record every copy to the clipboard, and show each image
// through the program-wide real-time filter. The show-information and
// link flags are program-wide and shared by all these windows.
#pragma once

#include <memory>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class COCTRLPBitmapButton;
class COCTRLPButtonWithHelp;
class COIPImage;
class COIPImageViewerControl;
class CWnd;

namespace qm::pages {

// The message the viewers of these windows notify their window with.
inline constexpr UINT kViewerGroupMessage = 0x401;
inline constexpr DWORD kAuditCopyImageToClipboard = 7;

BOOL IsShowImageInformationOn();
void SetShowImageInformation(BOOL on);
BOOL IsLinkViewsOn();
void SetLinkViews(BOOL on);

// The viewers' rectangles for count viewers in the area: equal grid cells
// filled row by row, a short last row centred, each made 2 pixels smaller
// on every side. Empty for no viewers or an empty area.
std::vector<CRect> ViewerGroupCells(const CRect& area, int count);

// A visible, clipping child viewer with a client edge at 0,0 (10 x 10):
// black, every toolbar button, zoomed to fit, toolbars in the preferred
// direction.
BOOL CreateCompareView(CWnd* parent, COIPImageViewerControl& viewer, UINT id);
// The window becomes the viewer's notification target; tool tips as the
// preference says.
void AttachViewerToWindow(COIPImageViewerControl& viewer, CWnd* window);

// Every viewer drops its links; with on, every pair is linked both ways.
void LinkViewerGroup(const std::vector<COIPImageViewerControl*>& viewers, BOOL on);
// Every viewer not already in the mode is put in it (with notification).
void ShareViewerTool(const std::vector<COIPImageViewerControl*>& viewers, int mode);
// The information display of every viewer, its texts kept.
void ShowViewerGroupInformation(const std::vector<COIPImageViewerControl*>& viewers, BOOL on);

// The answer to a viewer's question whether it may copy: 1 when the user
// may export and copy images, else 0.
LRESULT AnswerCopyPermission();
// "Copy Image To Clipboard" with the patient of the dataset (an empty one
// when null) and the text.
void RecordClipboardCopy(const Ko::Dicom::Dataset* dataset, const char* text);

// The image to show for image: through the program-wide real-time filter,
// and with the labels the dataset stores drawn into it, so that a view
// shows an image as the single-image page does; null when neither applies
// or both give nothing (then the image itself is shown). filterName
// receives the name of the filter used, empty when none ran.
std::unique_ptr<COIPImage> FilterForDisplay(const COIPImage* image, const Ko::Dicom::Dataset& dataset,
                                            const char* fileName, CString& filterName);

// The real-time filter button: the name of the current filter on green, or
// "<No Real-Time Filter>" on the program's background.
void ShowRealTimeFilterButton(COCTRLPBitmapButton& button);
// A small button in the active look (caption, dark blue on green, the
// filter bitmap) or the plain one (caption, black on the program's background).
void SetFilterButtonLook(COCTRLPBitmapButton& button, const CString& caption, BOOL active);
// The Link Views button highlighted while on.
void ShowLinkViewsButton(COCTRLPButtonWithHelp& button, BOOL on);

}  // namespace qm::pages

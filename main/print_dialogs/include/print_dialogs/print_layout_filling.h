// What the two layout-filling dialogs (the print layout dialog and the save
// as one image dialog) share: the strip of images on offer, the working
// layout shown read-only in the layout control, placing images by hand (a
// drag from the strip onto an image tile) or automatically, and giving them
// back. A placed image is the frame's own picture, borrowed by its tile; the
// image list outlives the dialog.
#pragma once

#include <cstdint>

#include "dicom_adapters/image_wrapper_list.h"
#include "platform/afx.h"
#include "utility/teeth_selection.h"

class COCTRLPImageCollectionEntry;
class COCTRLPImageDump;
class COCTRLPPrintImageLayout;
class COPPPrintImageLayout;
class COPPPrintImageLayoutImageTile;
class CWnd;

inline constexpr const char* kNotProvided = "<Not Provided>";
// Posted by the layout control to its dialog after a click.
inline constexpr UINT kLayoutTileClicked = 0x401;

class CPrintLayoutFilling {
public:
    // All borrowed; each must outlive the filling.
    void Attach(COPPPrintImageLayout* layout, CKoDicomImageWrapperList* images, COCTRLPImageDump* strip,
                COCTRLPPrintImageLayout* control);
    // The strip's and the layout control's settings, the dialog as owner and
    // notified window.
    void ConfigureControls(CWnd* dialog);

    // Every frame of the list is decoded; the strip offers the chosen frames,
    // or every frame when none is chosen, captioned with the anatomy and the
    // date taken.
    void FillImageStrip();
    // Chosen frames still in the strip: first those that match a free tile
    // exactly (series and instance, else any series and the instance), then
    // the best free tile of each that is left.
    void AutoPopulate();
    void PlaceImage(COPPPrintImageLayoutImageTile* tile, const _KoDicomImageWrapperImageConGlob& frame);
    // A strip entry released at a screen point: onto an image tile it takes
    // the tile (whose image goes back to the strip); elsewhere a beep.
    void DropEntry(int screenX, int screenY, COCTRLPImageCollectionEntry* entry);
    // The tile's image back to the strip, the tile and its text tile emptied.
    void ReturnTileImage(COPPPrintImageLayoutImageTile* tile);
    void ClearAssociations();
    void Repaint();

    // The frame whose picture the image is, or null.
    const _KoDicomImageWrapperImageConGlob* FindFrameOfImage(const COIPImage* image) const;
    CKoDicomImageWrapper* FindWrapperOfImage(const COIPImage* image) const;
    BOOL IsAvailable(const COIPImage* image) const;

    COPPPrintImageLayout* GetLayout() const { return m_layout; }
    CKoDicomImageWrapperList* GetImages() const { return m_images; }

private:
    static void OnImageDropped(int screenX, int screenY, COCTRLPImageCollectionEntry* entry, uintptr_t context);
    void LoadFrames();
    void FillTextTileFor(COPPPrintImageLayoutImageTile* tile, CKoDicomImageWrapper* wrapper);

    COPPPrintImageLayout* m_layout = nullptr;
    CKoDicomImageWrapperList* m_images = nullptr;
    COCTRLPImageDump* m_strip = nullptr;
    COCTRLPPrintImageLayout* m_control = nullptr;
    CKoDicomImageWrapperFrameArray m_frames;
};

// The modality, teeth, series and instance numbers by which a frame's image
// finds its tile.
struct PrintLayoutMatchKeys {
    CString modality;
    tagOSPTeethSelection teeth;
    int series = 0;
    int instance = 0;
};
PrintLayoutMatchKeys GetImageMatchKeys(const CKoDicomImageWrapper& wrapper);

// The layout dialogs take the main window's place and size while they are
// set up. Only moved, not shown: a window shown before its modal run starts
// would not be made modal.
void CoverMainWindow(CWnd* dialog);

// One entry of an image collection: a single image or an animated sequence
// of images, with a caption and two keys of the owner's. The entry draws
// itself into its cell: the picture in a rounded frame, the caption in a
// band below it. It deletes its images only when it owns them; the reduced
// copy it keeps of a single image is always its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/gdi.h"

class COIPImage;
class COSPImageList;
class COCTRLPImageCollection;

class COCTRLPImageCollectionEntry {
public:
    COCTRLPImageCollectionEntry();
    virtual ~COCTRLPImageCollectionEntry();
    COCTRLPImageCollectionEntry(const COCTRLPImageCollectionEntry&) = delete;
    COCTRLPImageCollectionEntry& operator=(const COCTRLPImageCollectionEntry&) = delete;

    // Both delete the cached fonts, so that the next drawing fits them again.
    virtual void ResetFonts();
    virtual void FreeFonts();
    // Draws into the cell rectangle, with the owner's colours; nothing for
    // an empty cell. A sequence moves on by one step each time.
    virtual void Draw(CDC* dc, int animationInterval, int animationCycle, BOOL useReducedCopies, int reducedSize);
    // A new list (the caller's) holding the picture reduced to fit 128
    // pixels, its hot spot at the picture's middle; null without an image.
    virtual COSPImageList* CreateDragImage(CPoint* hotSpot);
    virtual BOOL IsSequence() const;
    // A single image or a non-empty sequence.
    virtual BOOL HasImage() const;

    // Deletes what the entry owns and empties the sequence.
    void ReleaseImages();
    // The single image's picture for a target of that size: the reduced
    // copy (made on first use) unless it would have to grow more than three
    // times; the image itself without reduced copies or when no copy can be
    // made. Null for a sequence or without an image.
    const COIPImage* ChooseImage(int targetWidth, int targetHeight, BOOL useReducedCopies, int reducedSize);
    // The sequence image to show now, moving the position on.
    const COIPImage* NextSequenceImage(int animationInterval, int animationCycle);
    // The parts of the cell: the picture area (top four fifths) and the
    // caption band (bottom fifth).
    CRect GetPictureArea() const;
    CRect GetCaptionBand() const;

    BOOL selected = FALSE;
    COIPImage* image = nullptr;
    std::vector<COIPImage*> sequence;
    double sequencePosition = 0.0;
    CString caption;
    BOOL ownsImages = FALSE;
    int32_t key1 = 0;
    int32_t key2 = 0;
    COIPImage* reducedCopy = nullptr;
    CRect cellRect;
    COCTRLPImageCollection* owner = nullptr;
    std::unique_ptr<CFont> captionFont;
    std::unique_ptr<CFont> noImageFont;

private:
    void DrawPicture(CDC* dc, const CRect& area, int interval, int cycle, BOOL useReduced, int reducedSize,
                     bool enabled);
    void DrawNoImageText(CDC* dc, const CRect& area, bool enabled);
    void DrawFrames(CDC* dc, const CRect& rect, bool enabled);
    void DrawCaption(CDC* dc, const CRect& band, bool enabled);
};

// What a control needs of an image list to show its pictures: how many
// there are, their cell size and each one as a picture. The image lists
// themselves (cells cut from bitmap strips, icons, drag images) live in the
// utility layer above (utility/image_list.h); a control keeps a pointer to
// one and asks it for a picture every time it paints, as Windows controls
// do, so images added after the list was attached show at the next paint.
// As a destroyed image list's handle is refused on Windows, a control asks
// IsAlive before it uses a pointer it keeps, so a list destroyed while still
// attached shows nothing instead of crashing (UI thread only).
#pragma once

#include "platform/geometry.h"

class QImage;

class IImageListSource {
public:
    IImageListSource();
    IImageListSource(const IImageListSource&) = delete;
    IImageListSource& operator=(const IImageListSource&) = delete;
    virtual ~IImageListSource();
    // True while the object exists (null: false).
    static bool IsAlive(const IImageListSource* source);
    virtual int GetImageCount() const = 0;
    virtual CSize GetImageSize() const = 0;
    // The image as ARGB32 pixels, transparent where the image list leaves
    // the background showing; false (picture untouched) for a bad index.
    virtual bool GetPicture(int image, QImage* picture) const = 0;
};

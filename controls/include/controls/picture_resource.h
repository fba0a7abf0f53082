// Loading a control's picture from a bitmap resource together with the
// dimensions its layout measures by.
#pragma once

#include <memory>

#include "platform/ui/gdi_bitmap.h"

// Drops the current picture first, so a failed load leaves the control with
// none rather than a stale one; on success both the picture and its
// dimensions are set.
inline bool OCTRLPLoadPictureResource(UINT resourceId, std::unique_ptr<CBitmap>& picture, BITMAP& info)
{
    picture.reset();
    info = BITMAP{};
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->LoadBitmap(resourceId))
        return false;
    loaded->GetBitmap(&info);
    picture = std::move(loaded);
    return true;
}

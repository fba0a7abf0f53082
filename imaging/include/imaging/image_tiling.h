// Several images placed side by side in one plane and composed into one new
// image, in colour or grey: the compare view shows a row of images this way.
#pragma once

#include "platform/afx.h"

class COIPImage;

struct COIPImageTilingEntry {
    COIPImage* image = nullptr;
    // Made on first need in grey mode; the image itself when it is grey
    // already (then not deleted twice).
    COIPImage* grayCopy = nullptr;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class COIPImageTiling {
public:
    COIPImageTiling() = default;
    COIPImageTiling(const COIPImageTiling&) = delete;
    COIPImageTiling& operator=(const COIPImageTiling&) = delete;
    // Deletes every entry with its image and grey copy.
    virtual ~COIPImageTiling();

    // Takes the image over and places it with its top-left corner at (x, y);
    // the new entry's index, -1 for a null image or when out of memory.
    int Add(COIPImage* image, int x, int y);
    // The union of the entries' rectangles; (0, 0, 0, 0) without entries.
    RECT GetBounds() const;
    SIZE GetSize() const;
    // A new 24-bit image (8-bit grey in grey mode) of the union's size with
    // every entry stretched into its place over the background, later
    // entries over earlier ones; the caller owns it. Null without entries or
    // when the image cannot be made.
    COIPImage* Compose(BOOL gray);

    int GetCount() const { return static_cast<int>(m_entries.GetSize()); }
    const COIPImageTilingEntry* GetEntry(int index) const { return m_entries.GetAt(index); }
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(COLORREF colour) { m_backgroundColor = colour; }

private:
    // The entry's grey picture, made once; null when it cannot be made.
    const COIPImage* GrayPicture(COIPImageTilingEntry* entry);

    CArray<COIPImageTilingEntry*, COIPImageTilingEntry*> m_entries;
    COLORREF m_backgroundColor = 0xFFFFFF;
};

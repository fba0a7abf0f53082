// Icons: a colour bitmap with a mask (set mask bits are transparent), kept
// behind HICON handles. Cursors loaded from resources share the handles (an
// HCURSOR is an HICON, fIcon FALSE); standard cursor shapes and unknown
// handles are refused.
#pragma once

#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/win_messages.h"

class CDC;
class QImage;

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

// Copies the bitmaps; a colour bitmap, a mask or both must be given. Null
// when neither can be read.
HICON CreateIconIndirect(const ICONINFO* info);
// New bitmaps the caller frees with DeleteObject: the mask always, the
// colour bitmap when the icon has one (else null). FALSE for a handle that
// is no icon.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its size, its transparent pixels leaving the target.
BOOL DrawIcon(CDC* dc, int x, int y, HICON icon);
// DrawIconEx's flags: the picture through its mask (DI_NORMAL) is all that is drawn.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
// The icon stretched to width × height (0, 0: its own size), transparent
// where its mask is set. The animation step and the flicker-free brush are
// not used. FALSE for a handle that is no icon, no context or flags without
// DI_IMAGE.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFreeBrush,
                UINT flags);
// The icon of that index in a program file. A program's icons are the "ICON"
// resources compiled into it, in the order of their numbers (and then names);
// only the running program's own file can be read. Index -1 gives the number
// of icons. Null when the file holds no such icon or does not exist; the
// value 1 for any other existing file (it holds no icons that can be read).
// A new icon the caller frees with DestroyIcon. The instance is not used.
HICON ExtractIcon(HINSTANCE instance, LPCTSTR fileName, UINT index);

namespace qm::ui {
// An icon of the image; its alpha channel becomes the mask.
HICON CreateIconFromImage(const QImage& image);
// The icon's picture (ARGB32, transparent where the mask is set); false for a
// handle that is no icon.
bool IconPicture(HICON icon, QImage* picture);
// A cursor of the picture (alpha as the mask) with its hot spot; kept by the
// cursor code (cursor.cpp), which GetIconInfo asks for handles not its own.
HCURSOR CreateCursorFromImage(const QImage& image, int hotX, int hotY);
// The picture (ARGB32) and hot spot of a cursor made above; false for other
// handles.
bool CursorPicture(HCURSOR cursor, QImage* picture, int* hotX, int* hotY);
}  // namespace qm::ui

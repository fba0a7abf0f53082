// COCTRLPOnScreenKeyboard: a touch keyboard drawn in a child window. A click
// on a key types it into whichever widget of the program has the keyboard
// focus; the keyboard itself never takes the focus. Shift, Ctrl and Alt
// latch: one click holds them, the next key (or a second click) lets go.
// Keys light up while the key state says they are down, and captions follow
// Shift, AltGr and Caps Lock. The owner sets the public fields and calls
// Refresh; a change of blockLayout, nationalLayout or sections also needs
// ++layoutGeneration.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

struct _OCTRLPOSK_KeyEntry {
    RECT rectangle{};  // layout units while the layout is built, client pixels after
    int virtualKey = 0;
    BOOL special = FALSE;
    BOOL letter = FALSE;  // 'A'..'Z': Caps Lock selects the shifted caption
    // UTF-8, at most five characters each.
    CString normalCaption;
    CString shiftedCaption;
    CString altGrCaption;
};

// Which parts of the keyboard are laid out.
constexpr UINT OCTRLP_OSK_TYPING = 0x1;
constexpr UINT OCTRLP_OSK_FUNCTION_ROW = 0x2;
constexpr UINT OCTRLP_OSK_EDITING = 0x4;
constexpr UINT OCTRLP_OSK_KEYPAD = 0x8;
constexpr UINT OCTRLP_OSK_SMALL_KEYPAD = 0x10;

class COCTRLPOnScreenKeyboard : public CWnd {
public:
    COCTRLPOnScreenKeyboard();
    ~COCTRLPOnScreenKeyboard() override;

    // Paints the whole keyboard at once (when the window exists).
    void Refresh();
    // Layout builders: a key from its rectangle, or from width, height, x, y.
    // A null AltGr caption repeats the normal one; captions longer than five
    // characters are cut.
    void AddKey(int virtualKey, const char* normal, const char* shifted, const char* altGr, BOOL special,
                const RECT& rectangle);
    void AddKey(int virtualKey, const char* normal, const char* shifted, const char* altGr, BOOL special, int width,
                int height, int x, int y);
    // Empties keys and lays them out for the client size when it is not
    // empty (done at paint time when layoutGeneration has moved).
    void RebuildLayout();
    // The first key whose rectangle holds the point; -1 when none.
    int HitTest(CPoint point) const;
    // The caption a key shows in the current key state.
    CString CaptionOf(const _OCTRLPOSK_KeyEntry& key) const;

    CArray<_OCTRLPOSK_KeyEntry> keys;
    BOOL blockLayout = FALSE;
    int nationalLayout = 0;  // 1..15 national layouts; anything else the standard one
    UINT sections = OCTRLP_OSK_TYPING | OCTRLP_OSK_FUNCTION_ROW | OCTRLP_OSK_EDITING | OCTRLP_OSK_KEYPAD;
    HCURSOR keyCursor = nullptr;  // not owned
    std::unique_ptr<CFont> keyFont;
    int layoutGeneration = 1;
    int builtGeneration = 0;
    BOOL mouseDown = FALSE;
    int hotKey = -1;
    int pressedKey = -1;
    BOOL liveUpdates = TRUE;
    int minFontSize = 0;  // tenths of a point
    COSPBackground background;
    COLORREF keyFace = 0xE0E0E0, keyText = 0x000000;
    COLORREF keyActiveFace = 0x800000, keyActiveText = 0xFFFFFF, keyActiveFrame = 0x808080;
    COLORREF specialFace = 0xC0C0C0, specialText = 0x000000;
    COLORREF specialActiveFace = 0x800000, specialActiveText = 0xFFFFFF, specialActiveFrame = 0xC0C0C0;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void SendKey(const _OCTRLPOSK_KeyEntry& key);
    void CreateKeyFont(CDC* dc);
    void DrawKeyboard(CDC* dc);
    void DrawKey(CDC* dc, const _OCTRLPOSK_KeyEntry& key, bool active, bool offset);
    bool IsKeyActive(int index, bool& offset) const;
    void RepaintIfLive();
};

// The layout builders, in layout units (keys 64 x 48 on a 69 x 53 pitch).
void OCTRLPBuildStandardLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections);
void OCTRLPBuildBlockLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections);
void OCTRLPBuildNationalStandardLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections, int layout);
void OCTRLPBuildNationalBlockLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections, int layout);

#include "controls/on_screen_keyboard.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "controls/offscreen_dc.h"
#include "on_screen_keyboard_registry.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/key_input.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/message_pump.h"

namespace {

constexpr int kShift = 0x10, kControl = 0x11, kMenu = 0x12;
constexpr int kLeftShift = 160, kRightShift = 161, kLeftControl = 162, kRightControl = 163, kLeftMenu = 164,
              kRightMenu = 165;
constexpr int kCapsLock = 20, kNumLock = 144;
constexpr UINT kSysChar = 0x0106;  // WM_SYSCHAR

// Down on the real keyboard, or held by a key this program posted (a
// latched modifier outlives the clicks that follow it).
bool IsDown(int virtualKey)
{
    return qm::platform::ui::IsKeyHeldByPostedInput(static_cast<UINT>(virtualKey)) || GetAsyncKeyState(virtualKey) < 0;
}

bool IsLockOn(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8001) != 0 || (GetKeyState(virtualKey) & 0x8001) != 0 ||
           qm::platform::ui::IsLockKeyOn(static_cast<UINT>(virtualKey));
}

// Captions hold at most five characters.
CString Caption(const char* text)
{
    if (!text)
        return CString();
    const QString caption = QString::fromUtf8(text);
    return CString(caption.left(5).toUtf8().constData());
}

// The generic key whose state a latching modifier follows; 0 for others.
int GenericModifierOf(int code)
{
    switch (code) {
    case kLeftShift:
    case kRightShift: return kShift;
    case kLeftControl:
    case kRightControl: return kControl;
    case kLeftMenu:
    case kRightMenu: return kMenu;
    default: return 0;
    }
}

}  // namespace

COCTRLPOnScreenKeyboard::COCTRLPOnScreenKeyboard()
{
    qm::controls::osk::RegisterKeyboard(this);
}

COCTRLPOnScreenKeyboard::~COCTRLPOnScreenKeyboard()
{
    qm::controls::osk::UnregisterKeyboard(this);
}

BOOL COCTRLPOnScreenKeyboard::PreCreateWindow(CREATESTRUCT& cs)
{
    // The application exists by now even when the keyboard was made before it.
    qm::controls::osk::InstallKeyWatcher();
    return CWnd::PreCreateWindow(cs);
}

LRESULT COCTRLPOnScreenKeyboard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // A click must leave the focus on the field being typed into.
        if (result != -1 && GetWidget())
            GetWidget()->setFocusPolicy(Qt::NoFocus);
        return result;
    }
    if (message == WM_CHAR || message == kSysChar)
        RepaintIfLive();
    return CWnd::WindowProc(message, wParam, lParam);
}

void COCTRLPOnScreenKeyboard::Refresh()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    DrawKeyboard(&dc);
}

void COCTRLPOnScreenKeyboard::RepaintIfLive()
{
    if (liveUpdates)
        Refresh();
}

void COCTRLPOnScreenKeyboard::AddKey(int virtualKey, const char* normal, const char* shifted, const char* altGr,
                                     BOOL special, const RECT& rectangle)
{
    _OCTRLPOSK_KeyEntry key;
    key.rectangle = rectangle;
    key.virtualKey = virtualKey;
    key.special = special;
    key.letter = virtualKey >= 'A' && virtualKey <= 'Z';
    key.normalCaption = Caption(normal);
    key.shiftedCaption = Caption(shifted);
    key.altGrCaption = altGr ? Caption(altGr) : key.normalCaption;
    keys.Add(key);
}

void COCTRLPOnScreenKeyboard::AddKey(int virtualKey, const char* normal, const char* shifted, const char* altGr,
                                     BOOL special, int width, int height, int x, int y)
{
    AddKey(virtualKey, normal, shifted, altGr, special, CRect(x, y, x + width, y + height));
}

namespace {

CRect BoundingBox(const CArray<_OCTRLPOSK_KeyEntry>& keys)
{
    CRect box(keys[0].rectangle);
    for (INT_PTR i = 1; i < keys.GetSize(); ++i)
        box.UnionRect(box, &keys[i].rectangle);
    box.right += 5;
    box.bottom += 5;
    return box;
}

}  // namespace

void COCTRLPOnScreenKeyboard::RebuildLayout()
{
    hotKey = -1;
    builtGeneration = layoutGeneration;
    keys.RemoveAll();
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    if (nationalLayout >= 1 && nationalLayout <= 15) {
        if (blockLayout)
            OCTRLPBuildNationalBlockLayout(*this, sections, nationalLayout);
        else
            OCTRLPBuildNationalStandardLayout(*this, sections, nationalLayout);
    } else if (blockLayout) {
        OCTRLPBuildBlockLayout(*this, sections);
    } else {
        OCTRLPBuildStandardLayout(*this, sections);
    }
    if (keys.IsEmpty())
        return;
    const CRect box = BoundingBox(keys);
    const double scale = std::min(static_cast<double>(client.Height()) / box.Height(),
                                  static_cast<double>(client.Width()) / box.Width());
    const auto scaled = [scale](LONG v) { return static_cast<LONG>(scale * v + 0.5); };
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        RECT& r = keys[i].rectangle;
        r = {scaled(r.left), scaled(r.top), scaled(r.right), scaled(r.bottom)};
    }
    const CRect placed = BoundingBox(keys);
    const int dx = (client.Width() - placed.Width()) / 2, dy = (client.Height() - placed.Height()) / 2;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        RECT& r = keys[i].rectangle;
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
}

int COCTRLPOnScreenKeyboard::HitTest(CPoint point) const
{
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        if (CRect(keys[i].rectangle).PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

CString COCTRLPOnScreenKeyboard::CaptionOf(const _OCTRLPOSK_KeyEntry& key) const
{
    if (IsDown(kShift))
        return key.shiftedCaption;
    if (IsDown(kRightMenu) && nationalLayout != 0)
        return key.altGrCaption;
    if (key.letter && IsLockOn(kCapsLock))
        return key.shiftedCaption;
    return key.normalCaption;
}

void COCTRLPOnScreenKeyboard::SendKey(const _OCTRLPOSK_KeyEntry& key)
{
    using qm::platform::ui::PostKeyInput;
    const UINT code = static_cast<UINT>(key.virtualKey & 0xFF);
    if (const int generic = GenericModifierOf(key.virtualKey)) {
        PostKeyInput(code, !IsDown(generic), nullptr);
        return;
    }
    // What the key types: its caption in the current state, or the control
    // character of the keys whose caption only names them.
    QByteArray text;
    switch (key.virtualKey) {
    case VK_SPACE: text = " "; break;
    case VK_RETURN: text = "\r"; break;
    case VK_TAB: text = "\t"; break;
    case VK_BACK: text = "\b"; break;
    case VK_ESCAPE: text = "\x1b"; break;
    default: {
        const CString caption = CaptionOf(key);
        if (QString::fromUtf8(caption.GetString()).size() == 1)
            text = caption.GetString();
    }
    }
    PostKeyInput(code, true, text.constData());
    PostKeyInput(code, false, nullptr);
    // A latched modifier applies to exactly one key.
    for (int modifier : {kLeftShift, kRightShift, kLeftControl, kRightControl, kLeftMenu, kRightMenu})
        if (IsDown(modifier))
            PostKeyInput(static_cast<UINT>(modifier), false, nullptr);
}

void COCTRLPOnScreenKeyboard::OnLButtonDown(UINT flags, CPoint point)
{
    hotKey = pressedKey = HitTest(point);
    mouseDown = TRUE;
    SetCapture();
    RepaintIfLive();
    CWnd::OnLButtonDown(flags, point);
}

void COCTRLPOnScreenKeyboard::OnLButtonUp(UINT flags, CPoint point)
{
    const int released = HitTest(point);
    if (released >= 0 && released == pressedKey)
        SendKey(keys[released]);
    hotKey = pressedKey = -1;
    mouseDown = FALSE;
    ReleaseCapture();
    RepaintIfLive();
    CWnd::OnLButtonUp(flags, point);
}

void COCTRLPOnScreenKeyboard::OnMouseMove(UINT flags, CPoint point)
{
    const int under = HitTest(point);
    if (under != hotKey) {
        hotKey = under;
        RepaintIfLive();
    }
    CWnd::OnMouseMove(flags, point);
}

BOOL COCTRLPOnScreenKeyboard::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (keyCursor) {
        CPoint point = OSPGetMessagePoint();
        ScreenToClient(&point);
        if (HitTest(point) >= 0) {
            ::SetCursor(keyCursor);
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

void COCTRLPOnScreenKeyboard::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    keyFont.reset();
    ++layoutGeneration;
}

BOOL COCTRLPOnScreenKeyboard::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void COCTRLPOnScreenKeyboard::OnPaint()
{
    CPaintDC dc(this);
    DrawKeyboard(&dc);
}

void COCTRLPOnScreenKeyboard::CreateKeyFont(CDC* dc)
{
    const _OCTRLPOSK_KeyEntry* sample = nullptr;
    for (int wanted : {87, 96}) {
        for (INT_PTR i = 0; i < keys.GetSize() && !sample; ++i)
            if (keys[i].virtualKey == wanted)
                sample = &keys[i];
        if (sample)
            break;
    }
    if (!sample)
        return;
    CRect inner(sample->rectangle);
    const int w = inner.Width(), h = inner.Height();
    inner.DeflateRect(static_cast<int>(w * 0.2), static_cast<int>(h * 0.2));
    LOGFONT probe = OSPMakeLogFont("MS Shell Dlg", 100, TRUE, FALSE, CLEARTYPE_QUALITY);
    OSPFontPointsToHeight(probe, dc);
    CFont probeFont;
    if (!probeFont.CreateFontIndirect(&probe))
        return;
    CFont* old = dc->SelectObject(&probeFont);
    CRect measured(0, 0, 0, 0);
    dc->DrawText(CString("W"), measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    dc->SelectObject(old);
    if (measured.Width() <= 0 || measured.Height() <= 0)
        return;
    const double ratio = std::min(static_cast<double>(inner.Height()) / measured.Height(),
                                  static_cast<double>(inner.Width()) / measured.Width());
    int size = static_cast<int>(ratio * 100 + 0.5);
    size = std::max(size, minFontSize);
    if (size <= 39)
        return;
    LOGFONT font = OSPMakeLogFont("MS Shell Dlg", size, TRUE, FALSE, CLEARTYPE_QUALITY);
    OSPFontPointsToHeight(font, dc);
    auto made = std::make_unique<CFont>();
    if (made->CreateFontIndirect(&font))
        keyFont = std::move(made);
}

bool COCTRLPOnScreenKeyboard::IsKeyActive(int index, bool& offset) const
{
    const _OCTRLPOSK_KeyEntry& key = keys[index];
    bool active = false;
    offset = false;
    if (IsDown(key.virtualKey)) {
        active = offset = true;
    } else if (mouseDown) {
        if (index == pressedKey) {
            active = true;
            offset = index == hotKey;
        }
    } else {
        active = index == hotKey;
    }
    if (const int generic = GenericModifierOf(key.virtualKey); generic && IsDown(generic))
        active = true;
    if ((key.virtualKey == kCapsLock || key.virtualKey == kNumLock) && IsLockOn(key.virtualKey))
        active = true;
    return active;
}

void COCTRLPOnScreenKeyboard::DrawKey(CDC* dc, const _OCTRLPOSK_KeyEntry& key, bool active, bool offset)
{
    CRect r(key.rectangle);
    if (offset)
        r.OffsetRect(1, 1);
    const COLORREF face = key.special ? (active ? specialActiveFace : specialFace) : (active ? keyActiveFace : keyFace);
    const COLORREF text = key.special ? (active ? specialActiveText : specialText) : (active ? keyActiveText : keyText);
    const COLORREF frame = key.special ? specialActiveFrame : keyActiveFrame;
    CBrush brush;
    brush.CreateSolidBrush(face);
    CPen pen;
    pen.CreatePen(PS_SOLID, active ? 2 : 1, active ? frame : RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(text);
    dc->RoundRect(r.left, r.top, r.right, r.bottom, 5, 5);
    const CString caption = CaptionOf(key);
    if (keyFont) {
        CFont* oldFont = dc->SelectObject(keyFont.get());
        dc->DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc->SelectObject(oldFont);
    } else if (!caption.IsEmpty()) {
        const int dx = static_cast<int>(r.Width() * 0.375), dy = static_cast<int>(r.Height() * 0.375);
        if (dx > 0 && dy > 0) {
            CRect block = r;
            block.DeflateRect(dx, dy);
            dc->FillSolidRect(block, RGB(128, 128, 128));
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void COCTRLPOnScreenKeyboard::DrawKeyboard(CDC* dc)
{
    CRect client;
    GetClientRect(client);
    COCTRLPOffscreenDC offscreen(dc, client);
    if (!offscreen.IsReady())
        return;
    CDC& memory = *offscreen.Memory();
    if (layoutGeneration != builtGeneration)
        RebuildLayout();
    if (!keyFont)
        CreateKeyFont(&memory);
    background.Draw(this, &memory, client);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        bool offset = false;
        const bool active = IsKeyActive(static_cast<int>(i), offset);
        DrawKey(&memory, keys[i], active, offset);
    }
}

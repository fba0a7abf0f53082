#include "utility_ui/control_position_rules.h"

namespace {

// x + 0.5 truncated toward zero.
LONG RoundHalfUp(double x)
{
    return static_cast<LONG>(x + 0.5);
}

}  // namespace

CRect OWPApplyControlPositionRules(uint64_t flags, int64_t offset, double factor, int width, int height,
                                   const CRect& current, const CRect* reference)
{
    const LONG off = static_cast<int32_t>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    const bool keep = (flags & OWPCPM_KEEP_SIZE) != 0;
    // The control's size before this entry, even after one edge has moved.
    const LONG w = current.Width();
    const LONG h = current.Height();
    const LONG W = width;
    const LONG H = height;
    LONG L = current.left, T = current.top, R = current.right, B = current.bottom;

    // Each setter moves one edge; with keep the opposite edge follows.
    auto setLeft = [&](LONG v) {
        L = v;
        if (keep)
            R = L + w;
    };
    auto setRight = [&](LONG v) {
        R = v;
        if (keep)
            L = R - w;
    };
    auto setTop = [&](LONG v) {
        T = v;
        if (keep)
            B = T + h;
    };
    auto setBottom = [&](LONG v) {
        B = v;
        if (keep)
            T = B - h;
    };

    if (flags & OWPCPM_LEFT)
        setLeft(off);
    if (flags & OWPCPM_RIGHT)
        setRight(W - off);
    if (flags & OWPCPM_TOP)
        setTop(off);
    if (flags & OWPCPM_BOTTOM)
        setBottom(H - off);
    if (flags & OWPCPM_CENTER_X) {
        L = (W - w) / 2;
        R = L + w;
    }
    if (flags & OWPCPM_CENTER_Y) {
        T = (H - h) / 2;
        B = T + h;
    }
    if (flags & OWPCPM_LEFT_PROPORTIONAL)
        setLeft(RoundHalfUp(W * factor) + off);
    if (flags & OWPCPM_RIGHT_PROPORTIONAL)
        setRight(RoundHalfUp(W * factor) - off);
    if (flags & OWPCPM_TOP_PROPORTIONAL)
        setTop(RoundHalfUp(H * factor) + off);
    if (flags & OWPCPM_BOTTOM_PROPORTIONAL)
        setBottom(RoundHalfUp(H * factor) - off);

    if (reference != nullptr) {
        const CRect& ref = *reference;
        if (flags & OWPCPM_RIGHT_TO_REF_LEFT)
            setRight(ref.left - off);
        if (flags & OWPCPM_LEFT_TO_REF_RIGHT)
            setLeft(ref.right + off);
        if (flags & OWPCPM_BOTTOM_TO_REF_TOP)
            setBottom(ref.top - off);
        if (flags & OWPCPM_TOP_TO_REF_BOTTOM)
            setTop(ref.bottom + off);
        if (flags & OWPCPM_CENTER_X_ON_REF) {
            L = (ref.left + ref.right) / 2 - w / 2;
            R = L + w;
        }
        if (flags & OWPCPM_CENTER_Y_ON_REF) {
            T = (ref.top + ref.bottom) / 2 - h / 2;
            B = T + h;
        }
        if (flags & OWPCPM_LEFT_WITH_REF_LEFT)
            setLeft(ref.left + off);
        if (flags & OWPCPM_RIGHT_WITH_REF_RIGHT)
            setRight(ref.right - off);
        if (flags & OWPCPM_TOP_WITH_REF_TOP)
            setTop(ref.top + off);
        // Added, unlike the right edge: the bottom follows the reference's bottom plus the offset.
        if (flags & OWPCPM_BOTTOM_WITH_REF_BOTTOM)
            setBottom(ref.bottom + off);
    }

    if (flags & OWPCPM_FIXED_WIDTH)
        R = L + static_cast<LONG>(factor);
    if (flags & OWPCPM_FIXED_HEIGHT)
        B = T + static_cast<LONG>(factor);
    if (flags & OWPCPM_LEFT_AT_MIDDLE)
        setLeft(W / 2);
    if (flags & OWPCPM_RIGHT_AT_MIDDLE)
        setRight(W / 2);
    if (flags & OWPCPM_TOP_AT_MIDDLE)
        setTop(H / 2);
    // Every bit from 31 up means "bottom at middle".
    if (flags & 0xFFFFFFFF80000000ull)
        setBottom(H / 2);
    return CRect(L, T, R, B);
}

#include "burn_canvas.h"

#include <cstring>
#include <new>

namespace {

// A burn uses at most two canvases at once (the drawing and what the image
// showed before it); memory above the bound goes back after each burn, so a
// label as large as the image does not stay held.
constexpr size_t kKeptPixels = size_t(1) << 20;

struct KeptMemory {
    QRgb* pixels = nullptr;
    size_t capacity = 0;
    size_t zeroPixels = 0;  // the leading pixels known to be zero
    bool busy = false;
};

struct KeptSlots {
    KeptMemory memory[2];
    ~KeptSlots()
    {
        for (KeptMemory& slot : memory)
            delete[] slot.pixels;
    }
};

KeptSlots& Kept()
{
    thread_local KeptSlots kept;
    return kept;
}

}  // namespace

CBurnCanvas::CBurnCanvas(int width, int height, QImage::Format format, Start start)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (pixels <= kKeptPixels) {
        KeptSlots& kept = Kept();
        for (int i = 0; i < 2 && m_slot < 0; ++i) {
            KeptMemory& slot = kept.memory[i];
            if (slot.busy)
                continue;
            if (slot.capacity < pixels) {
                delete[] slot.pixels;
                slot.capacity = 0;
                slot.zeroPixels = 0;
                slot.pixels = new (std::nothrow) QRgb[kKeptPixels];
                if (slot.pixels == nullptr)
                    return;
                slot.capacity = kKeptPixels;
            }
            slot.busy = true;
            m_slot = i;
            m_pixels = slot.pixels;
            if (start == Start::Zero && slot.zeroPixels < pixels) {
                std::memset(m_pixels + slot.zeroPixels, 0, (pixels - slot.zeroPixels) * sizeof(QRgb));
                slot.zeroPixels = pixels;
            }
        }
    }
    if (m_pixels == nullptr) {
        m_pixels = new (std::nothrow) QRgb[pixels];
        if (m_pixels != nullptr && start == Start::Zero)
            std::memset(m_pixels, 0, pixels * sizeof(QRgb));
    }
    if (m_pixels == nullptr)
        return;
    m_image = QImage(reinterpret_cast<uchar*>(m_pixels), width, height, qsizetype(width) * qsizetype(sizeof(QRgb)), format);
}

CBurnCanvas::~CBurnCanvas()
{
    m_image = QImage();
    if (m_slot >= 0) {
        KeptMemory& slot = Kept().memory[m_slot];
        // Pixels the burn may have left non-zero end the known zero start.
        if (!m_leftZero)
            slot.zeroPixels = 0;
        slot.busy = false;
    } else {
        delete[] m_pixels;
    }
}

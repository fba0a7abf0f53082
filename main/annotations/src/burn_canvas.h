// The drawing surface of a burn: a 32-bit canvas (opaque, or with alpha)
// the size of one label's surroundings. Its memory is kept for the
// thread's next burn (up to a bound), as burning a page of labels
// otherwise spends much of its time having fresh pages mapped for each
// label's canvas. A canvas asked for all zero costs no clearing when the
// burn before it gave its memory back as zero.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

class CBurnCanvas {
public:
    enum class Start { Undefined, Zero };

    // IsNull when no memory could be had.
    CBurnCanvas(int width, int height, QImage::Format format = QImage::Format_RGB32,
                Start start = Start::Undefined);
    ~CBurnCanvas();
    CBurnCanvas(const CBurnCanvas&) = delete;
    CBurnCanvas& operator=(const CBurnCanvas&) = delete;

    bool IsNull() const { return m_image.isNull(); }
    QImage& Image() { return m_image; }
    QRgb* Row(int y) { return m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_image.width()); }
    const QRgb* Row(int y) const
    {
        return m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_image.width());
    }
    // The burn has set every pixel back to zero: the next canvas asked for
    // all zero need not be cleared.
    void LeftZero() { m_leftZero = true; }

private:
    int m_slot = -1;  // the kept memory used, or -1 for memory of its own
    bool m_leftZero = false;
    QRgb* m_pixels = nullptr;
    QImage m_image;
};

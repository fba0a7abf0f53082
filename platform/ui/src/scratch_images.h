// Images lent to the paints of windows that keep no pixels of their own.
//
// A window shown on the screen has its pixels there (in Qt's backing store)
// between paints, so most windows need an image only for the length of one
// paint: the erase step and OnPaint draw into it and the paint shows it.
// The images come from a small pool kept for the process's UI thread. A
// paint may run another window's paint inside it (UpdateWindow of a child
// from OnPaint), so each paint gets an image of its own, never one another
// paint is still drawing in.
#pragma once

#include <QImage>
#include <QSize>

namespace qm::platform::ui::detail {

class ScratchImage {
public:
    // Lends a buffer of at least the size; the UI thread only.
    explicit ScratchImage(QSize size);
    // Gives the buffer back to the pool.
    ~ScratchImage();
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;

    // An image of exactly the size asked for over the lent buffer, valid
    // while this object lives. Its pixels are left over from earlier paints
    // until the borrower fills them.
    QImage View() const;

private:
    QImage m_buffer;
    QSize m_size;
};

}  // namespace qm::platform::ui::detail

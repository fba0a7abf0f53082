#include "scratch_images.h"

#include <algorithm>
#include <vector>

namespace {

// Two: the paint of a window and one it runs inside it (a child's
// UpdateWindow) find theirs again at the next paint; deeper runs of nested
// paints are rare and give their extra buffers back to the heap.
constexpr size_t kIdleKept = 2;

qint64 Area(const QSize& size)
{
    return static_cast<qint64>(size.width()) * size.height();
}

std::vector<QImage>& Idle()
{
    static std::vector<QImage> idle;
    return idle;
}

QImage Take(QSize size)
{
    std::vector<QImage>& idle = Idle();
    auto best = idle.end();
    for (auto it = idle.begin(); it != idle.end(); ++it) {
        if (it->width() >= size.width() && it->height() >= size.height() &&
            (best == idle.end() || Area(it->size()) < Area(best->size())))
            best = it;
    }
    if (best == idle.end() && !idle.empty()) {
        // None is large enough: the largest grows to cover both, so the pool
        // keeps one buffer for the largest windows instead of one of each shape.
        best = std::max_element(idle.begin(), idle.end(),
                                [](const QImage& a, const QImage& b) { return Area(a.size()) < Area(b.size()); });
        size = size.expandedTo(best->size());
        idle.erase(best);
        best = idle.end();
    }
    if (best == idle.end())
        return QImage(size, QImage::Format_RGB32);
    QImage image = std::move(*best);
    idle.erase(best);
    return image;
}

void Give(QImage buffer)
{
    std::vector<QImage>& idle = Idle();
    idle.push_back(std::move(buffer));
    if (idle.size() > kIdleKept) {
        auto smallest = std::min_element(idle.begin(), idle.end(), [](const QImage& a, const QImage& b) {
            return Area(a.size()) < Area(b.size());
        });
        idle.erase(smallest);
    }
}

}  // namespace

namespace qm::platform::ui::detail {

ScratchImage::ScratchImage(QSize size) : m_buffer(Take(size.expandedTo(QSize(1, 1)))), m_size(size.expandedTo(QSize(1, 1)))
{
}

ScratchImage::~ScratchImage()
{
    if (!m_buffer.isNull())
        Give(std::move(m_buffer));
}

QImage ScratchImage::View() const
{
    // Over the buffer's own rows, so drawing lands in it; the buffer is not
    // shared with anything, so the view never detaches into a copy of its own.
    QImage view(const_cast<uchar*>(m_buffer.constBits()), m_size.width(), m_size.height(), m_buffer.bytesPerLine(),
                QImage::Format_RGB32);
    view.setDotsPerMeterX(3780);
    view.setDotsPerMeterY(3780);
    return view;
}

}  // namespace qm::platform::ui::detail

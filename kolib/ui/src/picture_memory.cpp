#include "picture_memory.h"

#include <cstring>

#include "platform/kept_memory.h"

namespace Vu {
namespace {

// Each block starts with its pixel bytes' count; the pixels follow, as
// aligned as malloc's own memory.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// QImage's clean-up when the last copy of a picture goes.
void GiveBack(void* block)
{
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    qm::platform::GiveBackMemory(block, kHeader + bytes);
}

}  // namespace

QImage CopyPicture(const void* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    void* block = qm::platform::TakeMemory(kHeader + bytes);
    if (!block)
        return {};
    std::memcpy(block, &bytes, sizeof bytes);
    uchar* data = static_cast<uchar*>(block) + kHeader;
    std::memcpy(data, pixels, bytes);
    QImage image(data, width, height, static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32_Premultiplied,
                 GiveBack, block);
    if (image.isNull())
        GiveBack(block);
    return image;
}

}  // namespace Vu

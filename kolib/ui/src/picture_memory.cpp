#include "picture_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace Vu {
namespace {

// Each block starts with its pixel bytes' count; the pixels follow, as
// aligned as malloc's own memory.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// The blocks kept, by their pixel bytes. A picture may go on any thread that
// holds its last copy, hence the lock.
struct Kept {
    std::mutex lock;
    std::unordered_map<std::size_t, std::vector<void*>> bySize;
    std::size_t bytes = 0;
};

Kept& TheKept()
{
    // Never destroyed: a picture held by a static may go after it would.
    static Kept* kept = new Kept;
    return *kept;
}

void* Take(std::size_t bytes)
{
    Kept& kept = TheKept();
    {
        const std::lock_guard<std::mutex> hold(kept.lock);
        const auto found = kept.bySize.find(bytes);
        if (found != kept.bySize.end() && !found->second.empty()) {
            void* block = found->second.back();
            found->second.pop_back();
            kept.bytes -= bytes;
            return block;
        }
    }
    void* block = std::malloc(kHeader + bytes);
    if (block)
        std::memcpy(block, &bytes, sizeof bytes);
    return block;
}

// QImage's clean-up when the last copy of a picture goes: its block is kept
// while the kept bytes stay within the bound, else freed.
void GiveBack(void* block)
{
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    Kept& kept = TheKept();
    {
        const std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.bytes + bytes <= kKeptPictureBytes) {
            try {
                kept.bySize[bytes].push_back(block);
                kept.bytes += bytes;
                return;
            } catch (const std::bad_alloc&) {
                // No room to note it: the block goes back to the system.
            }
        }
    }
    std::free(block);
}

}  // namespace

QImage CopyPicture(const void* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    void* block = Take(bytes);
    if (!block)
        return {};
    uchar* data = static_cast<uchar*>(block) + kHeader;
    std::memcpy(data, pixels, bytes);
    QImage image(data, width, height, static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32_Premultiplied,
                 GiveBack, block);
    if (image.isNull())
        GiveBack(block);
    return image;
}

std::size_t KeptPictureBytes()
{
    Kept& kept = TheKept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    return kept.bytes;
}

}  // namespace Vu

// Arbitrary images declared into the organizer (group keys, orientations,
// modalities, keys and teeth masks as an outside dataset may carry them),
// every mount built, the images placed and each mount rendered small. The
// build's work must stay bounded by the number of cells whatever the masks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "layouts/layout_organizer.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_offset >= m_size; }
    template <class T>
    T Take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), m_size - std::min(m_offset, m_size));
        std::memcpy(&value, m_data + m_offset, n);
        m_offset += sizeof(T);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

struct Declared {
    const char* key;
    const char* modality;
    int32_t key1;
    int32_t key2;
    uint64_t adult;
    uint64_t deciduous;
};

}  // namespace

// Qt's font database keeps fontconfig's caches for the life of the process,
// and the wrapper of a stock font, made the first time a context hands it
// back, lives as long as the stock object.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:qm::ui::WrapperFor\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qm::platform::ui::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const keys[] = {"1.2.3", "1.2.4", "", "1.2.3 "};
    static const char* const modalities[] = {"IO", "io", "PX", ""};
    Input input(data, size);
    const uint8_t options = input.Take<uint8_t>();
    const int perRow = input.Take<uint8_t>() % 9;
    COLPLayoutOrganizer organizer;
    std::vector<Declared> declared;
    while (!input.Empty() && declared.size() < 64) {
        const uint8_t kind = input.Take<uint8_t>();
        Declared d{keys[kind & 3], modalities[(kind >> 2) & 3], input.Take<int8_t>(), input.Take<int8_t>(),
                   input.Take<uint64_t>(), input.Take<uint64_t>()};
        organizer.AddImage(d.key, input.Take<int8_t>(), "", (kind >> 4) & 1, d.modality, d.key1, d.key2, d.adult,
                           d.deciduous);
        declared.push_back(d);
    }
    organizer.SortByDate(options & 1);
    organizer.BuildAll(options & 2, options & 4, perRow, TRUE);
    std::vector<std::unique_ptr<COIPImage>> images;
    for (const Declared& d : declared) {
        images.push_back(std::make_unique<COIPImage>());
        images.back()->Create(3, 2, 24);
        organizer.PlaceImage(d.key, images.back().get(), FALSE, "c", d.modality, d.key2, d.key1, d.adult,
                             d.deciduous, options & 8);
    }
    for (int i = 0; i < organizer.GetEntryCount(); ++i) {
        std::unique_ptr<COIPImage> rendered(organizer.GetEntryAt(i)->RenderImage(24, 24, 0));
        if (rendered && (rendered->GetWidth() > 34 || rendered->GetHeight() > 34))
            std::abort();  // at most the size asked for plus the border
    }
    return 0;
}

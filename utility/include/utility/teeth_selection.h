// The teeth selection record: which teeth an image, a capture step, a layout
// tile or a plug-in call concerns. Its 40 bytes are stored in databases and
// files and handed to plug-ins byte for byte; the utility and control
// libraries share this one definition.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagOSPTeethSelection {
    static constexpr uint32_t kSize = 40;

    uint32_t size = kSize;
    uint32_t species = 0;      // 0 human, 1 general veterinary, 2 feline, 3 canine, 4 equine
    uint32_t adultFormat = 0;  // numbering of human adult labels: 0 Universal, 1 International, 2 British
    uint32_t reserved1 = 0;
    uint64_t adultTeeth = 0;       // bit n: position n of the adult (or animal) label table
    uint32_t deciduousFormat = 0;  // 0 Universal, 1 International, 2 British, 3 Palmer
    uint32_t reserved2 = 0;
    uint64_t deciduousTeeth = 0;
};
static_assert(sizeof(tagOSPTeethSelection) == 40);
static_assert(offsetof(tagOSPTeethSelection, species) == 4);
static_assert(offsetof(tagOSPTeethSelection, adultFormat) == 8);
static_assert(offsetof(tagOSPTeethSelection, reserved1) == 12);
static_assert(offsetof(tagOSPTeethSelection, adultTeeth) == 16);
static_assert(offsetof(tagOSPTeethSelection, deciduousFormat) == 24);
static_assert(offsetof(tagOSPTeethSelection, reserved2) == 28);
static_assert(offsetof(tagOSPTeethSelection, deciduousTeeth) == 32);

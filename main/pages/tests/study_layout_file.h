// A study layout file for the mixed-modality view: "IO and XC", an
// intraoral tile of the teeth 0x3 beside a photograph tile.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "print_layout/print_image_layout.h"

namespace qm::test {

inline void WriteStudyLayout(const std::string& path)
{
    COPPPrintImageLayout layout;
    layout.m_name = "IO and XC";
    const struct {
        CRect rect;
        const char* modality;
        uint64_t teeth;
    } tiles[] = {{CRect(0, 0, 100, 80), "IO", 0x3}, {CRect(110, 0, 260, 80), "XC", 0}};
    ULONGLONG id = 1;
    for (const auto& t : tiles) {
        auto* tile = new COPPPrintImageLayoutImageTile;
        tile->m_rect = t.rect;
        tile->SetModalities(t.modality, "");
        tile->m_teeth.adultTeeth = t.teeth;
        tile->m_id = id++;
        layout.m_tiles.Add(tile);
    }
    ASSERT_TRUE(layout.SaveToFile(path.c_str()));
}

}  // namespace qm::test

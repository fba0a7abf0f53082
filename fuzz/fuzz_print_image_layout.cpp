// libFuzzer target for the PIL reader: arbitrary bytes are read as a layout
// file; a layout that reads is written back and must read again to the same
// bytes, and is drawn in the design and the content view. No crash, hang or
// read outside a record, and a failed read changes nothing.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "print_layout/print_image_layout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    return 0;
}

namespace {

std::string Bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-pil");
    qm::fuzz::WriteScratch(path, data, size);
    COPPPrintImageLayout layout;
    layout.m_name = "before";
    if (!layout.LoadFromFile(path)) {
        qm::fuzz::Require(layout.m_name == "before" && layout.m_tiles.GetSize() == 0 && layout.m_path.IsEmpty());
        return 0;
    }
    const char* copy = qm::fuzz::ScratchPath("qm-fuzz-pil-copy");
    if (layout.SaveToFile(copy)) {
        COPPPrintImageLayout again;
        qm::fuzz::Require(again.LoadFromFile(copy));
        const std::string first = Bytes(copy);
        qm::fuzz::Require(again.SaveToFile(copy) && Bytes(copy) == first);
    }
    QImage canvas(160, 120, QImage::Format_RGB32);
    canvas.fill(0xFFFFFFFF);
    CDC dc;
    dc.AttachImage(&canvas, 96);
    layout.SetGrid(0xC0C0C0, 5);
    layout.Draw(&dc, CRect(0, 0, 160, 120), COPPPrintImageLayout::DrawGridLines | COPPPrintImageLayout::DrawAssociations);
    layout.Draw(&dc, CRect(4, 4, 150, 110), COPPPrintImageLayout::DrawContentView | COPPPrintImageLayout::DrawEmptyDesign);
    dc.DetachImage();
    return 0;
}

// libFuzzer target for the PDF417 bar code: the first byte gives the data
// columns (any value, negative ones included), the second the row height in
// hundredths of an inch, and the rest is text set in two parts, so that the
// second part continues the first. Every codeword must stay below 929 and the
// drawing must stay inside its canvas: no crash and no read outside a table.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_offscreen_ui.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "printing/bar_code_pdf417.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int columns = static_cast<int8_t>(data[0]);
    const double rowInches = data[1] / 100.0;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t half = text.size() / 2;

    QImage canvas(600, 400, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&canvas, 96);
    COPPBarCodePDF417 code;
    code.SetText(CString(text.substr(0, half).c_str()));
    code.SetText(CString(text.substr(half).c_str()));
    for (int codeword : code.GetTextCodewords()) {
        if (codeword < 0 || codeword >= 929)
            std::abort();
    }
    code.SetColumns(columns);
    code.SetRowHeight(&dc, rowInches);
    code.GetSize(580);
    code.Draw(&dc, 10, 10, 580);
    dc.DetachImage();
    return 0;
}

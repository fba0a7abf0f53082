// libFuzzer target for the implant catalogue's readers: the first byte
// picks what the rest is — an implant library file or a text definition
// (through a temporary file, with and without the outline), an implant
// block (LoadImplantFromMemory, then written back and read again), or an
// implant label record through CreateLabelFromRecord, GetRecord, drawing
// (with and without a view image) and RenderIntoImage. No crash, hang or
// read outside a buffer; message boxes are answered by the hook.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "annotations/implant_library.h"
#include "annotations/implant_object.h"
#include "annotations/label_implant.h"
#include "annotations/label_manager.h"
#include "annotations/label_view.h"
#include "fuzz_offscreen_ui.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"

namespace {

std::string g_path;

// A view that only answers with its image, as a page's viewer does.
class FuzzView : public CWnd, public ILabelView {
public:
    COIPImage* GetLabelViewImage() const override { return image.get(); }
    double GetLabelViewScale() const override { return 1.0; }
    CPoint GetLabelViewOrigin() const override { return CPoint(0, 0); }
    double GetLabelViewCalibration() const override { return 1.0; }
    std::unique_ptr<COIPImage> image;
};

void WriteFile(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(g_path.c_str(), "wb");
    if (file == nullptr)
        return;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void DrawAndBurn(CLabelObject* label, FuzzView& view)
{
    QImage canvas(64, 48, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr)) {
        dc.AttachImage(&canvas);
        label->Draw(&dc, 3, -2, 1.0);
        label->Draw(&dc, 0, 0, 2.5);
        label->DrawTracking(&view, &dc, 1.0, 0, 0);
        dc.DetachImage();
    }
    label->SetSelected(TRUE);
    label->ResizeByHandle(kLabelHandleTopLeft, 1, 2, 30, 40);
    auto* image = new COIPImage;
    if (image->Create(32, 24, 24)) {
        COIPImage* slot = image;
        label->RenderIntoImage(&slot, nullptr, nullptr);
        image = slot;
    }
    delete image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
    char pattern[] = "/tmp/fuzz-implants-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
        ::close(fd);
    g_path = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t what = data[0] % 4;
    ++data;
    --size;
    if (what == 0) {
        WriteFile(data, size);
        ReadImplantLibraryFile(g_path.c_str());
        for (int i = 0; i < GetImplantCount(); ++i) {
            std::unique_ptr<CImplantObject> copy(GetImplant(i));
            int blockSize = 0;
            if (copy)
                delete[] copy->SaveToMemory(&blockSize);
        }
        FreeImplantLibrary();
        return 0;
    }
    if (what == 1) {
        WriteFile(data, size);
        CImplantObject implant;
        implant.ReadDefinitionFile(g_path.c_str(), FALSE);
        if (implant.ReadDefinitionFile(g_path.c_str(), TRUE)) {
            double x = 0, y = 0;
            implant.GetSizeInMillimetres(x, y);
            implant.GetDescription();
        }
        return 0;
    }
    if (what == 2) {
        int used = 0;
        std::unique_ptr<CImplantObject> implant(LoadImplantFromMemory(data, static_cast<int>(size), &used));
        if (!implant)
            return 0;
        int again = 0;
        std::unique_ptr<BYTE[]> block(implant->SaveToMemory(&again));
        if (block)
            delete LoadImplantFromMemory(block.get(), again, &used);
        double x = 0, y = 0;
        implant->GetSizeInMillimetres(x, y);
        return 0;
    }
    // An implant label record: the rest after the common record's signature,
    // version and kind, which are set so that the reader is reached.
    std::vector<BYTE> record(data, data + size);
    if (record.size() < sizeof(LabelCommonRecord))
        return 0;
    const uint32_t head[2] = {kLabelCommonSignature, kLabelRecordVersion};
    const uint32_t kind = kLabelKindImplant;
    std::memcpy(record.data(), head, sizeof head);
    std::memcpy(record.data() + 16, &kind, 4);
    CLabelObject* label = CreateLabelFromRecord(record.data(), static_cast<int>(record.size()));
    if (label == nullptr)
        return 0;
    int copied = 0;
    const auto again = label->GetRecord(copied);
    if (again)
        DeleteLabelObject(CreateLabelFromRecord(again.get(), copied));
    FuzzView view;
    auto* implant = static_cast<CLabelImplant*>(label);
    DrawAndBurn(label, view);
    view.image = std::make_unique<COIPImage>();
    if (view.image->Create(40, 30, 24)) {
        view.image->SetResolution(300, 300);
        implant->SetView(&view);
        DrawAndBurn(label, view);
        implant->GetPixelSize();
        implant->SetView(nullptr);
    }
    DeleteLabelObject(label);
    return 0;
}

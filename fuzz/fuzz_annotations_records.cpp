// libFuzzer target for single label records: the first byte picks the kind
// written into the record's kind field (so every kind's reader is reached
// without guessing its bit), the rest is the record for CreateLabelFromRecord,
// then GetRecord, Draw at two zooms, fitting text boxes, and RenderIntoImage
// into 8- and 24-bit images (graphics burn by their own resize and paste
// steps). A first byte of 0xFF instead offers the rest
// on the clipboard as another program's picture (image/png, or image/bmp
// when the second byte is odd) and pastes it through GetClipboardData and
// OIPImageFromDIBBytes. No crash, hang or read outside a buffer.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "annotations/label_manager.h"
#include "annotations/label_object.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "fuzz_offscreen_ui.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/clipboard.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    return 0;
}

namespace {

void PastePicture(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    auto* mime = new QMimeData;
    mime->setData((data[0] & 1) ? "image/bmp" : "image/png",
                  QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    QGuiApplication::clipboard()->setMimeData(mime);
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(nullptr))
        return;
    HANDLE block = GetClipboardData(CF_DIB);
    if (block != nullptr) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
        delete OIPImageFromDIBBytes(header, GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 1 && data[0] == 0xFF) {
        PastePicture(data + 1, size - 1);
        return 0;
    }
    if (size < 1 + sizeof(LabelCommonRecord))
        return 0;
    static const uint32_t kinds[] = {kLabelKindText, kLabelKindTimeDate, kLabelKindLine,
                                     kLabelKindPencil, kLabelKindEllipse, kLabelKindPredefinedText,
                                     kLabelKindMeasurement, kLabelKindGraphic, kLabelKindRectangle,
                                     kLabelKindArrow, kLabelKindAngle, kLabelKindBisectingLine,
                                     kLabelKindFourPointBisection, kLabelKindRelativeAngle, kLabelKindCallout};
    std::vector<BYTE> record(data + 1, data + size);
    const uint32_t kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    const uint32_t signature = kLabelCommonSignature;
    const uint32_t version = kLabelRecordVersion;
    std::memcpy(record.data(), &signature, 4);
    std::memcpy(record.data() + 4, &version, 4);
    std::memcpy(record.data() + 16, &kind, 4);
    CLabelObject* label = CreateLabelFromRecord(record.data(), static_cast<int>(record.size()));
    if (label == nullptr)
        return 0;
    int copied = 0;
    const auto again = label->GetRecord(copied);
    if (again) {
        CLabelObject* copy = CreateLabelFromRecord(again.get(), copied);
        DeleteLabelObject(copy);
    }
    QImage canvas(64, 48, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr)) {
        dc.AttachImage(&canvas);
        label->Draw(&dc, 3, -2, 1.0);
        label->Draw(&dc, 0, 0, 2.5);
        dc.DetachImage();
    }
    for (DWORD bits : {8u, 24u}) {
        // The slot owns its image: a burn may put a new one there.
        auto* image = new COIPImage;
        if (!image->Create(32, 24, bits)) {
            delete image;
            continue;
        }
        if (bits == 8) {
            auto* grey = new RGBQUAD[256];
            for (int i = 0; i < 256; ++i)
                grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
            image->SetPalette(256, grey);
        }
        COIPImage* slot = image;
        label->RenderIntoImage(&slot, nullptr, nullptr);
        delete slot;
    }
    DeleteLabelObject(label);
    return 0;
}

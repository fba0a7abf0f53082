// libFuzzer target for image files opened by content: arbitrary file
// contents reach whichever reader recognises them (PCX, BMP, JPEG, TIFF,
// and the 16-bit TIFF reader), which gives a
// picture or a clear failure, never a crash or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "declared_picture_bytes.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/image_files.h"
#include "imaging/tiff_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDYES; });
        std::string pattern = "/tmp/qm-fuzz-files-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        return pattern + "/input";
    }();
    if (qm::fuzz::TooLargeToRead(data, size))
        return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    COIPImage image;
    CString error;
    if (OIPOpenImageFile(&image, path.c_str(), nullptr, &error) && !image.IsValid())
        abort();
    // The 16-bit TIFF reader is reached directly: files by content read 8-bit pages.
    COIPImage16Bit wide;
    if (COIPTiffImageRead().Read16(path.c_str(), &wide, 0, nullptr) && !wide.IsValid())
        abort();
    return 0;
}

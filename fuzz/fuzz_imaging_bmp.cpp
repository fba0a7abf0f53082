// libFuzzer target for the BMP reader: arbitrary file contents give a
// picture or a clear failure, never a crash, a hang or an allocation beyond
// the image library's limit. Non-standard headers are answered Yes, so that
// their path is read too; a picture read is written and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "declared_picture_bytes.h"
#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"

namespace {

std::string Scratch(const char* name)
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/qm-fuzz-bmp-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        return pattern;
    }();
    return folder + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = [] {
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDYES; });
        return true;
    }();
    (void)hooked;
    if (qm::fuzz::TooLargeToRead(data, size))
        return 0;
    const std::string input = Scratch("input.bmp");
    FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr)
        abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    COIPImage image;
    COIPBmpImageRead reader;
    if (!reader.Read(input.c_str(), &image, nullptr))
        return 0;
    if (!image.IsValid())
        abort();  // success must leave a picture
    // Run-length files can ask for large or very tall pictures in a few
    // bytes; writing those back, a row a call, would only slow the search down.
    if (image.GetImageBytes() > (4u << 20) || image.GetHeight() > 4096)
        return 0;
    const std::string output = Scratch("output.bmp");
    COIPImage back;
    if (COIPBmpImageWrite().Write(output.c_str(), &image, nullptr) &&
        (!COIPBmpImageRead().Read(output.c_str(), &back, nullptr) || back.GetWidth() != image.GetWidth()))
        abort();
    return 0;
}

// libFuzzer target for CONVERT: arbitrary source bytes (a DICOM file, a
// picture by content, or anything else) become a JPEG, an exact copy or a
// clear failure, never a crash or a hang; a failure leaves an existing
// target as it was. The first byte chooses the box and the quality.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "declared_picture_bytes.h"
#include "import_export/image_conversion.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    std::fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDYES; });
        std::string pattern = "/tmp/qm-fuzz-convert-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        return pattern;
    }();
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const int side = (choice & 1) ? 64 : 0;
    // Fitting a picture into the box reads every one of its pixels again:
    // honest work that grows with the picture, and a declared picture of tens
    // of millions of pixels (a few hundred bytes of header) takes longer under
    // the sanitizers than the run's time-out without any fault. Boxed
    // conversions leave those out; unboxed ones still read up to the usual bound.
    constexpr uint64_t kLargestPictureFitted = uint64_t{4} << 20;
    if (qm::fuzz::TooLargeToRead(data + 1, size - 1, side ? kLargestPictureFitted : qm::fuzz::kLargestPictureRead))
        return 0;
    const std::string source = folder + "/source";
    const std::string target = folder + "/target.jpg";
    FILE* file = std::fopen(source.c_str(), "wb");
    if (file == nullptr)
        abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    static const char kOld[] = "the target before";
    file = std::fopen(target.c_str(), "wb");
    if (file == nullptr)
        abort();
    std::fputs(kOld, file);
    std::fclose(file);

    const int quality = (choice & 2) ? 100 : (choice >> 2) * 4;
    if (!qm::import_export::CopyOrConvertImageFile(source.c_str(), target.c_str(), side, side, quality)) {
        if (Read(target) != kOld)
            abort();
    } else if (Read(target).empty()) {
        abort();
    }
    return 0;
}

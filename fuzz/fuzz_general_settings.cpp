// libFuzzer target for the general enhancement's settings record: any file
// gives switches, a chain and the invert switch (a short one the defaults
// for the rest), writing it back and reading that again gives the same
// chain, and one apply of the chain over a small picture through the
// XImgLib stand-in gives a picture or null and leaves the input as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "imaging/image.h"
#include "orvane_general_enhancement/chain_apply.h"
#include "orvane_general_enhancement/general_configuration.h"
#include "platform/dib_records.h"
#include "platform/global_memory.h"

namespace {

using orvane_general_enhancement::CConfiguration;

const std::string& Folder()
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-general");
    return folder;
}

// An 8-bit grey picture with a grey palette, as the image library makes one.
HGLOBAL GreyBlock(int width, int height)
{
    COIPImage image;
    if (!image.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 8))
        abort();
    RGBQUAD palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (DWORD y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x)
            image.GetBufferRow(y)[x] = static_cast<BYTE>((x * 11 + y * 3) ^ (x * y));
    return image.CreateGlobalDIB(palette, 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsetenv("XIMG_STANDIN_LOG");
    const std::string path = Folder() + "/Fuzz_OrvaneGeneralEnhancement_IADLL.DAT";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CConfiguration configuration("OrvaneGeneralEnhancement");
    qm::fuzz::Require(configuration.SetStorageDirectory(Folder().c_str(), "Fuzz"));
    qm::fuzz::Require(!configuration.chain.empty());

    // Written and read again, the record gives the same chain and switch.
    qm::fuzz::Require(configuration.Save());
    CConfiguration again("OrvaneGeneralEnhancement");
    qm::fuzz::Require(again.SetStorageDirectory(Folder().c_str(), "Fuzz"));
    qm::fuzz::Require(again.chain.size() == configuration.chain.size());
    qm::fuzz::Require(std::memcmp(again.chain.data(), configuration.chain.data(),
                                  configuration.chain.size() * sizeof configuration.chain[0]) == 0);
    qm::fuzz::Require(again.invert == configuration.invert);

    HGLOBAL input = GreyBlock(13, 9);
    const size_t inputBytes = GlobalSize(input);
    std::vector<uint8_t> before(static_cast<const uint8_t*>(GlobalLock(input)),
                                static_cast<const uint8_t*>(GlobalLock(input)) + inputBytes);
    GlobalUnlock(input);
    GlobalUnlock(input);
    const bool stamp = size > 0 && (data[0] & 1);
    HGLOBAL output = orvane_general_enhancement::ApplyChain(input, configuration.chain, configuration.invert != 0, stamp);
    if (output)
        GlobalFree(output);
    qm::fuzz::Require(std::memcmp(GlobalLock(input), before.data(), inputBytes) == 0);
    GlobalUnlock(input);
    GlobalFree(input);
    return 0;
}

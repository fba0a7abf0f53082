// The intraoral filter as the host sees it: the built modules loaded by path.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dib_blocks.h"
#include "loaded_plugin.h"
#include "plugin_frame/identifier.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {
namespace {

// Recomputes the identifier independently of the plugin: the base plus the sum of the file name's
// characters. Each character is widened as a signed value, so a byte of 0x80 or more adds a number
// close to 2^32 and the 32-bit sum may wrap. The sum is then added to the base as an unsigned
// number: a lone byte 0xE9, which is -23, adds 4294967273 and does not subtract 23.
uint64_t SumIdentifier(uint64_t base, const std::string& name)
{
    uint32_t sum = 0;
    for (char c : name)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return base + sum;
}

constexpr uint64_t kIntraoralBase = 0xCFEE7600DFD4E810ull;

// The same module bytes are loaded under several file names, so differences in name and identifier
// can only come from the path.
TEST(IntraoralPluginExports, NamesAndIdentifiersFollowTheFileName)
{
    TempFolder folder("qm-iofilter");
    // A third name of the same bytes: lower case, in another folder.
    std::filesystem::copy_file(PluginPath("OrvaneIOFilter.IADLL"), folder / "orvaneendofilter.IADLL");
    // A name the plugin has no title for: the display name is then the file name without its
    // extension.
    std::filesystem::copy_file(PluginPath("OrvaneIOFilter.IADLL"), folder / "Sharpest.IADLL");
    struct Case {
        std::filesystem::path path;
        const char* name;
    } cases[] = {
        {PluginPath("OrvaneIOFilter.IADLL"), "Orvane IO Filter"},
        {PluginPath("OrvaneEndoFilter.IADLL"), "Orvane Endo Filter"},
        {folder / "orvaneendofilter.IADLL", "Orvane Endo Filter"},
        {folder / "Sharpest.IADLL", "Sharpest"},
    };
    std::vector<uint64_t> seen;
    // The plugin is loaded and unloaded once per pass, because its scope is the loop body.
    for (const Case& c : cases) {
        LoadedPlugin plugin(c.path);
        ASSERT_TRUE(plugin.Loaded()) << c.path << ": " << GetModuleLoadErrorText();
        EXPECT_EQ(plugin.Name(), c.name);
        // A null buffer of size 0 asks for the space needed, counting the terminator: the 16
        // characters of "Orvane IO Filter" give 17.
        EXPECT_EQ(plugin.getName(nullptr, 0), static_cast<int>(std::strlen(c.name)) + 1);
        char small[8];
        // The fill makes any write past the stated size visible, since no expected byte there is
        // an 'x'.
        std::memset(small, 'x', sizeof small);
        // A buffer that is too small still returns the full size needed, so a host can tell that
        // the text was cut and call again.
        EXPECT_EQ(plugin.getName(small, 5), static_cast<int>(std::strlen(c.name)) + 1);
        // With room for 5 bytes, 4 characters and the terminator are written, "Orva" for the first
        // case. Building the string with an explicit length keeps the terminator in the
        // comparison.
        EXPECT_EQ(std::string(small, 5), std::string(c.name, 4) + '\0');
        EXPECT_EQ(small[5], 'x');
        EXPECT_EQ(LoadedPlugin::Text(plugin.getDescription),
                  "Performs Orvane IO enhancement imaging algorithms on an image.");
        const uint64_t id = plugin.getGuid();
        // The identifier uses the file name as spelled, extension included. The lower case copy
        // therefore has the same display name as OrvaneEndoFilter.IADLL but an identifier that
        // differs by 96, three letters at 32 each.
        EXPECT_EQ(id, SumIdentifier(kIntraoralBase, c.path.filename().string())) << c.path;
        for (uint64_t other : seen)
            EXPECT_NE(id, other);
        seen.push_back(id);
    }
    // Pins the helper to a literal, so an error shared by the helper and the plugin would still
    // show: OrvaneIOFilter adds 1385, the dot 46 and IADLL 358, together 1789.
    EXPECT_EQ(SumIdentifier(kIntraoralBase, "OrvaneIOFilter.IADLL"), 0xCFEE7600DFD4E810ull + 1789);
}

// The two setters answer differently. Setting the window returns the one held before, null at
// first, while setting the callback returns the callback just given.
TEST(IntraoralPluginExports, TheMainWindowAndCallbackAreHandedBack)
{
    LoadedPlugin plugin(PluginPath("OrvaneIOFilter.IADLL"));
    ASSERT_TRUE(plugin.Loaded());
    // Invented handle values, used here only for comparing.
    auto* first = reinterpret_cast<HWND__*>(0x1234);
    auto* second = reinterpret_cast<HWND__*>(0x5678);
    EXPECT_EQ(plugin.setMainWindow(first), nullptr);
    EXPECT_EQ(plugin.setMainWindow(second), first);
    // A lambda without captures converts to the plain function pointer that the plugin takes. The
    // angle brackets it adds show that the text really passed through it.
    OSPTranslateCallback callback = [](const char* text, char* buffer, int size) {
        std::snprintf(buffer, size, "<%s>", text);
        return 0;
    };
    EXPECT_EQ(plugin.setTranslateCallback(callback), callback);
    // Texts are translated through the host from then on.
    EXPECT_EQ(plugin.applyToImage(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(plugin.ErrorMessage(), "<NULL image was specified>");
    // Taking the callback away again ends the translation before the plugin is unloaded.
    plugin.setTranslateCallback(nullptr);
}

TEST(IntraoralPluginExports, NullImageAndUntouchedInput)
{
    LoadedPlugin plugin(PluginPath("OrvaneIOFilter.IADLL"));
    ASSERT_TRUE(plugin.Loaded());
    TempFolder configs("qm-iofilter-configs");
    ASSERT_TRUE(plugin.setStorageDirectory(configs.path().c_str(), "Desk"));
    // Images and stamps have separate entry points, and both must refuse null with the same text.
    for (IADLLApplyProc apply : {plugin.applyToImage, plugin.applyToStamp}) {
        EXPECT_EQ(apply(nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(plugin.ErrorMessage(), "NULL image was specified");
    }
    // Three grey forms, at 8, 24 and 16 bits, and one coloured picture that gets refused, so the
    // input is checked after success and after refusal.
    const DibPicture pictures[] = {GreyPicture8(61, 47), Picture24(40, 30, true), Picture16(33, 21, 4095),
                                   Picture24(40, 30, false)};
    for (const DibPicture& picture : pictures) {
        for (IADLLApplyProc apply : {plugin.applyToImage, plugin.applyToStamp}) {
            HGLOBAL input = MakeDib(picture);
            // A copy of the whole block, header and palette included, so a change anywhere in it
            // is noticed.
            const std::vector<uint8_t> before = BlockBytes(input);
            HGLOBAL output = apply(input, nullptr, nullptr);
            EXPECT_EQ(BlockBytes(input), before) << picture.bits;
            if (output)
                GlobalFree(output);
            // GlobalFree returns null on success, so this also checks that the plugin did not free
            // the caller's block.
            EXPECT_EQ(GlobalFree(input), nullptr);
        }
    }
}


TEST(IntraoralPluginExports, HostileBlocksGiveNullAndStayAsTheyWere)
{
    LoadedPlugin plugin(PluginPath("OrvaneIOFilter.IADLL"));
    ASSERT_TRUE(plugin.Loaded());
    // Builds a block that is valid apart from one changed header field or a cut end. The header is
    // copied out, changed and copied back, which avoids reading the byte vector through a struct
    // pointer. The pixel data stays that of a 16 x 12 picture, so a larger claimed size points
    // beyond the block.
    auto withHeader = [](void (*change)(BITMAPINFOHEADER&), size_t keep) {
        DibPicture picture = GreyPicture8(16, 12);
        HGLOBAL good = MakeDib(picture);
        std::vector<uint8_t> bytes = BlockBytes(good);
        GlobalFree(good);
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes.data(), sizeof header);
        change(header);
        std::memcpy(bytes.data(), &header, sizeof header);
        bytes.resize(std::min(bytes.size(), keep));
        return bytes;
    };
    // The largest size_t never shortens anything in the min above, so the block keeps its full
    // length.
    const size_t all = SIZE_MAX;
    // The fields claim more data than there is, or values whose arithmetic overflows; INT32_MIN
    // has no positive counterpart. 5000 pixels of 16 bits need 10000 bytes a row, while the whole
    // picture has only 192 bytes of pixels. The last two blocks are cut instead: one keeps 40 of
    // those 192 bytes, the other ends inside the 40-byte header.
    const std::vector<uint8_t> blocks[] = {
        withHeader([](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }, all),
        withHeader([](BITMAPINFOHEADER& h) { h.biWidth = -0x7FFFFFFF; }, all),
        withHeader([](BITMAPINFOHEADER& h) { h.biHeight = 0x40000000; }, all),
        withHeader([](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }, all),
        withHeader([](BITMAPINFOHEADER& h) { h.biSize = 0xFFFFFF00u; }, all),
        withHeader([](BITMAPINFOHEADER& h) { h.biBitCount = 16; h.biWidth = 5000; }, all),
        withHeader([](BITMAPINFOHEADER&) {}, sizeof(BITMAPINFOHEADER) + 1024 + 40),
        withHeader([](BITMAPINFOHEADER&) {}, 20),
    };
    for (size_t k = 0; k < std::size(blocks); ++k) {
        const std::vector<uint8_t>& bytes = blocks[k];
        // The block is allocated with the length of the bytes, so a cut picture gives the plugin a
        // short block and not merely a wrong header.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        for (IADLLApplyProc apply : {plugin.applyToImage, plugin.applyToStamp}) {
            EXPECT_EQ(apply(block, nullptr, nullptr), nullptr) << k;
            EXPECT_FALSE(plugin.ErrorMessage().empty()) << k;
            // Compared after each entry point, so a change is tied to the call that made it and
            // cannot reach the second call unnoticed.
            EXPECT_EQ(BlockBytes(block), bytes);
        }
        GlobalFree(block);
    }
    // The image library reads colour counts over 256 as 256 (the most an
    // 8-bit picture has); the block is then a picture, and still not changed.
    for (DWORD colours : {257u, 0xFFFFFFFFu}) {
        DibPicture picture = GreyPicture8(16, 12);
        HGLOBAL block = MakeDib(picture);
        // The count is changed in the finished block, so palette and pixels keep the places they
        // have in a normal 8-bit picture.
        static_cast<BITMAPINFOHEADER*>(GlobalLock(block))->biClrUsed = colours;
        GlobalUnlock(block);
        const std::vector<uint8_t> before = BlockBytes(block);
        HGLOBAL output = plugin.applyToImage(block, nullptr, nullptr);
        EXPECT_NE(output, nullptr) << colours;
        GlobalFree(output);
        EXPECT_EQ(BlockBytes(block), before);
        GlobalFree(block);
    }
}

}  // namespace
}  // namespace qm::test

// Arbitrary bytes as a language file: the translator loads it or refuses
// it, and translating texts of every kind afterwards never fails, and a
// translated format never takes other arguments than the English one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "utility/translator.h"

namespace {

const std::string& FilePath()
{
    static const std::string path = "/tmp/fuzz_language_file." + std::to_string(getpid()) + ".txt";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    COSPTranslator& translator = OSPGetTranslator();
    translator.LoadLanguageFile(FilePath().c_str());
    (void)translator.GetLanguageName();
    (void)translator.IsActive();
    for (const char* text : {"Open", "Save", "", "Line one\nLine two", "&Open\tCtrl+O", "%s of %d", "100%"})
        (void)translator.Translate(text);
    translator.AddSplitTranslation("Open the file\nOpen", "\n");
    // Every English text the file names, looked up again.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('"', start + 1);
        if (end == std::string::npos)
            break;
        (void)translator.Translate(text.substr(start + 1, end - start - 1).c_str());
        start = end + 1;
    }
    for (const char* format : {"%s of %d", "%d%%", "%ls", "%*.*f"}) {
        const CString chosen = OSPTranslateFormat(format);
        if (!OSPFormatConversionsMatch(format, chosen))
            std::abort();
    }
    return 0;
}

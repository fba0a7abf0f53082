#include "utility/command_line_args.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The kernel keeps the process's arguments as NUL-terminated byte strings,
// already split by the shell's quoting rules.
std::optional<std::vector<std::u16string>> SplitProcessCommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return std::nullopt;

    std::vector<std::u16string> arguments;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        arguments.push_back(qm::platform::Utf8ToUtf16(std::string_view(bytes).substr(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

}  // namespace

BOOL COSPCommandLineArguments::Parse()
{
    std::lock_guard lock(m_lock);
    return ParseLocked();
}

BOOL COSPCommandLineArguments::ParseLocked()
{
    if (m_wideArguments)
        return TRUE;
    auto wideArguments = SplitProcessCommandLine();
    if (!wideArguments)
        return FALSE;

    // Bytes that are no valid text came back from the splitter as
    // replacement characters, so every converted argument is valid UTF-8.
    std::vector<std::unique_ptr<char[]>> arguments;
    arguments.reserve(wideArguments->size());
    for (const std::u16string& wide : *wideArguments) {
        const std::string text = qm::platform::Utf16ToUtf8(wide);
        auto copy = std::make_unique<char[]>(text.size() + 2);  // terminator and one spare byte
        std::memcpy(copy.get(), text.c_str(), text.size() + 1);
        arguments.push_back(std::move(copy));
    }
    m_count = static_cast<int>(arguments.size());
    m_arguments = std::move(arguments);
    m_wideArguments = std::move(wideArguments);
    return TRUE;
}

const char* COSPCommandLineArguments::GetArgument(int index)
{
    std::lock_guard lock(m_lock);
    if (!ParseLocked() || index < 0 || index >= m_count)
        return nullptr;
    return m_arguments[static_cast<size_t>(index)].get();
}

COSPCommandLineArguments& OSPGetCommandLineArguments()
{
    static COSPCommandLineArguments arguments;
    return arguments;
}

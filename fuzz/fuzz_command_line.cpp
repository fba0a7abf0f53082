// Arbitrary text as a command line (the program's or a batch line's): it
// splits into tokens and options without failing, every recognised entry is
// one of the registered options or a plain parameter, and the tokens the
// splitter gives are the arguments the parser holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "utility/command_line_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* line = text.c_str();

    int tokens = 0;
    CString token;
    for (int position = 0; COSPCommandLineParser::NextToken(line, position, token);) {
        if (++tokens > static_cast<int>(size) + 1)
            std::abort();  // the splitter stopped moving on
    }

    for (BOOL skipFirst : {FALSE, TRUE}) {
        COSPCommandLineParser parser;
        parser.m_switchChars = "-/";
        for (const char* name : {"study", "s", "print", "patient", "v"})
            parser.m_optionNames.Add(name);
        for (DWORD noValue : {0u, 0u, 1u, 0u, 1u})
            parser.m_noValueFlags.Add(noValue);
        if (!parser.Parse(line, skipFirst))
            continue;
        if (parser.GetArgumentCount() != tokens)
            std::abort();
        for (int i = 0; i < parser.GetOptionCount(); ++i) {
            CString name, value;
            if (!parser.GetOption(i, name, value))
                std::abort();
            if (!name.IsEmpty() && !parser.HasOption(name))
                std::abort();
        }
        (void)parser.GetArgument(-1);
        (void)parser.GetArgument(parser.GetArgumentCount());
    }
    return 0;
}

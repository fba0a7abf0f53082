// The program's command-line arguments, split once on first use and handed
// out as 8-bit (UTF-8) texts. Argument 0 is the program file as started.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx.h"

class COSPCommandLineArguments {
public:
    COSPCommandLineArguments() = default;
    COSPCommandLineArguments(const COSPCommandLineArguments&) = delete;
    COSPCommandLineArguments& operator=(const COSPCommandLineArguments&) = delete;

    // TRUE when the arguments are available; FALSE when the process has no
    // command line.
    BOOL Parse();
    // Null when the index is not below the count or the arguments cannot be read.
    const char* GetArgument(int index);

private:
    BOOL ParseLocked();

    std::mutex m_lock;
    std::optional<std::vector<std::u16string>> m_wideArguments;
    std::vector<std::unique_ptr<char[]>> m_arguments;
    int m_count = 0;
};

// The module's one instance.
COSPCommandLineArguments& OSPGetCommandLineArguments();

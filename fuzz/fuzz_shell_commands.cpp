// Arbitrary text as the program's command line and as a batch file: the
// first line is parsed with the program's switches and every entry
// dispatched; the rest becomes a batch file that the command line may run
// (BATCHCOMMANDS batch.txt;...). Nothing may crash, hang or leave the
// scratch folder, and a batch may not recurse past its depth limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shell_fuzz_main_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 13)
        return 0;
    qm::fuzz::PrepareShellFuzzing();
    const std::string text = qm::fuzz::WithoutSlashes(data, size);
    const size_t lineEnd = text.find('\n');
    const std::string line = text.substr(0, lineEnd);
    std::ofstream("batch.txt", std::ios::binary | std::ios::trunc)
        << (lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1));

    CApplicationCommandLine commandLine;
    COSPCommandLineParser parser;
    CApplicationCommandLine::RegisterSwitches(parser);
    if (!parser.Parse(line.c_str(), FALSE))
        return 0;
    for (const auto& [name, value] : parser.m_ordered) {
        commandLine.Dispatch(name, value);
        qm::fuzz::RemoveLastEvent(commandLine);
    }
    commandLine.Dispatch("BATCHCOMMANDS", "batch.txt;QMFuzzBatch;batch-result.txt");
    qm::fuzz::RemoveLastEvent(commandLine);
    return 0;
}

// Arbitrary bytes as the hand-over record a second start left in the shared
// block: read within its fields (the texts need no terminator) and
// dispatched like any command.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shell/command_hand_over.h"
#include "shell_fuzz_main_dialog.h"
#include "utility/shared_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::PrepareShellFuzzing();
    const std::string bytes = qm::fuzz::WithoutSlashes(data, size < sizeof(tagCommandLineRecord)
                                                                 ? size
                                                                 : sizeof(tagCommandLineRecord));
    tagCommandLineRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.data(), bytes.size());
    // Zero bytes end the texts; WithoutSlashes took them out, so put back
    // those the input's own layout asks for by its first byte.
    if (size && data[0] & 1)
        record.name[data[0] % sizeof record.name] = 0;

    COSPSharedMemory block(kCommandLineBlockName, FALSE);
    if (!block.Create(sizeof record) || !block.WriteAt(0, &record, sizeof record, 0))
        return 0;
    CApplicationCommandLine commandLine;
    tagCommandLineRecord received;
    if (ReceiveCommandLineRecord(commandLine, &received) && std::memcmp(&received, &record, sizeof record) != 0)
        std::abort();
    qm::fuzz::RemoveLastEvent(commandLine);
    return 0;
}

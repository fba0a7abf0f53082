// libFuzzer target for the result blocks an SQL database plug-in returns:
// the input's first 32 bytes are the block's flags, status, record size and
// record count, the rest its records. The count is the plug-in's promise of
// how many records follow; the host cannot check it, so the harness keeps it
// true and fuzzes everything else. The binding's reader must deliver
// exactly that many entries for a well-formed block and none otherwise, and
// every entry must survive the dataset built from it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "databases/image_query_filter.h"
#include "databases/record_text.h"
#include "databases/sql_interface.h"
#include "fuzz_scratch_file.h"

using qm::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 32)
        return 0;
    tagSQLQueryResult block{};
    std::memcpy(&block.flags, data, 8);
    std::memcpy(&block.status, data + 8, 8);
    std::memcpy(&block.recordSize, data + 16, 8);
    std::memcpy(&block.recordCount, data + 24, 8);
    const size_t available = (size - 32) / sizeof(_KRMImageRecord);
    block.recordCount %= available + 1;
    std::vector<uint8_t> records(data + 32, data + size);
    block.records = records.empty() ? 0 : reinterpret_cast<uintptr_t>(records.data());
    block.flags &= ~uint64_t(1);  // the harness owns the records

    std::vector<_KRMImageEntry> entries;
    const CSQLInterface::BlockState state = CSQLInterface::ReadResultBlock(block, entries);
    if (block.status == 0)
        Require(state == CSQLInterface::BlockState::NoResult);
    else if (block.recordSize != sizeof(_KRMImageRecord))
        Require(state == CSQLInterface::BlockState::WrongRecordSize);
    if (state == CSQLInterface::BlockState::Ok)
        Require(entries.size() == block.recordCount);
    else
        Require(entries.empty());
    for (const _KRMImageEntry& entry : entries) {
        Require(KRMFieldText(entry.sopInstanceUid).GetLength() <= 64);
        BuildDatasetFromImageEntry(entry);
    }
    CSQLInterface::FreeResult(block);
    return 0;
}

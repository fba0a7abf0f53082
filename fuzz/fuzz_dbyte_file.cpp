// libFuzzer target for the record file engine.
//
// Input: byte 0 picks the record size (1 to 64) and the access mode, byte 1
// the record number of a write, bytes 2-3 the length of the database part;
// then the database file's bytes, the rest being its change file. The engine
// opens the pair, scans it in both modes, writes, adds, deletes and converts
// it; afterwards every byte outside the header's counter and the slots it
// wrote must be as it was (zero where the file grew). A file cut inside its
// header is refused and left as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "databases/dbyte_file.h"
#include "fuzz_scratch_file.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-db");
    return folder;
}

void Put(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t recordSize = 1 + (data[0] & 63);
    const int mode = (data[0] & 64) ? 2 : 1;
    const LONG writeNumber = data[1];
    size_t databaseLength = static_cast<size_t>(data[2]) | (static_cast<size_t>(data[3]) << 8);
    data += 4;
    size -= 4;
    databaseLength = std::min(databaseLength, size);

    const std::string path = Folder() + "/Fuzz.KRMDB";
    unlink((path + "~CONV~").c_str());
    unlink((path + "~CONV~Dbyte").c_str());
    Put(path, data, databaseLength);
    Put(path + "Dbyte", data + databaseLength, size - databaseLength);
    const std::vector<uint8_t> before = Get(path);

    const uint32_t slotSize = recordSize + 4;
    std::set<uint64_t> written;
    bool headerKept = before.size() >= 16;
    // What the look before opening finds agrees with the open: a file cut
    // inside its header is refused and left as it was, never emptied.
    const tagDbyteFileCondition condition = CDbyteFile::InspectFile(path.c_str());
    if (condition.fileSize != before.size() || condition.headerCutShort != (!before.empty() && before.size() < 16) ||
        (condition.emptied && !before.empty()))
        abort();
    {
        CDbyteFile db;
        const BOOL opened = db.Open(path.c_str(), recordSize, mode);
        if (condition.headerCutShort && (opened || Get(path) != before))
            abort();
        if (opened) {
            std::vector<uint8_t> record(recordSize, 0xA5);
            for (int pass = 0; pass < 2; ++pass) {
                LONG position = db.FindFirstRecord();
                LONG found = -1;
                int guard = 0;
                while (position >= 0 && db.FindNextRecord(position, record.data(), &found) == 1 && ++guard < 100000) {
                }
            }
            // Whatever the file held, a record just written reads as sound,
            // and every slot found damaged lies in the file.
            if (db.WriteRecord(writeNumber, record.data(), FALSE)) {
                written.insert(writeNumber);
                std::vector<LONG> damaged;
                db.FindDamagedSlots(damaged);
                for (const LONG n : damaged)
                    if (n == writeNumber || n < 0 || static_cast<uint64_t>(n) >= db.GetSlotCount())
                        abort();
            }
            const LONG added = db.AddRecord(record.data(), TRUE);
            if (added >= 0)
                written.insert(static_cast<uint64_t>(added));
            db.IsModified(TRUE);
            BOOL empty = FALSE;
            db.ReadRecord(writeNumber, record.data(), &empty);
            if (db.DeleteRecord(writeNumber, FALSE))
                written.insert(writeNumber);
            const std::vector<uint8_t> after = Get(path);
            for (size_t i = 0; i < after.size(); ++i) {
                if (i < 16) {
                    if (headerKept && (i < 12) && after[i] != before[i])
                        abort();
                    continue;
                }
                if (written.count((i - 16) / slotSize))
                    continue;
                const uint8_t expected = i < before.size() ? before[i] : 0;
                if (after[i] != expected)
                    abort();
            }
        }
    }
    CDbyteFile::ConvertRecordSize(path.c_str(), recordSize + 8, mode);
    return 0;
}

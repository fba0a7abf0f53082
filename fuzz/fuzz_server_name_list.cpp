// libFuzzer target for a server name list file: the input is the file. A
// list read whole holds exactly the count's names and writes a file that
// reads as the same names; a failed load is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dicom_client/server_name_list.h"
#include "fuzz_scratch_file.h"
#include "utility/buffered_file.h"
#include "utility/memory_file.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-names");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/StorageServers.CFG";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CServerNameList list;
    COSPBufferedFile file(51200);
    if (!file.OpenRead(path.c_str(), _SH_DENYNO))
        return 0;
    const BOOL read = list.ReadFrom(file);
    file.Close();
    uint32_t count = 0;
    if (size >= 4)
        std::memcpy(&count, data, 4);
    if (read && static_cast<uint32_t>(list.GetNames().GetSize()) != count)
        abort();
    // A list read whole writes back what it holds: the file it writes reads
    // as the same names (a name cut at a zero byte is written cut).
    if (read) {
        COSPMemoryFile written;
        if (!list.WriteNames(written))
            abort();
        unsigned int length = 0;
        const BYTE* bytes = written.GetData(&length);
        const std::string copy = Folder() + "/WorklistServers.CFG";
        {
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
        }
        CServerNameList again;
        COSPBufferedFile reread(51200);
        if (!reread.OpenRead(copy.c_str(), _SH_DENYNO) || !again.ReadFrom(reread))
            abort();
        reread.Close();
        if (again.GetNames().GetSize() != list.GetNames().GetSize())
            abort();
        for (INT_PTR i = 0; i < list.GetNames().GetSize(); ++i)
            if (again.GetNames()[i] != list.GetNames()[i])
                abort();
    }
    CServerNameList loaded;
    loaded.LoadFrom(path.c_str());
    if (!read && loaded.GetNames().GetSize() != 0)
        abort();
    return 0;
}

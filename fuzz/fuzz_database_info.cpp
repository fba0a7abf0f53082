// libFuzzer target for the database description file: the input is the
// file. What reads is written back and must read again to the same members.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "databases/database_info.h"
#include "fuzz_scratch_file.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-info");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/KRMDatabaseInfo.DAT";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CKRMDatabaseInfo info;
    if (!info.Read(Folder().c_str()))
        return 0;
    ReadDatabaseName(Folder().c_str());
    if (!info.Write(Folder().c_str()))
        return 0;
    CKRMDatabaseInfo again;
    if (!again.Read(Folder().c_str()) || again.m_identifier != info.m_identifier ||
        again.m_databaseName != info.m_databaseName || again.m_generalNotes != info.m_generalNotes ||
        again.m_addToImages != info.m_addToImages || again.m_overwriteInstitution != info.m_overwriteInstitution)
        abort();
    return 0;
}

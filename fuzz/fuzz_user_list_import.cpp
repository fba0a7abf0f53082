// The permissions page's user list file over arbitrary file contents: every
// ID is non-empty, holds no line break, is at most one reader piece long and
// occurs once.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_scratch_file.h"
#include "preferences/user_list_file.h"
#include "utility/text_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using qm::fuzz::Require;
    const char* path = qm::fuzz::ScratchPath("fuzz-users");
    qm::fuzz::WriteScratch(path, data, size);
    CStringArray ids;
    Require(qm::preferences::ReadUserListFile(path, ids));
    std::set<std::string> seen;
    for (int i = 0; i < ids.GetSize(); ++i) {
        const CString& id = ids[i];
        Require(!id.IsEmpty() && id.GetLength() <= COSPTextFileReader::kMaxPiece);
        Require(id.Find('\r') < 0 && id.Find('\n') < 0);
        Require(seen.insert(std::string(id.GetString(), static_cast<size_t>(id.GetLength()))).second);
    }
    return 0;
}

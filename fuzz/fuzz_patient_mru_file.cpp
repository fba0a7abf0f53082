// The recently used patients file with arbitrary contents: read, every
// entry's menu text made, the list saved and read back to the same entries.
// Never a crash, never an unterminated text field, never more entries than
// whole blocks of the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/patient_mru_list.h"
#include "fuzz_scratch_file.h"
#include "platform/known_folders.h"

namespace {

using qm::fuzz::Require;

const std::string& FilePath()
{
    static std::string path = [] {
        std::string pattern =
            (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/qm-fuzz-mru-XXXXXX");
        Require(mkdtemp(pattern.data()) != nullptr);
        qm::platform::SetDataRootOverride(pattern);
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_recentPatientScope = 1;
        return std::string(CPatientMRUList().GetFilePath().GetString());
    }();
    return path;
}

template <size_t N>
bool Terminated(const char (&field)[N])
{
    return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    CPatientMRUList list;
    if (!list.Load())
        return 0;
    Require(static_cast<size_t>(list.GetCount()) * 4 <= size);
    for (int i = 0; i < list.GetCount(); ++i) {
        const tagPatientMRUEntry& e = list.GetAt(i);
        Require(Terminated(e.patientId) && Terminated(e.patientName) && Terminated(e.otherPatientIds) &&
                Terminated(e.sex) && Terminated(e.species) && Terminated(e.breed));
        CPatientMRUList::MenuText(e);
    }
    Require(list.Save());
    CPatientMRUList again;
    Require(again.Load());
    Require(again.GetCount() == list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        Require(std::memcmp(&again.GetAt(i), &list.GetAt(i), sizeof(tagPatientMRUEntry)) == 0);
    return 0;
}

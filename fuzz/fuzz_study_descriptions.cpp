// libFuzzer target for "StudyDescriptions.TXT".
//
// Input: the file's content. Every description read is one trimmed, non-empty
// line piece of at most 2047 characters without CR or LF; the list saved and
// read again by a second reader is the same list.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_scratch_file.h"
#include "platform/known_folders.h"
#include "shell/study_descriptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = [] {
        const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-studydesc");
        qm::platform::SetDataRootOverride(folder);
        return folder;
    }();
    CStudyDescriptions list;
    const std::string path = list.GetFilePath().GetString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    list.Load();
    for (const CString& d : list.GetDescriptions()) {
        qm::fuzz::Require(!d.IsEmpty() && d.GetLength() <= kStudyDescriptionPieceLength);
        qm::fuzz::Require(d.Find('\r') < 0 && d.Find('\n') < 0);
    }
    qm::fuzz::Require(list.Save());
    CStudyDescriptions again;
    again.Load();
    qm::fuzz::Require(again.GetDescriptions().size() == list.GetDescriptions().size());
    for (size_t i = 0; i < list.GetDescriptions().size(); ++i)
        qm::fuzz::Require(again.GetDescriptions()[i] == list.GetDescriptions()[i]);
    return 0;
}

// The round trip shared by the definition-file fuzz targets: the input is
// written as the file and loaded; what reads is saved, and the saved file
// must read back to equal definitions. `List` is one of the client's
// definition lists (Load, SaveAs, GetCount, GetAt(i)->Equals, ReloadIfChanged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_scratch_file.h"

namespace qm::fuzz {

template <typename List>
void RoundTripDefinitionFile(const std::string& folder, const char* fileName, const uint8_t* data, size_t size)
{
    const std::string path = folder + "/" + fileName;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    List list;
    list.Load(path.c_str());
    const std::string saved = folder + "/saved.DAT";
    if (!list.SaveAs(saved.c_str()))
        return;
    List again;
    if (!again.Load(saved.c_str()) || again.GetCount() != list.GetCount())
        abort();
    for (int i = 0; i < list.GetCount(); ++i) {
        if (!again.GetAt(i)->Equals(*list.GetAt(i)))
            abort();
    }
    list.ReloadIfChanged();
}

}  // namespace qm::fuzz

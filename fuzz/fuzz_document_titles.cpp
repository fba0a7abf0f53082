// libFuzzer target for the file name of an encapsulated document over
// arbitrary titles: the result is always a plain file name (no separator, no
// control character, never "." or "..") with the kind's extension.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/encapsulated_documents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool pdf = data[0] & 1;
    const std::string title(reinterpret_cast<const char*>(data + 1), size - 1);
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, pdf ? "1.2.840.10008.5.1.4.1.1.104.1" : "1.2.840.10008.5.1.4.1.1.104.3",
                   TRUE);
    SetDicomString(dataset, 0x00420010, title.c_str(), TRUE);
    const CString name = GetEncapsulatedDocumentFileName(dataset);
    if (name.IsEmpty() || name.Find('/') >= 0 || name.Find('\\') >= 0 || name == "." || name == "..")
        std::abort();
    for (int i = 0; i < name.GetLength(); ++i)
        if (static_cast<unsigned char>(name[i]) < 0x20)
            std::abort();
    return 0;
}

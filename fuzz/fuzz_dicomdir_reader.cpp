// Arbitrary bytes as a DICOMDIR file, handed over in small pieces as a file
// is read. The reader returns a directory or throws one of its errors (record
// offsets that loop or name no item included); a directory it returns is
// written and read again, which must succeed with the same number of records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "kodicom/directory.h"
#include "kodicom/element_value.h"

namespace {

// Pieces of 97 bytes: values and headers cross piece boundaries.
void Read(Vu::Dicom::Directory& directory, const uint8_t* data, size_t size)
{
    size_t at = 0;
    Vu::Dicom::ReadDirectory(directory, [&](const uint8_t*& bytes) -> size_t {
        const size_t piece = std::min<size_t>(97, size - at);
        bytes = data + at;
        at += piece;
        return piece;
    });
}

size_t Count(const Vu::Dicom::RecordList& roots)
{
    size_t count = 0;
    std::vector<const Vu::Dicom::RecordList*> lists{&roots};
    while (!lists.empty()) {
        const Vu::Dicom::RecordList* list = lists.back();
        lists.pop_back();
        count += list->size();
        for (const Vu::Dicom::RecordHandle& record : *list)
            lists.push_back(&record->Children());
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ko::Handle<Vu::Dicom::Directory> directory = Vu::Dicom::Directory::Create(Ko::Path());
    if (!directory.Get())
        std::abort();
    try {
        Read(*directory.Get(), data, size);
    } catch (const std::system_error&) {
        return 0;  // a DICOM error: invalid VR, message encoding, a loop of offsets
    } catch (const std::out_of_range&) {
        return 0;  // "Insufficient size"
    } catch (const std::range_error&) {
        return 0;  // "No such tag": an offset element missing
    } catch (const std::runtime_error&) {
        return 0;  // "Invalid DICOM file."
    } catch (const ko::dicom::bad_value_access&) {
        return 0;  // an offset that is no 32-bit number
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = Vu::Dicom::WriteDirectoryImage(*directory.Get());
    } catch (const std::system_error&) {
        return 0;  // values the writer refuses: too long for their length field, no VR
    } catch (const ko::dicom::bad_value_access&) {
        return 0;
    }
    Ko::Handle<Vu::Dicom::Directory> again = Vu::Dicom::Directory::Create(Ko::Path());
    Read(*again.Get(), bytes.data(), bytes.size());  // what we wrote must read
    if (Count(again->Roots()) != Count(directory->Roots()))
        std::abort();
    return 0;
}

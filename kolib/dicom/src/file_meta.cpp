#include "kodicom/file_meta.h"

#include <new>
#include <string>

#include "kodicom/element.h"
#include "kodicom/implementation_identity.h"
#include "kodicom/transfer_syntax.h"
#include "kodicom/vr.h"

namespace Vu::Dicom {

namespace {

namespace vr = ko::dicom::vr;
using ko::dicom::element_value;
using ko::dicom::value_type;

Ko::Handle<Element> Text(uint32_t tag, uint16_t code, const std::string& text)
{
    element_value value(value_type::text);
    value.append_text(text);
    Ko::Handle<Element> element = Element::CreateWithValue(tag, code, std::move(value));
    if (!element.Get())
        throw std::bad_alloc();
    return element;
}

std::string FirstText(const Dataset& dataset, uint32_t tag)
{
    const Element* element = dataset.FindElement(tag);
    if (!element || element->Value().type() != value_type::text || element->Value().empty())
        return {};
    return element->Value().values<std::string>()[0];
}

}  // namespace

void CompleteFileMeta(Dataset& meta, const Dataset& source)
{
    if (!meta.FindElement(0x00020001)) {
        element_value version(value_type::uint8, 2);
        version.values<uint8_t>()[1] = 1;
        Ko::Handle<Element> element = Element::CreateWithValue(0x00020001, vr::OB, std::move(version));
        if (!element.Get())
            throw std::bad_alloc();
        meta.Put(std::move(element));
    }
    if (!meta.FindElement(0x00020002))
        if (std::string uid = FirstText(source, 0x00080016); !uid.empty())
            meta.Put(Text(0x00020002, vr::UI, uid));
    if (!meta.FindElement(0x00020003))
        if (std::string uid = FirstText(source, 0x00080018); !uid.empty())
            meta.Put(Text(0x00020003, vr::UI, uid));
    if (!meta.FindElement(0x00020010))
        meta.Put(Text(0x00020010, vr::UI, ko::dicom::explicit_vr_little_endian().uid));
}

Ko::Handle<Dataset> WithFileMeta(const Dataset& dataset)
{
    if (!dataset.GetGroup(0x0002).empty())
        return Ko::Handle<Dataset>(const_cast<Dataset*>(&dataset));
    // Without (0002,0010) the body is Explicit VR Little Endian, which is
    // what CompleteFileMeta names.
    Ko::Handle<Dataset> file = Dataset::Create();
    if (!file.Get())
        throw std::bad_alloc();
    for (const Dataset::ElementHandle& element : dataset.Elements())
        file->Put(element);
    CompleteFileMeta(*file.Get(), dataset);
    file->Put(Text(0x00020012, vr::UI, LibraryImplementationUid()));
    file->Put(Text(0x00020013, vr::SH, LibraryImplementationVersion()));
    return file;
}

}  // namespace Vu::Dicom

#include "kodicom/file_meta.h"

#include <new>
#include <string>
#include <utility>

#include "kodicom/element.h"
#include "kodicom/implementation_identity.h"
#include "kodicom/transfer_syntax.h"
#include "kodicom/vr.h"

namespace Vu::Dicom {

namespace {

namespace vr = ko::dicom::vr;
using ko::dicom::element_value;
using ko::dicom::value_type;

Ko::Handle<Element> MetaText(uint32_t tag, uint16_t code, const std::string& text)
{
    element_value value(value_type::text);
    value.append_text(text);
    Ko::Handle<Element> element = Element::CreateWithValue(tag, code, std::move(value));
    if (!element.Get())
        throw std::bad_alloc();
    return element;
}

std::string MetaFirstText(const Dataset& dataset, uint32_t tag)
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
    // A dataset keeps the meta group it was read or delivered with while its
    // class and instance change (new UIDs at capture, a derived copy): the
    // body is what the file holds, so the media storage UIDs follow it.
    for (const auto& [media, body] : {std::pair{0x00020002u, 0x00080016u}, std::pair{0x00020003u, 0x00080018u}})
        if (std::string uid = MetaFirstText(source, body); !uid.empty() && MetaFirstText(meta, media) != uid)
            meta.Put(MetaText(media, vr::UI, uid));
    if (!meta.FindElement(0x00020010))
        meta.Put(MetaText(0x00020010, vr::UI, ko::dicom::explicit_vr_little_endian().uid));
    // The writer of this file is who the file names, not the plug-in, peer
    // or program that wrote the dataset's former file: the program's
    // identity once it installed one. Without it (a tool that only links the
    // library) a named writer stays and a missing one is this library.
    const bool installed = InstalledImplementationIdentity().has_value();
    if (installed || MetaFirstText(meta, 0x00020012).empty())
        if (const std::string uid = LibraryImplementationUid(); MetaFirstText(meta, 0x00020012) != uid)
            meta.Put(MetaText(0x00020012, vr::UI, uid));
    if (installed || MetaFirstText(meta, 0x00020013).empty())
        if (const std::string version = LibraryImplementationVersion(); MetaFirstText(meta, 0x00020013) != version)
            meta.Put(MetaText(0x00020013, vr::SH, version));
}

Ko::Handle<Dataset> WithFileMeta(const Dataset& dataset)
{
    Ko::Handle<Dataset> file = Dataset::Create();
    if (!file.Get())
        throw std::bad_alloc();
    for (const Dataset::ElementHandle& element : dataset.Elements())
        file->Put(element);
    CompleteFileMeta(*file.Get(), dataset);
    // The body is written in the syntax the dataset names when the library
    // knows it, else in Explicit VR Little Endian: the meta names that one.
    const ko::dicom::transfer_syntax* named = dataset.GetTransferSyntax();
    const char* written = named ? named->uid : ko::dicom::explicit_vr_little_endian().uid;
    if (MetaFirstText(*file.Get(), 0x00020010) != written)
        file->Put(MetaText(0x00020010, vr::UI, written));
    return file;
}

}  // namespace Vu::Dicom

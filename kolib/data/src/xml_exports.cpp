// XML exports: parsing text into a document and writing a document back.
#include "Ko/Xml.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "xml_document.h"

// The caller gives the address that receives the parsed document; a null one is refused before any
// parsing starts.
KO_API HRESULT Ko_ReadXml(KoString* text, Ko::Xml::IDocument** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        *out = Vu::Xml::Document::Parse(Vu::StringView(text));
        return S_OK;
    });
}

KO_API HRESULT Ko_WriteXml(Ko::Xml::IDocument* document, Ko::IBuffer** out)
{
    if (!document || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Vu::Xml::Document* own = nullptr;
        // Vu::Xml::Write needs the concrete Document, so the object is asked for that class; a
        // document that does not offer it ends in E_NOINTERFACE.
        if (FAILED(document->QueryInterface(Vu::Xml::Document::ClassId, reinterpret_cast<void**>(&own))))
            return Vu::SetError(E_NOINTERFACE);
        // The handle takes over the reference that QueryInterface handed out and gives it up on
        // each way out, also when writing raises.
        Ko::Handle<Vu::Xml::Document> held;
        *held.ReleaseAndGetAddressOf() = own;
        const std::string text = Vu::Xml::Write(*own);
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(text.data(), text.size());
        if (!buffer)
            return E_OUTOFMEMORY;
        *out = buffer;
        return S_OK;
    });
}

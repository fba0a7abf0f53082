// Arbitrary bytes as an XML document: a document or a parse error, never a
// crash. A document read is walked and written; what we write must read
// again and write the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Ko/Ko.h"

namespace {

// Visits the first and last children down to a bounded depth, with their
// attributes; how many nodes were seen.
int Walk(Ko::Xml::IElement* node, int depth)
{
    int seen = 1;
    (void)node->GetType();
    Ko::Handle<Ko::Xml::IAttribute> attribute;
    if (node->GetFirstAttribute(attribute.ReleaseAndGetAddressOf()) == S_OK) {
        KoString* text = nullptr;
        attribute->GetName(&text);
        Ko::String name(text);
        Ko_FreeString(text);
        attribute->GetValue(&text);
        Ko_FreeString(text);
        Ko::Handle<Ko::Xml::IAttribute> found;
        if (node->FindAttribute(name.Get(), found.ReleaseAndGetAddressOf()) != S_OK)
            std::abort();  // the attribute's own name finds an attribute
    }
    if (depth == 0)
        return seen;
    Ko::Handle<Ko::Xml::IElement> child;
    if (node->GetFirstChild(child.ReleaseAndGetAddressOf()) == S_OK)
        seen += Walk(child.Get(), depth - 1);
    if (node->GetLastChild(child.ReleaseAndGetAddressOf()) == S_OK)
        seen += Walk(child.Get(), depth - 1);
    return seen;
}

std::string Write(Ko::Xml::IDocument* document)
{
    Ko::Buffer buffer;
    if (Ko_WriteXml(document, buffer.ReleaseAndGetAddressOf()) != S_OK || !buffer.Get())
        std::abort();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    Ko::String text(reinterpret_cast<const char*>(data), static_cast<UINT>(size));
    Ko::Handle<Ko::Xml::IDocument> document;
    const HRESULT read = Ko_ReadXml(text.Get(), document.ReleaseAndGetAddressOf());
    if (read != S_OK)
        return 0;
    if (!document.Get())
        std::abort();
    Ko::Handle<Ko::Xml::IElement> root;
    if (document->GetRoot(root.ReleaseAndGetAddressOf()) != S_OK)
        std::abort();
    Walk(root.Get(), 6);
    const std::string written = Write(document.Get());
    Ko::String again(written);
    Ko::Handle<Ko::Xml::IDocument> reread;
    if (Ko_ReadXml(again.Get(), reread.ReleaseAndGetAddressOf()) != S_OK || !reread.Get())
        std::abort();  // our own text must read back
    if (Write(reread.Get()) != written)
        std::abort();
    return 0;
}

// XML documents: navigation over what the parser keeps, attribute lookup,
// malformed text refused, objects outliving the document, and writing that
// xmllint accepts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Ko/Ko.h"
#include "Ko/Xml.h"
#include "kocore/object.h"
#include "testsupport/peer.h"

namespace xml_document_test {

// Takes over the string: it is copied and then freed, so the caller must not use the pointer
// again. Null gives an empty text.
std::string Text(KoString* string)
{
    std::string text = string ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

// A wrong result is recorded but does not stop the test, so the handle may come back empty.
// Callers that go on to use it check it first.
Ko::Handle<Ko::Xml::IDocument> Parse(const std::string& text, HRESULT expected = S_OK)
{
    Ko::String body(text);
    Ko::Handle<Ko::Xml::IDocument> document;
    EXPECT_EQ(Ko_ReadXml(body.Get(), document.ReleaseAndGetAddressOf()), expected) << text;
    return document;
}

// The marker returned on failure is no XML, so a comparison with expected output fails visibly
// instead of matching an empty text.
std::string Write(Ko::Xml::IDocument* document)
{
    Ko::Buffer buffer;
    if (FAILED(Ko_WriteXml(document, buffer.ReleaseAndGetAddressOf())))
        return "<failed>";
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Expects a child to exist. A node without children answers S_FALSE, which fails here, so the
// tests for that case call GetFirstChild themselves.
Ko::Handle<Ko::Xml::IElement> First(Ko::Xml::IElement* node)
{
    Ko::Handle<Ko::Xml::IElement> child;
    EXPECT_EQ(node->GetFirstChild(child.ReleaseAndGetAddressOf()), S_OK);
    return child;
}

std::string NameOf(Ko::Xml::IAttribute* attribute)
{
    KoString* name = nullptr;
    EXPECT_EQ(attribute->GetName(&name), S_OK);
    return Text(name);
}

std::string ValueOf(Ko::Xml::IAttribute* attribute)
{
    KoString* value = nullptr;
    EXPECT_EQ(attribute->GetValue(&value), S_OK);
    return Text(value);
}

// Holds one of each kind of content: declaration, document type, comment, processing instruction,
// CDATA, named and numeric references, and blanks between the elements. The tests rely on which of
// these survive the parse.
const char kStudy[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE study>\n"
    "<!-- exported -->\n"
    "<study id=\"7\" Date=\"2024-01-17\" note=\"a &amp; b &#228;\">\n"
    "  <series n=\"1\">first &lt;view&gt;</series>\n"
    "  <?render fast?>\n"
    "  <![CDATA[raw <data>]]>\n"
    "</study>\n";

TEST(XmlDocument, NavigatesWhatTheDefaultParseKeeps)
{
    Ko::Handle<Ko::Xml::IDocument> document = Parse(kStudy);
    ASSERT_TRUE(document.Get());
    EXPECT_EQ(document->GetType(), Ko::Xml::NodeTypeDocument);
    Ko::Handle<Ko::Xml::IElement> root;
    ASSERT_EQ(document->GetRoot(root.ReleaseAndGetAddressOf()), S_OK);
    // The root is the document node itself and not the outermost element, so "study" is one step
    // further down.
    EXPECT_EQ(root->GetType(), Ko::Xml::NodeTypeDocument);

    // Declaration, document type and comment are not kept: the document
    // element is the root's only child.
    Ko::Handle<Ko::Xml::IElement> study = First(root.Get());
    Ko::Handle<Ko::Xml::IElement> last;
    ASSERT_EQ(root->GetLastChild(last.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(study->GetType(), Ko::Xml::NodeTypeElement);
    Ko::Handle<Ko::Xml::IAttribute> attribute;
    ASSERT_EQ(study->GetFirstAttribute(attribute.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(NameOf(attribute.Get()), "id");
    ASSERT_EQ(study->GetLastAttribute(attribute.ReleaseAndGetAddressOf()), S_OK);
    // References are already resolved: &#228; is U+00E4, which is C3 A4 in UTF-8.
    EXPECT_EQ(ValueOf(attribute.Get()), "a & b \xC3\xA4");

    struct Lookup {
        const char* name;
        HRESULT result;
        const char* value;
    };
    // Names match without regard to case. "n" is an attribute of the child "series" and must not
    // be found on "study", and an empty name matches nothing.
    const Lookup lookups[] = {{"ID", S_OK, "7"}, {"date", S_OK, "2024-01-17"}, {"NOTE", S_OK, "a & b \xC3\xA4"},
                              {"n", S_FALSE, nullptr}, {"", S_FALSE, nullptr}};
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.name);
        Ko::String name(l.name);
        // An address that is never followed. If it is still there after a miss, the call did not
        // write to its output, so callers can't count on null there.
        Ko::Xml::IAttribute* found = reinterpret_cast<Ko::Xml::IAttribute*>(uintptr_t{0x10});
        EXPECT_EQ(study->FindAttribute(name.Get(), &found), l.result);
        if (l.value) {
            EXPECT_EQ(ValueOf(found), l.value);
            // The pointer is a plain one and no handle, so the reference that came with it is
            // released by hand.
            found->Release();
        } else {
            EXPECT_EQ(found, reinterpret_cast<Ko::Xml::IAttribute*>(uintptr_t{0x10})) << "left untouched";
        }
    }

    // Line breaks and blanks stand before "series" in the text, yet it is the first child:
    // character data made only of blanks is not kept.
    Ko::Handle<Ko::Xml::IElement> series = First(study.Get());
    EXPECT_EQ(First(series.Get())->GetType(), Ko::Xml::NodeTypeCharacterData);
    Ko::Handle<Ko::Xml::IElement> cdata;
    ASSERT_EQ(study->GetLastChild(cdata.ReleaseAndGetAddressOf()), S_OK);
    // The CDATA section is the last child although a line break follows it in the text.
    EXPECT_EQ(cdata->GetType(), Ko::Xml::NodeTypeCdata);
    Ko::Handle<Ko::Xml::IElement> none;
    // No child and no attribute are both S_FALSE, which counts as success for FAILED and
    // SUCCEEDED. A caller has to compare with S_OK before using the output.
    EXPECT_EQ(First(series.Get())->GetFirstChild(none.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(cdata->GetFirstAttribute(attribute.ReleaseAndGetAddressOf()), S_FALSE);
}

TEST(XmlDocument, AnEmptyTextIsADocumentWithoutChildren)
{
    // Blanks and comments leave no nodes, so all three texts give the same result: a valid
    // document whose root has no child.
    for (const char* text : {"", "  \n", "<!-- only a comment -->"}) {
        SCOPED_TRACE(text);
        Ko::Handle<Ko::Xml::IDocument> document = Parse(text);
        ASSERT_TRUE(document.Get());
        Ko::Handle<Ko::Xml::IElement> root;
        ASSERT_EQ(document->GetRoot(root.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Xml::IElement> child;
        EXPECT_EQ(root->GetFirstChild(child.ReleaseAndGetAddressOf()), S_FALSE);
    }
    Ko::Handle<Ko::Xml::IDocument> fromNull;
    // A null string is read as an empty text and still gives a document.
    EXPECT_EQ(Ko_ReadXml(nullptr, fromNull.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(fromNull.Get());
}

TEST(XmlDocument, MalformedTextFailsWithTheParsersDescriptionAndOffset)
{
    struct Case {
        const char* text;
        const char* message;  // null: the parser takes the text
    };
    // Offsets are counted in bytes from 0. In the first text "</study>" begins at 15, and 17 is
    // the first letter of the name that doesn't match. In the second, 11 is the character after
    // the opening quote that is never closed. In the third and fourth, 6 and 13 are the last
    // character of the text.
    const Case cases[] = {
        {"<study><series></study>", "XML parse error: Start-end tags mismatch at offset 17"},
        {"<study id=\"7>", "XML parse error: Error parsing element attribute at offset 11"},
        {"<study>", "XML parse error: Start-end tags mismatch at offset 6"},
        {"<study></study", "XML parse error: Error parsing end element tag at offset 13"},
        {"<a/><b/>", nullptr},  // several top-level elements are taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ko::Xml::IDocument* document = reinterpret_cast<Ko::Xml::IDocument*>(uintptr_t{0x10});
        Ko::String body(c.text);
        const HRESULT result = Ko_ReadXml(body.Get(), &document);
        if (!c.message) {
            ASSERT_EQ(result, S_OK);
            // The accepted text leaves a reference in a plain pointer, which has to be given back
            // before the next case.
            document->Release();
            continue;
        }
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(document, reinterpret_cast<Ko::Xml::IDocument*>(uintptr_t{0x10})) << "no partial tree";
        // Picks up the error left by the failed call, so it is built before anything else is asked
        // of the library.
        Ko::Error error;
        ASSERT_TRUE(error.Get());
        EXPECT_EQ(error->GetCode(), E_FAIL);
        KoString* message = nullptr;
        ASSERT_EQ(error->GetMessage(&message), S_OK);
        EXPECT_EQ(Text(message), c.message);
    }
}

TEST(XmlDocument, NavigationObjectsKeepTheDocumentAlive)
{
    Ko::Handle<Ko::Xml::IElement> series;
    Ko::Handle<Ko::Xml::IAttribute> attribute;
    {
        Ko::Handle<Ko::Xml::IDocument> document = Parse(kStudy);
        Ko::Handle<Ko::Xml::IElement> root;
        ASSERT_EQ(document->GetRoot(root.ReleaseAndGetAddressOf()), S_OK);
        // Root to "study" to "series". The handles in between are temporaries, and after the block
        // only the one on "series" is left.
        series = First(First(root.Get()).Get());
    }
    ASSERT_EQ(series->GetFirstAttribute(attribute.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ValueOf(attribute.Get()), "1");
    // Now the attribute is the only object left, and it alone must keep the tree in memory.
    series = nullptr;
    EXPECT_EQ(NameOf(attribute.Get()), "n");
}

// Another kind of document object: Ko_WriteXml must refuse it.
class ForeignDocument final : public Ko::Object<ForeignDocument, Ko::Xml::IDocument> {
public:
    // It claims the same type as a real document, so GetType can't be what Ko_WriteXml relies on
    // to tell the two apart.
    UINT GetType() override { return Ko::Xml::NodeTypeDocument; }
    HRESULT GetRoot(Ko::Xml::IElement**) override { return S_FALSE; }
};

TEST(XmlDocument, WritesTabIndentedUtf8ThatXmllintAccepts)
{
    Ko::Handle<Ko::Xml::IDocument> document = Parse(kStudy);
    const std::string written = Write(document.Get());
    // The written text is not the text that was read. Document type, comment, processing
    // instruction and the encoding entry are gone, and &#228; appears as plain UTF-8. The & and
    // the angle brackets in character data are escaped again, while the CDATA section keeps its
    // raw form.
    EXPECT_EQ(written,
              "<?xml version=\"1.0\"?>\n"
              "<study id=\"7\" Date=\"2024-01-17\" note=\"a &amp; b \xC3\xA4\">\n"
              // Mixed content (character data among the children) is written
              // on one line, as pugixml does.
              "\t<series n=\"1\">first &lt;view&gt;</series><![CDATA[raw <data>]]></study>\n");

    // What we write reads back into the same text.
    EXPECT_EQ(Write(Parse(written).Get()), written);

    const bool xmllint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    QM_REQUIRE_PEER(xmllint, "xmllint (libxml2-utils)");
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char folder[] = "/tmp/kolib-xml-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/study.xml";
    // Binary mode keeps the bytes as they were written, and the temporary stream is closed before
    // xmllint opens the file.
    std::ofstream(path, std::ios::binary) << written;
    // With --noout xmllint prints no document, so its exit status is the verdict. A failure here
    // does not end the test, and the folder is still removed.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    std::filesystem::remove_all(folder);

    Ko::Handle<ForeignDocument> foreign;
    *foreign.ReleaseAndGetAddressOf() = new ForeignDocument;
    Ko::IBuffer* out = nullptr;
    EXPECT_EQ(Ko_WriteXml(foreign.Get(), &out), E_NOINTERFACE);
    // The refusal leaves the output null, so there is no buffer to release.
    EXPECT_EQ(out, nullptr);
}

}  // namespace xml_document_test

/*
 * Builds XML trees through the document class, writes them to a string or a file and compares the
 * text exactly, or has xmllint and Python parse the result. Plain tests stay in memory, while
 * those on the fixture save into a temporary folder. BuildExport is the shared sample, so a change
 * to it must be matched in the literal texts of the layout and dump tests. Nodes created with a
 * null parent are deleted by the test itself, and appended nodes are left to the tree. The two
 * parser tests need a shell with xmllint and python3.
 */
#include "utility/xml_codex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"

namespace xml_codex_test {

// Binary mode keeps carriage returns as they stand on disk, which the line-end checks rely on. A
// file that cannot be opened gives an empty string, so it shows up as a mismatch.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Begins with an empty string on each call, because WriteToString appends. The result of the write
// is dropped, so a test that needs it calls WriteToString itself.
std::string Written(COXMLCodexNode& node, int indent = 0)
{
    CString text;
    node.WriteToString(text, indent);
    return text.str();
}

// The document the DICOM export writes, in small.
void BuildExport(COXMLCodexDocument& document)
{
    // The document type name given here must match the root element created below, or the document
    // refuses to be written.
    document.Initialize("DICOM", "1.0", "UTF-8", "yes");
    document.AddComment("Exported image attributes");
    document.AddProcessingInstruction("DICOMToXMLFormat", "2.0");
    COXMLCodexElement* root = document.CreateRootElement("DICOM", nullptr);
    COXMLCodexElement* element = root->AddElement("Attribute", "Doe^John");
    element->AddAttribute("tag", "00100010");
    element->AddAttribute("vr", "PN");
    COXMLCodexElement* sequence = root->AddElement("Sequence", nullptr);
    sequence->AddElement("Item", "1");
}

TEST(XmlCodex, ExportLayout)
{
    COXMLCodexDocument document;
    BuildExport(document);
    // The prefix shows that writing adds to the string and does not replace what it holds.
    CString text = "kept:";
    ASSERT_TRUE(document.WriteToString(text));
    // Each level is indented by three spaces. The comment and the instruction stand before the
    // document type line, although the root is written after it.
    EXPECT_EQ(text.str(),
              "kept:<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<!--Exported image attributes-->\n"
              "<?DICOMToXMLFormat 2.0?>\n"
              "<!DOCTYPE DICOM>\n"
              "<DICOM>\n"
              "   <Attribute tag=\"00100010\" vr=\"PN\">Doe^John</Attribute>\n"
              "   <Sequence>\n"
              "      <Item>1</Item>\n"
              "   </Sequence>\n"
              "</DICOM>\n");
}

TEST(XmlCodex, ElementForms)
{
    COXMLCodexDocument document;
    COXMLCodexElement* root = document.CreateRootElement("root", nullptr);
    // The indent counts spaces, not levels: 2 puts two spaces before the tag.
    EXPECT_EQ(Written(*root, 2), "  <root/>\n");
    root->AddAttribute("a", "1");
    EXPECT_EQ(Written(*root, 2), "  <root a=\"1\"/>\n");
    root->SetValue("v");
    EXPECT_EQ(Written(*root, 2), "  <root a=\"1\">v</root>\n");

    // One text child keeps the element on one line: the child's text, then the value.
    COXMLCodexText* text = document.CreateText(root);
    text->SetValue("t");
    root->AppendChild(text);
    EXPECT_EQ(Written(*root), "<root a=\"1\">tv</root>\n");
    EXPECT_TRUE(root->HasOnlyTextChildren());
    // GetText uses the opposite order to the written form: the element's own value, then the
    // child's text, with a space between.
    EXPECT_EQ(root->GetText().str(), "v t");

    root->RemoveAllChildren();
    root->AddElement("child", "c");
    // With an element child the layout breaks into lines. The child is indented by 1 + 3 = 4
    // spaces, and the value follows the children at the start of the last line. The space after v
    // is the indent of the closing tag.
    EXPECT_EQ(Written(*root, 1), " <root a=\"1\">\n    <child>c</child>\nv </root>\n");

    COXMLCodexProcessingInstruction* instruction = document.CreateProcessingInstruction(nullptr);
    instruction->SetName("target");
    // The space after the target is written even when there is no data.
    EXPECT_EQ(Written(*instruction, 2), "  <?target ?>\n");
    delete instruction;

    COXMLCodexEntityReference* reference = document.CreateEntityReference(nullptr);
    CString nothing;
    // A reference that was given no name is refused, and the string stays as it was.
    EXPECT_FALSE(reference->WriteToString(nothing, 0));
    EXPECT_EQ(nothing.str(), "");
    delete reference;
}

TEST(XmlCodex, ContentEscaping)
{
    struct Case {
        const char* value;
        const char* written;
    };
    // Bytes are read as UTF-8 where they form a valid sequence, else one by one as Windows-1252.
    // So ED A0 80 falls apart into 237, 160 and the euro sign, 8364. The literal with \x01 is
    // split before the b because a hex escape would take that letter in as another digit.
    const Case cases[] = {
        {"a<b & \"c\" 'd'>", "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"},
        {"caf\xC3\xA9", "caf&#233;"},     // U+00E9 as a reference, as the entity table had it
        {"caf\xE9", "caf&#233;"},         // a lone 8-bit byte is read as Windows-1252
        {"\x80", "&#8364;"},             // the euro sign of Windows-1252
        {"\xAD|\xC2\xAD", "&#173;|\xC2\xAD"},  // the soft hyphen stays literal when valid
        {"\xE2\x82\xAC \xE6\x97\xA5", "\xE2\x82\xAC \xE6\x97\xA5"},  // other UTF-8 stays
        {"a\x01" "b\x1F", "a&#65533;b&#65533;"},
        {"x\r\ny\tz", "x&#13;\ny\tz"},
        {"\xEF\xBF\xBF", "&#65533;"},   // U+FFFF is no XML character
        {"\xED\xA0\x80", "&#237;&#160;&#8364;"},  // an encoded surrogate is no UTF-8
    };
    // The carriage return case becomes a reference because a parser folds a raw carriage return
    // and line feed into one line feed; the line feed and the tab can stay literal in content.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeEntities(c.value, FALSE).str(), c.written) << c.value;
    }
    // With TRUE a space becomes a reference as well, while the first case above shows FALSE
    // leaving spaces alone.
    EXPECT_EQ(EncodeEntities("a b", TRUE).str(), "a&#32;b");
    EXPECT_EQ(EncodeEntities(nullptr, FALSE).str(), "");

    COXMLCodexDocument document;
    COXMLCodexElement* root = document.CreateRootElement("r", nullptr);
    root->AddAttribute("a", "x\ty\nz\"");
    // Attributes need more escaping than content: a parser turns a raw tab or line feed in an
    // attribute value into a space, so both are written as references.
    EXPECT_EQ(Written(*root), "<r a=\"x&#9;y&#10;z&quot;\"/>\n");
}

TEST(XmlCodex, LiteralSections)
{
    COXMLCodexDocument document;
    COXMLCodexComment* comment = document.CreateComment(nullptr);
    comment->SetValue("a--b---c <&> -");
    // XML forbids two hyphens in a row inside a comment and a hyphen right before its end. A space
    // after such a hyphen solves both: three hyphens become "- - -", and the last one gets a space
    // before the closing mark. Markup characters stay literal, since references are not read in
    // comments.
    EXPECT_EQ(Written(*comment, 1), " <!--a- -b- - -c <&> - -->\n");
    delete comment;

    COXMLCodexCDATASection* section = document.CreateCDATASection(nullptr);
    section->SetValue("x]]>y<&>\x01");
    // The end mark cannot appear inside a section, so the first section closes after the two
    // brackets and a second one opens with the ">". References are not read here either, so the
    // control byte is replaced by the UTF-8 bytes of U+FFFD themselves.
    EXPECT_EQ(Written(*section), "<![CDATA[x]]]]><![CDATA[>y<&>\xEF\xBF\xBD]]>");
    delete section;
}

TEST(XmlCodex, Names)
{
    COXMLCodexDocument document;
    COXMLCodexElement* root = document.CreateRootElement("root", nullptr);
    struct Case {
        const char* name;
        const char* stored;
    };
    // Outer spaces are trimmed and each unfit byte becomes one underscore, so the two-byte letter
    // in the fifth name gives two. A character that is allowed in a name but not at its start is
    // kept behind an added underscore, as in "-x" to "_-x".
    const Case cases[] = {
        {"  1st name ", "_1st_name"},
        {"a:b-c.d", "a:b-c.d"},
        {"_x", "_x"},
        {"-x", "_-x"},
        {"n\xC3\xA4me", "n__me"},
        {"a<b>\"c\"", "a_b__c_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root->AddElement(c.name, nullptr)->GetName().str(), c.stored) << c.name;
        // The stored names all differ, which this line needs: a repeated attribute name gives
        // null, and GetName is called on the result.
        EXPECT_EQ(root->AddAttribute(c.name, "v")->GetName().str(), c.stored) << c.name;  // made safe too
    }
    // A name of blanks alone is replaced by a generated one, an underscore and eight upper-case
    // hex digits. The digits are not fixed, so only the shape is checked.
    const CString generated = qm::utility::xml::MakeName("   ");
    ASSERT_EQ(generated.GetLength(), 9);
    EXPECT_EQ(generated[0], '_');
    EXPECT_EQ(generated.Mid(1).SpanIncluding("0123456789ABCDEF").GetLength(), 8);
}

TEST(XmlCodex, AddingNeedsADocumentAndAName)
{
    COXMLCodexDocument document;
    COXMLCodexElement* root = document.CreateRootElement("root", nullptr);
    EXPECT_EQ(root->AddElement("", "v"), nullptr);
    EXPECT_EQ(root->AddElement(nullptr, "v"), nullptr);
    EXPECT_EQ(root->AddAttribute("", "v"), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(root->GetAttributeCount(), 0);

    // Good names do not help here: an element built directly with null arguments, not by a
    // document, refuses both additions.
    COXMLCodexElement outside(nullptr, nullptr);
    EXPECT_EQ(outside.AddElement("a", "v"), nullptr);
    EXPECT_EQ(outside.AddAttribute("a", "v"), nullptr);

    // A second attribute of the same name would make the XML ill-formed.
    ASSERT_NE(root->AddAttribute("id", "1"), nullptr);
    EXPECT_EQ(root->AddAttribute("id", "2"), nullptr);
    // Uniqueness goes by exact case, so id and ID can stand side by side, although FindAttribute
    // ignores case.
    EXPECT_NE(root->AddAttribute("ID", "3"), nullptr);
    EXPECT_EQ(root->GetAttributeValue("id").str(), "1");
}

TEST(XmlCodex, FindingAndRemoving)
{
    COXMLCodexDocument document;
    COXMLCodexElement* root = document.CreateRootElement("Root", "rv");
    COXMLCodexElement* first = root->AddElement("Item", "1");
    root->AddElement("item", "2");
    COXMLCodexElement* deep = first->AddElement("Deep", "d");
    // Positions out of range are moved to the nearest end, so the children are now Front, Item,
    // item and Back.
    root->InsertElement(-5, "Front", nullptr);
    root->InsertElement(99, "Back", nullptr);
    first->AddAttribute("Key", "k");

    EXPECT_EQ(root->GetChild(0)->GetName().str(), "Front");
    EXPECT_EQ(root->GetChild(3)->GetName().str(), "Back");
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_EQ(root->GetChild(root->GetChildCount()), nullptr);
    // Both Item and item match, and the first in order is returned.
    EXPECT_EQ(root->FindChild("ITEM"), first);
    EXPECT_EQ(first->FindAttribute("key")->GetValue().str(), "k");
    EXPECT_EQ(first->GetAttributeValue("none").str(), "");
    EXPECT_EQ(root->FindElement("deep"), deep);
    // The search covers the element it starts from as well as every depth below it.
    EXPECT_EQ(root->FindElement("root"), root);
    EXPECT_EQ(document.FindElement("DEEP"), deep);
    EXPECT_EQ(document.GetElementValue("Item").str(), "1");
    EXPECT_EQ(root->GetElementText("deep").str(), "d");
    EXPECT_EQ(root->GetChildElement(1), first);
    EXPECT_EQ(root->GetChildElement(4), nullptr);
    EXPECT_EQ(root->GetChildElementCount(), 4);
    EXPECT_FALSE(root->HasOnlyTextChildren());

    root->RemoveChildrenNamed("ITEM");  // case counts
    EXPECT_EQ(root->GetChildCount(), 4);
    // Takes out the lower-case child alone and leaves Front, Item and Back.
    root->RemoveChildrenNamed("item");
    EXPECT_EQ(root->GetChildCount(), 3);
    root->RemoveChild(deep);  // not a child of root
    EXPECT_EQ(root->GetChildCount(), 3);
    // Clearing a node does not detach it: root still holds three children, but two count as
    // elements, and Deep can no longer be found. RemoveChild below is what takes the node out of
    // the list.
    first->Clear();  // no longer an element
    EXPECT_FALSE(first->IsElement());
    EXPECT_EQ(root->GetChildElementCount(), 2);
    EXPECT_EQ(root->FindElement("Deep"), nullptr);
    root->RemoveChild(first);
    EXPECT_EQ(root->GetChildCount(), 2);

    EXPECT_EQ(COXMLCodexNodeTypeName(4).str(), "CDATASection");
    EXPECT_EQ(COXMLCodexNodeTypeName(12).str(), "Unknown Node Type 12");
    COXMLCodexMixed* mixed = document.CreateMixed(nullptr);
    EXPECT_TRUE(mixed->IsMixed());
    CStringArray strings;
    strings.Add("a");
    strings.Add("b");
    mixed->SetStrings(strings);
    EXPECT_EQ(mixed->GetStrings().GetSize(), 2);
    delete mixed;
}

TEST(XmlCodex, DocumentTypeAndRefusedDocuments)
{
    COXMLCodexDocument document;
    document.Initialize("My Doc", "1.0", nullptr, nullptr);
    // The type name is made safe in the same way as an element name, so the root below has to be
    // called My_Doc to match it.
    EXPECT_EQ(document.GetDocumentType().m_name.str(), "My_Doc");
    document.SetDocumentTypeIds("-//Quillmoss//Export//EN", "export.dtd");
    document.AddDocumentTypeComment("subset");
    document.AddDocumentTypeProcessingInstruction("p", "d");
    document.CreateRootElement("My_Doc", nullptr);
    CString text;
    ASSERT_TRUE(document.WriteToString(text));
    // Null encoding and standalone texts drop out of the declaration. The comment and instruction
    // added for the document type go inside its brackets, unlike those added to the document
    // itself.
    EXPECT_EQ(text.str(),
              "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE My_Doc PUBLIC \"-//Quillmoss//Export//EN\" \"export.dtd\"\n"
              "[<!--subset-->\n<?p d?>\n]\n>\n"
              "<My_Doc/>\n");

    // Both identifier lines are appended to this one string. The first is compared as the leading
    // 48 characters, the exact length of the expected line, and the second is searched for.
    CString identifiers;
    document.SetDocumentTypeIds(nullptr, "only \"system\".dtd");
    document.GetDocumentType().WriteToString(identifiers);
    // XML requires a system identifier after a public one, so an empty one is written.
    document.SetDocumentTypeIds("only public", nullptr);
    document.GetDocumentType().WriteToString(identifiers);
    EXPECT_EQ(identifiers.str().substr(0, 48), "<!DOCTYPE My_Doc SYSTEM \"only %22system%22.dtd\"\n");
    EXPECT_NE(identifiers.Find("<!DOCTYPE My_Doc PUBLIC \"only public\" \"\"\n"), -1);

    // Nothing is written for a document that could not be well-formed.
    document.CreateRootElement("Other", nullptr);
    // This marker has to survive all the refused writes down to its second check.
    text = "before";
    EXPECT_FALSE(document.WriteToString(text));
    EXPECT_EQ(text.str(), "before");

    COXMLCodexDocument rootless;
    EXPECT_FALSE(rootless.WriteToString(text));
    COXMLCodexDocument badDeclaration;
    // Each attempt spoils one declaration text: a quote in the version, a space in the encoding,
    // then a standalone value other than yes or no. Name and root match each time, so they cannot
    // be the cause of the refusal.
    badDeclaration.Initialize("r", "2.0\"", "UTF-8", "yes");
    badDeclaration.CreateRootElement("r", nullptr);
    EXPECT_FALSE(badDeclaration.WriteToString(text));
    badDeclaration.Initialize("r", "1.0", "UTF 8", nullptr);
    badDeclaration.CreateRootElement("r", nullptr);
    EXPECT_FALSE(badDeclaration.WriteToString(text));
    badDeclaration.Initialize("r", nullptr, nullptr, "maybe");
    badDeclaration.CreateRootElement("r", nullptr);
    EXPECT_FALSE(badDeclaration.WriteToString(text));
    EXPECT_EQ(text.str(), "before");

    // Clear keeps the declaration texts.
    document.Clear();
    EXPECT_EQ(document.GetRootElement(), nullptr);
    EXPECT_EQ(document.GetDocumentType().m_name.str(), "");
    EXPECT_EQ(document.GetDocumentType().m_version.str(), "1.0");
}

// The test framework builds a new fixture object for each test, so no two tests share a folder
// object.
class XmlCodexFiles : public ::testing::Test {
protected:
    // Joins the names only and creates nothing, so a path into a missing subfolder stays
    // unopenable.
    std::string Path(const char* name) const { return (m_folder / name).string(); }
    qm::test::TempFolder m_folder;
};

TEST_F(XmlCodexFiles, SaveWritesCarriageReturnLineFeeds)
{
    COXMLCodexDocument document;
    BuildExport(document);
    const std::string path = Path("export.xml");
    ASSERT_TRUE(document.Save(path.c_str()));
    CString expected;
    ASSERT_TRUE(document.WriteToString(expected));
    // WriteToString ends lines with a line feed and Save writes carriage return and line feed, so
    // the expected file text is derived from the string.
    expected.Replace("\n", "\r\n");
    EXPECT_EQ(ReadFile(path), expected.str());
    EXPECT_FALSE(document.Save(Path("missing/export.xml").c_str()));
}

TEST_F(XmlCodexFiles, RefusedSaveKeepsTheEarlierFile)
{
    const std::string path = Path("export.xml");
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Save runs.
        std::ofstream(path, std::ios::binary) << "earlier export";
    }
    COXMLCodexDocument document;
    document.Initialize("DICOM", "1.0", "UTF-8", "yes");
    document.CreateRootElement("Other", nullptr);
    EXPECT_FALSE(document.Save(path.c_str()));
    EXPECT_EQ(ReadFile(path), "earlier export");

    // A target that another holder keeps from being written is not replaced.
    BuildExport(document);
    {
        // The document is writable by now, so the refusal can come only from this open file. The
        // block ends the holder's life before the content is read back.
        COSPBufferedFile holder(0);
        ASSERT_TRUE(holder.OpenRead(path.c_str(), _SH_DENYWR));
        EXPECT_FALSE(document.Save(path.c_str()));
    }
    EXPECT_EQ(ReadFile(path), "earlier export");

    COXMLCodexDocument missing;
    EXPECT_FALSE(missing.Save(Path("new.xml").c_str()));
    // A document without a root is refused without leaving an empty file at the target.
    EXPECT_FALSE(std::ifstream(Path("new.xml")).good());

    // No temporary file is left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
        (void)entry;
        ++entries;
    }
    // The one entry is export.xml; a leftover temporary file or new.xml would raise the count.
    EXPECT_EQ(entries, 1);
}

TEST_F(XmlCodexFiles, DumpListsTheDocument)
{
    COXMLCodexDocument document;
    BuildExport(document);
    const std::string path = Path("dump.txt");
    document.Dump(path.c_str(), 0);
    const std::string dump = ReadFile(path);
    // A backward search from position 0 can match only at the very start, so this tests how the
    // dump begins.
    EXPECT_EQ(dump.rfind("XML Document:\r\n   TypeName = 'DICOM'\r\n", 0), 0u) << dump;
    // The lines are looked up anywhere in the dump, so their order is not checked, but the leading
    // spaces do pin the nesting depth of several of them.
    for (const char* line : {"Document Comments = 1\r\n", "Document Processing Instructions = 1\r\n",
                             "Document Element:\r\n", "   Type = Element\r\n   Name = DICOM\r\n",
                             "   Child Nodes = 2\r\n", "\r\n   Node 1 of 2\r\n      ------------------------------------\r\n",
                             "      Attribute 1 of 2\r\n", "         Name = tag\r\n", "      Value = 'Doe^John'\r\n",
                             "   Entities = 0\r\n      <None>\r\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
}

// The file is read back by independent parsers: xmllint must accept it, and
// python's xml.dom.minidom must find every value as the escaping promises.
// The expected texts are computed by the script itself from the byte values.
TEST_F(XmlCodexFiles, IndependentParsersReadBackEveryByteValue)
{
    std::string everyByte;
    // Zero is left out because it would end the C string. The values rise, so no UTF-8 lead byte
    // is followed by a continuation byte, and everything above 127 is read as Windows-1252.
    for (int b = 1; b < 256; ++b)
        everyByte += static_cast<char>(b);
    // The literal is split before the e, which would otherwise be read as part of the hex escape.
    const std::string unicode = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC\tline\none";

    COXMLCodexDocument document;
    document.Initialize("DICOM", "1.0", "UTF-8", "yes");
    document.AddComment(everyByte.c_str());
    document.AddProcessingInstruction("DICOMToXMLFormat", everyByte.c_str());
    COXMLCodexElement* root = document.CreateRootElement("DICOM", nullptr);
    COXMLCodexElement* bytes = root->AddElement("bytes", everyByte.c_str());
    bytes->AddAttribute("value", everyByte.c_str());
    // A colon would name a namespace prefix, which needs a declaration.
    std::string nameBytes = everyByte;
    // Each byte occurs once, so a single erase removes the only colon.
    nameBytes.erase(nameBytes.find(':'), 1);
    bytes->AddAttribute(nameBytes.c_str(), "odd name");
    root->AddElement("unicode", unicode.c_str());
    COXMLCodexElement* data = root->AddElement("cdata", nullptr);
    COXMLCodexCDATASection* section = document.CreateCDATASection(data);
    // The script expects the carriage return back, although a parser would fold a raw carriage
    // return and line feed in a section into one line feed. The value may return as several nodes,
    // which the script's text function joins.
    section->SetValue("a]]>b\r\nc<&>");
    data->AppendChild(section);
    root->AddElement(nameBytes.c_str(), "x");
    const std::string path = Path("all.xml");
    ASSERT_TRUE(document.Save(path.c_str()));

    // The status is 0 only if xmllint ran and accepted the file, so a machine without the tool
    // fails here too.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>&1").c_str()), 0) << ReadFile(path);

    const std::string script = Path("check.py");
    // The raw string passes Python's quotes and backslashes through unchanged. The script prints
    // ok or the list of what differed; bytes that cp1252 leaves undefined, such as 0x81, are
    // expected as the code point of the same number.
    std::ofstream(script) << R"PY(import sys
from xml.dom import minidom

def expected():
    out = []
    for b in range(1, 256):
        if b < 0x20 and b not in (9, 10, 13):
            out.append('\ufffd')
        elif b < 0x80:
            out.append(chr(b))
        else:
            try:
                out.append(bytes([b]).decode('cp1252'))
            except UnicodeDecodeError:
                out.append(chr(b))
    return ''.join(out)

def text(node):
    return ''.join(c.data for c in node.childNodes if c.nodeType in (c.TEXT_NODE, c.CDATA_SECTION_NODE))

doc = minidom.parse(sys.argv[1])
root = doc.documentElement
problems = []
if root.tagName != 'DICOM':
    problems.append('root ' + root.tagName)
if doc.doctype is None or doc.doctype.name != 'DICOM':
    problems.append('doctype')
pis = [n for n in doc.childNodes if n.nodeType == n.PROCESSING_INSTRUCTION_NODE]
if [p.target for p in pis] != ['DICOMToXMLFormat']:
    problems.append('instruction')
everything = expected()
byte_element = root.getElementsByTagName('bytes')[0]
if text(byte_element) != everything:
    problems.append('element text')
if byte_element.getAttribute('value') != everything:
    problems.append('attribute value')
if len(byte_element.attributes) != 2:
    problems.append('attribute count')
unicode = 'Gr\u00fc\u00dfe \u20ac \u65e5\u672c\tline\none'
if text(root.getElementsByTagName('unicode')[0]) != unicode:
    problems.append('unicode')
# The section stands on a line of its own, indented like an element.
cdata = text(root.getElementsByTagName('cdata')[0]).strip(' \n')
if cdata != 'a]]>b\r\nc<&>':
    problems.append('cdata ' + repr(cdata))
print('ok' if not problems else ' / '.join(problems))
)PY";
    FILE* pipe = popen(("python3 '" + script + "' '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string answer;
    char buffer[512];
    // Error output is merged into the pipe, so a Python traceback ends up in the answer and in the
    // failure message.
    while (std::fgets(buffer, sizeof(buffer), pipe))
        answer += buffer;
    pclose(pipe);
    EXPECT_EQ(answer, "ok\n");
}

// Random byte strings, valid UTF-8 pieces among them, in every place a text
// can go: xmllint accepts the whole document.
TEST_F(XmlCodexFiles, RandomTextsStayWellFormed)
{
    // A fixed seed repeats the same texts on each run of one build. The order in which a call's
    // two arguments are evaluated is up to the compiler, so another build may pair the texts
    // differently.
    std::mt19937 random(20261217);
    // Valid sequences of two, three and four bytes, and the marks that open or close sections,
    // comments, instructions and references.
    const char* const pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "]]>", "--", "?>", "&#", "<![CDATA["};
    auto randomText = [&]() {
        std::string text;
        // Gives 0 to 23 steps, so a text can be empty. Each step adds a whole piece about one time
        // in four, else one byte from 1 to 255, never a zero that would cut the text short.
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            if (random() % 4 == 0)
                text += pieces[random() % std::size(pieces)];
            else
                text += static_cast<char>(1 + random() % 255);
        }
        return text;
    };
    // Names keep colons, which would name undeclared namespace prefixes.
    auto randomName = [&](const char* lead) {
        // The leading letter keeps the name from being empty, for which AddElement would return
        // null.
        std::string name = lead + randomText();
        std::erase(name, ':');
        return name;
    };
    COXMLCodexDocument document;
    document.Initialize("DICOM", "1.0", "UTF-8", "yes");
    // The temporary strings live until the end of the full statement, so their pointers stay valid
    // during the call.
    document.SetDocumentTypeIds(randomText().c_str(), randomText().c_str());
    document.AddDocumentTypeComment(randomText().c_str());
    COXMLCodexElement* root = document.CreateRootElement("DICOM", randomText().c_str());
    for (int i = 0; i < 200; ++i) {
        document.AddComment(randomText().c_str());
        document.AddProcessingInstruction(randomText().c_str(), randomText().c_str());
        COXMLCodexElement* element = root->AddElement(randomName("e").c_str(), randomText().c_str());
        // One attribute for each element means that two random names cannot clash.
        element->AddAttribute(randomName("a").c_str(), randomText().c_str());
        COXMLCodexCDATASection* section = document.CreateCDATASection(element);
        section->SetValue(randomText().c_str());
        element->AppendChild(section);
        COXMLCodexComment* comment = document.CreateComment(element);
        comment->SetValue(randomText().c_str());
        element->AppendChild(comment);
        COXMLCodexText* text = document.CreateText(element);
        text->SetValue(randomText().c_str());
        element->AppendChild(text);
    }
    const std::string path = Path("random.xml");
    ASSERT_TRUE(document.Save(path.c_str()));
    EXPECT_EQ(std::system(("xmllint --noout --nowarning '" + path + "' 2>&1").c_str()), 0);
    // Python's expat parser is namespace-aware as well.
    const std::string command = "python3 -c 'import sys; from xml.dom import minidom; minidom.parse(sys.argv[1]); print(\"ok\")' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char answer[4096] = {};
    // Reads at most 4095 bytes, enough for ok or the start of an error report.
    const size_t got = std::fread(answer, 1, sizeof(answer) - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(answer, got), "ok\n");
}

}  // namespace xml_codex_test

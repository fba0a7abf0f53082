// The header helpers over files that DCMTK writes, checked against DCMTK's own
// dump of the same files; the tag dictionary checked against DCMTK's.
#include <gtest/gtest.h>
#include "testsupport/peer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kodicom/dictionary.h"
#include "kodicom/element_header.h"
#include "testsupport/shell.h"

namespace dcmtk_interop_tests {

using namespace ko::dicom;

using qm::test::HaveTool;

// Collects what the command writes to standard output. If the command cannot be started the result
// is an empty string, which the callers' comparison then reports as missing elements.
std::string Run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes exactly as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One element as both sides can describe it. The length is kept as text so that the number or
// "u/l" taken from the dump compares directly.
struct Element {
    uint32_t tag;
    std::string vr;
    std::string length;  // decimal, or "u/l" for undefined
    bool operator==(const Element&) const = default;
};

// Lets a failed comparison print tag, VR and length instead of raw memory.
std::ostream& operator<<(std::ostream& out, const Element& e)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08X", e.tag);
    return out << tag << ' ' << e.vr << ' ' << e.length;
}

// The top-level elements of a Part 10 file, walked with our helpers.
std::vector<Element> WalkFile(const std::string& bytes, std::string& transferSyntax)
{
    std::vector<Element> elements;
    EXPECT_GE(bytes.size(), 132u);
    EXPECT_EQ(bytes.substr(128, 4), "DICM");
    // Skips the 128-byte preamble and the four letters checked above.
    byte_range range{reinterpret_cast<const uint8_t*>(bytes.data()) + 132, bytes.size() - 132};
    read_context context;  // the meta group is explicit VR little endian
    bool inMeta = true;
    while (range.left > 0) {
        // Looks at the next tag without consuming it, because the first element after the meta
        // group is already written in the new encoding and the switch has to come before its
        // header is read. Only a difference from 0002 matters: a big endian group 0008 read as
        // 0800 passes the test just as well.
        if (inMeta && (read_tag(range.position, range.left) >> 16) != 0x0002) {
            inMeta = false;
            EXPECT_NE(context.namedTransferSyntax, nullptr);
            // Without a known transfer syntax the rest cannot be decoded, so the walk ends here.
            if (!context.namedTransferSyntax)
                break;
            context.encoding = context.namedTransferSyntax;
            transferSyntax = context.encoding->uid;
        }
        if (!read_element_header(range, context)) {
            ADD_FAILURE() << "header cut short";
            break;
        }
        // The VR code holds its first letter in the low byte: OB is 0x424F, with 0x4F for O and
        // 0x42 for B.
        const char vr[] = {static_cast<char>(context.vr & 0xFF), static_cast<char>(context.vr >> 8), 0};
        elements.push_back({context.tag, vr,
                            context.length == kUndefinedLength ? "u/l" : std::to_string(context.length)});
        // Moves past the whole value, including the contents of a sequence, so nested elements
        // never enter the list. Without it the next header would be read from the middle of the
        // value.
        skip_value(range, context);
    }
    return elements;
}

// The top-level elements of DCMTK's dump of the file.
std::vector<Element> DcmtkElements(const std::string& path)
{
    std::vector<Element> elements;
    static const std::regex line(R"(^\(([0-9a-f]{4}),([0-9a-f]{4})\) (\S\S) .*# +(u/l|\d+),)");
    std::istringstream dump(Run("dcmdump +L -q '" + path + "'"));
    std::string text;
    std::smatch match;
    while (std::getline(dump, text)) {
        if (!std::regex_search(text, match, line))
            continue;
        // The two halves are joined before parsing: "0008" and "1140" give 0x00081140.
        const uint32_t tag = static_cast<uint32_t>(std::stoul(match[1].str() + match[2].str(), nullptr, 16));
        if ((tag >> 16) == 0xFFFE)
            continue;  // the closing delimiter of a top-level sequence is part of its value
        elements.push_back({tag, match[3], match[4]});
    }
    return elements;
}

// Gives each test a temporary folder of its own with the dump text in it, from which Make produces
// the DICOM files with DCMTK's dump2dcm.
class DcmtkFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveTool("dump2dcm") && HaveTool("dcmdump"), "DCMTK (Debian dcmtk)");
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kodicom-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable string. The folder
        // name is stored only after success, which lets TearDown tell whether there is anything to
        // remove.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before dump2dcm reads it.
        std::ofstream(m_folder + "/input.dump") << kDump;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // TearDown also runs when SetUp stopped early, and the name is empty then. The error code
        // argument keeps a failed removal from throwing.
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    std::string Make(const std::string& options, const std::string& name)
    {
        const std::string path = m_folder + "/" + name;
        const std::string command = "dump2dcm -q " + options + " '" + m_folder + "/input.dump' '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // Chosen for its awkward spots: a sequence within a sequence, an empty item, an empty sequence
    // and private elements. (0008,1155) stands both inside the sequence and after it, so a walk
    // that wrongly entered the sequence would list it twice.
    static constexpr const char* kDump = R"((0008,0005) CS [ISO_IR 100]
(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]
(0008,0018) UI [1.2.3.4.5]
(0008,1140) SQ (Sequence)
  (fffe,e000) na (Item)
    (0008,1150) UI [1.2.840.10008.5.1.4.1.1.7]
    (0008,1155) UI [1.2.3]
    (0040,a730) SQ (Sequence)
      (fffe,e000) na (Item)
        (0040,a010) CS [CONTAINS]
      (fffe,e00d) na (ItemDelimitationItem)
      (fffe,e000) na (Item)
      (fffe,e00d) na (ItemDelimitationItem)
    (fffe,e0dd) na (SequenceDelimitationItem)
  (fffe,e00d) na (ItemDelimitationItem)
(fffe,e0dd) na (SequenceDelimitationItem)
(0008,1155) UI [1.2.3.4]
(0009,0010) LO [QUILLMOSS TEST]
(0009,1001) UN 01\02\03\04
(0010,0010) PN [Muller^Hans]
(0010,0020) LO [ID1]
(0018,0050) DS [0.5]
(0020,0013) IS [7]
(0028,0010) US 2
(0028,0011) US 2
(0028,0100) US 8
(0028,1052) DS [-1024]
(0040,0275) SQ (Sequence)
(fffe,e0dd) na (SequenceDelimitationItem)
(7fe0,0010) OB 00\01\02\03
)";

    std::string m_folder;
};

TEST_F(DcmtkFiles, TopLevelElementsMatchDcmdump)
{
    struct Variant {
        const char* options;
        const char* transferSyntax;
        bool implicitVr;
    };
    // Explicit little endian, implicit and big endian, each written with explicit lengths and,
    // under -e, with undefined ones. The latter make skip_value search for the end of a sequence
    // instead of adding a length.
    const Variant variants[] = {
        {"+te", "1.2.840.10008.1.2.1", false},
        {"+te -e", "1.2.840.10008.1.2.1", false},
        {"+ti", "1.2.840.10008.1.2", true},
        {"+ti -e", "1.2.840.10008.1.2", true},
        {"+tb", "1.2.840.10008.1.2.2", false},
        {"+tb -e", "1.2.840.10008.1.2.2", false},
    };
    int n = 0;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.options);
        const std::string path = Make(variant.options, "file" + std::to_string(n++) + ".dcm");
        std::string transferSyntax;
        const std::vector<Element> ours = WalkFile(ReadFile(path), transferSyntax);
        EXPECT_EQ(transferSyntax, variant.transferSyntax);
        std::vector<Element> theirs = DcmtkElements(path);
        // Stops the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            // DCMTK names the VR of a private tag it does not know "??", and
            // implicit pixel data OW; only standard VRs are compared there.
            const bool standard = ((ours[i].tag >> 16) & 1) == 0 && ours[i].tag != kPixelDataTag;
            // Taking over our own VR leaves tag and length as the things compared.
            if (variant.implicitVr && !standard)
                theirs[i].vr = ours[i].vr;
            EXPECT_EQ(ours[i], theirs[i]);
        }
    }
}

TEST_F(DcmtkFiles, BareDatasetWithTruncation)
{
    // -F writes the dataset without preamble and meta group, so nothing names the encoding and it
    // is set by hand below.
    const std::string path = Make("-F +ti", "bare.dcm");
    const std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 64u);
    // Every cut of the data either ends cleanly between elements or raises a
    // clear error; nothing reads past the end.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        // A copy of exactly the cut size, so that the end of the data is also the end of the
        // vector.
        std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        byte_range range{copy.data(), copy.size()};
        read_context context;
        context.encoding = &implicit_vr_little_endian();
        bool failed = false;
        try {
            // Two ways out: the read returns false when no further header fits, or an exception
            // reports a value that was cut short.
            while (read_element_header(range, context))
                skip_value(range, context);
        } catch (const std::exception&) {
            failed = true;
        }
        // Holds after an exception as well: position and left must move together, or the range
        // would no longer end where the data does.
        EXPECT_EQ(range.position + range.left, copy.data() + copy.size()) << cut;
        if (!failed) {
            // An implicit VR header takes 8 bytes, 4 for the tag and 4 for the length, so at most
            // 7 may remain.
            EXPECT_LT(range.left, 8u) << cut;  // stopped at a header that does not fit
        }
        // The uncut data must be read to its last byte without an error.
        if (cut == bytes.size()) {
            EXPECT_FALSE(failed);
            EXPECT_EQ(range.left, 0u);
        }
    }
}

// DCMTK's data dictionary: every attribute that both editions list by keyword
// has the same tag and, where DCMTK gives one plain VR, the same VR.
TEST(DcmtkDictionary, SameTagsAndVrs)
{
    std::ifstream dictionary;
    for (const char* path : {"/usr/share/libdcmtk17/dicom.dic", "/usr/share/libdcmtk16/dicom.dic"}) {
        // A path that does not open leaves the stream in a failed state, which a later successful
        // open clears, so one stream serves both attempts.
        dictionary.open(path);
        if (dictionary)
            break;
    }
    QM_REQUIRE_PEER(dictionary, "the DCMTK data dictionary");
    // Takes only lines with plain hexadecimal tags; entries for repeating groups, written with
    // ranges or placeholders, do not match.
    static const std::regex line(R"(^\(([0-9A-F]{4}),([0-9A-F]{4})\)\t(\w\w)\t(\w+)\t)");
    std::string text;
    std::smatch match;
    size_t compared = 0;
    while (std::getline(dictionary, text)) {
        if (!std::regex_search(text, match, line))
            continue;
        const std::string keyword = match[4];
        const tag_entry* entry = lookup_keyword(keyword);
        if (!entry)
            continue;  // named differently, retired away, or newer than our edition
        const uint32_t tag = static_cast<uint32_t>(std::stoul(match[1].str() + match[2].str(), nullptr, 16));
        EXPECT_EQ(entry->tag, tag) << keyword;
        const std::string vr = match[3];
        // DCMTK's own lower-case forms (ox, xs, lt, px, ...) stand for VR choices.
        if (std::islower(static_cast<unsigned char>(vr[0])) == 0 && entry->tag == tag) {
            const char ours[] = {static_cast<char>(entry->vr & 0xFF), static_cast<char>(entry->vr >> 8), 0};
            EXPECT_EQ(std::string(ours), vr) << keyword;
        }
        ++compared;
    }
    // Guards against an empty success: if the pattern or the keyword lookup stopped matching, the
    // loop would skip every line and report nothing.
    EXPECT_GT(compared, 3000u);
}

}  // namespace dcmtk_interop_tests

// Part 10 reading and writing against DCMTK: a corpus made at test time with
// dump2dcm, dcmconv, img2dcm, dcmcjpeg and dcmcrle is read through the
// exports and compared with DCMTK's reading (dcm2json, dcmdump) by an
// independent script; every file written back must read the same in DCMTK
// and pass dciodvfy with no error the input did not have.
#include <gtest/gtest.h>
#include "testsupport/peer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "runtime_utils.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/shell.h"

namespace dcmtk_roundtrip_tests {

namespace fs = std::filesystem;
using Vu::Dicom::Dataset;
using Vu::Dicom::Element;
using ko::dicom::value_type;

using qm::test::HaveTool;
using qm::test::Quote;
using qm::test::Ran;
using qm::test::Shell;
using qm::test::VerifierErrors;

// ---- the corpus ---------------------------------------------------------

struct Corpus {
    // Stays null when a DCMTK tool is missing, because TheCorpus returns before making it. When
    // the script runs but fails, the folder is set and `problem` holds the script's output.
    // REQUIRE_CORPUS uses this difference to tell an absent peer from a broken corpus.
    std::unique_ptr<qm::test::TempFolder> folder;
    std::vector<fs::path> files;
    std::string problem;  // why the corpus could not be made
};

// Made once per run by tests/data/make_dcmtk_corpus.sh from the text dumps
// of tests/data/corpus/ (every VR, character sets, sequences) and an image.
const Corpus& TheCorpus()
{
    // The static is filled by the first caller, and later callers get the same object. The
    // temporary folder therefore lives as long as the static, and the tests can share the files in
    // it, including the copies WrittenCopy adds.
    static const Corpus corpus = [] {
        Corpus made;
        for (const char* tool : {"dump2dcm", "dcmconv", "dcm2json", "dcmdump", "img2dcm", "dcmcjpeg", "dcmcrle",
                                 "dcmodify"})
            if (!HaveTool(tool))
                made.problem += std::string(tool) + " is missing; ";
        // The loop above gathers the missing tools first, so one run names them all.
        if (!made.problem.empty())
            return made;
        made.folder = std::make_unique<qm::test::TempFolder>("qm-dcmtk");
        const fs::path in = made.folder->path() / "in";
        const Ran ran = Shell(Quote(fs::path(QM_TEST_DATA_DIR) / "make_dcmtk_corpus.sh") + " " + Quote(in));
        if (ran.status != 0) {
            made.problem = ran.output;
            return made;
        }
        for (const auto& entry : fs::directory_iterator(in))
            if (entry.path().extension() == ".dcm")
                made.files.push_back(entry.path());
        // A directory iterator promises no order, so sorting keeps the order of tests' work and
        // traces the same from run to run.
        std::sort(made.files.begin(), made.files.end());
        return made;
    }();
    return corpus;
}

// ---- our side -----------------------------------------------------------

void JsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would compare as negative, fall below
        // 0x20 and be escaped as a control character. As unsigned it passes through unchanged, so
        // the text must already be UTF-8 for the JSON to be valid.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string Base64(const uint8_t* data, size_t size) { return Vu::Base64Encode(data, size); }

// The first letter sits in the low byte: 0x4E50 gives 0x50 'P' and then 0x4E 'N', so "PN".
std::string VrText(uint16_t code)
{
    return {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

// Declared ahead because JsonElement calls it for sequence items while it calls JsonElement for
// each element; nesting is followed by this recursion.
void JsonDataset(std::string& out, const Dataset& dataset, bool encapsulated);

// One element as the DICOM JSON model writes it (binary data base64 in
// little-endian byte order, fragments as a list of their own).
void JsonElement(std::string& out, const Element& element, bool encapsulated)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, "\"%08X\":", element.Tag());
    out += tag;
    out += "{\"vr\":\"" + VrText(element.Vr()) + "\"";
    const auto& value = element.Value();
    const uint16_t code = element.Vr();
    using namespace ko::dicom;
    switch (value.type()) {
    case value_type::fragments: {
        // The bytes are also gathered raw, since the base64 of two joined fragments is in general
        // not the two base64 texts joined: padding may fall in the middle.
        std::string joined;
        out += ",\"Fragments\":[";
        bool first = true;
        for (const fragment& bytes : value.span<fragment>()) {
            out += first ? "" : ",";
            first = false;
            out += "\"" + Base64(bytes.data(), bytes.size()) + "\"";
            joined.append(bytes.begin(), bytes.end());
        }
        out += "]";
        if (!encapsulated) {  // native pixel data: one block
            // Takes back the list just written. The last match is this element's own, as nothing
            // but base64 text, commas and quotes follows it, and none of these can spell the key
            // again.
            out.resize(out.rfind(",\"Fragments\""));
            out += ",\"InlineBinary\":\"" + Base64(reinterpret_cast<const uint8_t*>(joined.data()), joined.size()) + "\"";
        }
        break;
    }
    case value_type::items: {
        out += ",\"Value\":[";
        bool first = true;
        for (const item_slot& item : value.span<item_slot>()) {
            out += first ? "" : ",";
            first = false;
            // Encapsulation applies to the top level only, so fragments inside an item are written
            // as one InlineBinary block.
            JsonDataset(out, *item.Get(), false);
        }
        out += "]";
        break;
    }
    case value_type::text: {
        out += ",\"Value\":[";
        bool first = true;
        for (const std::string& text : value.span<std::string>()) {
            out += first ? "" : ",";
            first = false;
            JsonString(out, text);
        }
        out += "]";
        break;
    }
    default: {
        // Values of these VRs go out as one block of bytes, even when they are held as arrays of
        // wider numbers. The remaining VRs are listed number by number below.
        const bool binary = code == vr::OB || code == vr::UN || code == vr::OW || code == vr::OL || code == vr::OV ||
                            code == vr::OF || code == vr::OD;
        const unsigned width = element_value::number_width(value.type());
        if (binary) {
            const uint8_t* data = nullptr;
            size_t size = 0;
            value.number_bytes(width, data, size);
            out += ",\"InlineBinary\":\"" + Base64(data, size) + "\"";
            break;
        }
        out += ",\"Value\":[";
        for (size_t i = 0; i < value.count(); ++i) {
            out += i ? "," : "";
            char number[64];
            // The chain picks the branch by the first non-null pointer, so it depends on the type
            // the value is held in. AT must be asked first: it is held as uint32_t and would
            // otherwise print in decimal, 1048592 instead of "00100010".
            if (code == vr::AT)
                std::snprintf(number, sizeof number, "\"%08X\"", *value.at<uint32_t>(i));
            else if (const auto* f = value.at<float>(i))
                std::snprintf(number, sizeof number, "%.9g", static_cast<double>(*f));
            else if (const auto* d = value.at<double>(i))
                std::snprintf(number, sizeof number, "%.17g", *d);
            else if (const auto* u64 = value.at<uint64_t>(i))
                std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(*u64));
            else if (const auto* s64 = value.at<int64_t>(i))
                std::snprintf(number, sizeof number, "%lld", static_cast<long long>(*s64));
            else if (const auto* u32 = value.at<uint32_t>(i))
                std::snprintf(number, sizeof number, "%u", *u32);
            else if (const auto* s32 = value.at<int32_t>(i))
                std::snprintf(number, sizeof number, "%d", *s32);
            else if (const auto* u16 = value.at<uint16_t>(i))
                std::snprintf(number, sizeof number, "%u", *u16);
            else if (const auto* s16 = value.at<int16_t>(i))
                std::snprintf(number, sizeof number, "%d", *s16);
            else
                std::snprintf(number, sizeof number, "null");
            out += number;
        }
        out += "]";
        break;
    }
    }
    out += "}";
}

// `encapsulated` describes the transfer syntax of the file and matters only for fragments. A data
// set without elements gives "{}".
void JsonDataset(std::string& out, const Dataset& dataset, bool encapsulated)
{
    out += "{";
    bool first = true;
    for (const auto& handle : dataset.Elements()) {
        out += first ? "" : ",";
        first = false;
        JsonElement(out, *handle.Get(), encapsulated);
    }
    out += "}";
}

// Failures are recorded with EXPECT, since a fatal ASSERT cannot be used in a function that
// returns a value. The caller gets an empty handle then and must check it before use.
Ko::Handle<Dataset> ReadThroughExport(const fs::path& file)
{
    Ko::Path path(file.string().c_str());
    Ko::Handle<Ko::Dicom::IDataset> read;
    EXPECT_EQ(Ko_ReadDicomFile(path.Get(), read.ReleaseAndGetAddressOf()), S_OK) << file;
    Ko::Handle<Dataset> own;
    if (read.Get())
        Dataset::From(read.Get(), own);
    return own;
}

fs::path Compare() { return fs::path(QM_TEST_DATA_DIR) / "dicom_json_compare.py"; }

// The written copy of a corpus file.
fs::path WrittenCopy(const fs::path& file)
{
    // The copy goes beside the corpus folder: <folder>/in/a.dcm is written to <folder>/out/a.dcm.
    // Files in "in" are thus never replaced, and the name stays the same for traces.
    const fs::path out = file.parent_path().parent_path() / "out";
    fs::create_directories(out);
    const fs::path target = out / file.filename();
    // Several tests ask for the same copy; the first one writes it and the others reuse it, so the
    // tests can run in any order or alone. An empty path tells the caller that the input could not
    // be read.
    if (!fs::exists(target)) {
        auto dataset = ReadThroughExport(file);
        if (!dataset.Get())
            return {};
        Ko::Path path(target.string().c_str());
        EXPECT_EQ(Ko_WriteDicomFile(dataset.Get(), path.Get()), S_OK) << target;
    }
    return target;
}

// A macro rather than a function, because ASSERT_EQ returns from the function it stands in and
// must leave the test itself. It also declares the named reference in the test's scope. The last
// check fails the test when the tools were there but the script was not able to make the corpus.
#define REQUIRE_CORPUS(corpus)                 \
    const Corpus& corpus = TheCorpus();        \
    QM_REQUIRE_PEER(corpus.folder, corpus.problem); \
    ASSERT_EQ(corpus.problem, "")

TEST(DcmtkRoundTrip, ReadingMatchesDcmtk)
{
    REQUIRE_CORPUS(corpus);
    // The loop would pass without checking anything on an empty corpus, so a minimum size is
    // demanded first.
    ASSERT_GE(corpus.files.size(), 20u);
    for (const fs::path& file : corpus.files) {
        SCOPED_TRACE(file.filename().string());
        auto dataset = ReadThroughExport(file);
        ASSERT_NE(dataset.Get(), nullptr);
        std::string json;
        const auto* syntax = dataset->GetTransferSyntax();
        // A data set without a known transfer syntax counts as not encapsulated, so its fragments
        // are joined.
        JsonDataset(json, *dataset.Get(), syntax && syntax->is_encapsulated());
        const fs::path ours = file.parent_path() / (file.stem().string() + ".ours.json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the script opens it.
        std::ofstream(ours, std::ios::binary) << json;
        const Ran ran = Shell("/usr/bin/python3 " + Quote(Compare()) + " ours " + Quote(ours) + " " + Quote(file));
        EXPECT_EQ(ran.status, 0) << ran.output;
    }
}

TEST(DcmtkRoundTrip, WrittenFilesReadTheSameInDcmtk)
{
    REQUIRE_CORPUS(corpus);
    for (const fs::path& file : corpus.files) {
        SCOPED_TRACE(file.filename().string());
        const fs::path written = WrittenCopy(file);
        ASSERT_FALSE(written.empty());
        const Ran ran = Shell("/usr/bin/python3 " + Quote(Compare()) + " files " + Quote(file) + " " + Quote(written));
        EXPECT_EQ(ran.status, 0) << ran.output;
        // The transfer syntax is kept.
        const Ran before = Shell("dcmdump -M -s +P 0002,0010 " + Quote(file));
        const Ran after = Shell("dcmdump -M -s +P 0002,0010 " + Quote(written));
        EXPECT_EQ(before.output, after.output);
    }
}

// dcmdump's listing of the data set, without what may rightly change on
// writing: the meta group, the length of each value, sequence and item
// (defined or undefined) and the delimiters that go with undefined lengths,
// and the items of encapsulated pixel data (whose offset table we leave
// empty; their fragments are compared above).
std::string DatasetListing(const fs::path& file)
{
    std::istringstream lines(Shell("dcmdump " + Quote(file)).output);
    std::string listing;
    bool body = false;
    for (std::string line; std::getline(lines, line);) {
        // Everything before this heading is the meta group and is dropped. The heading itself
        // starts with '#' and is skipped by the next test.
        if (line.rfind("# Dicom-Data-Set", 0) == 0)
            body = true;
        const size_t start = line.find_first_not_of(' ');
        if (!body || start == std::string::npos || line[start] == '#' ||
            line.find("Delimitation") != std::string::npos || line.find(") pi ") != std::string::npos)
            continue;
        // Cuts dcmdump's trailing remark, which holds the length. It must be the last '#', since
        // the item count has one too: "(Sequence with explicit length #=0) # 0, 1 Name" keeps
        // "#=0" and ends as "(Sequence #=0)".
        line = line.substr(0, line.rfind('#'));
        for (const char* form : {" with explicit length", " with undefined length"})
            if (const size_t at = line.find(form); at != std::string::npos)
                line.erase(at, std::string(form).size());
        // The padding before the remark depends on the words removed above, so trailing spaces go.
        // Leading spaces stay, as they show the nesting depth.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        listing += line + "\n";
    }
    return listing;
}

// Sequences without items, at the top level and inside items, as DCMTK and
// pydicom write them in each transfer syntax, are written back as they were.
TEST(DcmtkRoundTrip, EmptySequencesAreWrittenBackAsDcmdumpListsThem)
{
    REQUIRE_CORPUS(corpus);
    size_t checked = 0;
    for (const fs::path& file : corpus.files) {
        if (file.filename().string().rfind("empty_", 0) != 0)
            continue;
        SCOPED_TRACE(file.filename().string());
        ++checked;
        const std::string before = DatasetListing(file);
        // The fixture holds what is tested: empty sequences at both levels.
        ASSERT_NE(before.find("(0040,0555) SQ (Sequence #=0)"), std::string::npos) << before;
        // The four leading spaces are what places this sequence inside an item; without them a
        // top-level line would satisfy the check.
        ASSERT_NE(before.find("    (0040,0008) SQ (Sequence #=0)"), std::string::npos) << before;
        const fs::path written = WrittenCopy(file);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(DatasetListing(written), before);
    }
    // Guards against a corpus whose "empty_" files were renamed or not made, where the loop would
    // skip everything and pass.
    EXPECT_GE(checked, 11u);
}

TEST(DcmtkRoundTrip, WrittenFilesPassDciodvfyAsTheInputDid)
{
    REQUIRE_CORPUS(corpus);
    // dciodvfy is not among the tools TheCorpus looks for, so it needs a check of its own.
    QM_REQUIRE_PEER(HaveTool("dciodvfy"), "dciodvfy (dicom3tools)");
    for (const fs::path& file : corpus.files) {
        SCOPED_TRACE(file.filename().string());
        const fs::path written = WrittenCopy(file);
        ASSERT_FALSE(written.empty());
        // Errors already found in the input are allowed, and so are fewer errors in the copy. As
        // sets, they ignore how often a message is repeated.
        const std::set<std::string> input = VerifierErrors(file);
        for (const std::string& error : VerifierErrors(written))
            EXPECT_TRUE(input.count(error)) << "new error: " << error;
    }
}

}  // namespace dcmtk_roundtrip_tests

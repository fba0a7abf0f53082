// The peers of the query and retrieve tests: the dcmqrscp archive
// (qr_archive.h), small DICOM files made with dump2dcm, identifiers given the
// same way to our services and to DCMTK's findscu, getscu and movescu.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "association_test_support.h"
#include "kodicom/dataset_reader.h"
#include "qr_archive.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"

namespace qr_test {

namespace fs = std::filesystem;

// Takes over the reference a new object or an out parameter starts with. The handle adds its own
// and Release drops the first, so a count of 1 goes to 2 and back to 1, with the handle as sole
// owner. Null passes through. Use it once per pointer, or a reference too many is released.
template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

// Asks for the whole tool set at once, so a partial installation counts as none. Archive needs
// dcmqrscp and dcmqridx, MakeImage needs dump2dcm.
inline bool HaveDcmtk()
{
    for (const char* tool : {"dcmqrscp", "dcmqridx", "storescu", "findscu", "getscu", "movescu", "dump2dcm", "echoscu"})
        if (!qm::test::HavePeer(tool))
            return false;
    return true;
}

// One key of an identifier: its tag, VR and value (empty asks for it).
struct Key {
    // The value is text for every VR, numbers included: a US key of 5 holds "5".
    std::uint32_t tag;
    std::uint16_t vr;
    std::string value;
};

// Group and element in lowercase hex, the form DCMTK takes: 0x0020000D becomes "0020,000d". That
// is 9 characters and a terminator, well within the buffer.
inline std::string TagText(std::uint32_t tag)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04x,%04x", tag >> 16, tag & 0xFFFF);
    return text;
}

// The -k arguments of a DCMTK query tool.
inline std::vector<std::string> KeyArguments(const std::vector<Key>& keys)
{
    std::vector<std::string> argv;
    for (const Key& key : keys) {
        argv.push_back("-k");
        // With a value the argument reads "0008,0052=STUDY"; without one the bare tag asks the
        // peer to return that attribute.
        argv.push_back(TagText(key.tag) + (key.value.empty() ? "" : "=" + key.value));
    }
    return argv;
}

inline Ko::Handle<Vu::Dicom::Dataset> Identifier(const std::vector<Key>& keys)
{
    Ko::Handle<Vu::Dicom::Dataset> identifier = Vu::Dicom::Dataset::Create();
    for (const Key& key : keys) {
        // US is stored as a binary number, so the text is converted first. Such a key needs a
        // value, as std::stoi throws on empty text.
        if (key.vr == ko::dicom::vr::US) {
            assoc_test::PutUs(*identifier.Get(), key.tag, static_cast<std::uint16_t>(std::stoi(key.value)));
            continue;
        }
        // An empty key must still be present as a zero-length element, since that is how DICOM
        // asks for an attribute's value.
        if (key.value.empty())
            identifier->Put(Vu::Dicom::Element::Create(key.tag, key.vr));
        else
            assoc_test::PutText(*identifier.Get(), key.tag, key.vr, key.value);
    }
    return identifier;
}

// Gives the first value only, and an empty string when the element is absent, holds no text or has
// no value, so callers can't tell these cases apart.
inline std::string Text(const Vu::Dicom::Dataset& dataset, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::text || element->Value().span<std::string>().empty())
        return {};
    std::string text = element->Value().span<std::string>()[0];
    // DICOM pads values to even length, UIDs with a null and other text with a space. Without the
    // trim, equal values from two sources could compare unequal.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Callers dereference the result at once, so the path must name a readable DICOM file.
inline Ko::Handle<Vu::Dicom::Dataset> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ko::dicom::read_dataset({bytes.data(), bytes.size()});
}

// A match as the values of the keys that were asked for, in key order.
inline std::string MatchText(const Vu::Dicom::Dataset& match, const std::vector<Key>& keys)
{
    std::string text;
    // The query level (0008,0052) belongs to the request and is not among the elements MakeImage
    // writes; leaving it out lets a peer's match compare equal to one built from a file.
    for (const Key& key : keys)
        if (key.tag != 0x00080052)
            text += TagText(key.tag) + "=" + Text(match, key.tag) + ";";
    return text;
}

// Builds the expected matches straight from the files. A multiset keeps repeats, so two files with
// equal key values count as two matches. Subfolders are not searched, and each entry must be a
// DICOM file.
inline std::multiset<std::string> FolderMatches(const fs::path& folder, const std::vector<Key>& keys)
{
    std::multiset<std::string> matches;
    for (const auto& entry : fs::directory_iterator(folder))
        matches.insert(MatchText(*ReadFile(entry.path()).Get(), keys));
    return matches;
}

// Every file's SOP Instance UID.
inline std::set<std::string> InstancesIn(const fs::path& folder)
{
    std::set<std::string> uids;
    // Searches subfolders too, and skips a DICOMDIR because it is an index, not an instance.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "DICOMDIR")
            uids.insert(Text(*ReadFile(entry.path()).Get(), 0x00080018));
    return uids;
}

// One secondary capture image of a patient, study, series and number;
// `extra` holds more elements in dump2dcm's text form.
inline fs::path MakeImage(const fs::path& folder, const std::string& patient, int study, int series, int number,
                          int rows = 2, const std::string& extra = "")
{
    // Must stay equal to the prefix in StudyUid, or queries for a study would miss the images.
    // Study 1, series 1, number 2 gives a UID ending in ".91.1.1.2".
    const std::string root = "1.2.826.0.1.3680043.10.1234.91.";
    const std::string studyUid = root + std::to_string(study);
    const std::string seriesUid = studyUid + "." + std::to_string(series);
    const std::string instanceUid = seriesUid + "." + std::to_string(number);
    std::string pixels;
    // Two values per row, matching the fixed 2 columns in the dump. The modulo keeps each within a
    // byte, and starting at the image number makes neighbours differ: number 2 with 2 rows gives
    // 2\3\4\5.
    for (int i = 0; i < rows * 2; ++i)
        pixels += (i ? "\\" : "") + std::to_string((number + i) % 250);
    // Some attributes are derived so that queries can tell images apart: an odd series is OT and
    // an even one CR, and the patient ID is the part before the caret, "ID-Ames" for "Ames^Ann".
    // Patients with the same family name therefore share an ID.
    const std::string dump = "(0008,0005) CS [ISO_IR 100]\n(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n"
                             "(0008,0018) UI [" + instanceUid + "]\n(0008,0020) DA [2026010" + std::to_string(study % 10) +
                             "]\n(0008,0060) CS [" + (series % 2 ? "OT" : "CR") + "]\n(0010,0010) PN [" + patient +
                             "]\n(0010,0020) LO [ID-" + patient.substr(0, patient.find('^')) +
                             "]\n(0020,000d) UI [" + studyUid + "]\n(0020,000e) UI [" + seriesUid +
                             "]\n(0020,0010) SH [S" + std::to_string(study) + "]\n(0020,0011) IS [" +
                             std::to_string(series) + "]\n(0020,0013) IS [" + std::to_string(number) +
                             "]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US " + std::to_string(rows) +
                             "\n(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                             "(0028,0103) US 0\n(7fe0,0010) OB " + pixels + "\n" + extra;
    // The patient is not part of the name, so in one folder each study, series and number may be
    // used only once.
    const std::string name = "i" + std::to_string(study) + "-" + std::to_string(series) + "-" + std::to_string(number);
    const fs::path file = folder / (name + ".dcm");
    // The option +te has dump2dcm write explicit VR little endian. If it fails, the test is marked
    // failed but the path is still returned.
    const auto made = qm::test::DumpToDicom(dump, {"+te"}, file);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

inline std::string StudyUid(int study)
{
    return "1.2.826.0.1.3680043.10.1234.91." + std::to_string(study);
}

// An association to the peer with our calling AE title.
inline Ko::Dicom::Association AssociationTo(int port, const char* called = "QRSCP", const char* calling = "KOTEST")
{
    Ko::Dicom::Association association = assoc_test::NewAssociation(port);
    Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
    EXPECT_EQ(request->SetCalledAeTitle(Ko::String(called).Get()), S_OK);
    EXPECT_EQ(request->SetCallingAeTitle(Ko::String(calling).Get()), S_OK);
    return association;
}

inline Ko::Handle<Ko::Dicom::Services::IService> NewService(IUnknown* over, const GUID& kind)
{
    Ko::Dicom::Services::IService* service = nullptr;
    EXPECT_EQ(Ko_CreateDicomService(over, &kind, &service), S_OK);
    // The created service arrives with a reference of its own, which Adopted takes over. If
    // creation fails, the handle is null.
    return Adopted(service);
}

// A collection holding the identifiers, as a reader.
inline Ko::Handle<Ko::Dicom::Services::IDataReader> ReaderOf(const std::vector<Ko::Handle<Vu::Dicom::Dataset>>& identifiers)
{
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    EXPECT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    // The collection is reader and writer in one object: it is filled through the writer interface
    // and then handed out as a reader.
    Ko::Handle<Ko::Dicom::Services::IDataWriter> fill = assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get());
    for (const auto& identifier : identifiers)
        EXPECT_EQ(fill->Write(static_cast<Ko::Dicom::IDataset*>(identifier.Get())), S_OK);
    return reader;
}

// Everything written to a collection writer, in order.
inline std::vector<Ko::Handle<Vu::Dicom::Dataset>> Written(Ko::Dicom::Services::IDataWriter* writer)
{
    std::vector<Ko::Handle<Vu::Dicom::Dataset>> all;
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader = assoc_test::As<Ko::Dicom::Services::IDataReader>(writer);
    // Starts again from the first dataset, so the result does not depend on earlier reads.
    reader->Reset();
    Ko::Handle<Ko::Dicom::IDataset> next;
    // Each pass releases the previous dataset before the next is fetched. Any result other than
    // S_OK ends the loop, so an error looks like the end of the data.
    while (reader->Read(next.ReleaseAndGetAddressOf()) == S_OK) {
        Ko::Handle<Vu::Dicom::Dataset> ours;
        EXPECT_EQ(Vu::Dicom::Dataset::From(next.Get(), ours), S_OK);
        all.push_back(ours);
    }
    return all;
}

}  // namespace qr_test

// Pieces the service job tests share: services made through the export,
// AE titles, the recorded error, and DICOM files made and read with DCMTK's
// tools, so that what a peer stored is compared by an outside reader.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "association_test_support.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/peer_process.h"

namespace service_test {

namespace fs = std::filesystem;

template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

inline Ko::Handle<Ko::Dicom::Services::IService> NewService(IUnknown* over, const GUID& kind)
{
    Ko::Dicom::Services::IService* service = nullptr;
    EXPECT_EQ(Ko_CreateDicomService(over, &kind, &service), S_OK);
    return Adopted(service);
}

inline void SetTitles(Ko::Dicom::IAssociation* association, const char* called, const char* calling = "KOTEST")
{
    Ko::Dicom::AssociationData request = assoc_test::RequestOf(association);
    ASSERT_EQ(request->SetCalledAeTitle(Ko::String(called).Get()), S_OK);
    ASSERT_EQ(request->SetCallingAeTitle(Ko::String(calling).Get()), S_OK);
}

// Category and code of the calling thread's last error, and of its detail.
struct Recorded {
    UINT category = 0;
    HRESULT code = S_OK;
    UINT detailCategory = 0;
    HRESULT detailCode = S_OK;
};

inline Recorded RecordedError()
{
    Recorded r;
    Ko::Handle<Ko::IError> error;
    if (FAILED(Ko_GetError(error.ReleaseAndGetAddressOf())) || !error.Get())
        return r;
    r.category = error->GetCategory();
    r.code = error->GetCode();
    Ko::Handle<Ko::IError> detail;
    if (SUCCEEDED(error->GetDetail(detail.ReleaseAndGetAddressOf())) && detail.Get()) {
        r.detailCategory = detail->GetCategory();
        r.detailCode = detail->GetCode();
    }
    return r;
}

inline std::vector<std::uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file made by dump2dcm from a dump text (explicit VR unless told).
inline fs::path DumpToFile(const fs::path& folder, const std::string& name, const std::string& dump,
                           const char* syntax = "+te")
{
    const fs::path file = folder / (name + ".dcm");
    const auto made = qm::test::DumpToDicom(dump, {syntax}, file);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

// dcmdump's output about each file, from one run over all of them (a run
// costs about as much as its dictionary load, whatever the files): OPTIONS
// as for one file. The run names each file before its listing ("+F").
inline std::vector<std::string> DcmdumpEach(const std::vector<fs::path>& files, const std::vector<std::string>& options)
{
    std::vector<std::string> each(files.size());
    if (files.empty())
        return each;
    std::vector<std::string> argv{"dcmdump", "-q", "+F"};
    argv.insert(argv.end(), options.begin(), options.end());
    for (const fs::path& file : files)
        argv.push_back(file.string());
    const auto dumped = qm::test::RunCommand(argv, {}, std::chrono::seconds(120));
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
    const std::string count = std::to_string(files.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string heading = "# dcmdump (" + std::to_string(i + 1) + "/" + count + "): " + files[i].string() + "\n";
        const std::size_t start = dumped.output.find(heading, at);
        if (start == std::string::npos) {
            ADD_FAILURE() << "dcmdump said nothing about " << files[i] << ":\n" << dumped.output;
            continue;
        }
        const std::size_t from = start + heading.size();
        const std::size_t next = i + 1 < files.size() ? dumped.output.find("# dcmdump (" + std::to_string(i + 2) + "/", from)
                                                      : std::string::npos;
        each[i] = dumped.output.substr(from, next == std::string::npos ? std::string::npos : next - from);
        at = next == std::string::npos ? from : next;
    }
    return each;
}

// A listing's lines of the data set, without the meta header and the pixel
// data (whose coding may differ), so that two files compare by their
// attributes.
inline std::vector<std::string> DataSetLines(const std::string& listing)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    bool inPixels = false;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (line.rfind("(7fe0,0010)", 0) == 0) {
            inPixels = line.find("PixelSequence") != std::string::npos;
            continue;
        }
        if (inPixels) {
            inPixels = line.rfind("(fffe,e0dd)", 0) != 0;
            continue;
        }
        if (line.empty() || line[0] == '#' || line.rfind("(0002,", 0) == 0)
            continue;
        lines.push_back(line);
    }
    return lines;
}

// dcmdump's lines of the data set of one file (see DataSetLines).
inline std::vector<std::string> DumpLines(const fs::path& file)
{
    const auto dumped = qm::test::RunCommand({"dcmdump", "-q", file.string()});
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
    return DataSetLines(dumped.output);
}

// The same for many files, by one dcmdump run.
inline std::vector<std::vector<std::string>> DumpLinesEach(const std::vector<fs::path>& files)
{
    std::vector<std::vector<std::string>> each;
    for (const std::string& listing : DcmdumpEach(files, {}))
        each.push_back(DataSetLines(listing));
    return each;
}

// The value in brackets of the one element a listing shows ("+P tag").
inline std::string ShownValue(const std::string& listing)
{
    const std::size_t open = listing.find('[');
    const std::size_t close = listing.find(']', open);
    return open == std::string::npos || close == std::string::npos ? listing
                                                                   : listing.substr(open + 1, close - open - 1);
}

// The pixel data bytes of a native file as dcmdump writes them out.
inline std::vector<std::uint8_t> DcmtkPixels(const fs::path& file, const fs::path& scratch)
{
    fs::create_directories(scratch);
    const auto dumped = qm::test::RunCommand({"dcmdump", "-q", "+W", scratch.string(), file.string()});
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
    const fs::path raw = scratch / (file.filename().string() + ".0.raw");
    std::vector<std::uint8_t> bytes = FileBytes(raw);
    fs::remove(raw);
    return bytes;
}

// The same for many files, by one dcmdump run; dcmdump names what it writes
// by the file's name alone, so the names must differ.
inline std::vector<std::vector<std::uint8_t>> DcmtkPixelsEach(const std::vector<fs::path>& files, const fs::path& scratch)
{
    fs::create_directories(scratch);
    std::set<fs::path> names;
    for (const fs::path& file : files)
        EXPECT_TRUE(names.insert(file.filename()).second) << "two files named " << file.filename();
    DcmdumpEach(files, {"+W", scratch.string()});
    std::vector<std::vector<std::uint8_t>> each;
    for (const fs::path& file : files) {
        const fs::path raw = scratch / (file.filename().string() + ".0.raw");
        each.push_back(FileBytes(raw));
        fs::remove(raw);
    }
    return each;
}

// A server definition for the local peer, with a profile of one service:
// each class with the transfer syntaxes given.
inline Ko::Handle<Ko::Dicom::Services::IServer> LocalServer(int port, const char* profileName,
                                                           const std::vector<std::string>& classes,
                                                           const std::vector<std::string>& syntaxes,
                                                           const char* called = "SCP")
{
    Ko::PropertySet profile(profileName);
    std::vector<Ko::Variant> names;
    for (const std::string& s : syntaxes)
        names.emplace_back(s.c_str());
    Ko::Variant transfer;
    EXPECT_EQ(Ko_InitVariantFromVector(&transfer, names.data(), static_cast<UINT>(names.size())), S_OK);
    Ko::Variant value;
    for (const std::string& c : classes) {
        Ko::PropertySet syntax(c.c_str());
        syntax.SetValue("Transfer", transfer);
        Ko_InitVariantFromProps(&value, syntax.Get());
        profile.SetValue(c.c_str(), value);
    }
    Ko::PropertySet profiles("Profile");
    Ko_InitVariantFromProps(&value, profile.Get());
    profiles.SetValue(profileName, value);
    Ko::PropertySet definition("Local");
    definition.SetValue("Uri", Ko::Variant(("dicom://127.0.0.1:" + std::to_string(port)).c_str()));
    definition.SetValue("Called", Ko::Variant(called));
    definition.SetValue("Calling", Ko::Variant("KOTEST"));
    if (!classes.empty()) {
        Ko_InitVariantFromProps(&value, profiles.Get());
        definition.SetValue("Profile", value);
    }
    Ko::Handle<Ko::Dicom::Services::IServer> server;
    EXPECT_EQ(Ko_CreateDicomServer(definition.Get(), server.ReleaseAndGetAddressOf()), S_OK);
    return server;
}

}  // namespace service_test

// The capture plug-in manager over real plug-in files: loading, the one
// warning per unloadable file with its error number, auto-disabling, the
// scan, the modality union and device types, binding order and the capture
// entry selection.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "capture/ixdll_manager.h"
#include "capture_test_support.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace ixdll_manager_test {
namespace {

using qm::capture::CIXDLLManager;
using qm::capture::CIXDLLObject;
using qm::capture::IXDLLObjectList;

// Changes the process-wide configuration, so a test that turns this on also has to turn it off
// again for the tests after it.
void SetAutoDisable(bool on)
{
    theConfiguration.Change([on](CProgramConfigurationFields& fields) { fields.m_autoDisableMissingExtensions = on; });
}

// Reads the file with a separate Python program, so a mistake shared by the manager's own reading
// and writing cannot hide. Each record comes back as a line such as "0 Notes.IXDLL", with 0 for
// off and 1 for on.
std::string ReadOnOffFile()
{
    const auto result = qm::test::RunCommand(
        {"python3", std::string(QM_TEST_DATA_DIR) + "/on_off_file.py", "read",
         theConfiguration.GetCaptureSwitchFilePath().GetString()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// One way for a plug-in file to fail. The function prepares the file before the scan and returns
// its name; the number is the one the warning has to quote.
struct LoadFailureCase {
    const char* name;
    std::string (*make)(qm::test::CaptureRoot& root);  // the installed file name
    unsigned long error;
};

// The numbers are the Windows error codes, also used for failures of shared objects here: 193 for
// a bad file format, 126 for a module not found, 2 for a missing file and 5 for access denied.
const LoadFailureCase kLoadFailures[] = {
    {"text file",
     [](qm::test::CaptureRoot& root) {
         // The scan goes by the file name, so a text file with the right ending is listed and
         // fails only when it is mounted.
         root.WriteFile("Notes.IXDLL", "this is no shared object\n");
         return std::string("Notes.IXDLL");
     },
     193},
    {"missing dependency",
     [](qm::test::CaptureRoot& root) {
         root.Install("MissingDependency");
         return std::string("MissingDependency.IXDLL");
     },
     126},
    {"removed after the scan", [](qm::test::CaptureRoot&) { return std::string("Gone.IXDLL"); }, 2},
    {"writable by others",
     [](qm::test::CaptureRoot& root) {
         // A working plug-in under another name, so the permissions alone are the reason for the
         // refusal. They are changed after the copy is in place.
         const auto path = root.Install("SensorA", "Open.IXDLL");
         chmod(path.c_str(), 0777);
         return std::string("Open.IXDLL");
     },
     5},
};

class LoadFailure : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailure, OneWarningPerRunWithTheErrorNumberAndAutoDisable)
{
    qm::test::CaptureRoot root;
    // Set before anything is mounted, because the failing mount itself switches the plug-in off.
    SetAutoDisable(true);
    const std::string name = GetParam().make(root);
    // This file has to be there for the scan and gone before the mount. The case's function runs
    // too early for the second half, so the test creates the file here and removes it after
    // LoadExtensions.
    if (name == "Gone.IXDLL")
        root.WriteFile(name, "x");
    // A working neighbour makes the count 2 and shows at the end that one bad file does not stop
    // the others from mounting.
    root.Install("SensorA");
    CIXDLLManager manager;
    manager.LoadExtensions();
    if (name == "Gone.IXDLL")
        std::filesystem::remove(root.Bin() / name);
    ASSERT_EQ(manager.GetCount(), 2);
    CIXDLLObject* broken = manager.FindByFileName(name.c_str());
    ASSERT_NE(broken, nullptr);

    // Each call in this block needs the plug-in loaded. The first one fails and warns; the later
    // ones have to return their fallback values without another box.
    EXPECT_FALSE(broken->Mount());
    // The name falls back to the file name, so a list can still show which plug-in is meant.
    EXPECT_EQ(broken->GetDescriptiveName(), name.c_str());
    EXPECT_EQ(broken->GetDescription(), "<Unknown>");
    EXPECT_FALSE(broken->SupportsModality("IO"));
    EXPECT_FALSE(broken->Mount());
    std::vector<tagIXDLLDeviceType> types;
    manager.GetDeviceTypes(types, TRUE);

    ASSERT_EQ(root.BoxesWithCaption("Mount IXDLL File Error"), 1);
    const std::string& text = root.boxes.front().text;
    EXPECT_NE(text.find((root.Bin() / name).string()), std::string::npos) << text;
    EXPECT_NE(text.find("Operating system reported error #" + std::to_string(GetParam().error)), std::string::npos)
        << text;
    // Errors 2 and 5 mean the file could not be reached or was refused, and get the "accessed"
    // wording. Errors 126 and 193 come from loading it and get the "mounted" wording.
    EXPECT_NE(text.find(GetParam().error == 2 || GetParam().error == 5 ? "could not be accessed!" : "could not be mounted!"),
              std::string::npos)
        << text;
    // Switched off at once, and kept off in the file.
    EXPECT_TRUE(manager.GetOnOffList().IsDisabled(name.c_str()));
    // The test never calls Save: the failed mount has already written the "0" record itself.
    EXPECT_NE(ReadOnOffFile().find("0 " + name), std::string::npos);
    EXPECT_TRUE(manager.FindByFileName("SensorA.IXDLL")->Mount());
    SetAutoDisable(false);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "missing dependency" becomes "missing_dependency".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(IXDLLManager, WithoutAutoDisableAFailureLeavesThePlugInSwitchedOn)
{
    qm::test::CaptureRoot root;
    SetAutoDisable(false);
    root.WriteFile("Notes.IXDLL", "text");
    CIXDLLManager manager;
    manager.LoadExtensions();
    // Asking for the type tries to mount the plug-in, which causes the one warning. For a plug-in
    // that cannot be loaded the answer is -1.
    EXPECT_EQ(manager.GetAt(0)->GetType(), -1);
    EXPECT_EQ(root.BoxesWithCaption("Mount IXDLL File Error"), 1);
    EXPECT_TRUE(manager.GetOnOffList().IsEnabled("notes.ixdll"));
}

TEST(IXDLLManager, EmptyFolderGivesTheDefaultModalitiesAndSummaries)
{
    qm::test::CaptureRoot root;
    CIXDLLManager manager;
    manager.LoadExtensions();
    EXPECT_EQ(manager.GetCount(), 0);
    CStringArray modalities;
    // With nothing installed, the last argument decides between the built-in default codes, in
    // exactly this order, and an empty result.
    manager.GetAllSupportedModalities(modalities, TRUE, TRUE);
    std::vector<std::string> codes;
    for (INT_PTR i = 0; i < modalities.GetSize(); ++i)
        codes.emplace_back(modalities[i].GetString());
    EXPECT_EQ(codes, (std::vector<std::string>{"XC", "OT", "DX", "IO", "PX", "CR", "ES", "CT"}));
    // The array still holds the eight codes from the call before, so a size of 0 also shows that
    // the call clears it first.
    manager.GetAllSupportedModalities(modalities, TRUE, FALSE);
    EXPECT_EQ(modalities.GetSize(), 0);
    // An empty list counts as everything on and nothing off.
    EXPECT_EQ(manager.GetOnOffList().GetEnabledSummary(), "<All>");
    EXPECT_EQ(manager.GetOnOffList().GetDisabledSummary(), "<None>");
}

TEST(IXDLLManager, ScanningTwiceAddsNoDuplicatesAndFindsByNameAndGuid)
{
    qm::test::CaptureRoot root;
    root.Install("SensorA");
    root.Install("Camera");
    CIXDLLManager manager;
    manager.LoadExtensions();
    // Scans the bin folder a second time by its path; files already listed are skipped and the
    // count stays 2.
    manager.LoadExtensionsFrom(theConfiguration.GetBinFolder());
    ASSERT_EQ(manager.GetCount(), 2);
    CIXDLLObject* sensor = manager.FindByFileName("sensora.ixdll");
    ASSERT_NE(sensor, nullptr);
    // GetPosition counts from 1 and IndexOfFileName from 0, hence the added 1. A null plug-in
    // gives -1, not 0.
    EXPECT_EQ(manager.GetPosition(sensor), manager.IndexOfFileName("SENSORA.IXDLL") + 1);
    CIXDLLObject* found = nullptr;
    EXPECT_TRUE(manager.FindByGUID("sensor-a", found));
    EXPECT_EQ(found, sensor);
    // found still points to the sensor here, so the null afterwards shows that a failed search
    // resets it.
    EXPECT_FALSE(manager.FindByGUID("nobody", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(manager.GetPosition(nullptr), -1);
}

TEST(IXDLLManager, ModalityUnionAndDeviceTypeGroupsFollowTheListOrder)
{
    qm::test::CaptureRoot root;
    root.Install("SensorA");
    root.Install("SensorB");
    root.Install("Camera");
    CIXDLLManager manager;
    manager.LoadExtensions();
    ASSERT_EQ(manager.GetCount(), 3);

    // The expected union is built from the manager's actual order, because the test does not rely
    // on the order of the folder scan. With SensorA, SensorB, Camera it is IO, DX, PX, XC: the IO
    // of SensorB is already there and is skipped. With SensorB first it starts PX, IO, DX.
    std::vector<std::string> expected;
    for (int i = 0; i < manager.GetCount(); ++i) {
        const std::string title = manager.GetAt(i)->GetFileTitle().GetString();
        const std::vector<std::string> own = title == "SensorA.IXDLL"   ? std::vector<std::string>{"IO", "DX"}
                                             : title == "SensorB.IXDLL" ? std::vector<std::string>{"PX", "IO"}
                                                                        : std::vector<std::string>{"XC"};
        for (const auto& code : own)
            if (std::find(expected.begin(), expected.end(), code) == expected.end())
                expected.push_back(code);
    }
    CStringArray modalities;
    manager.GetAllSupportedModalities(modalities, TRUE, TRUE);
    std::vector<std::string> codes;
    for (INT_PTR i = 0; i < modalities.GetSize(); ++i)
        codes.emplace_back(modalities[i].GetString());
    EXPECT_EQ(codes, expected);

    std::vector<tagIXDLLDeviceType> types;
    manager.GetDeviceTypes(types, FALSE);
    // Both sensors are of type 1 and share one group, so three plug-ins give two device types.
    ASSERT_EQ(types.size(), 2u);
    // The two sensors spell their type text differently, and the group keeps the text of whichever
    // is listed first.
    const bool aFirst = manager.IndexOfFileName("SensorA.IXDLL") < manager.IndexOfFileName("SensorB.IXDLL");
    for (const auto& type : types) {
        if (type.type == 1)
            EXPECT_EQ(type.text, aFirst ? "Intraoral Sensors" : "intraoral sensors");
        else
            EXPECT_EQ(type.text, "Cameras");
    }

    IXDLLObjectList list;
    manager.GetExtensionsForModality("IO", list, TRUE);
    EXPECT_EQ(list.size(), 2u);
    // An empty modality filters nothing out, in this query as in the one for a supported modality
    // below. The same list is passed each time and has to be refilled, not added to: 2, then 3,
    // then 2.
    manager.GetExtensionsNotSupportingModality("", list, TRUE);
    EXPECT_EQ(list.size(), 3u);
    // Switching the camera off takes it out of the results at once, without a new scan.
    manager.GetOnOffList().SetState("Camera.IXDLL", 0);
    manager.GetExtensionsForModality("", list, TRUE);
    EXPECT_EQ(list.size(), 2u);
    // A switched-off plug-in answers -1 like one that cannot be loaded. GetTypeAndDescription also
    // returns FALSE but still fills in a text that can be shown.
    EXPECT_EQ(manager.FindByFileName("Camera.IXDLL")->GetType(), -1);
    int type = 0;
    CString text;
    EXPECT_FALSE(manager.FindByFileName("Camera.IXDLL")->GetTypeAndDescription(type, text));
    EXPECT_EQ(text, "Disabled IXDLL");
    manager.GetExtensionsOfType(1, list);
    EXPECT_EQ(list.size(), 2u);
}

TEST(IXDLLManager, MountHandsOverInOrderAndTheMessageReceiverFiltersMessages)
{
    qm::test::CaptureRoot root;
    root.Install("Camera");
    root.Install("SensorA");
    CIXDLLManager manager;
    manager.LoadExtensions();
    MSG message{};
    message.message = 0x0400 + 77;
    // No plug-in is mounted yet, so there is no receiver and the message passes through untouched.
    EXPECT_FALSE(manager.PreTranslateMessage(&message));
    CIXDLLObject* camera = manager.FindByFileName("Camera.IXDLL");
    ASSERT_TRUE(camera->Mount());
    EXPECT_TRUE(camera->IsMessageExtension());
    EXPECT_EQ(manager.GetMessageReceiver(), camera);
    EXPECT_TRUE(manager.PreTranslateMessage(&message));
    // With the camera mounted, 0x0400 + 77 is taken but plain 0x0400 is not: the receiver decides
    // for each message, and the manager hands its answer on.
    message.message = 0x0400;
    EXPECT_FALSE(manager.PreTranslateMessage(&message));
    ASSERT_TRUE(manager.FindByFileName("SensorA.IXDLL")->Mount());
    // Mounting another plug-in later does not take the receiver's place away from the camera.
    EXPECT_EQ(manager.GetMessageReceiver(), camera);

    // The hand-over order, with the folders and the configuration name.
    const std::string log = root.ReadLog();
    // Collects the names of the IXDLLSet calls logged under one plug-in's prefix, in the order
    // they were made.
    std::vector<std::string> calls;
    size_t at = 0;
    while ((at = log.find("56371e46-e3be-4fb1-834e-b30010fb3abe IXDLLSet", at)) != std::string::npos) {
        // Moves past the prefix to the start of the call name, which also keeps the next search
        // from finding the same line again. The name ends at the next blank or line end, so a line
        // with a folder behind it yields just "IXDLLSetStorageDirectory".
        at += std::strlen("56371e46-e3be-4fb1-834e-b30010fb3abe ");
        calls.push_back(log.substr(at, log.find_first_of(" \n", at) - at));
    }
    // The four lines below index into calls, so the test has to stop here if fewer were logged.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "IXDLLSetMainWindow");
    EXPECT_EQ(calls[1], "IXDLLSetTranslateCallback");
    EXPECT_EQ(calls[2], "IXDLLSetStorageDirectory");
    EXPECT_EQ(calls[3], "IXDLLSetImageExtensionDirectory");
    EXPECT_NE(log.find("IXDLLSetStorageDirectory " + std::string(theConfiguration.GetConfigsFolder().GetString()) +
                       " " + theConfiguration.GetConfigurationName().GetString()),
              std::string::npos);
    EXPECT_NE(log.find("IXDLLSetImageExtensionDirectory " + root.Bin().string()), std::string::npos);
}

TEST(IXDLLObject, TextsAreEndedByTheHostAndLengthQueriesAskTwice)
{
    qm::test::CaptureRoot root;
    root.Install("SensorA");
    CIXDLLManager manager;
    manager.LoadExtensions();
    CIXDLLObject* sensor = manager.GetAt(0);
    EXPECT_EQ(sensor->GetDescriptiveName(), "Sensor A");
    EXPECT_EQ(sensor->GetSupportedModalities(), "IO; DX");
    // The host first asks for the length and then calls again with a buffer of that size; the log
    // has to show the two calls directly after each other.
    EXPECT_NE(root.ReadLog().find("IXDLLGetSupportedModalities length\nSENSOR-A IXDLLGetSupportedModalities buffer"),
              std::string::npos);
    EXPECT_EQ(sensor->GetSupportedClassUIDs(), "1.2.840.10008.5.1.4.1.1.1.3");
    EXPECT_NE(sensor->GetVersionText().Find(" / Build 7"), -1);
    // From here on the plug-in fills the whole buffer with 'x' and writes no end. It is already
    // loaded, but it reads the variable on later calls.
    setenv("CAPTURE_TEST_FILL", "1", 1);
    // The name is read into a buffer of fixed size. 1023 characters come through, and the host
    // ends the text itself.
    EXPECT_EQ(sensor->GetDescriptiveName(), CString(std::string(1023, 'x').c_str()));
    // A plug-in filling all it was offered is ended by the host's extra byte.
    EXPECT_EQ(sensor->GetSupportedClassUIDs(), CString(std::string(28, 'x').c_str()));
}

TEST(IXDLLObject, CaptureCallsTheNewestEntryPointTheFileExports)
{
    qm::test::CaptureRoot root;
    // The three plug-ins cover a file with the plain capture entry point, one with a newer entry
    // point and one that cannot be loaded.
    root.Install("CaptureOnly");
    root.Install("SensorA");
    root.WriteFile("Broken.IXDLL", "no");
    CIXDLLManager manager;
    manager.LoadExtensions();
    _IXDLLCaptureRequest request{};
    request.size = sizeof(request);
    std::strcpy(request.modality, "IO");
    _IXDLLPatientInfo patient{};
    patient.size = sizeof(patient);

    EXPECT_EQ(manager.FindByFileName("CaptureOnly.IXDLL")->CaptureImages(nullptr, "1.2.3", &request, &patient), 4);
    std::string log = root.ReadLog();
    // The plug-in logs the entry point's name and then the raw bytes of the request it received.
    // The name has to be at the very start, since the copy below skips exactly its length.
    ASSERT_EQ(log.rfind("IXDLLCaptureImages\n", 0), 0u) << log;
    _IXDLLCaptureRequest received{};
    // Copied out because bytes inside a string need not be aligned for the structure. Reading back
    // "IO" and 1456 shows that host and plug-in agree on the layout.
    std::memcpy(&received, log.data() + std::strlen("IXDLLCaptureImages\n"), sizeof(received));
    EXPECT_STREQ(received.modality, "IO");
    EXPECT_EQ(received.size, 1456u);

    // Starts a fresh log, so the searches below see only what SensorA was asked to do.
    std::filesystem::remove(root.Log());
    EXPECT_EQ(manager.FindByFileName("SensorA.IXDLL")->CaptureImages(nullptr, "1.2.3", &request, &patient), 0);
    log = root.ReadLog();
    EXPECT_NE(log.find("SENSOR-A IXDLLCaptureImagesInto 1.2.3\n"), std::string::npos);
    // One capture uses one entry point: after IXDLLCaptureImagesInto the EX form must not be
    // called as well.
    EXPECT_EQ(log.find("IXDLLCaptureImagesEX"), std::string::npos);
    EXPECT_EQ(manager.FindByFileName("SensorA.IXDLL")->CaptureIntoSeries(nullptr, &request, &patient), 0);
    EXPECT_NE(root.ReadLog().find("IXDLLCaptureEndoSeriesFrom"), std::string::npos);
    EXPECT_FALSE(manager.FindByFileName("SensorA.IXDLL")->GetNextImage());

    // Emptied first, so the text found below must come from the failed capture of Broken.IXDLL.
    // CaptureImages returns 1 in that case and does not crash on the missing entry points.
    OSPLastError.Empty();
    EXPECT_EQ(manager.FindByFileName("Broken.IXDLL")->CaptureImages(nullptr, "", &request, &patient), 1);
    EXPECT_NE(OSPLastError.Find("could not be mounted"), -1);
    EXPECT_FALSE(manager.FindByFileName("Broken.IXDLL")->GetNextImage());
}

}  // namespace
}  // namespace ixdll_manager_test

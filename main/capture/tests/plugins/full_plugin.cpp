// A plug-in that exports every entry point. Its texts come from the build
// (PLUGIN_NAME, PLUGIN_TYPE ...); what it does comes from the environment:
// PLUGIN_MODALITIES separates its codes with "|" (CMake lists take ";").
//   CAPTURE_TEST_LOG      file that receives one line per call, and the
//                         records a capture call was given
//   CAPTURE_TEST_IMAGES   DICOM files the capture delivers: the first through
//                         the save-as-you-go callback (with the fall-bin add
//                         and delete callbacks around it), the rest through
//                         IXDLLGetNextImage
//   CAPTURE_TEST_THREAD   when set, the callbacks are called from a thread of
//                         the plug-in's own
//   CAPTURE_TEST_FILL     when set, text getters fill all of the buffer
//   CAPTURE_TEST_STATUS   the capture calls' answer (default 0)
//   CAPTURE_TEST_CT_CHANGE when set, processing embedded files writes Image
//                         Comments "Processed by <GUID>" and says it changed
//                         the dataset; otherwise it changes nothing
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "capture_sdk/ixdll.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

IXDLLTranslateCallback g_translate;
IXDLLFallbinCallback g_fallbinAdd;
IXDLLFallbinDeleteCallback g_fallbinDelete;
IXDLLAdvancedImageDisplayCallback g_advancedDisplay;
IXDLLCreateDisplayImageCallback g_createDisplay;
IXDLLSaveAsYouGoCallback g_saveAsYouGo;
std::deque<Ko::Dicom::Dataset> g_pending;
std::thread g_worker;
Ko::Dicom::Dataset g_threadImage(nullptr);

void Log(const std::string& line, const void* record = nullptr, size_t size = 0)
{
    const char* path = std::getenv("CAPTURE_TEST_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s %s\n", PLUGIN_GUID, line.c_str());
        if (record)
            std::fwrite(record, size, 1, file);
        std::fclose(file);
    }
}

int Text(const char* text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return static_cast<int>(std::strlen(text));
    if (std::getenv("CAPTURE_TEST_FILL")) {
        std::memset(buffer, 'x', static_cast<size_t>(size));
        return size;
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return static_cast<int>(std::strlen(text));
}

std::string Modalities()
{
    std::string list = PLUGIN_MODALITIES;
    std::replace(list.begin(), list.end(), '|', ';');
    return list;
}

int Status()
{
    const char* status = std::getenv("CAPTURE_TEST_STATUS");
    return status ? std::atoi(status) : 0;
}

void Capture()
{
    g_pending.clear();
    const char* list = std::getenv("CAPTURE_TEST_IMAGES");
    std::string files = list ? list : "";
    bool first = true;
    size_t start = 0;
    while (start < files.size()) {
        size_t end = files.find(';', start);
        if (end == std::string::npos)
            end = files.size();
        Ko::Dicom::Dataset image(Ko::Path(files.substr(start, end - start).c_str()));
        start = end + 1;
        if (!image)
            continue;
        if (first && g_saveAsYouGo) {
            first = false;
            auto handOver = [](Ko::Dicom::Dataset* held) {
                if (g_fallbinAdd)
                    g_fallbinAdd(held);
                const uint8_t saved = g_saveAsYouGo(held);
                if (g_fallbinDelete)
                    g_fallbinDelete(held);
                Log(std::string("saved ") + (saved ? "1" : "0"));
            };
            // From a thread of its own the hand-over runs while the capture
            // call has returned; IXDLLGetNumberOfCapturedImages waits for it.
            if (std::getenv("CAPTURE_TEST_THREAD")) {
                g_threadImage = image;
                g_worker = std::thread(handOver, &g_threadImage);
            } else {
                handOver(&image);
            }
            continue;
        }
        g_pending.push_back(image);
    }
}

}  // namespace

EXPORT int IXDLLGetGUID(char* buffer, int size) { return Text(PLUGIN_GUID, buffer, size); }
EXPORT int IXDLLGetErrorMessage(char* buffer, int size) { return Text("", buffer, size); }
EXPORT int IXDLLGetExendedVersionInformation(char* buffer, int size) { return Text("Build 7", buffer, size); }
EXPORT int IXDLLGetDescriptiveName(char* buffer, int size) { return Text(PLUGIN_NAME, buffer, size); }
EXPORT int IXDLLGetDescription(char* buffer, int size) { return Text(PLUGIN_NAME " for tests", buffer, size); }
EXPORT int IXDLLGetType() { return PLUGIN_TYPE; }
EXPORT int IXDLLGetTypeDescription(char* buffer, int size) { return Text(PLUGIN_TYPE_TEXT, buffer, size); }
EXPORT void IXDLLSetMainWindow(HWND__*) { Log("IXDLLSetMainWindow"); }
EXPORT void IXDLLSetTranslateCallback(IXDLLTranslateCallback callback)
{
    g_translate = callback;
    Log("IXDLLSetTranslateCallback");
}
EXPORT void IXDLLSetStorageDirectory(const char* folder, const char* name)
{
    Log(std::string("IXDLLSetStorageDirectory ") + folder + " " + name);
}
EXPORT void IXDLLSetImageExtensionDirectory(const char* folder)
{
    Log(std::string("IXDLLSetImageExtensionDirectory ") + folder);
}
EXPORT void IXDLLSetFallbinCallback(IXDLLFallbinCallback callback)
{
    g_fallbinAdd = callback;
    Log("IXDLLSetFallbinCallback");
}
EXPORT void IXDLLSetFallbinDeleteCallback(IXDLLFallbinDeleteCallback callback)
{
    g_fallbinDelete = callback;
    Log("IXDLLSetFallbinDeleteCallback");
}
EXPORT void IXDLLSetAdvancedImageDisplayCallback(IXDLLAdvancedImageDisplayCallback callback)
{
    g_advancedDisplay = callback;
    Log("IXDLLSetAdvancedImageDisplayCallback");
}
// The tests' way to have the plug-in open the host's image display on a
// file, as a plug-in does with an image it holds.
EXPORT int TestPluginShowAdvancedDisplay(const char* path)
{
    Ko::Dicom::Dataset image{Ko::Path(path)};
    if (!image || !g_advancedDisplay)
        return 0;
    g_advancedDisplay(&image);
    return 1;
}
EXPORT int IXDLLSupportsModality(const char* modality)
{
    const std::string list = Modalities();
    return *modality && list.find(modality) != std::string::npos;
}
EXPORT int IXDLLSupportsImageClassUID(const char*) { return 0; }
EXPORT int IXDLLGetSupportedModalities(char* buffer, int size)
{
    Log(buffer ? "IXDLLGetSupportedModalities buffer" : "IXDLLGetSupportedModalities length");
    const std::string list = Modalities();
    if (buffer)
        std::memcpy(buffer, list.data(), std::min(list.size(), static_cast<size_t>(size)));
    return static_cast<int>(list.size());
}
EXPORT int IXDLLGetSupportedClassUIDs(char* buffer, int size)
{
    // This one counts the terminator in its length.
    const char* text = "1.2.840.10008.5.1.4.1.1.1.3";
    if (!buffer)
        return static_cast<int>(std::strlen(text)) + 1;
    return Text(text, buffer, size);
}
EXPORT void IXDLLDisplayOptions() { Log("IXDLLDisplayOptions"); }
EXPORT int IXDLLCaptureImages(_IXDLLCaptureRequest* request)
{
    Log("IXDLLCaptureImages", request, sizeof(*request));
    Capture();
    return Status();
}
EXPORT int IXDLLCaptureImagesEX(_IXDLLCaptureRequest* request, _IXDLLPatientInfo* patient)
{
    Log("IXDLLCaptureImagesEX", request, sizeof(*request));
    Log("patient", patient, sizeof(*patient));
    Capture();
    return Status();
}
EXPORT int IXDLLCaptureImagesInto(CKoDicomImageWrapperList*, const char* series, _IXDLLCaptureRequest* request,
                                  _IXDLLPatientInfo* patient)
{
    Log(std::string("IXDLLCaptureImagesInto ") + series, request, sizeof(*request));
    Log("patient", patient, sizeof(*patient));
    Capture();
    return Status();
}
EXPORT int IXDLLCaptureEndoSeriesFrom(Ko::Dicom::Dataset*, _IXDLLCaptureRequest* request, _IXDLLPatientInfo*)
{
    Log("IXDLLCaptureEndoSeriesFrom", request, sizeof(*request));
    Capture();
    return Status();
}
EXPORT int IXDLLGetNumberOfCapturedImages()
{
    if (g_worker.joinable())
        g_worker.join();
    return static_cast<int>(g_pending.size());
}
EXPORT Ko::Dicom::Dataset IXDLLGetNextImage()
{
    if (g_pending.empty())
        return Ko::Dicom::Dataset(nullptr);
    Ko::Dicom::Dataset next = g_pending.front();
    g_pending.pop_front();
    return next;
}
EXPORT void IXDLLPurgeImages() {}
EXPORT int IXDLLProcessEmbeddedFiles(Ko::Dicom::Dataset* dataset)
{
    Log("IXDLLProcessEmbeddedFiles");
    if (!std::getenv("CAPTURE_TEST_CT_CHANGE"))
        return 0;
    // Image Comments tell a reader of the file which plug-in changed it.
    dataset->GetOrCreate(0x00204000).SetString(0, "Processed by " PLUGIN_GUID);
    return 1;
}
EXPORT int IXDLLProcessApplicationMessage(MSG* message) { return message && message->message == 0x0400 + 77; }
EXPORT void IXDLLSetCreateDisplayImageCallback(IXDLLCreateDisplayImageCallback callback)
{
    g_createDisplay = callback;
    Log("IXDLLSetCreateDisplayImageCallback");
}
EXPORT void IXDLLSetSaveAsYouGoCallback(IXDLLSaveAsYouGoCallback callback)
{
    g_saveAsYouGo = callback;
    Log("IXDLLSetSaveAsYouGoCallback");
}

#include "tintfilter/vendor_sdk_iface.h"

#include <cstring>
#include <memory>

#include "imaging/dib_conversions.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "plugin_frame/plugin_module.h"
#include "tintfilter/sdk_search.h"
#include "tintfilter/svis_layout.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace tintfilter {

namespace {

using qm::plugin_frame::PluginModule;

constexpr int kGrey8Kind = 3;
constexpr int kGrey16Kind = 5;
constexpr int kSampleBits = 12;

constexpr const char* kInvalidImage = "An invalid image was specified.";
constexpr const char* kNoRepresentation = "The internal representation of the image could not be created.";

void SetMissingEntryError(const char* name)
{
    CString text;
    text.Format("An unsupported version of the vendor interface was detected.  The %s() function could not be found "
                "in the vendor SDK.",
                name);
    PluginModule::SetError(text);
}

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString("/");
}

}  // namespace

int SvisKindCode(const char* kind)
{
    const CString k(kind ? kind : "");
    if (k.CompareNoCase("PX") == 0)
        return 3;
    if (k.CompareNoCase("DX") == 0 || k.CompareNoCase("DXPA") == 0)
        return 6;
    return 1;
}

// The SDK is not closed here: this object is a static of the module, so it
// is destroyed while the loader unloads the module or while the exit
// handlers run, and closing another library from there lets the loader
// unmap this module (kept so far only by the SDK it opened) before this
// code has returned. The SDK stays mapped until the process ends.
CVendorSdkIFACE::~CVendorSdkIFACE()
{
    std::memset(m_entries, 0, sizeof m_entries);
    m_library = nullptr;
    m_initialised = false;
}

BOOL CVendorSdkIFACE::Load()
{
    if (m_library)
        return TRUE;
    std::memset(m_entries, 0, sizeof m_entries);
    const CString path = FindVisSdk();
    if (path.IsEmpty()) {
        PluginModule::SetError("The vendor SDK DLL could not be located on this computer.  Please check your vendor "
                               "SDK installation and then retry the operation.");
        return FALSE;
    }
    m_sdkPath = path;
    // The file found, by its full path: another "VIS_SDK.dll" elsewhere on a
    // search path is never the one loaded. The SDK's companions beside it
    // are its own business (its RUNPATH), not this process's environment.
    m_library = LoadLibrary(path);
    if (!m_library) {
        OSPSetLastErrorFormatted("Unable to load vendor DLL '%s'", static_cast<const char*>(path));
        return FALSE;
    }
    m_identity = ReadVendorIdentity(FolderOf(path) + "/" + kVendorIniFileName);
    CString missing;
    for (int i = 0; i < kVisEntryCount; ++i) {
        m_entries[i] = GetProcAddress(m_library, kVisEntryNames[i]);
        if (!m_entries[i]) {
            if (!missing.IsEmpty())
                missing += ", ";
            missing += kVisEntryNames[i];
            missing += "()";
        }
    }
    if (!missing.IsEmpty()) {
        const CString format = OSPTranslateFormat("WARNING!  The vendor DLL did not contain the following functions!  "
                                                  "This may result in limited image capture functionality!\n\n%s");
        CString text;
        text.Format(format, static_cast<const char*>(missing));
        OSPMessageBoxWarning(OSPTranslate("Vendor Function Warning"), "%s", static_cast<const char*>(text));
    }
    return TRUE;
}

BOOL CVendorSdkIFACE::Initialise(HWND__* notifyWindow, void* resourceModule)
{
    if (!Load())
        return FALSE;
    if (m_initialised)
        return TRUE;
    auto load = Entry<VisLoadLibraryProc>(kVisLoadLibrary);
    if (!load) {
        PluginModule::SetError("An unsupported version of the vendor interface was detected.  The VIS_LoadLibrary() "
                               "function could not be found in the vendor SDK.");
        return FALSE;
    }
    load(notifyWindow, resourceModule, m_identity.applicationName, m_identity.applicationNumber);
    m_initialised = true;
    return TRUE;
}

void CVendorSdkIFACE::Unload()
{
    if (!m_library)
        return;
    std::memset(m_entries, 0, sizeof m_entries);
    FreeLibrary(m_library);
    m_library = nullptr;
    m_initialised = false;
}

void* CVendorSdkIFACE::ConvertFrom8Bit(HGLOBAL dib)
{
    auto alloc = Entry<VisAllocImageAndBufferProc>(kVisAllocSVISImageAndBuffer);
    if (!alloc || OIPGetGlobalDIBKind(dib) != kGrey8Kind)
        return nullptr;
    std::unique_ptr<COIPImage> image(OIPImageFromGlobalDIB(dib));
    if (!image || image->GetBitsPerPixel() != 8)
        return nullptr;
    const DWORD width = image->GetWidth(), height = image->GetHeight();
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return nullptr;
    void* record = alloc(1, static_cast<int>(width), static_cast<int>(height), 1, kSampleBits);
    if (!record)
        return nullptr;
    // The SDK's record is checked before width x height samples go into its
    // buffer: a record of another size would be overrun.
    auto* samples = svis::Get<uint16_t*>(record, svis::kSampleBuffer);
    if (svis::Get<uint32_t>(record, svis::kWidth) != width || svis::Get<uint32_t>(record, svis::kHeight) != height ||
        svis::Get<uint32_t>(record, svis::kBitsPerSample) != kSampleBits || !samples) {
        if (auto release = Entry<VisFreeImageProc>(kVisFreeSVISImage))
            release(record);
        return nullptr;
    }
    LONG xPerMetre = 0, yPerMetre = 0;
    image->GetResolutionPPM(&xPerMetre, &yPerMetre);
    const double x = static_cast<double>(xPerMetre / 1000), y = static_cast<double>(yPerMetre / 1000);
    const double resolution[4] = {x, y, x, y};
    for (int i = 0; i < 4; ++i)
        svis::Put(record, svis::kResolution + 8 * i, resolution[i]);
    for (DWORD row = 0; row < height; ++row) {
        // The record's rows run top first; the picture's buffer starts at the bottom.
        const BYTE* from = image->GetBufferRow(height - 1 - row);
        uint16_t* to = samples + static_cast<size_t>(row) * width;
        for (DWORD column = 0; column < width; ++column)
            to[column] = static_cast<uint16_t>(from[column] * 16);
    }
    return record;
}

void* CVendorSdkIFACE::ConvertToSvisImage(HGLOBAL dib, const char* kind)
{
    if (!dib) {
        PluginModule::SetError(kInvalidImage);
        return nullptr;
    }
    void* record = nullptr;
    if (OIPGetGlobalDIBKind(dib) == kGrey16Kind) {
        auto convert = Entry<VisConvertToImageProc>(kVisConvertToSVISImage);
        if (!convert) {
            SetMissingEntryError("VIS_ConvertToSVISImage");
            return nullptr;
        }
        record = convert(dib);
    } else {
        record = ConvertFrom8Bit(dib);
    }
    if (!record) {
        PluginModule::SetError(kNoRepresentation);
        return nullptr;
    }
    const int code = SvisKindCode(kind);
    const VendorIdentity& id = m_identity;
    using namespace svis;
    Put<int32_t>(record, kKindCode, code);
    Put<uint8_t>(record, kFlag1564, 0);
    PutText(record, kManufacturer, kLongText, id.manufacturer);
    PutText(record, kModel, kLongText, id.model);
    PutText(record, kSerial, kLongText, id.serial);
    PutText(record, kSdkName, kShortText, id.sdkName);
    PutText(record, kSdkVersion, kLongText, id.sdkVersion);
    Put<int32_t>(record, kOne17C0, 1);
    PutText(record, kSdkName2, kShortText, id.sdkName);
    PutText(record, kSdkVersion2, kShortText, id.sdkVersion);
    Put<int32_t>(record, kKindCode2, code);
    Put<int32_t>(record, kOne1930, 1);
    Put<uint8_t>(record, kFlag1948, 0);
    Put<int32_t>(record, kMinusOne4208, -1);
    PutText(record, kTransferCurve, kShortText, id.transferCurve);
    Put<uint16_t>(record, kAllOnes421E, 0xFFFF);
    Put<float>(record, kFloat4220, 0.0f);
    Put<int32_t>(record, kOne4224, 1);
    PutText(record, kManufacturer2, kLongText, id.manufacturer);
    PutText(record, kModel2, kLongText, id.model);
    PutText(record, kSerial2, kShortText, id.serial);
    Put<int32_t>(record, kTwo42C0, 2);
    Put<uint8_t>(record, kFlag42C8, 1);
    Put<int32_t>(record, kZero42CC, 0);
    Put<int32_t>(record, kOne4368, 1);
    return record;
}

HGLOBAL CVendorSdkIFACE::Filter(void** image, const char* kind, bool stamp, const FilterSettings& s)
{
    if (!image || !*image) {
        PluginModule::SetError(kInvalidImage);
        return nullptr;
    }
    const void* record = *image;
    if (svis::Get<uint32_t>(record, svis::kWidth) == 0 || svis::Get<uint32_t>(record, svis::kHeight) == 0) {
        PluginModule::SetError("An invalid image was specified (it had a zero dimension).");
        return nullptr;
    }
    const uint32_t bits = svis::Get<uint32_t>(record, svis::kBitsPerSample);
    if (bits < 8 || bits > 16 || svis::Get<uint32_t>(record, svis::kPlanes) > 1) {
        PluginModule::SetError("An unsupported pixel depth was specified.");
        return nullptr;
    }
    HGLOBAL result = nullptr;
    switch (SvisKindCode(kind)) {
    case 3: {
        auto filter = Entry<VisFilterPanoProc>(kVisFilterPANOImage);
        if (!filter) {
            SetMissingEntryError("VIS_FilterPANOImage");
            return nullptr;
        }
        result = filter(image, s.panoLevel, s.panoSharpen && !stamp, s.panoAccentuate, 0);
        break;
    }
    case 6: {
        auto filter = Entry<VisFilterCeph2Proc>(kVisFilterCEPHImage2);
        if (!filter || !m_entries[kVisFilterCEPHImage]) {
            SetMissingEntryError("VIS_FilterCEPHImage2");
            return nullptr;
        }
        result = filter(image, s.cephLevel, 0);
        break;
    }
    default: {
        auto filter = Entry<VisFilterIOProc>(kVisFilterIOImage);
        if (!filter) {
            SetMissingEntryError("VIS_FilterIOImage");
            return nullptr;
        }
        result = filter(image, s.ioLevel, s.ioSharpen && !stamp, 0);
        break;
    }
    }
    if (!result)
        PluginModule::SetError("The vendor filter could not be applied to the image.");
    return result;
}

HGLOBAL CVendorSdkIFACE::Apply(HGLOBAL dib, const char* kind, bool stamp, const FilterSettings& settings)
{
    void* image = ConvertToSvisImage(dib, kind);
    if (!image)
        return nullptr;
    HGLOBAL result = Filter(&image, kind, stamp, settings);
    // The filter may have replaced the record through its address.
    if (auto release = Entry<VisFreeImageProc>(kVisFreeSVISImage)) {
        if (image)
            release(image);
    } else {
        SetMissingEntryError("VIS_FreeSVISImage");
    }
    if (result)
        OIPCopyGlobalDIBResolution(dib, result);
    return result;
}

}  // namespace tintfilter

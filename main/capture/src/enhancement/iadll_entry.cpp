#include "capture/iadll_entry.h"


#include "dicom_adapters/image_attributes.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "platform/global_memory.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "configuration/program_configuration.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/translator.h"

namespace {

constexpr int kTextBufferSize = 1024;
constexpr UINT kExtensionBitmap = 13025;

// In binding order.
constexpr const char* kExportNames[CIADLLEntry::kExportCount] = {
    "IADLLGetName",
    "IADLLGetDescription",
    "IADLLGetErrorMessage",
    "IADLLSetMainWindow",
    "IADLLSetTranslateCallback",
    "IADLLSetStorageDirectory",
    "IADLLApplyToImage",
    "IADLLApplyToImageEx",
    "IADLLApplyToStamp",
    "IADLLApplyToImageWithFilename",
    "IADLLApplyToImageWithFilenameEx",
    "IADLLApplyToStampWithFilename",
    "IADLLGetGUID",
    "IADLLOptions",
};

const tagOSPTeethSelection* TrailingBlock(const tagImageAttributes* record)
{
    return record ? reinterpret_cast<const tagOSPTeethSelection*>(record->GetPlugInPart()) : nullptr;
}

}  // namespace

BOOL CIADLLEntry::Mount()
{
    if (m_library.IsLoaded())
        return TRUE;
    for (auto& entry : m_exports)
        entry = nullptr;
    static const qm::capture::ExtensionMountTexts kTexts{
        "Mount IADLL File Error",
        "The IADLL file '%s' could not be mounted!\n\nThe imaging device definitions contained in this IADLL "
        "will be unavailable.\n\nOperating system reported error #%lu",
        "The IADLL file '%s' could not be loaded!\n\nThe imaging device contained in this IADLL will be "
        "unavailable.\n\nOperating system reported error #%lu",
    };
    if (!m_library.Load(kTexts))
        return FALSE;
    BindExports();
    if (auto setMainWindow = Bound<IADLLSetMainWindowProc>(kSetMainWindow))
        if (CWnd* main = AfxGetMainWnd())
            setMainWindow(main->GetSafeHwnd());
    if (auto setStorage = Bound<IADLLSetStorageDirectoryProc>(kSetStorageDirectory))
        setStorage(theConfiguration.GetConfigsFolder(), theConfiguration.GetConfigurationName());
    if (auto setTranslate = Bound<IADLLSetTranslateCallbackProc>(kSetTranslateCallback))
        setTranslate(&OSPTranslateIntoBuffer);
    return TRUE;
}

void CIADLLEntry::Unmount()
{
    m_library.Free();
    for (auto& entry : m_exports)
        entry = nullptr;
}

void CIADLLEntry::BindExports()
{
    for (int i = 0; i < kExportCount; ++i)
        m_exports[i] = m_library.Bind(kExportNames[i]);
}

CString CIADLLEntry::GetText(Export which, const char* fallback)
{
    if (!Mount() || !m_exports[which])
        return fallback;
    char buffer[kTextBufferSize] = {};
    Bound<IADLLGetTextProc>(which)(buffer, kTextBufferSize);
    buffer[kTextBufferSize - 1] = 0;  // whatever the plug-in copied
    return buffer;
}

CString CIADLLEntry::GetName() { return GetText(kGetName, OSPGetBaseName(m_path)); }

CString CIADLLEntry::GetDescription() { return GetText(kGetDescription, ""); }

CString CIADLLEntry::GetErrorMessage()
{
    return GetText(kGetErrorMessage, OSPTranslate("An unknown error was encountered"));
}

uint64_t CIADLLEntry::GetGUID()
{
    if (!Mount() || !m_exports[kGetGUID])
        return 0;
    return Bound<IADLLGetGUIDProc>(kGetGUID)();
}

int CIADLLEntry::ShowOptions()
{
    if (!Mount())
        return 0;
    if (auto options = Bound<IADLLOptionsProc>(kOptions))
        return options();
    OSPMessageBoxInfo(OSPTranslate("Display Options"), "%s",
                      OSPTranslate("The selected image algorithm extension does not have any options to display")
                          .GetString());
    return 0;
}

CBitmap* CIADLLEntry::GetBitmap(COLORREF /*background*/)
{
    // Shared objects carry no icon: every plug-in shows the built-in picture.
    auto* bitmap = new CBitmap;
    if (!bitmap->LoadBitmap(kExtensionBitmap)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

COIPImage* CIADLLEntry::ApplyToImage(BOOL stamp, const COIPImage* image, const char* fileName,
                                     const tagImageAttributes* record, OSPPositionCallback progress)
{
    if (!image || !Mount())
        return nullptr;
    HGLOBAL input = image->CreateGlobalDIB(nullptr, 0);
    if (!input) {
        OSPMessageBoxWarning(OSPTranslate("Image Operation Extension"), "%s",
                             OSPTranslate("Out of memory.  There was not enough memory available to complete the "
                                          "operation")
                                 .GetString());
        return nullptr;
    }
    HGLOBAL result = nullptr;
    const void* whole = record ? record->bytes.data() : nullptr;
    if (stamp) {
        // No caller asks for stamps; the entries are bound and kept only.
        if (auto apply = Bound<IADLLApplyWithFilenameProc>(kApplyToStampWithFilename))
            result = apply(input, fileName, TrailingBlock(record), progress);
        else if (auto applyStamp = Bound<IADLLApplyProc>(kApplyToStamp))
            result = applyStamp(input, TrailingBlock(record), progress);
    } else if (auto withNameEx = Bound<IADLLApplyWithFilenameExProc>(kApplyToImageWithFilenameEx)) {
        result = withNameEx(input, fileName, whole, progress);
    } else if (auto ex = Bound<IADLLApplyExProc>(kApplyToImageEx)) {
        result = ex(input, whole, progress);
    } else if (auto withName = Bound<IADLLApplyWithFilenameProc>(kApplyToImageWithFilename)) {
        result = withName(input, fileName, TrailingBlock(record), progress);
    } else if (auto plain = Bound<IADLLApplyProc>(kApplyToImage)) {
        result = plain(input, TrailingBlock(record), progress);
    }
    GlobalFree(input);
    if (result) {
        // The block comes from the plug-in: every size in it is checked
        // against the block's length before a byte is read.
        COIPImage* filtered = OIPImageFromGlobalDIB(result);
        GlobalFree(result);
        return filtered;
    }
    CString message;
    message.Format(OSPTranslate("Could not apply image operation!\n\n%s"), GetErrorMessage().GetString());
    OSPMessageBoxWarning(OSPTranslate("Image Operation Extension"), "%s", message.GetString());
    return nullptr;
}

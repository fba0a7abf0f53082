#include "capture/host_callbacks.h"

#include <atomic>
#include <functional>

#include "capture/ixdll_object.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_client/fall_bin.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "capture/capture_session.h"
#include "platform/resources.h"
#include "utility/module_state.h"

namespace qm::capture {

namespace {

std::atomic<AdvancedImageDisplay> g_advancedDisplay{nullptr};
std::atomic<RealTimeFilterApplier> g_filterApplier{nullptr};

constexpr UINT kRunCallMessage = 0x8000 + 0x262;  // WM_APP + 610

// A hidden window of the user-interface thread: a sent message runs the
// call there while the calling thread waits.
class CallCarrier : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunCallMessage) {
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

CallCarrier* g_carrier = nullptr;

void OnUiThread(const std::function<void()>& call)
{
    if (qm::platform::ui::IsUiThread() || !g_carrier) {
        call();
        return;
    }
    std::function<void()> copy = call;
    g_carrier->SendMessage(kRunCallMessage, 0, reinterpret_cast<LPARAM>(&copy));
}

bool HoldsDataset(const Ko::Dicom::Dataset* image) { return image && !!*image; }

bool FallbinOn() { return theConfiguration.m_autoSaveToFallBin != 0; }

}  // namespace

void FallbinAddCallback(Ko::Dicom::Dataset* image)
{
    OnUiThread([image] {
        CCurrentStudyContext& study = theCurrentStudyContext();
        if (!study.HasTemplate() || !HoldsDataset(image) || !FallbinOn())
            return;
        Ko::Dicom::Dataset copy = image->Clone();
        if (!copy)
            return;
        study.ApplyToImage(copy, TRUE, TRUE);
        CKoDicomImageWrapper wrapper;
        if (wrapper.Attach(copy))
            SaveToFallbin(wrapper);
    });
}

void FallbinDeleteCallback(Ko::Dicom::Dataset* image)
{
    OnUiThread([image] {
        if (!HoldsDataset(image) || !FallbinOn())
            return;
        // When the saving chain could only keep the image in the fall bin,
        // that copy is the image: it goes only once the database has it.
        _KRMImageRecord stored{};
        if (theImageDatabase.FindImage(GetDicomString(*image, 0x00080018), &stored))
            RemoveFromFallbin(*image, FALSE, FALSE);
    });
}

void AdvancedImageDisplayCallback(Ko::Dicom::Dataset* image)
{
    if (!image)
        return;
    OnUiThread([image] {
        if (AdvancedImageDisplay display = g_advancedDisplay.load()) {
            COSPResourceHandleSwitch programResources(qm::platform::ThisModuleResources());
            display(image);
        }
    });
}

HGLOBAL CreateDisplayImageCallback(HGLOBAL dib, const tagImageAttributes* attributes)
{
    HGLOBAL result = nullptr;
    OnUiThread([&] {
        const auto key = static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId);
        RealTimeFilterApplier apply = g_filterApplier.load();
        if (!dib || key == 0 || !apply)
            return;
        // Every field of the plug-in's block is checked against its size.
        COIPImage* source = OIPImageFromGlobalDIB(dib);
        if (!source)
            return;
        COIPImage* enhanced = apply(FALSE, source, nullptr, attributes, nullptr, key);
        if (enhanced)
            result = enhanced->CreateGlobalDIB(nullptr, 0);
        if (enhanced != source)
            delete enhanced;
        delete source;
    });
    return result;
}

uint8_t SaveAsYouGoCallback(Ko::Dicom::Dataset* image)
{
    uint8_t saved = FALSE;
    OnUiThread([&] {
        COSPResourceHandleSwitch programResources(qm::platform::ThisModuleResources());
        if (!HoldsDataset(image))
            return;
        Ko::Dicom::Dataset copy = image->Clone();
        if (!copy)
            return;
        CCaptureSession& session = OSPGetCaptureSession();
        // Handed over during the capture call: the images keep their own dates.
        saved = session.ProcessAcquiredImage(&copy, CaptureDateRules{}) ? TRUE : FALSE;
    });
    return saved;
}

void InstallAdvancedImageDisplay(AdvancedImageDisplay display) { g_advancedDisplay.store(display); }

void InstallRealTimeFilterApplier(RealTimeFilterApplier applier) { g_filterApplier.store(applier); }

void InstallHostCallbacks()
{
    if (!g_carrier) {
        qm::platform::ui::EnsureApplication();
        g_carrier = new CallCarrier;
        g_carrier->CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    }
    IXDLLHostCallbacks& callbacks = GetIXDLLHostCallbacks();
    callbacks.translate = OSPTranslateIntoBuffer;
    callbacks.fallbinAdd = FallbinAddCallback;
    callbacks.fallbinDelete = FallbinDeleteCallback;
    callbacks.advancedImageDisplay = AdvancedImageDisplayCallback;
    callbacks.createDisplayImage = CreateDisplayImageCallback;
    callbacks.saveAsYouGo = SaveAsYouGoCallback;
}

}  // namespace qm::capture

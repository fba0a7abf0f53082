/*
 * Decodes the images of a list on several worker threads and returns when they are done.
 * ExtractImagesThreaded fills a bank with workers, as many as GetExtractionWorkerCount allows, and
 * hands each image to a free one, whose Run loads or reloads it. The workers get raw wrapper
 * pointers, so the list's wrappers must stay alive until the function returns. When multi-threaded
 * processing is switched off, it returns without decoding anything.
 */
#include "pages/threaded_image_extraction.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

// Qt's `emit` keyword macro is put aside while oneTBB's header, which uses
// the name, is read.
#pragma push_macro("emit")
#undef emit
#include <tbb/task_arena.h>
#pragma pop_macro("emit")

#include "configuration/program_configuration.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/retrieved_images_settings.h"
#include "platform/sync.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/thread_bank.h"
#include "utility/translator.h"

namespace {

constexpr int kMaximumWorkers = 64;

BOOL IsStopped(HANDLE stopEvent) { return stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0; }

}  // namespace

// Stops the thread while this class's own members still exist, since Run reads m_ownThreadOnly.
CThreadedWrapperImageExtraction::~CThreadedWrapperImageExtraction() { Stop(kDestroyStopTimeout); }

int32_t CThreadedWrapperImageExtraction::Run(HANDLE stopEvent, uintptr_t, uintptr_t, uintptr_t argument3, uintptr_t,
                                             uintptr_t, uintptr_t, uintptr_t argument7)
{
    auto* wrapper = reinterpret_cast<CKoDicomImageWrapper*>(argument7);
    if (!wrapper || IsStopped(stopEvent))
        return 0;
    // A CT image whose extraction is prevented counts as handled, so the result is 1, while 0
    // stands for a stop or a null wrapper.
    if (qm::pages::IsVolumeImage(wrapper) && qm::pages::IsCtExtractionPrevented())
        return 1;
    if (IsStopped(stopEvent))
        return 0;
    auto decode = [&] {
        if (argument3)
            wrapper->ReloadImages(nullptr, TRUE);
        else
            wrapper->LoadImages(nullptr);
    };
    if (m_ownThreadOnly) {
        // With a worker on every processor, a frame's rows handed round the
        // pool only wait for threads that are busy with other images.
        tbb::task_arena single(1);
        single.execute(decode);
    } else {
        decode();
    }
    return 1;
}

int GetExtractionWorkerCount()
{
    const char* text = std::getenv("NUMBER_OF_PROCESSORS");
    long count = 0;
    if (text) {
        char* end = nullptr;
        errno = 0;
        count = std::strtol(text, &end, 10);
        // The whole text must be a number: "8" gives 8, while "8x" or an empty text gives 0 and so
        // one worker. errno is cleared beforehand because strtol sets it on overflow but does not
        // reset it on success.
        if (end == text || *end != '\0' || errno == ERANGE)
            count = 0;
    } else {
        count = static_cast<long>(std::thread::hardware_concurrency());
    }
    // A value such as 100000 would start that many threads for one list.
    if (count < 1)
        return 1;
    return count > kMaximumWorkers ? kMaximumWorkers : static_cast<int>(count);
}

void ExtractImagesThreaded(CKoDicomImageWrapperList* list, BOOL reload)
{
    if (!list || !theConfiguration.m_multiThreadedDicomProcessing)
        return;
    COSPStatusIndicator status(OSPTranslate("Extracting Images"));
    COTHREADPThreadedFunctionBank bank;
    bank.SetOwnsWorkers(TRUE);
    const int workers = GetExtractionWorkerCount();
    for (int i = 0; i < workers; ++i)
        bank.Add(new CThreadedWrapperImageExtraction(workers > 1));
    const INT_PTR count = list->GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        // Progress counts images handed out, not finished: with four images it shows 0, 0.25, 0.5
        // and 0.75. An empty list skips the loop, so there is no division by zero.
        status.SetPosition(static_cast<float>(i) / static_cast<float>(count));
        // The positions of the arguments matter: Run takes the reload flag from the third and the
        // wrapper from the seventh. An image that cannot be started is reported and the loop goes
        // on.
        if (!bank.StartOnFreeWorker(static_cast<uintptr_t>(i), 0, reload ? 1 : 0, 0, 0, 0,
                                    reinterpret_cast<uintptr_t>(list->GetAt(i)), THREAD_PRIORITY_NORMAL, INFINITE))
            OSPMessageBoxWarning(OSPTranslate("Threaded Process Error!"), "%s",
                                 OSPTranslate("An image could not be processedbecause the a thread could not be "
                                              "started for the DICOM image.")
                                     .GetString());
    }
    bank.WaitForAll(INFINITE);
    bank.RemoveAll(TRUE, COTHREADPThreadedFunction::kDestroyStopTimeout);
}

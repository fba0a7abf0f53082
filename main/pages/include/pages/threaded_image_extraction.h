// Decoding every image of a wrapper list in parallel before a page shows
// it: one worker per processor, each decoding the frames of one wrapper at a
// time. Each worker touches only the wrapper it was started with, and the
// list does not change while the extraction runs.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/worker_threads.h"

class CKoDicomImageWrapperList;

class CThreadedWrapperImageExtraction : public COTHREADPThreadedFunction {
public:
    // ownThreadOnly: the frames' own row loops stay on this worker's thread,
    // for when other workers keep every processor busy already.
    explicit CThreadedWrapperImageExtraction(bool ownThreadOnly = false) : m_ownThreadOnly(ownThreadOnly) {}
    ~CThreadedWrapperImageExtraction() override;
    // Argument 1 the image's index, 3 the reload flag, 7 the wrapper; 1 when
    // the image was decoded or skipped, 0 without an image or once stopped.
    int32_t Run(HANDLE stopEvent, uintptr_t argument1, uintptr_t argument2, uintptr_t argument3,
                uintptr_t argument4, uintptr_t argument5, uintptr_t argument6, uintptr_t argument7) override;

private:
    bool m_ownThreadOnly;
};

// NUMBER_OF_PROCESSORS when set (0 or not a number gives 1), else the
// hardware thread count; never more than 64.
int GetExtractionWorkerCount();

// Returns when every image has been decoded (reload: decoded again keeping
// frame identities and selections); at once, doing nothing, without a list
// or while multi-threaded processing is switched off. CT volumes are left
// undecoded while their extraction is prevented.
void ExtractImagesThreaded(CKoDicomImageWrapperList* list, BOOL reload);

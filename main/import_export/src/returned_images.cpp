#include "import_export/returned_images.h"

#include <algorithm>

#include "databases/image_file_paths.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/multi_frame_series.h"
#include "shell/program_globals.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

// A status level for the length of one step.
class StatusStep {
public:
    explicit StatusStep(const char* caption) : m_level(COSPStatus::Global().BeginLevel(OSPTranslate(caption), 1.0, 0))
    {
    }
    ~StatusStep() { COSPStatus::Global().EndLevel(m_level); }
    StatusStep(const StatusStep&) = delete;
    StatusStep& operator=(const StatusStep&) = delete;

private:
    UINT m_level;
};

BOOL Unprocessed(BOOL showMessages)
{
    if (showMessages)
        OSPMessageBoxWarning(OSPTranslate("Unable To Process Images"), "%s", OSPLastError.GetString());
    return FALSE;
}

}  // namespace

BOOL ProcessReturnedImages(const std::vector<Ko::Dicom::Dataset>& results, CKoDicomImageWrapperList& images,
                           BOOL showMessages, BOOL assembleCT)
{
    StatusStep processing("Processing returned images ...");
    theDicomCommunicationLog().LogDatasetList("Image Query Returned", results, TRUE);
    // The caller's own images, held so that none of their addresses can be
    // taken by a volume assembled below.
    std::vector<Ko::Dicom::Dataset> callers;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        callers.push_back(*images[i]);
    OSPLastError.Empty();
    if (!images.AddDatasets(results, FALSE, false, true)) {
        if (OSPLastError.IsEmpty())
            OSPLastError = OSPTranslate("A returned image could not be read.");
        return Unprocessed(showMessages);
    }
    if (assembleCT && HasSingleFrameCT(images)) {
        StatusStep assembling("Processing single-frame CTs ...");
        // The volume keeps the slices' one transfer syntax (the merge
        // refuses mixed ones): the CT compression setting does not enter.
        if (LoadCTSeries(images, nullptr) < 0 && showMessages)
            OSPMessageBoxInfo(OSPTranslate("One or More Errors From Single-Frame CT Processing"), "%s",
                              OSPLastError.GetString());
    }
    // An assembled volume came from the server as much as its slices did.
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        const Ko::Dicom::IDataset* dataset = static_cast<const Ko::Dicom::Dataset&>(*images[i]).Get();
        if (std::none_of(callers.begin(), callers.end(), [&](const Ko::Dicom::Dataset& d) { return d.Get() == dataset; }))
            images[i]->retrieved = true;
    }
    ResolveImageFilePaths(images);
    if (images.GetCount() > 0)
        return TRUE;
    OSPLastError = OSPTranslate("No images were returned from the query");
    return Unprocessed(showMessages);
}

}  // namespace qm::import_export

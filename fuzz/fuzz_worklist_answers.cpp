// Worklist answers decoded from arbitrary bytes through every result cell of
// the worklist page (attributes looked up inside sequences, the requested
// and scheduled parts combined, the species and breed) and the test for the
// marker of an answer cut short. Never a crash, hang or read outside a
// buffer.
#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "fuzz_scratch_file.h"
#include "pages/worklist_result_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-worklist-answers");
    qm::fuzz::WriteScratch(path, data, size);
    Ko::Dicom::Dataset answer(Ko::Path{path});
    if (!answer)
        return 0;
    for (int column = 0; column < qm::pages::kWorklistColumnCount; ++column)
        qm::pages::WorklistCellText(answer, column);
    qm::pages::IsWorklistMarkerEntry(answer);
    // The keys of a query made from the answer: what the page adds must
    // leave every cell readable.
    qm::pages::AddWorklistReturnKeys(answer);
    for (int column = 0; column < qm::pages::kWorklistColumnCount; ++column)
        qm::pages::WorklistCellText(answer, column);
    return 0;
}

#include "dicom_adapters/acquisition_context.h"

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;
using Ko::Dicom::ValueKind;

namespace {

constexpr uint32_t kAcquisitionContextSequence = 0x00400555;
constexpr uint32_t kAcquisitionContextDescription = 0x00400556;
// Deeper items are not looked into: no real image nests this far, and a
// crafted file must not exhaust the stack.
constexpr int kMaxDepth = 64;

void RemoveAt(const Dataset& dataset, int depth)
{
    if (!dataset || depth > kMaxDepth)
        return;
    dataset.Remove(kAcquisitionContextSequence);
    dataset.Remove(kAcquisitionContextDescription);
    const UINT count = dataset.GetCount();
    for (UINT i = 0; i < count; ++i) {
        const Element element = dataset.GetAt(i);
        if (!element || element.GetValueKind() != ValueKind::Sequence)
            continue;
        const UINT items = element.GetCount();
        for (UINT j = 0; j < items; ++j)
            RemoveAt(element.GetItem(j), depth + 1);
    }
}

}  // namespace

void RemoveAcquisitionContext(const Dataset& dataset) { RemoveAt(dataset, 0); }

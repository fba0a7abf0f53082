// The revision history of corrected images: each revision is one item of the
// Original Attributes Sequence (0400,0561) with the reason "CORRECT", whose
// Modified Attributes item holds the previous values under their own tags,
// the image operations in (C000,000F) and the previous teeth in a Primary
// Anatomic Structure Sequence. The earlier packed text in (C000,0005) is read
// as it is and turned into items before the next revision is recorded.
//
// The recording functions take the user, the change's OLE date-time (0:
// now) and an in/out revision item: a null item makes the call create one
// and hand it back, so several calls can share a revision.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "platform/ole_date_time.h"
#include "utility/teeth_selection.h"

constexpr uint32_t kImageOperationsTag = 0xC000000F;

struct tagKoDicomRevisionDescription {
    DATE modified = 0;
    CString user;
    // "(gggg:eeee) - Keyword", "Image Operation", "Teeth", or a legacy item's name.
    CString description;
    // 0xC000000F for image operations, 0 for keyword entries.
    uint32_t tag = 0;
    CString previousValue;
};
using CKoDicomRevisionArray = CArray<tagKoDicomRevisionDescription>;

BOOL RecordPreviousValue(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, uint32_t tag,
                         const char* previous, Ko::Dicom::Dataset& item);
BOOL RecordPreviousDate(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, uint32_t tag, DATE previous,
                        Ko::Dicom::Dataset& item);
BOOL RecordPreviousTeeth(const Ko::Dicom::Dataset& dataset, const char* user, DATE when,
                         const tagOSPTeethSelection& previous, Ko::Dicom::Dataset& item);
BOOL RecordElementChange(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, uint32_t tag,
                         const Ko::Dicom::Element& previous, Ko::Dicom::Dataset& item);
BOOL RecordRotation(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, double angle,
                    Ko::Dicom::Dataset& item);
BOOL RecordInvert(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, Ko::Dicom::Dataset& item);
BOOL RecordFlipVertical(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, Ko::Dicom::Dataset& item);
BOOL RecordFlipHorizontal(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, Ko::Dicom::Dataset& item);
BOOL RecordImageOperation(const Ko::Dicom::Dataset& dataset, const char* user, DATE when, const char* operation,
                          Ko::Dicom::Dataset& item);
// Every top-level difference of the present dataset from the old one,
// recorded in the present dataset.
BOOL RecordDatasetChangesInItem(const Ko::Dicom::Dataset& old, const Ko::Dicom::Dataset& present, const char* user,
                                DATE when, Ko::Dicom::Dataset& item);
BOOL RecordDatasetChanges(const Ko::Dicom::Dataset& old, const Ko::Dicom::Dataset& present, const char* user,
                          DATE when);

// The legacy text's entries; false when characters are left that form no
// "<<...>>" block. Bad blocks and items inside blocks are skipped.
BOOL ParseRevisionText(const char* text, CKoDicomRevisionArray& entries);
// Replaces (C000,0005) by revision items (one per date); true with nothing to do.
BOOL MigrateLegacyRevisions(const Ko::Dicom::Dataset& dataset);
BOOL CollectAllRevisions(const Ko::Dicom::Dataset& dataset, CKoDicomRevisionArray& entries);
BOOL CollectRevisionItem(const Ko::Dicom::Dataset& dataset, const Ko::Dicom::Dataset& item,
                         CKoDicomRevisionArray& entries);
// One "date - User(x) - what - OriginalValue(x)" line per entry, joined with
// the separator; the whole history for a null item.
CString FormatRevisionAudit(const Ko::Dicom::Dataset& dataset, const char* separator, const Ko::Dicom::Dataset& item);

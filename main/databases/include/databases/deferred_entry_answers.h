// The matches of one local query as answers whose datasets are made when a
// result list first reads them. All of them share the query's dataset
// builder, which they may use long after the query from any thread, so each
// use of it is taken in turn.
#pragma once

#include <memory>

#include "Ko/DicomDataset.h"
#include "databases/image_entry.h"
#include "databases/image_query_filter.h"
#include "databases/query_result_sink.h"

class CDeferredEntryAnswers {
public:
    CDeferredEntryAnswers();
    ~CDeferredEntryAnswers();
    CDeferredEntryAnswers(const CDeferredEntryAnswers&) = delete;
    CDeferredEntryAnswers& operator=(const CDeferredEntryAnswers&) = delete;

    // The entry's dataset now, as CImageEntryDatasetBuilder::Build makes it.
    Ko::Dicom::Dataset Build(const _KRMImageEntry& entry);
    // The entry as an answer; null when a list could not take it without its
    // dataset (it gives none, it holds a query level, or a UID of it is not
    // one the dataset would give back as it stands), so that the caller
    // hands over the dataset instead.
    std::shared_ptr<const IDeferredQueryAnswer> Defer(const _KRMImageEntry& entry);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

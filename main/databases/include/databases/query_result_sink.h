// Where query matches go: the local image database adds the records a query
// found, level by level, to a list the network client owns (its result
// tree). The databases only see this interface; the list above implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Ko/DicomDataset.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/afx.h"

// A match whose dataset is made only when it is first needed: a local query
// finds thousands of images, and a list that shows only their studies need
// not hold a dataset of each. Its UIDs are those its dataset holds.
class IDeferredQueryAnswer {
public:
    virtual ~IDeferredQueryAnswer() = default;

    virtual CString GetStudyUid() const = 0;
    virtual CString GetSeriesUid() const = 0;
    virtual CString GetSopInstanceUid() const = 0;
    // The three UIDs at once, as those give them, into texts the caller
    // keeps: a list looks up each of thousands of answers by its UIDs, and
    // texts used again from one answer to the next need no allocation each.
    virtual void ReadUids(CString& study, CString& series, CString& sop) const
    {
        study = GetStudyUid();
        series = GetSeriesUid();
        sop = GetSopInstanceUid();
    }
    // A new dataset of the match at every call, each the same.
    virtual Ko::Dicom::Dataset MakeDataset() const = 0;
    // Whether the datasets of this match and the other hold the same
    // elements at every one of the tags, told without making them; FALSE
    // when that cannot be told so. A study's images mostly share their
    // patient's and study's attributes, which a list merges at the study.
    virtual BOOL SameElementsAt(const IDeferredQueryAnswer& other, const uint32_t* tags, size_t count) const
    {
        (void)other;
        (void)tags;
        (void)count;
        return FALSE;
    }
    // A dataset of only the elements its dataset holds at the tags, each as
    // that one holds it, made without the others; null when that cannot be
    // told so, also when its dataset holds one of them in a sequence item
    // (a search that looks there too would find another). A list that reads
    // a few attributes of each of thousands of nodes need not make them all.
    virtual Ko::Dicom::Dataset MakeDatasetAt(const uint32_t* tags, size_t count) const
    {
        (void)tags;
        (void)count;
        return Ko::Dicom::Dataset(nullptr);
    }
    // As MakeDatasetAt, into a dataset given: each of the tags ends up as its
    // dataset holds it (absent where that one lacks it) and every other
    // element of `into` stays; FALSE, with nothing changed, when that cannot
    // be told so. A list that reads its rows tag by tag adds each one to
    // what it told before.
    virtual BOOL PutElementsAt(const Ko::Dicom::Dataset& into, const uint32_t* tags, size_t count) const
    {
        (void)into;
        (void)tags;
        (void)count;
        return FALSE;
    }
    // TRUE with the text GetDicomString reads of its dataset at the tag
    // and the element's VR, told without making the element; FALSE when that
    // cannot be told so. A list reads a few texts of each of thousands of
    // rows.
    virtual BOOL GetElementTextAt(uint32_t tag, BOOL allValues, const char* separator, CString& text,
                                  uint16_t& vr) const
    {
        (void)tag;
        (void)allValues;
        (void)separator;
        (void)text;
        (void)vr;
        return FALSE;
    }
    // Every value of the element of its dataset joined by the separator, as
    // GetDicomString reads it, without a dataset of its own where the match
    // can say.
    virtual CString GetElementText(uint32_t tag, const char* separator) const
    {
        return GetDicomString(MakeDataset(), tag, TRUE, separator);
    }
};

class IQueryResultSink {
public:
    virtual ~IQueryResultSink() = default;

    // Each takes the dataset at its level (the study entry is made when new,
    // the series and image below it when the dataset names them) and returns
    // FALSE for an empty dataset or one the list refuses. source is the
    // caller's flag for where the match came from, title its name and folder
    // the place it lies (a database folder, an AE title).
    virtual BOOL AddStudyQueryResult(const Ko::Dicom::Dataset& dataset, DWORD source, const char* title,
                                     const char* folder) = 0;
    virtual BOOL AddSeriesQueryResult(const char* studyUid, const Ko::Dicom::Dataset& dataset, DWORD source,
                                      const char* title, const char* folder) = 0;
    virtual BOOL AddImageQueryResult(const char* studyUid, const char* seriesUid, const Ko::Dicom::Dataset& dataset,
                                     DWORD source, const char* title, const char* folder) = 0;
    // As AddStudyQueryResult, for a dataset made for this one call that the
    // caller lets go of: the list may keep that very dataset as the node of
    // the image it names instead of a copy (a query that delivers thousands
    // of images spares as many copies). By default the answer is added as
    // any other.
    virtual BOOL TakeStudyQueryResult(Ko::Dicom::Dataset dataset, DWORD source, const char* title, const char* folder)
    {
        return AddStudyQueryResult(dataset, source, title, folder);
    }
    // As TakeStudyQueryResult with the answer's dataset; the list may keep
    // the answer and make the dataset of each node only when it is read. By
    // default the dataset is made at once.
    virtual BOOL TakeDeferredStudyQueryResult(std::shared_ptr<const IDeferredQueryAnswer> answer, DWORD source,
                                              const char* title, const char* folder)
    {
        return answer ? TakeStudyQueryResult(answer->MakeDataset(), source, title, folder) : FALSE;
    }
};

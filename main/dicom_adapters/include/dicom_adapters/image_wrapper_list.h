// CKoDicomImageWrapperList: the set of images a page, a capture, a retrieve,
// an import, a print job or an export carries. The list owns its wrappers
// (its destructor and DeleteAll delete them; Remove does not). SelectBySeries,
// CollectSelected and GroupByPatient fill second lists that only borrow the
// wrappers: their owner empties them (RemoveAll) before destroying them.
// MoveBySeries alone hands ownership over.
//
// Tag values are read as the first value; several values join with "; ".
// Texts compare ignoring case unless told otherwise. A wrapper with no
// dataset reads as empty values. A list is used on one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "dicom_adapters/image_wrapper.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "platform/ole_date_time.h"
#include "utility/status_model.h"

// One decoded frame with its wrapper; borrows both.
struct _KoDicomImageWrapperImageConGlob {
    CKoDicomImageWrapperIObject* frame = nullptr;
    CKoDicomImageWrapper* wrapper = nullptr;
};

class CKoDicomImageWrapperList;
using CKoDicomImageWrapperListArray = CArray<CKoDicomImageWrapperList*>;
using CKoDicomImageWrapperFrameArray = CArray<_KoDicomImageWrapperImageConGlob>;

// Sort kinds: 1 ascending and 2 descending by study date-time, image
// date-time, Instance Number; 3 and 4 the same with images of same-teeth
// series the other way round; 5 study UID, series UID (case-sensitive), then
// Instance Number. Any other kind leaves the order alone. The sort is stable.
enum WrapperSortKind : int {
    WrapperSortNone = 0,
    WrapperSortAscending = 1,
    WrapperSortDescending = 2,
    WrapperSortAscendingTeethReversed = 3,
    WrapperSortDescendingTeethReversed = 4,
    WrapperSortStudySeries = 5,
};

class CKoDicomImageWrapperList {
public:
    CKoDicomImageWrapperList() = default;
    CKoDicomImageWrapperList(const CKoDicomImageWrapperList&) = delete;
    CKoDicomImageWrapperList& operator=(const CKoDicomImageWrapperList&) = delete;
    ~CKoDicomImageWrapperList();

    INT_PTR GetCount() const { return m_wrappers.GetSize(); }
    CKoDicomImageWrapper* GetAt(INT_PTR index) const;
    CKoDicomImageWrapper* operator[](INT_PTR index) const { return GetAt(index); }

    // Membership and lifetime. Index arguments at or above the count are ignored.
    void Add(CKoDicomImageWrapper* wrapper);
    BOOL Contains(const CKoDicomImageWrapper* wrapper) const;
    // Takes the pointer out without deleting the wrapper.
    void Remove(const CKoDicomImageWrapper* wrapper);
    // Takes every pointer out without deleting (for borrowing lists).
    void RemoveAll() { m_wrappers.RemoveAll(); }
    void DeleteAt(INT_PTR index);
    void Delete(const CKoDicomImageWrapper* wrapper);
    void DeleteAll();
    // Null with OSPLastError when the file is missing or cannot be read.
    CKoDicomImageWrapper* AddFromFile(const char* path);
    // Shares the dataset.
    CKoDicomImageWrapper* AddDataset(const Ko::Dicom::Dataset& dataset);
    BOOL AddDatasets(const std::vector<Ko::Dicom::Dataset>& datasets, BOOL clone, bool selectedValue,
                     bool retrievedValue);
    // Moves the other list's pointers here unless present; the other ends empty.
    void AppendUnique(CKoDicomImageWrapperList& other);
    BOOL HasMultiple() const { return GetCount() > 1; }

    // Lookup: the first match in index order, or null.
    CKoDicomImageWrapper* FindByFrameId(uint64_t frameId) const;
    CKoDicomImageWrapper* FindByImage(const COIPImage* image) const;
    CKoDicomImageWrapper* FindByFrame(const CKoDicomImageWrapperIObject* frame) const;
    CKoDicomImageWrapper* FindBySopInstanceUid(const char* uid) const;
    CKoDicomImageWrapper* GetFirstSelectedWrapper() const;
    INT_PTR GetFirstSelected() const;

    // Selection.
    void ClearSelection();
    void SelectAll();
    void Select(INT_PTR index, bool value, BOOL clearOthers);
    void SelectWrapper(const CKoDicomImageWrapper* wrapper, bool value, BOOL clearOthers);
    void SyncFrameSelection();
    void SelectSeries(const char* seriesUid, bool value, BOOL clearOthers);
    void SelectStudy(const char* studyUid, bool value, BOOL clearOthers);
    // The index selected afterwards; hidden (not primary or secondary, or
    // ghosted) and retaken images are skipped unless included.
    INT_PTR SelectPrevious(BOOL includeAll, BOOL includeRetaken);
    INT_PTR SelectNext(BOOL includeAll, BOOL includeRetaken);

    // Values over the set: the first wrapper that yields one wins.
    CString GetFirstValue(uint32_t tag) const;
    DATE GetFirstDateTime(uint32_t dateTag, uint32_t timeTag) const;
    DATE GetStudyDateTime(const char* studyUid) const;
    CString GetFirstPatientAge() const;
    CString GetFirstSpecies() const;
    CString GetFirstBreed() const;
    CKoDicomImageWrapper* FindEarliestStudy() const;
    CKoDicomImageWrapper* FindEarliestSeries() const;
    int64_t GetNextSeriesNumber(const char* studyUid) const;
    int64_t GetSeriesNumberFor(const char* studyUid, const char* seriesUid, BOOL fallback) const;
    int64_t GetNextInstanceNumber(const char* seriesUid) const;
    void GetStudyUids(CStringArray& uids) const;
    void GetSeriesUids(CStringArray& uids, const char* studyUid) const;
    void GetSopInstanceUids(CStringArray& uids) const;
    void GetStudyModalities(const char* studyUid, CStringArray& modalities) const;
    INT_PTR CountHidden() const;
    INT_PTR CountRetaken() const;
    BOOL AllGrayscale() const { return Grayscale(TRUE); }
    BOOL AnyGrayscale() const { return Grayscale(FALSE); }
    BOOL Grayscale(BOOL all) const;
    BOOL IsAnyModified() const;
    BOOL AllHaveTeeth() const;
    BOOL HasRetakeOf(const char* sopInstanceUid) const;

    // Patients and studies.
    BOOL HasMultiplePatients(BOOL strict) const;
    // Appends new borrowing lists to the groups.
    void GroupByPatient(CKoDicomImageWrapperListArray& groups, BOOL strict) const;
    BOOL HasMultipleStudies() const;
    BOOL HasMultipleSeries() const;
    BOOL StudySharedByPatients(BOOL strict) const;
    void SeparateSharedStudies(BOOL strict);

    // Subsets and changes.
    void SelectBySeries(CKoDicomImageWrapperList& out, const char* studyUid, const char* seriesUid,
                        int sortKind) const;
    INT_PTR MoveBySeries(const char* studyUid, const char* seriesUid, CKoDicomImageWrapperList& out,
                         int sortKind);
    INT_PTR CollectSelected(CKoDicomImageWrapperList* out, BOOL skipCt, int sortKind,
                            OSPPositionCallback progress);
    INT_PTR LoadAllImages(CKoDicomImageWrapperFrameArray* frames, int sortKind, OSPPositionCallback progress);
    void Sort(int sortKind);
    static void SortFrames(CKoDicomImageWrapperFrameArray& frames, int sortKind);
    void SetMarksAll(uint64_t value);
    void AddMarksForStudy(const char* studyUid, uint64_t value);
    void SetSourceWhereEmpty(const char* sourceName, const char* sourceDetail);
    void SetSameTeethSeriesAll(bool value);
    void ClearSameTeethSeries() { SetSameTeethSeriesAll(false); }
    void MarkSameTeethSeries();
    BOOL NormaliseAnatomicCodes(BOOL markModified);
    // Splits a series whose images have different modalities: every image
    // but intraoral ones goes to the series UID with the modality's suffix
    // (PX .1, DX .2, XC .3, CT .4, CR .5, MR .6, OT .7, others .8), or to a
    // new UID when that would pass 64 characters (one per suffix and call).
    void RenameSeriesByModality(const char* seriesUid, BOOL onlyModified);
    BOOL RenameMixedModalitySeries(BOOL onlyModified);

private:
    INT_PTR Step(int direction, BOOL includeAll, BOOL includeRetaken);
    CKoDicomImageWrapper* FindEarliest(uint32_t dateTag, uint32_t timeTag) const;

    CArray<CKoDicomImageWrapper*> m_wrappers;
};

// Position of the first occurrence, -1 when absent or for a null list.
INT_PTR IndexOf(const CKoDicomImageWrapperList* list, const CKoDicomImageWrapper* wrapper);
void GetSeriesUids(const CKoDicomImageWrapperList& list, CStringArray& uids, const char* studyUid);

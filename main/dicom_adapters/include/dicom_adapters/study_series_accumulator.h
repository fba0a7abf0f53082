// CKoDicomStudySeriesImageAccumulator: image entries grouped by study,
// series and SOP instance UID in the order they were added, with a hash index
// over the study UIDs. UIDs compare ignoring case (the index hashes the
// upper-case form, so UIDs differing only in case meet in one bucket). The
// entries do not own their payloads.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/collections.h"
#include "utility/hash_table.h"

struct CKoDicomStudySeriesImageAccumulatorIMAGE {
    CString sopInstanceUid;
    void* payload = nullptr;
    int32_t value1 = 0;
    int32_t value2 = 0;
    CString text;
};

class CKoDicomStudySeriesImageAccumulatorSERIES {
public:
    CKoDicomStudySeriesImageAccumulatorSERIES() = default;
    CKoDicomStudySeriesImageAccumulatorSERIES(const CKoDicomStudySeriesImageAccumulatorSERIES&) = delete;
    CKoDicomStudySeriesImageAccumulatorSERIES& operator=(const CKoDicomStudySeriesImageAccumulatorSERIES&) = delete;
    ~CKoDicomStudySeriesImageAccumulatorSERIES();
    CKoDicomStudySeriesImageAccumulatorIMAGE* FindImage(const char* sopInstanceUid) const;

    CString seriesUid;
    CArray<CKoDicomStudySeriesImageAccumulatorIMAGE*> images;
};

class CKoDicomStudySeriesImageAccumulatorSTUDY {
public:
    CKoDicomStudySeriesImageAccumulatorSTUDY() = default;
    CKoDicomStudySeriesImageAccumulatorSTUDY(const CKoDicomStudySeriesImageAccumulatorSTUDY&) = delete;
    CKoDicomStudySeriesImageAccumulatorSTUDY& operator=(const CKoDicomStudySeriesImageAccumulatorSTUDY&) = delete;
    ~CKoDicomStudySeriesImageAccumulatorSTUDY();
    CKoDicomStudySeriesImageAccumulatorSERIES* FindSeries(const char* seriesUid) const;

    CString studyUid;
    CArray<CKoDicomStudySeriesImageAccumulatorSERIES*> series;
};

class CKoDicomStudySeriesImageAccumulator {
public:
    CKoDicomStudySeriesImageAccumulator() = default;
    CKoDicomStudySeriesImageAccumulator(const CKoDicomStudySeriesImageAccumulator&) = delete;
    CKoDicomStudySeriesImageAccumulator& operator=(const CKoDicomStudySeriesImageAccumulator&) = delete;
    ~CKoDicomStudySeriesImageAccumulator();

    // An image UID already in that series is ignored (the first entry stays).
    void AddImage(const char* studyUid, const char* seriesUid, const char* sopInstanceUid, void* payload,
                  int32_t value1, int32_t value2, const char* text);
    CKoDicomStudySeriesImageAccumulatorSTUDY* FindStudy(const char* studyUid, INT_PTR* position = nullptr) const;
    void RemoveAll();

    CArray<CKoDicomStudySeriesImageAccumulatorSTUDY*> studies;

private:
    COTPHashTable m_index;
};

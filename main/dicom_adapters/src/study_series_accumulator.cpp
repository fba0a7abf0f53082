/*
 * Groups images into a tree of studies, series and images, adding a level the first time its UID
 * turns up and keeping the first image stored for a SOP instance. Studies are reached through a
 * hash index that maps an upper-cased UID to a position in the studies array, while series and
 * images are found by linear scan. The tree owns its nodes by raw pointer, so deleting a study
 * takes its series and their images with it.
 */
#include "dicom_adapters/study_series_accumulator.h"

namespace {

// Upper-cased because SameUid ignores case: UIDs that compare equal must give the same key, or
// FindStudy would look in the wrong bucket. Null and empty also share a key.
CString IndexKey(const char* uid)
{
    CString key(uid ? uid : "");
    key.MakeUpper();
    return key;
}

bool SameUid(const CString& a, const char* b) { return a.CompareNoCase(b ? b : "") == 0; }

}  // namespace

CKoDicomStudySeriesImageAccumulatorSERIES::~CKoDicomStudySeriesImageAccumulatorSERIES()
{
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        delete images[i];
}

CKoDicomStudySeriesImageAccumulatorIMAGE* CKoDicomStudySeriesImageAccumulatorSERIES::FindImage(
    const char* sopInstanceUid) const
{
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        if (SameUid(images[i]->sopInstanceUid, sopInstanceUid))
            return images[i];
    return nullptr;
}

CKoDicomStudySeriesImageAccumulatorSTUDY::~CKoDicomStudySeriesImageAccumulatorSTUDY()
{
    for (INT_PTR i = 0; i < series.GetSize(); ++i)
        delete series[i];
}

CKoDicomStudySeriesImageAccumulatorSERIES* CKoDicomStudySeriesImageAccumulatorSTUDY::FindSeries(
    const char* seriesUid) const
{
    for (INT_PTR i = 0; i < series.GetSize(); ++i)
        if (SameUid(series[i]->seriesUid, seriesUid))
            return series[i];
    return nullptr;
}

CKoDicomStudySeriesImageAccumulator::~CKoDicomStudySeriesImageAccumulator() { RemoveAll(); }

CKoDicomStudySeriesImageAccumulatorSTUDY* CKoDicomStudySeriesImageAccumulator::FindStudy(const char* studyUid,
                                                                                        INT_PTR* position) const
{
    const COTPHashTable::Bucket& bucket = m_index.GetBucket(IndexKey(studyUid));
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        const INT_PTR at = static_cast<INT_PTR>(bucket.GetAt(i));
        // Different UIDs can share a bucket, so the stored UID is compared as well; the range
        // check comes first to keep the array access within bounds.
        if (at < studies.GetSize() && SameUid(studies[at]->studyUid, studyUid)) {
            if (position)
                *position = at;
            return studies[at];
        }
    }
    return nullptr;
}

void CKoDicomStudySeriesImageAccumulator::AddImage(const char* studyUid, const char* seriesUid,
                                                   const char* sopInstanceUid, void* payload, int32_t value1,
                                                   int32_t value2, const char* text)
{
    CKoDicomStudySeriesImageAccumulatorSTUDY* study = FindStudy(studyUid);
    if (!study) {
        study = new CKoDicomStudySeriesImageAccumulatorSTUDY;
        study->studyUid = studyUid ? studyUid : "";
        const INT_PTR at = studies.Add(study);
        // The index stores the position Add returned, so studies must keep their order for as long
        // as the index lives.
        m_index.Add(IndexKey(studyUid), static_cast<DWORD>(at));
    }
    CKoDicomStudySeriesImageAccumulatorSERIES* series = study->FindSeries(seriesUid);
    if (!series) {
        series = new CKoDicomStudySeriesImageAccumulatorSERIES;
        series->seriesUid = seriesUid ? seriesUid : "";
        study->series.Add(series);
    }
    // A repeated SOP instance keeps the first entry's payload, values and text; the new ones are
    // dropped.
    if (series->FindImage(sopInstanceUid))
        return;
    auto* image = new CKoDicomStudySeriesImageAccumulatorIMAGE;
    image->sopInstanceUid = sopInstanceUid ? sopInstanceUid : "";
    image->payload = payload;
    image->value1 = value1;
    image->value2 = value2;
    image->text = text ? text : "";
    series->images.Add(image);
}

void CKoDicomStudySeriesImageAccumulator::RemoveAll()
{
    m_index.RemoveAll();
    for (INT_PTR i = 0; i < studies.GetSize(); ++i)
        delete studies[i];
    studies.RemoveAll();
}

#include "capture/filter_base_object.h"

#include "imaging/image.h"
#include "imaging/image16.h"
#include "utility/buffered_file.h"

namespace {

bool IsEmpty(const char* text) { return !text || !*text; }

}  // namespace

BOOL CFilterBaseObject::Read(COSPBufferedFile* file, DWORD version)
{
    if (!file || !file->Read(m_conditionText))
        return FALSE;
    if (version > 2 && (!file->Read(m_includeList) || !file->Read(m_excludeList)))
        return FALSE;
    return ReadParameters(*file);
}

BOOL CFilterBaseObject::Write(COSPBufferedFile* file) const
{
    if (!file || !file->Write(m_conditionText.GetString()) || !file->Write(m_includeList.GetString()) ||
        !file->Write(m_excludeList.GetString()))
        return FALSE;
    return WriteParameters(*file);
}

BOOL CFilterBaseObject::MatchesConditionText(const char* text) const
{
    if (m_conditionText.IsEmpty() || IsEmpty(text))
        return TRUE;
    return m_conditionText.CompareNoCase(text) == 0;
}

BOOL CFilterBaseObject::MatchesConditionLists(const char* text) const
{
    if (IsEmpty(text))
        return TRUE;
    CString subject(text);
    subject.MakeUpper();
    if (!m_includeList.IsEmpty()) {
        CString list(m_includeList);
        list.MakeUpper();
        return list.Find(subject) >= 0;
    }
    if (!m_excludeList.IsEmpty()) {
        CString list(m_excludeList);
        list.MakeUpper();
        return list.Find(subject) < 0;
    }
    return TRUE;
}

BOOL CFilterBaseObject::Applies(const char* firstSubject, const char* secondSubject) const
{
    return MatchesConditionText(firstSubject) && MatchesConditionLists(secondSubject);
}

void CFilterBaseObject::Apply16Bit(COIPImage16Bit*& image, const char* firstSubject, const char* secondSubject,
                                   OSPPositionCallback progress)
{
    if (!image || !image->IsValid() || !Applies(firstSubject, secondSubject))
        return;
    if (progress)
        progress(0.0);
    if (COIPImage16Bit* result = Run16(image, progress)) {
        delete image;
        image = result;
    }
}

COIPImage* CFilterBaseObject::ResultFor(const COIPImage* image, const char* firstSubject, const char* secondSubject,
                                        OSPPositionCallback progress) const
{
    if (!image || !Applies(firstSubject, secondSubject))
        return nullptr;
    if (progress)
        progress(0.0);
    return Run(image, progress);
}

void CFilterBaseObject::Apply(COIPImage*& image, const char* firstSubject, const char* secondSubject,
                              OSPPositionCallback progress)
{
    if (COIPImage* result = ResultFor(image, firstSubject, secondSubject, progress)) {
        delete image;
        image = result;
    }
}

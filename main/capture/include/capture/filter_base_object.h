// CFilterBaseObject: one parameterised enhancement operation in a filter
// chain. It stores itself as a filter record (its conditions, then the
// parameters of its kind), describes itself, decides by two conditions
// whether it applies, and replaces the image held by its caller with the
// operation's result. The operations themselves are the image library's.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;
class COIPImage16Bit;
class COSPBufferedFile;

class CFilterBaseObject {
public:
    explicit CFilterBaseObject(int32_t typeId) : m_typeId(typeId) {}
    CFilterBaseObject(const CFilterBaseObject&) = delete;
    CFilterBaseObject& operator=(const CFilterBaseObject&) = delete;
    // Chains delete their filters through this type.
    virtual ~CFilterBaseObject() = default;

    // The conditions (the include and exclude lists only from version 3),
    // then the kind's parameters. FALSE for a null file or a short record.
    virtual BOOL Read(COSPBufferedFile* file, DWORD version);
    // Always all three conditions, then the parameters.
    virtual BOOL Write(COSPBufferedFile* file) const;
    // The holder's image is replaced only when the operation gives a new one.
    virtual void Apply16Bit(COIPImage16Bit*& image, const char* firstSubject, const char* secondSubject,
                            OSPPositionCallback progress);
    virtual void Apply(COIPImage*& image, const char* firstSubject, const char* secondSubject,
                       OSPPositionCallback progress);
    // What Apply would put in the holder, from a picture left as it is: the
    // operation's new image, or null when the filter does not apply to the
    // subjects or the operation gives none (a chain's first filter then needs
    // no copy of the picture to work on).
    COIPImage* ResultFor(const COIPImage* image, const char* firstSubject, const char* secondSubject,
                         OSPPositionCallback progress) const;
    // Both translated; the parameter text is empty for kinds without parameters.
    virtual void Describe(CString& name, CString& parameters) const = 0;
    virtual BOOL MatchesConditionText(const char* text) const;
    virtual BOOL MatchesConditionLists(const char* text) const;
    // Same kind and parameters; the conditions are not copied.
    virtual CFilterBaseObject* Clone() const = 0;

    int32_t GetTypeId() const { return m_typeId; }

    CString m_conditionText;
    CString m_includeList;
    CString m_excludeList;

protected:
    virtual BOOL ReadParameters(COSPBufferedFile& file) = 0;
    virtual BOOL WriteParameters(COSPBufferedFile& file) const = 0;
    // The kind's image-library operation; null when it fails or Esc stops it.
    virtual COIPImage* Run(const COIPImage* image, OSPPositionCallback progress) const = 0;
    virtual COIPImage16Bit* Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const = 0;

private:
    BOOL Applies(const char* firstSubject, const char* secondSubject) const;

    const int32_t m_typeId;
};

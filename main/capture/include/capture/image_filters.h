// CImageFilters: a named, ordered chain of enhancement filters with its
// 64-bit key, and its filter-set record. The automatic enhancements and the
// rules keep chains; every display reaches one through ApplyToCopy.
#pragma once

#include <cstdint>

#include "capture/filter_base_object.h"
#include "platform/afx.h"

class CImageFilters : public CArray<CFilterBaseObject*, CFilterBaseObject*> {
public:
    static constexpr DWORD kSignature = 0x34568973u;
    static constexpr DWORD kVersion = 4;

    CImageFilters();
    ~CImageFilters();
    CImageFilters(const CImageFilters&) = delete;
    // Name and key copied, filters cloned (their conditions are not).
    CImageFilters& operator=(const CImageFilters& other);

    // Replaces the chain from a filter set; see the file format in the
    // implementation. The chain may hold the default set, nothing, or the
    // filters read before a failure.
    BOOL Read(COSPBufferedFile* file);
    BOOL Write(COSPBufferedFile* file) const;

    // The index of the new filter, -1 for an unknown kind.
    int AddFilter(int32_t typeId);
    void RemoveFilter(INT_PTR index);
    void RemoveAllFilters();
    // "Fast Noise Removal" with one fast noise removal filter.
    void ResetToDefault();
    INT_PTR MoveFilterUp(INT_PTR index);
    INT_PTR MoveFilterDown(INT_PTR index);
    // Takes the filter out and puts it at `to` of what is left (past the
    // end: last); the filter's new index.
    INT_PTR MoveFilter(INT_PTR from, INT_PTR to);

    void Apply(COIPImage*& image, const char* firstSubject, const char* secondSubject,
               OSPPositionCallback progress);
    // A copy with the chain applied; the image itself never changes.
    COIPImage* ApplyToCopy(const COIPImage* image, const char* firstSubject, const char* secondSubject,
                           OSPPositionCallback progress);
    // The same over a 16-bit grey image.
    void Apply16Bit(COIPImage16Bit*& image, const char* firstSubject, const char* secondSubject,
                    OSPPositionCallback progress);
    CString GetDescription(const char* separator) const;
    // The name's last seven bytes above the filter count's low byte.
    uint64_t DeriveIdentifier() const;

    CString m_name;
    uint64_t m_identifier = 0;

private:
    void AppendDefaultSet();
};

// A new filter of the kind (1..25) with default parameters; null otherwise.
CFilterBaseObject* CreateEnhancementFilter(int32_t typeId);
// The same, reading its record (after the type id) from the file; null for
// an unknown kind or a record that cannot be read.
CFilterBaseObject* CreateEnhancementFilterFromFile(int32_t typeId, COSPBufferedFile* file, DWORD version);

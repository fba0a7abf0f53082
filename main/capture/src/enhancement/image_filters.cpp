// The filter-set record, little-endian, texts as a 32-bit length and bytes:
//   signature 0x34568973, version (4 written), name, identifier (8 bytes),
//   filter count, then per filter its type id, condition text, include and
//   exclude lists (from version 3) and the kind's parameters.
// Versions 0 and 1 have no identifier and version 2 no lists; a record
// without the signature starts at the count and its filters are version 2's.
#include "capture/image_filters.h"

#include <memory>
#include <utility>

#include "capture/enhancement_filters.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "platform/ui/cursor.h"
#include "utility/buffered_file.h"
#include "utility/translator.h"

namespace {

// The next key to hand out, shared by all sets in the process. Zero means that no set has been
// made yet.
uint64_t theNextIdentifier = 0;

}  // namespace

CFilterBaseObject* CreateEnhancementFilter(int32_t typeId) { return CEnhancementFilter::Create(typeId); }

CFilterBaseObject* CreateEnhancementFilterFromFile(int32_t typeId, COSPBufferedFile* file, DWORD version)
{
    return CEnhancementFilter::CreateFromFile(typeId, file, version);
}

CImageFilters::CImageFilters()
{
    // Run-dependent, so keys made in different runs seldom meet; unique in a run.
    if (theNextIdentifier == 0) {
        // The low 32 bits of the address go into both halves: 0x00A01230 gives 0x00A0123000A01230.
        // Later sets count up from there. Zero is avoided because it marks the counter as
        // unseeded, and Read uses it for a key still to be derived.
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
        theNextIdentifier = (static_cast<uint64_t>(address) << 32) | address;
        if (theNextIdentifier == 0)
            theNextIdentifier = 1;
    }
    m_identifier = theNextIdentifier++;
}

CImageFilters::~CImageFilters() { RemoveAllFilters(); }

// Makes a deep copy: each set deletes its own filters, so sharing pointers would free them twice.
// The identifier is copied too, so the copy answers to the same key. Without the self-assignment
// test the filters would be deleted before they could be cloned.
CImageFilters& CImageFilters::operator=(const CImageFilters& other)
{
    if (this == &other)
        return *this;
    RemoveAllFilters();
    m_name = other.m_name;
    m_identifier = other.m_identifier;
    for (INT_PTR i = 0; i < other.GetSize(); ++i)
        Add(other[i]->Clone());
    return *this;
}

// Adds to what is already there, so callers empty the set first. The identifier is left alone.
void CImageFilters::AppendDefaultSet()
{
    m_name = OSPTranslate("Fast Noise Removal");
    Add(new CFilter_NoiseRemovalFast);
}

void CImageFilters::ResetToDefault()
{
    RemoveAllFilters();
    AppendDefaultSet();
}

// Replaces the content with a record from the file. An unreadable header or count leaves the
// default set and returns FALSE. A count of zero also returns FALSE, with no filters. A failure at
// a later type id returns FALSE and keeps the filters read so far.
BOOL CImageFilters::Read(COSPBufferedFile* file)
{
    if (!file || !file->IsOpenForReading())
        return FALSE;
    RemoveAllFilters();

    const int start = file->GetPosition();
    DWORD first = 0;
    const BOOL peeked = file->Read(first);
    // Goes back to the start, because the first four bytes may be the signature or, in a record
    // without one, the filter count.
    file->Seek(start);
    if (!peeked) {
        AppendDefaultSet();
        return FALSE;
    }

    DWORD version = 2;
    if (first == kSignature) {
        DWORD signature = 0;
        if (!file->Read(signature) || !file->Read(version) || signature != kSignature || version > kVersion ||
            !file->Read(m_name)) {
            AppendDefaultSet();
            return FALSE;
        }
        if (version >= 2) {
            // The stored identifier is read only to move past its eight bytes. The zero set below
            // asks for a derived key once the filters are in, as the filter count is part of that
            // key.
            ULONGLONG written = 0;
            if (!file->Read(written))
                return FALSE;
            // Keys of stored sets follow from their name and size.
            m_identifier = 0;
        }
    }

    DWORD count = 0;
    if (!file->Read(count)) {
        AppendDefaultSet();
        return FALSE;
    }
    if (count == 0)
        return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        int32_t typeId = 0;
        if (!file->Read(typeId))
            return FALSE;
        if (CFilterBaseObject* filter = CreateEnhancementFilterFromFile(typeId, file, version))
            Add(filter);
    }
    if (m_identifier == 0)
        m_identifier = DeriveIdentifier();
    return TRUE;
}

// The order of the fields must match Read. A failure partway leaves an incomplete record in the
// file.
BOOL CImageFilters::Write(COSPBufferedFile* file) const
{
    if (!file || !file->IsOpenForWriting())
        return FALSE;
    if (!file->Write(kSignature) || !file->Write(kVersion) || !file->Write(m_name.GetString()) ||
        !file->Write(static_cast<ULONGLONG>(m_identifier)) || !file->Write(static_cast<DWORD>(GetSize())))
        return FALSE;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CFilterBaseObject* filter = GetAt(i);
        if (!file->Write(filter->GetTypeId()) || !filter->Write(file))
            return FALSE;
    }
    return TRUE;
}

// Returns the index of the new filter, or -1 when the type id gives no filter.
int CImageFilters::AddFilter(int32_t typeId)
{
    CFilterBaseObject* filter = CreateEnhancementFilter(typeId);
    if (!filter)
        return -1;
    return static_cast<int>(Add(filter));
}

void CImageFilters::RemoveFilter(INT_PTR index)
{
    if (index < 0 || index >= GetSize())
        return;
    // The array holds bare pointers, so the filter is deleted here before its slot is removed.
    delete GetAt(index);
    RemoveAt(index);
}

void CImageFilters::RemoveAllFilters()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

// Swaps the filter with the one before it and returns its new index; when it cannot move, the
// index comes back unchanged. The cast to size_t turns a negative index into a huge number, so the
// test against count rejects it too.
INT_PTR CImageFilters::MoveFilterUp(INT_PTR index)
{
    const auto at = static_cast<size_t>(index);
    const auto count = static_cast<size_t>(GetSize());
    if (count <= 1 || at >= count || at == 0)
        return index;
    CFilterBaseObject* moved = GetAt(index);
    SetAt(index, GetAt(index - 1));
    SetAt(index - 1, moved);
    return index - 1;
}

// The to argument counts positions after the filter has been taken out: moving 0 to 2 in A B C D
// leaves B C D and gives B C A D. A position out of range means the end. Returns the final
// position.
INT_PTR CImageFilters::MoveFilter(INT_PTR from, INT_PTR to)
{
    if (from < 0 || from >= GetSize())
        return from;
    CFilterBaseObject* moved = GetAt(from);
    RemoveAt(from);
    if (to < 0 || to > GetSize())
        to = GetSize();
    InsertAt(to, moved);
    return to;
}

INT_PTR CImageFilters::MoveFilterDown(INT_PTR index)
{
    const auto at = static_cast<size_t>(index);
    const auto count = static_cast<size_t>(GetSize());
    // The count is tested first, as count - 1 would wrap around for an empty set.
    if (count <= 1 || at >= count - 1)
        return index;
    CFilterBaseObject* moved = GetAt(index);
    SetAt(index, GetAt(index + 1));
    SetAt(index + 1, moved);
    return index + 1;
}

void CImageFilters::Apply(COIPImage*& image, const char* firstSubject, const char* secondSubject,
                          OSPPositionCallback progress)
{
    if (!image)
        return;
    CWaitCursor wait;
    const INT_PTR count = GetSize();
    // The filters run in list order on the same pointer reference, so each one starts from what
    // the one before left in image.
    for (INT_PTR i = 0; i < count; ++i)
        GetAt(i)->Apply(image, firstSubject, secondSubject, progress);
}

void CImageFilters::Apply16Bit(COIPImage16Bit*& image, const char* firstSubject, const char* secondSubject,
                               OSPPositionCallback progress)
{
    if (!image)
        return;
    CWaitCursor wait;
    const INT_PTR count = GetSize();
    for (INT_PTR i = 0; i < count; ++i)
        GetAt(i)->Apply16Bit(image, firstSubject, secondSubject, progress);
}

// Leaves the caller's image untouched and returns a new one that the caller owns, or null for a
// null image.
COIPImage* CImageFilters::ApplyToCopy(const COIPImage* image, const char* firstSubject, const char* secondSubject,
                                      OSPPositionCallback progress)
{
    if (!image)
        return nullptr;
    // Each filter works from the last result, the first from the caller's
    // picture itself: every operation makes a new image, so a copy is made
    // only when no filter gave one.
    CWaitCursor wait;
    std::unique_ptr<COIPImage> result;
    const INT_PTR count = GetSize();
    for (INT_PTR i = 0; i < count; ++i)
        if (COIPImage* next = GetAt(i)->ResultFor(result ? result.get() : image, firstSubject, secondSubject, progress))
            result.reset(next);
    return result ? result.release() : image->Clone(TRUE);
}

// Joins the filter names in order; the parameters are asked for but not used. A null separator
// joins the names directly.
CString CImageFilters::GetDescription(const char* separator) const
{
    CString description;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        CString name, parameters;
        GetAt(i)->Describe(name, parameters);
        if (!description.IsEmpty())
            description += separator ? separator : "";
        description += name;
    }
    if (description.IsEmpty())
        description = OSPTranslate("<Empty Filter>");
    return description;
}

// Shifts in the name byte by byte, then the low byte of the filter count: "AB" with 3 filters
// gives 0x414203. Only 64 bits are kept, so in a longer name the last seven bytes decide. The
// unsigned cast keeps bytes above 0x7F from spreading their sign into the higher bits.
uint64_t CImageFilters::DeriveIdentifier() const
{
    uint64_t value = 0;
    const char* name = m_name.GetString();
    for (int i = 0; i < m_name.GetLength(); ++i)
        value = (value << 8) | static_cast<unsigned char>(name[i]);
    return (value << 8) | (static_cast<uint64_t>(GetSize()) & 0xFF);
}

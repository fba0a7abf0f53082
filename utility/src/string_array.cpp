#include "utility/string_array.h"

#include <cstring>
#include <utility>

namespace {

int CompareTexts(const char* a, const char* b, BOOL caseSensitive)
{
    // Read in place: a search compares its text with each item of a list,
    // which need not be copied into a CString for it.
    return CString::CompareTexts(a, b, !caseSensitive);
}

// Hoare's partition with the element at lo as pivot. after(x, pivot) and
// before(x, pivot) give the order of the sort.
template <class T, class After, class Before>
INT_PTR Partition(std::vector<T>& items, INT_PTR lo, INT_PTR hi, After after, Before before)
{
    const T pivot = items[static_cast<size_t>(lo)];
    INT_PTR i = lo - 1;
    INT_PTR j = hi + 1;
    for (;;) {
        do
            --j;
        while (after(items[static_cast<size_t>(j)], pivot));
        do
            ++i;
        while (before(items[static_cast<size_t>(i)], pivot));
        if (i >= j)
            return j;
        std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
    }
}

// Sorts the smaller part by recursion and the larger in the loop, so that
// presorted or reversed input cannot exhaust the stack; the parts are
// disjoint, so the order of work does not change the result.
template <class T, class After, class Before>
void QuickSort(std::vector<T>& items, INT_PTR lo, INT_PTR hi, After after, Before before)
{
    while (lo < hi) {
        const INT_PTR p = Partition(items, lo, hi, after, before);
        if (p - lo < hi - p) {
            QuickSort(items, lo, p, after, before);
            lo = p + 1;
        } else {
            QuickSort(items, p + 1, hi, after, before);
            hi = p;
        }
    }
}

template <class T, class After, class Before>
void SortAll(std::vector<T>& items, After after, Before before)
{
    QuickSort(items, 0, static_cast<INT_PTR>(items.size()) - 1, after, before);
}

}  // namespace

int OSPFindString(const char* text, const CStringArray& array, BOOL caseSensitive, int start)
{
    if (start < 0)
        start = 0;
    for (INT_PTR i = start; i < array.GetSize(); ++i) {
        if (CompareTexts(array[i], text, caseSensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int OSPAddUniqueString(const char* text, CStringArray& array, BOOL caseSensitive)
{
    const int found = OSPFindString(text, array, caseSensitive, 0);
    if (found >= 0)
        return found;
    array.Add(text ? text : "");
    return -1;
}

void OSPAddUniqueStrings(const CStringArray& source, CStringArray& target, BOOL caseSensitive)
{
    // Indexed copy first: source and target may be the same array.
    const CStringArray items = source;
    for (const CString& text : items)
        OSPAddUniqueString(text, target, caseSensitive);
}

void OSPCopyStringArray(const CStringArray& source, CStringArray& target, BOOL clearFirst)
{
    const CStringArray items = source;
    if (clearFirst)
        target.RemoveAll();
    for (const CString& text : items)
        target.Add(text);
}

void OSPRemoveString(CStringArray& array, const char* text, BOOL caseSensitive)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i) {
        if (CompareTexts(array[i], text, caseSensitive) == 0)
            array.RemoveAt(i);
    }
}

void OSPRemoveDuplicateStrings(CStringArray& array, BOOL caseSensitive)
{
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        for (INT_PTR j = array.GetSize() - 1; j > i; --j) {
            if (CompareTexts(array[j], array[i], caseSensitive) == 0)
                array.RemoveAt(j);
        }
    }
}

void OSPMakeUpperStringArray(CStringArray& array)
{
    for (CString& text : array)
        text.MakeUpper();
}

int OSPFindPointer(const void* pointer, const CPtrArray& array, int start)
{
    if (start < 0)
        start = 0;
    for (INT_PTR i = start; i < array.GetSize(); ++i) {
        if (array[i] == pointer)
            return static_cast<int>(i);
    }
    return -1;
}

void OSPAddUniquePointer(void* pointer, CPtrArray& array)
{
    if (OSPFindPointer(pointer, array, 0) < 0)
        array.Add(pointer);
}

void OSPSortStringArray(CStringArray& array, BOOL caseSensitive)
{
    SortAll(
        array.items(),
        [caseSensitive](const CString& x, const CString& pivot) { return CompareTexts(x, pivot, caseSensitive) > 0; },
        [caseSensitive](const CString& x, const CString& pivot) { return CompareTexts(x, pivot, caseSensitive) < 0; });
}

void OSPSortStringArrayByLength(CStringArray& array)
{
    SortAll(
        array.items(), [](const CString& x, const CString& pivot) { return x.GetLength() > pivot.GetLength(); },
        [](const CString& x, const CString& pivot) { return x.GetLength() < pivot.GetLength(); });
}

void OSPSortDWordArray(CDWordArray& array, BOOL ascending)
{
    if (ascending)
        SortAll(array.items(), [](DWORD x, DWORD pivot) { return x > pivot; }, [](DWORD x, DWORD pivot) { return x < pivot; });
    else
        SortAll(array.items(), [](DWORD x, DWORD pivot) { return x < pivot; }, [](DWORD x, DWORD pivot) { return x > pivot; });
}

BOOL OSPEqualDWordArrays(const CDWordArray& a, const CDWordArray& b)
{
    return a.items() == b.items();
}

int OSPCompareStringArrays(const CStringArray& a, const CStringArray& b, BOOL caseSensitive)
{
    if (a.GetSize() != b.GetSize())
        return a.GetSize() < b.GetSize() ? -1 : 1;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) {
        const int result = CompareTexts(a[i], b[i], caseSensitive);
        if (result != 0)
            return result;
    }
    return 0;
}

int OSPCompareStringArraysUnordered(const CStringArray& a, const CStringArray& b, BOOL caseSensitive)
{
    if (a.GetSize() != b.GetSize())
        return a.GetSize() < b.GetSize() ? -1 : 1;
    CStringArray sortedA = a;
    CStringArray sortedB = b;
    OSPSortStringArray(sortedA, caseSensitive);
    OSPSortStringArray(sortedB, caseSensitive);
    return OSPCompareStringArrays(sortedA, sortedB, caseSensitive);
}

char** OSPStringArrayToCharPointers(const CStringArray& array)
{
    const INT_PTR count = array.GetSize();
    if (count == 0)
        return nullptr;
    char** pointers = new char*[static_cast<size_t>(count)]();
    for (INT_PTR i = 0; i < count; ++i) {
        const CString& text = array[i];
        pointers[i] = new char[static_cast<size_t>(text.GetLength()) + 1];
        std::memcpy(pointers[i], text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
    }
    return pointers;
}

void OSPDeletePointerArray(char** array, int count)
{
    if (!array)
        return;
    for (int i = 0; i < count; ++i)
        delete[] array[i];
    delete[] array;
}

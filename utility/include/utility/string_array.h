// Free functions over string arrays, pointer arrays and arrays of 32-bit
// values: find, add without duplicates, copy, remove, sort, compare, and the
// conversion to a plain array of C strings.
//
// Comparison rule: case-sensitive texts compare byte by byte as unsigned
// characters; otherwise letters are folded to lower case first, as the
// run-time library's case-insensitive comparison does.
#pragma once

#include "platform/afx.h"

// Index of the first element from start on that equals text; -1 when none.
int OSPFindString(const char* text, const CStringArray& array, BOOL caseSensitive = FALSE, int start = 0);
// The index of an equal element (nothing added), or -1 after appending text.
int OSPAddUniqueString(const char* text, CStringArray& array, BOOL caseSensitive = FALSE);
void OSPAddUniqueStrings(const CStringArray& source, CStringArray& target, BOOL caseSensitive = FALSE);
void OSPCopyStringArray(const CStringArray& source, CStringArray& target, BOOL clearFirst = TRUE);
// Removes every element equal to text.
void OSPRemoveString(CStringArray& array, const char* text, BOOL caseSensitive = FALSE);
// Keeps the first of equal elements, in their order.
void OSPRemoveDuplicateStrings(CStringArray& array, BOOL caseSensitive = FALSE);
void OSPMakeUpperStringArray(CStringArray& array);

int OSPFindPointer(const void* pointer, const CPtrArray& array, int start = 0);
void OSPAddUniquePointer(void* pointer, CPtrArray& array);

// In-place quicksorts. Texts of equal length keep no defined order.
void OSPSortStringArray(CStringArray& array, BOOL caseSensitive = FALSE);
void OSPSortStringArrayByLength(CStringArray& array);
void OSPSortDWordArray(CDWordArray& array, BOOL ascending = TRUE);

BOOL OSPEqualDWordArrays(const CDWordArray& a, const CDWordArray& b);
// -1 or 1 when the counts differ; else the first differing pair's comparison, or 0.
int OSPCompareStringArrays(const CStringArray& a, const CStringArray& b, BOOL caseSensitive = FALSE);
// As OSPCompareStringArrays on sorted copies; the arguments stay unchanged.
int OSPCompareStringArraysUnordered(const CStringArray& a, const CStringArray& b, BOOL caseSensitive = FALSE);

// A new array of NUL-terminated copies of the elements; null for an empty
// array. Free it with OSPDeletePointerArray(result, array.GetSize()).
char** OSPStringArrayToCharPointers(const CStringArray& array);
void OSPDeletePointerArray(char** array, int count);

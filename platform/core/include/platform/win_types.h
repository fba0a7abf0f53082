// Basic Windows types and constants with their Windows widths and values.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BOOLEAN = uint8_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using INT64 = int64_t;
using UINT64 = uint64_t;
using HRESULT = int32_t;
using CHAR = char;
using TCHAR = char;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using COLORREF = DWORD;
// 64-bit build: message parameters and item data carry pointers.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using HANDLE = void*;

#ifndef TRUE
// BOOL is a 32-bit integer and any nonzero value counts as true, so test results against FALSE;
// comparing with TRUE misses values such as 2.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// All bits set, not null: a null check does not catch this value. The reinterpret_cast also keeps
// it out of constant expressions.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// Counts the terminating null, so a buffer of this size holds at most 259 characters of path.
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The first argument becomes the low half. Both are cut to 16 bits, so a negative low part cannot
// spill into the high one: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Takes bits 16 to 31 even of a 64-bit value. The result is unsigned: a packed coordinate of -5
// comes out as 65531 until it is cast to SHORT.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))

// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: RGB(0x12, 0x34, 0x56)
// gives 0x00563412.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xff); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xff); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xff); }

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
// These sizes hold because LONG is int32_t; the native long of 64-bit Linux would double them.
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// 100-nanosecond intervals since 1601-01-01 (UTC).
struct FILETIME {
    // The low half comes first. Join the halves by shifting; the struct is only 4-byte aligned, so
    // a uint64_t pointer to it may be misaligned.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

// HRESULT values.
constexpr HRESULT S_OK = 0;
// Nonnegative, so SUCCEEDED accepts it although it differs from S_OK.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000Bu);
constexpr HRESULT E_NOT_VALID_STATE = static_cast<HRESULT>(0x8007139Fu);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Zero stays S_OK, and values with the top bit set pass through unchanged, so converting twice is
// harmless. Other codes keep their low 16 bits: 5 becomes 0x80070005, which is E_ACCESSDENIED.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD err)
{
    return static_cast<HRESULT>(err) <= 0 ? static_cast<HRESULT>(err)
                                           : static_cast<HRESULT>((err & 0x0000FFFFu) | 0x80070000u);
}
constexpr WORD HRESULT_CODE(HRESULT hr) { return static_cast<WORD>(static_cast<DWORD>(hr) & 0xFFFF); }
// The mask drops the severity bit: 0x80070005 gives facility 7, while HRESULT_CODE gives back 5.
constexpr WORD HRESULT_FACILITY(HRESULT hr) { return static_cast<WORD>((static_cast<DWORD>(hr) >> 16) & 0x1FFF); }

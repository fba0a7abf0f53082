// Every bitmap export called with one required pointer missing (or an
// argument it refuses before doing anything): the documented code, recorded,
// the caller's out slot untouched, no exception across the boundary.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_bitmap_test {

using namespace ko_null_arguments;

// Valid objects for the cases that need one. The pointer is borrowed: the test's own handle keeps
// the bitmap alive while the table runs.
struct Peers {
    Ko::IBitmap* bitmap = nullptr;
};

using NullCase = NullCaseOf<Peers>;

// A non-null source for cases where some other argument is the missing one. The counts passed with
// it are 1 or 4, inside its 16 bytes.
const BYTE kBytes[16] = {};

// One row per refused argument: a label, the call and the code expected. A row that tests the out
// pointer ignores the slot it is given and passes nullptr; the other rows pass the slot through
// As, so a write to it can be noticed. Keep the remaining arguments plausible in a new row, or the
// refusal may come from the wrong check. The last row does this with a live bitmap and a height of
// 2, leaving width 0 as the thing to refuse.
const NullCase kCases[] = {
    {"Ko_CreateBitmapFromMemory out",
     [](const Peers&, void**) -> LONG { return Ko_CreateBitmapFromMemory(1, 1, Ko::Gray8, 96, 96, kBytes, 1, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateBitmapFromWicBitmap source",
     [](const Peers&, void** out) -> LONG { return Ko_CreateBitmapFromWicBitmap(nullptr, As<Ko::IBitmap>(out)); },
     E_INVALIDARG},
    {"Ko_CreateBitmapFromHBITMAP out",
     [](const Peers&, void**) -> LONG { return Ko_CreateBitmapFromHBITMAP(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateBitmapFromResource module",
     [](const Peers&, void** out) -> LONG {
         // The type, name and out slot are all given, so the null module is the one missing
         // pointer.
         return Ko_CreateBitmapFromResource(nullptr, "RCDATA", "#1", As<Ko::IBitmap>(out));
     },
     E_INVALIDARG},
    {"Ko_CreatePalette entries",
     [](const Peers&, void** out) -> LONG { return Ko_CreatePalette(1, Ko::Gray8, nullptr, 1, As<Ko::IPalette>(out)); },
     E_INVALIDARG},
    {"Ko_CreatePalette out",
     [](const Peers&, void**) -> LONG { return Ko_CreatePalette(1, Ko::Gray8, kBytes, 1, nullptr); }, E_INVALIDARG},
    {"Ko_ReadBitmap data",
     [](const Peers&, void** out) -> LONG { return Ko_ReadBitmap(nullptr, 4, As<Ko::IBitmap>(out)); }, E_INVALIDARG},
    {"Ko_ReadBitmap out", [](const Peers&, void**) -> LONG { return Ko_ReadBitmap(kBytes, 4, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateBitmapDecoder data",
     [](const Peers&, void** out) -> LONG {
         // The length stays at 4 while the data is null, so the call cannot pass as an empty
         // input.
         return Ko_CreateBitmapDecoder(nullptr, 4, As<Ko::IBitmapDecoder>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateBitmapDecoder out",
     [](const Peers&, void**) -> LONG { return Ko_CreateBitmapDecoder(kBytes, 4, nullptr); }, E_INVALIDARG},
    {"Ko_ConvertBitmap bitmap",
     [](const Peers&, void** out) -> LONG { return Ko_ConvertBitmap(nullptr, Ko::Gray8, As<Ko::IBitmap>(out)); },
     E_INVALIDARG},
    {"Ko_ConvertBitmap out",
     [](const Peers& p, void**) -> LONG { return Ko_ConvertBitmap(p.bitmap, Ko::Gray8, nullptr); }, E_INVALIDARG},
    {"Ko_ResizeBitmap bitmap",
     [](const Peers&, void** out) -> LONG { return Ko_ResizeBitmap(nullptr, 2, 2, As<Ko::IBitmap>(out)); },
     E_INVALIDARG},
    {"Ko_ResizeBitmap out", [](const Peers& p, void**) -> LONG { return Ko_ResizeBitmap(p.bitmap, 2, 2, nullptr); },
     E_INVALIDARG},
    {"Ko_WriteBitmap bitmap",
     [](const Peers&, void** out) -> LONG { return Ko_WriteBitmap(nullptr, 6, nullptr, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_WriteBitmap out", [](const Peers& p, void**) -> LONG { return Ko_WriteBitmap(p.bitmap, 6, nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_ResizeBitmap width 0",
     [](const Peers& p, void** out) -> LONG { return Ko_ResizeBitmap(p.bitmap, 0, 2, As<Ko::IBitmap>(out)); },
     E_INVALIDARG},
};

TEST(NullArgumentsBitmap, EveryExportChecksItsPointers)
{
    Ko::Bitmap bitmap;
    // Null pixels with a length of 0 are accepted here, which is why the table has no row for
    // missing pixel data in this export.
    ASSERT_EQ(Ko_CreateBitmapFromMemory(2, 2, Ko::Gray8, 96, 96, nullptr, 0, bitmap.ReleaseAndGetAddressOf()), S_OK);
    const Peers peers{bitmap.Get()};
    // The rows share one bitmap, so a row must not release or change it for those after it.
    for (const NullCase& c : kCases)
        ExpectCheckedAndRecorded(peers, c);
}

}  // namespace null_arguments_bitmap_test

// One variable of every number type the typed files transfer, read in the
// order the file tests write them.
#pragma once

#include "platform/win_types.h"

struct TypedNumbers {
    POINT point{};
    SIZE size{};
    RECT rect{};
    float f = 0;
    double d = 0;
    LONGLONG i64 = 0;
    ULONGLONG u64 = 0;
    int i32 = 0;
    unsigned int u32 = 0;
    short i16 = 0;
    unsigned short u16 = 0;
    char ch = 0;
    unsigned char byte = 0;

    // TRUE only when every value was read in full.
    template <class File>
    bool ReadFrom(File& file)
    {
        return file.Read(point) && file.Read(size) && file.Read(rect) && file.Read(f) && file.Read(d) &&
               file.Read(i64) && file.Read(u64) && file.Read(i32) && file.Read(u32) && file.Read(i16) &&
               file.Read(u16) && file.Read(ch) && file.Read(byte);
    }
};

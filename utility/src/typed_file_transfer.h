// The value, text and block transfers the typed file classes share, written
// once over each class's own ReadBytes/WriteBytes (and typed Write), so every
// class keeps its byte handling and all of them keep the same layouts.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "platform/win_types.h"

// Longest counted text any reader accepts, in units.
constexpr LONG kOSPMaxCountedTextUnits = 65535;

// A value as its raw little-endian bytes; TRUE only for the full width.
template <class File, class T>
BOOL OSPReadRawValue(File& file, T& value)
{
    return file.ReadBytes(&value, sizeof value) == static_cast<int>(sizeof value);
}

template <class File, class T>
BOOL OSPWriteRawValue(File& file, const T& value)
{
    return file.WriteBytes(&value, sizeof value) == static_cast<int>(sizeof value);
}

// A 4-byte unit count followed by the units. TRUE with no array for a count
// of 0; otherwise the units in a zero-terminated array. FALSE for a count
// that cannot be read, lies outside 0..kOSPMaxCountedTextUnits, or whose
// units cannot all be read.
template <class Unit, class File>
BOOL OSPReadCountedUnits(File& file, std::unique_ptr<Unit[]>& units)
{
    units.reset();
    LONG count = 0;
    if (file.ReadBytes(&count, sizeof(count)) != sizeof(count))
        return FALSE;
    if (count == 0)
        return TRUE;
    if (count < 1 || count > kOSPMaxCountedTextUnits)
        return FALSE;
    std::unique_ptr<Unit[]> read(new (std::nothrow) Unit[static_cast<size_t>(count) + 1]);
    if (!read)
        return FALSE;
    const int bytes = count * static_cast<int>(sizeof(Unit));
    if (file.ReadBytes(read.get(), static_cast<unsigned int>(bytes)) != bytes)
        return FALSE;
    read[count] = 0;
    units = std::move(read);
    return TRUE;
}

// The counterpart: a null text writes an empty one. A text longer than any
// reader accepts is refused before anything is written, not at the next load.
template <class Unit, class File>
BOOL OSPWriteCountedUnits(File& file, const Unit* text)
{
    const size_t length = text ? std::char_traits<Unit>::length(text) : 0;
    if (length > static_cast<size_t>(kOSPMaxCountedTextUnits))
        return FALSE;
    const LONG count = static_cast<LONG>(length);
    if (file.WriteBytes(&count, sizeof(count)) != sizeof(count))
        return FALSE;
    if (count == 0)
        return TRUE;
    const int bytes = count * static_cast<int>(sizeof(Unit));
    return file.WriteBytes(text, static_cast<unsigned int>(bytes)) == bytes;
}

// An int size followed by that many bytes.
template <class File>
BOOL OSPWriteSizedBlockTo(File& file, const void* bytes, int size)
{
    if (size < 0 || (!bytes && size > 0))
        return FALSE;
    if (!file.Write(static_cast<int>(size)))
        return FALSE;
    return size == 0 || file.WriteBytes(bytes, static_cast<unsigned int>(size)) == size;
}

// Geometry as its 4-byte fields in declaration order, each through the
// file's own typed Read or Write.
template <class File>
BOOL OSPReadGeometry(File& file, POINT& value)
{
    return file.Read(value.x) && file.Read(value.y);
}

template <class File>
BOOL OSPReadGeometry(File& file, SIZE& value)
{
    return file.Read(value.cx) && file.Read(value.cy);
}

template <class File>
BOOL OSPReadGeometry(File& file, RECT& value)
{
    return file.Read(value.left) && file.Read(value.top) && file.Read(value.right) && file.Read(value.bottom);
}

template <class File>
BOOL OSPWriteGeometry(File& file, const POINT& value)
{
    return file.Write(value.x) && file.Write(value.y);
}

template <class File>
BOOL OSPWriteGeometry(File& file, const SIZE& value)
{
    return file.Write(value.cx) && file.Write(value.cy);
}

template <class File>
BOOL OSPWriteGeometry(File& file, const RECT& value)
{
    return file.Write(value.left) && file.Write(value.top) && file.Write(value.right) && file.Write(value.bottom);
}

// The two visitors of configuration_layouts.h: one reads each field from an
// open file, one writes it.
#pragma once

#include <cstring>
#include <vector>

#include "configuration/configuration_fields.h"
#include "configuration/mixed_modality_block.h"
#include "imaging_ui/image_viewer_control.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"

// A field that cannot be read (end of file, a short read, a text of 65536
// bytes or more, a block cut off) takes its default and reading goes on from
// wherever the file position stands: a file from an older release is shorter
// and gives defaults for what it lacks.
class CConfigurationFieldReader {
public:
    // length: the file's size in bytes, for CutInsideAField().
    explicit CConfigurationFieldReader(COSPBufferedFile& file, int64_t length = -1) : m_file(file), m_length(length)
    {
    }

    // TRUE when a field that began before the end of the file could not be
    // read because the file ended inside it. A file of an older
    // release is shorter too, but it ends where one of its fields ends, so
    // every field it lacks begins at its end.
    bool CutInsideAField() const { return m_cutInsideAField; }

    void Int(int32_t& member, int32_t fallback)
    {
        const int start = m_file.GetPosition();
        int value = 0;
        member = Note(start, m_file.Read(value)) ? value : fallback;
    }
    void Int64(int64_t& member, int64_t fallback)
    {
        const int start = m_file.GetPosition();
        LONGLONG value = 0;
        member = Note(start, m_file.Read(value)) ? value : fallback;
    }
    void Double(double& member, double fallback)
    {
        const int start = m_file.GetPosition();
        double value = 0;
        member = Note(start, m_file.Read(value)) ? value : fallback;
    }
    void Text(CString& member, const char* fallback)
    {
        const int start = m_file.GetPosition();
        CString value;
        member = Note(start, m_file.ReadString(value)) ? value : CString(fallback);
    }
    // The fallback list, when given, is copied in when the list cannot be read.
    void TextList(CStringArray& member, const CStringArray* fallback = nullptr)
    {
        const int start = m_file.GetPosition();
        CStringArray value;
        if (Note(start, m_file.ReadStringArray(value)))
            member.Copy(value);
        else if (fallback)
            member.Copy(*fallback);
        else
            member.RemoveAll();
    }
    void Rect(RECT& member)
    {
        const int start = m_file.GetPosition();
        RECT value = {};
        member = Note(start, m_file.Read(value)) ? value : RECT{};
    }
    template <size_t N>
    void Bytes(std::array<BYTE, N>& member)
    {
        const int start = m_file.GetPosition();
        std::array<BYTE, N> value = {};
        member = Note(start, m_file.ReadBytes(value.data(), N) == static_cast<int>(N)) ? value : std::array<BYTE, N>{};
    }
    // A record stored as its raw bytes.
    template <class Stored>
    void Record(Stored& member)
    {
        const int start = m_file.GetPosition();
        Stored value{};
        member = Note(start, m_file.ReadBytes(&value, sizeof(value)) == static_cast<int>(sizeof(value))) ? value
                                                                                                       : Stored{};
    }
    // A record stored behind its byte count.
    template <class Stored>
    void Block(Stored& member, const Stored& fallback)
    {
        const int start = m_file.GetPosition();
        Stored value{};
        member = Note(start, m_file.ReadSizedBlock(&value, sizeof(value))) ? value : fallback;
    }
    void Mru(COSPMRUTracker& list)
    {
        const int start = m_file.GetPosition();
        if (!Note(start, list.LoadFromFile(&m_file)))
            list.RemoveAll();
    }
    // The image viewer keeps its own values unless the file gives them.
    void Magnifier()
    {
        int storedSize = 0, storedFactor = 0;
        int start = m_file.GetPosition();
        const BOOL sizeRead = Note(start, m_file.Read(storedSize));
        start = m_file.GetPosition();
        const BOOL factorRead = Note(start, m_file.Read(storedFactor));
        if (sizeRead || factorRead)
            OIPSetSpotDefaults(sizeRead ? storedSize : OIPGetDefaultSpotRadius(),
                               factorRead ? storedFactor : OIPGetDefaultMagnifierFactor());
    }
    void MixedModalities()
    {
        const int start = m_file.GetPosition();
        Note(start, GetMixedModalityBlock().Read(m_file));
    }

    void ReservedInt()
    {
        const int start = m_file.GetPosition();
        int ignored = 0;
        Note(start, m_file.Read(ignored));
    }
    void ReservedInt64()
    {
        const int start = m_file.GetPosition();
        LONGLONG ignored = 0;
        Note(start, m_file.Read(ignored));
    }
    void ReservedDouble()
    {
        const int start = m_file.GetPosition();
        double ignored = 0;
        Note(start, m_file.Read(ignored));
    }
    void ReservedText()
    {
        const int start = m_file.GetPosition();
        CString ignored;
        Note(start, m_file.ReadString(ignored));
    }
    void ReservedBytes(int count)
    {
        const int start = m_file.GetPosition();
        m_file.Skip(static_cast<unsigned int>(count));
        if (m_length >= 0 && start >= 0 && start < m_length && start + static_cast<int64_t>(count) > m_length)
            m_cutInsideAField = true;
    }
    void ReservedRequirements()
    {
        const int start = m_file.GetPosition();
        tagOSPStringRequirements ignored;
        Note(start, m_file.ReadSizedBlock(&ignored, sizeof(ignored)));
    }

private:
    template <class Result>
    Result Note(int start, Result read)
    {
        // A field that cannot be read for what it holds (a text too long)
        // leaves the position inside the file; one that ran into the end of
        // the file began before it and took the bytes up to it.
        if (!read && m_length >= 0 && start >= 0 && start < m_length && m_file.GetPosition() >= m_length)
            m_cutInsideAField = true;
        return read;
    }

    COSPBufferedFile& m_file;
    int64_t m_length;
    bool m_cutInsideAField = false;
};

// Writes every field in order; Succeeded() turns false at the first failed
// write, and the caller then never puts the output in place of the file.
class CConfigurationFieldWriter {
public:
    explicit CConfigurationFieldWriter(COSPBufferedFile& file) : m_file(file) {}

    bool Succeeded() const { return m_ok; }

    void Int(const int32_t& member, int32_t) { Put(m_file.Write(static_cast<int>(member))); }
    void Int64(const int64_t& member, int64_t) { Put(m_file.Write(static_cast<LONGLONG>(member))); }
    void Double(const double& member, double) { Put(m_file.Write(member)); }
    void Text(const CString& member, const char*) { Put(m_file.WriteString(member)); }
    void TextList(const CStringArray& member, const CStringArray* = nullptr)
    {
        Put(m_file.WriteStringArray(member));
    }
    void Rect(const RECT& member) { Put(m_file.Write(member)); }
    template <size_t N>
    void Bytes(const std::array<BYTE, N>& member)
    {
        Put(m_file.WriteBytes(member.data(), N) == static_cast<int>(N));
    }
    template <class Stored>
    void Record(const Stored& member)
    {
        Put(m_file.WriteBytes(&member, sizeof(member)) == static_cast<int>(sizeof(member)));
    }
    template <class Stored>
    void Block(const Stored& member, const Stored&)
    {
        Put(m_file.WriteSizedBlock(&member, sizeof(member)));
    }
    void Mru(COSPMRUTracker& list) { Put(list.SaveToFile(&m_file)); }
    // What the viewers use now, which the user may have changed since the read.
    void Magnifier()
    {
        Put(m_file.Write(OIPGetDefaultSpotRadius()));
        Put(m_file.Write(OIPGetDefaultMagnifierFactor()));
    }
    void MixedModalities() { Put(GetMixedModalityBlock().Write(m_file)); }

    void ReservedInt() { Put(m_file.Write(0)); }
    void ReservedInt64() { Put(m_file.Write(static_cast<LONGLONG>(0))); }
    void ReservedDouble() { Put(m_file.Write(0.0)); }
    void ReservedText() { Put(m_file.WriteString("")); }
    void ReservedBytes(int count) { Put(m_file.WriteZeros(count)); }
    void ReservedRequirements()
    {
        const tagOSPStringRequirements initial;
        Put(m_file.WriteSizedBlock(&initial, sizeof(initial)));
    }

private:
    void Put(BOOL written)
    {
        if (!written)
            m_ok = false;
    }
    COSPBufferedFile& m_file;
    bool m_ok = true;
};

// A configuration file that could not be written: the reason (the system's
// word for the last failure) goes into OSPLastError so that whoever asked for
// the save can tell the user why the settings did not reach the file.
BOOL ConfigurationWriteFailed(const char* path, int error);

/*
 * Keeps the table that pairs sets of modalities with a layout file, stored as a version, a row
 * count and the rows. GetMixedModalityBlock hands out the installed implementation, or else a
 * built-in one that lives until the program ends. The built-in one holds its rows between calls,
 * so Write stores what the last Read left, defaults included.
 */
#include "configuration/mixed_modality_block.h"

#include <vector>

#include "utility/buffered_file.h"

namespace {

struct Row {
    CStringArray modalities;
    CString layoutFile;
};

// The order of the modalities counts, letter case does not: DX, XC equals dx, xc but not XC, DX.
bool SameRow(const Row& a, const Row& b)
{
    if (a.modalities.GetSize() != b.modalities.GetSize() || a.layoutFile.CompareNoCase(b.layoutFile) != 0)
        return false;
    for (INT_PTR i = 0; i < a.modalities.GetSize(); ++i)
        if (a.modalities[i].CompareNoCase(b.modalities[i]) != 0)
            return false;
    return true;
}

// What the map's own reader would keep, without the map: the rows as stored,
// so that writing them back gives a version-1 block byte for byte.
class BuiltInBlock : public IMixedModalityBlock {
public:
    BOOL Read(COSPBufferedFile& file) override
    {
        m_rows.clear();
        // A failed read keeps the rows it got before the failure and adds the defaults to them, so
        // the table has content even though the caller gets FALSE.
        const BOOL read = ReadRows(file);
        if (!read)
            AddDefaults();
        return read;
    }

    BOOL Write(COSPBufferedFile& file) override
    {
        if (!file.IsOpenForWriting())
            return FALSE;
        if (!file.Write(static_cast<unsigned int>(1)) || !file.Write(static_cast<unsigned int>(m_rows.size())))
            return FALSE;
        for (const Row& row : m_rows)
            if (!file.WriteStringArray(row.modalities) || !file.WriteString(row.layoutFile))
                return FALSE;
        return TRUE;
    }

private:
    BOOL ReadRows(COSPBufferedFile& file)
    {
        if (!file.IsOpenForReading())
            return FALSE;
        unsigned int version = 0, count = 0;
        // Versions 0 and 1 share one layout. A newer one is refused before any row is taken, so
        // the defaults alone fill the table.
        if (!file.Read(version) || !file.Read(count) || version > 1)
            return FALSE;
        for (unsigned int i = 0; i < count; ++i) {
            Row row;
            if (!file.ReadStringArray(row.modalities) || !file.ReadString(row.layoutFile))
                return FALSE;
            m_rows.push_back(row);
        }
        return TRUE;
    }

    void AddDefaults()
    {
        static const struct {
            std::vector<const char*> modalities;
            const char* layout;
        } kBuiltIn[] = {
            {{"DX", "ES", "PX", "XC"}, "Study DX PX XC and ES.PIL"},
            {{"DX", "PX", "XC"}, "Study DX PX XC.PIL"},
            {{"IO", "XC"}, "Study IO and XC.PIL"},
        };
        for (const auto& entry : kBuiltIn) {
            Row row;
            for (const char* modality : entry.modalities)
                row.modalities.Add(modality);
            row.layoutFile = entry.layout;
            // A default that was already read from a file cut short is not added twice.
            bool present = false;
            for (const Row& existing : m_rows)
                present = present || SameRow(existing, row);
            if (!present)
                m_rows.push_back(row);
        }
    }

    std::vector<Row> m_rows;
};

BuiltInBlock& BuiltIn()
{
    static BuiltInBlock block;
    return block;
}

IMixedModalityBlock* g_installedMixedModalityBlock = nullptr;

}  // namespace

IMixedModalityBlock& GetMixedModalityBlock() { return g_installedMixedModalityBlock ? *g_installedMixedModalityBlock : BuiltIn(); }

// The pointer is not owned: the block must outlive its use here, and null brings back the built-in
// one.
void InstallMixedModalityBlock(IMixedModalityBlock* block) { g_installedMixedModalityBlock = block; }

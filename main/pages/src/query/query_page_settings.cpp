#include "pages/query_page_settings.h"

#include "configuration/program_configuration.h"

namespace qm::pages {

namespace {

int64_t* ColumnMaskField(CProgramConfigurationFields& f, int level)
{
    switch (level) {
    case 0: return &f.m_queryColumnMask1;
    case 1: return &f.m_queryColumnMask2;
    case 2: return &f.m_queryColumnMask3;
    case 3: return &f.m_queryColumnMask4;
    default: return nullptr;
    }
}

int64_t* SortStateField(CProgramConfigurationFields& f, int level)
{
    switch (level) {
    case 0: return &f.m_queryColumnOrder1;
    case 1: return &f.m_queryColumnOrder2;
    case 2: return &f.m_queryColumnOrder3;
    case 3: return &f.m_queryColumnOrder4;
    default: return nullptr;
    }
}

uint64_t ReadLevel(int level, int64_t* (*field)(CProgramConfigurationFields&, int), uint64_t missing)
{
    return theConfiguration.Read([&](const CProgramConfigurationFields& f) {
        const int64_t* value = field(const_cast<CProgramConfigurationFields&>(f), level);
        return value ? static_cast<uint64_t>(*value) : missing;
    });
}

void WriteLevel(int level, int64_t* (*field)(CProgramConfigurationFields&, int), uint64_t value)
{
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        if (int64_t* stored = field(f, level))
            *stored = static_cast<int64_t>(value);
    });
}

}  // namespace

QueryPageSettings& GetQueryPageSettings()
{
    static QueryPageSettings settings;
    return settings;
}

BOOL IsQueryKeyboardShown() { return theConfiguration.m_queryPageSwitch != 0; }

void SetQueryKeyboardShown(BOOL shown)
{
    theConfiguration.Change([shown](CProgramConfigurationFields& f) { f.m_queryPageSwitch = shown ? 1 : 0; });
}

BOOL AreQueryStampsGrouped() { return theConfiguration.m_queryGroupImages != 0; }

void SetQueryStampsGrouped(BOOL grouped)
{
    theConfiguration.Change([grouped](CProgramConfigurationFields& f) { f.m_queryGroupImages = grouped ? 1 : 0; });
}

CRect GetQuerySplitter()
{
    return CRect(theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_queryPageRect; }));
}

void SetQuerySplitter(const CRect& splitter)
{
    const RECT kept = splitter;
    theConfiguration.Change([&kept](CProgramConfigurationFields& f) { f.m_queryPageRect = kept; });
}

uint64_t GetQueryColumnMask(int level) { return ReadLevel(level, ColumnMaskField, ~0ull); }
void SetQueryColumnMask(int level, uint64_t mask) { WriteLevel(level, ColumnMaskField, mask); }
uint64_t GetQuerySortState(int level) { return ReadLevel(level, SortStateField, 0); }
void SetQuerySortState(int level, uint64_t state) { WriteLevel(level, SortStateField, state); }

}  // namespace qm::pages

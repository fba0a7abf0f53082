// The real-time filter rules: which image-algorithm plug-in runs on an image,
// by its equipment, modality, size, teeth, species, taken date and colour.
// The first rule in list order that matches names the plug-in. The list
// lives in "IADLLRules.DAT" of the configuration folder:
//   header 0xDF7D4205, 0xAE379599, version 1; then records until the end of
//   the file, each: the same header, filter key (8), flags (8), three string
//   arrays (manufacturers, models, modalities), width, height, a sized block
//   of 24 teeth bytes (species, reserved, adult mask, deciduous mask) and
//   the taken date (an OLE date as a double).
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COIPImage;
class COSPBufferedFile;
struct tagImageAttributes;

struct CIADLLRuleTeeth {
    uint32_t species = 0;
    uint32_t reserved = 0;  // kept as read
    uint64_t adultTeeth = 0;
    uint64_t deciduousTeeth = 0;
};
static_assert(sizeof(CIADLLRuleTeeth) == 24);

class CIADLLRuleEntry {
public:
    static constexpr uint64_t kColor = 0x1;
    static constexpr uint64_t kGrayscale = 0x2;
    static constexpr uint64_t kSmaller = 0x400;
    static constexpr uint64_t kEqual = 0x800;
    static constexpr uint64_t kLarger = 0x1000;
    static constexpr uint64_t kBefore = 0x100000;
    static constexpr uint64_t kOn = 0x200000;
    static constexpr uint64_t kAfter = 0x400000;
    static constexpr DWORD kIdentifier1 = 0xDF7D4205u;
    static constexpr DWORD kIdentifier2 = 0xAE379599u;
    static constexpr LONG kVersion = 1;

    CIADLLRuleEntry() = default;
    CIADLLRuleEntry(const CIADLLRuleEntry& other) { *this = other; }
    CIADLLRuleEntry& operator=(const CIADLLRuleEntry& other);
    virtual ~CIADLLRuleEntry() = default;

    // Empty lists and everything zero, the flags included.
    void Clear();
    CIADLLRuleEntry* Clone() const { return new CIADLLRuleEntry(*this); }
    BOOL Read(COSPBufferedFile& file);
    BOOL Write(COSPBufferedFile& file) const;
    BOOL Matches(const COIPImage* image, const tagImageAttributes* record) const;

    // The list dialog's columns.
    CString GetFilterText() const;
    CString GetManufacturerText() const;
    CString GetModelText() const;
    CString GetModalityText() const;
    CString GetDimensionText() const;
    CString GetTeethText() const;
    CString GetSpeciesText() const;
    CString GetTakenDateText() const;
    CString GetColorSchemeText() const;

    uint64_t m_filterKey = 0;
    uint64_t m_flags = kColor | kGrayscale;
    CStringArray m_manufacturers;
    CStringArray m_models;
    CStringArray m_modalities;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    CIADLLRuleTeeth m_teeth;
    double m_takenDate = 0.0;

private:
    BOOL MatchDimension(DWORD width, DWORD height) const;
    BOOL MatchTakenDate(double taken) const;
};

class CIADLLRules {
public:
    static constexpr uint64_t kRulesKey = ~0ull;

    CIADLLRules() = default;
    CIADLLRules(const CIADLLRules&) = delete;
    CIADLLRules& operator=(const CIADLLRules&) = delete;
    virtual ~CIADLLRules() { RemoveAll(); }

    CString GetFilePath() const;
    // A missing file is an empty list; FALSE (with a warning) only for a
    // wrong file header. A damaged record ends the list there.
    BOOL Load();
    // Replaces the file as a whole. A failure leaves the old file, logs a
    // line and puts the reason in OSPLastError for whoever can tell the user.
    BOOL Save() const;
    void RemoveAll();
    void Assign(const CIADLLRules& other);
    INT_PTR MoveUp(INT_PTR index);
    INT_PTR MoveDown(INT_PTR index);
    uint64_t FindMatchingKey(const COIPImage* image, const tagImageAttributes* record) const;

    INT_PTR GetCount() const { return m_rules.GetSize(); }
    CIADLLRuleEntry* GetAt(INT_PTR index) const { return m_rules[index]; }
    // The list takes the rule over.
    void Add(CIADLLRuleEntry* rule) { m_rules.Add(rule); }
    void RemoveAt(INT_PTR index);
    // Takes the rule out and puts it in at the new position.
    void Move(INT_PTR from, INT_PTR to);

private:
    CArray<CIADLLRuleEntry*, CIADLLRuleEntry*> m_rules;
};

// The program's one rule list.
CIADLLRules& GetIADLLRules();

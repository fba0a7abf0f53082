// CRetakeReasons: the reasons offered when an image is taken again, kept in
// "RetakeReasons.TXT" in the program folder (one reason per line, edited by
// the site) and seeded with twenty defaults. The list follows the file: a
// load reads it again only when its modification time changed.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace qm::capture {

class CRetakeReasons {
public:
    static CString GetFileName();

    void AddReason(const char* text);
    void AddDefaults();
    BOOL Save();
    // FALSE, with the list empty, when the file cannot be opened.
    BOOL LoadIfChanged();
    // A missing file is written with the defaults.
    void Initialize();

    const CStringArray& GetReasons() const { return m_reasons; }
    void Clear() { m_reasons.RemoveAll(); }

    // Longest piece of a line taken as one reason.
    static constexpr int kMaxPiece = 2047;

private:
    CStringArray m_reasons;
    int64_t m_fileTime = 0;
};

CRetakeReasons& GetRetakeReasons();

}  // namespace qm::capture

// COSPBackgroundSet: backgrounds that several windows share, keyed by a pair
// of identifiers, with one entry that may be marked the default.
#pragma once

#include <memory>
#include <vector>

#include "utility_ui/background.h"

// The pair that asks Find for the default background.
constexpr int OSP_BACKGROUND_DEFAULT_ID1 = -1;
constexpr int OSP_BACKGROUND_DEFAULT_ID2 = 0x7FFFFFFF;

class COSPBackgroundSet {
public:
    COSPBackgroundSet() = default;
    COSPBackgroundSet(const COSPBackgroundSet&) = delete;
    COSPBackgroundSet& operator=(const COSPBackgroundSet&) = delete;

    // A new background with the initial values and these identifiers, appended.
    COSPBackground* Add(int id1, int id2);
    COSPBackground* AddColor(int id1, int id2, COLORREF color);
    // The default pair gives the first background marked default, else the
    // first one; other pairs the first with exactly these identifiers. Null
    // when none.
    COSPBackground* Find(int id1, int id2) const;
    // DrawClipBox of the background found; FALSE when none.
    BOOL Draw(int id1, int id2, CWnd* window, CDC* dc) const;
    BOOL DrawDefault(CWnd* window, CDC* dc) const;
    void RemoveAll() { m_backgrounds.clear(); }
    int GetCount() const { return static_cast<int>(m_backgrounds.size()); }

private:
    std::vector<std::unique_ptr<COSPBackground>> m_backgrounds;
};

// The process-wide set, alive until the process ends.
COSPBackgroundSet& OSPGetBackgroundSet();

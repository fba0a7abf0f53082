// Keeps the controls of a resizable dialog placed: each registered entry
// ties a control's edges to the parent's client area or to another control
// (rule bits in control_position_rules.h). The dialog calls Apply from its
// size handler.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility_ui/control_position_rules.h"

class CWnd;

struct tagOWPControlPositionEntry {
    CWnd* control;    // moved; not owned
    uint64_t flags;
    CWnd* reference;  // used by the reference rules; not owned, may be null
    int64_t offset;   // low 32 bits: signed pixel distance
    double factor;    // fraction of the area, or a fixed width or height in pixels
};

class COWPControlPositionManager {
public:
    COWPControlPositionManager() = default;
    ~COWPControlPositionManager();

    // Appends an entry (no duplicate check); nothing for a missing control.
    void Add(CWnd* control, uint64_t flags, int64_t offset = 0, CWnd* reference = nullptr, double factor = 0.0);
    // Places every entry's control in list order inside the parent's client area.
    void Apply(CWnd* parent, bool invalidate = true, bool erase = true);
    // The same for the entries of one control only (matched by window handle).
    void ApplyTo(CWnd* parent, CWnd* control, bool invalidate = true, bool erase = true);
    // Removes every entry of this very control object.
    void Remove(CWnd* control);
    void RemoveAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }

private:
    static void PositionControl(CWnd* parent, const CRect& area, const tagOWPControlPositionEntry* entry,
                                bool invalidate, bool erase);

    CArray<tagOWPControlPositionEntry> m_entries;
};

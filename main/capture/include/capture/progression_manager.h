// CProgressionManager: the tooth progressions found in the program folder
// ("*.Progression" in the data root's "Bin"), owned by the manager, with the
// recently used ones (the configuration's list of names, newest first) at
// the front and the rest in the order the folder listed them. A load only
// adds files not yet loaded; a file changed or removed since stays as read
// until the next Reload. "Sensor_Orientation_Map.Progression" is loaded like
// the others but is never offered for capture.
#pragma once

#include <vector>

#include "controls/tooth_progression.h"
#include "platform/afx.h"

namespace qm::capture {

class CProgressionManager {
public:
    static constexpr const char* kSensorOrientationMapFileName = "Sensor_Orientation_Map.Progression";

    CProgressionManager() = default;
    ~CProgressionManager();
    CProgressionManager(const CProgressionManager&) = delete;
    CProgressionManager& operator=(const CProgressionManager&) = delete;

    void Load();
    void Reload();
    void RemoveAll();
    void ApplyRecentOrder();

    int GetCount() const { return static_cast<int>(m_progressions.size()); }
    COSPToothProgression* GetAt(int index) const;

    BOOL ContainsPath(const char* path) const;
    int IndexOfName(const char* name) const;
    int IndexOfFileName(const char* fileName) const;
    COSPToothProgression* FindByFileName(const char* fileName) const;
    // Appends every progression (the manager keeps them) sorted by name.
    void GetSortedCopy(std::vector<COSPToothProgression*>& out) const;

    static BOOL IsSensorOrientationMap(const COSPToothProgression* progression);
    static BOOL IsSensorOrientationMapPath(const char* path);

    // The progression the capture drop-down list has chosen. It lives here so
    // that it can never outlive the progression it points to: every load and
    // removal clears it.
    COSPToothProgression* GetChosenProgression() const { return m_chosen; }
    void SetChosenProgression(COSPToothProgression* progression) { m_chosen = progression; }

private:
    std::vector<COSPToothProgression*> m_progressions;
    COSPToothProgression* m_chosen = nullptr;
};

// The program's one manager.
CProgressionManager& GetProgressionManager();

}  // namespace qm::capture

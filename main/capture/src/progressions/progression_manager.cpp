/*
 * Finds the progression files in the program's folder, reads them and owns the resulting objects
 * until RemoveAll or its own destruction. Load adds what is not yet held and then moves recently
 * used ones to the front; Reload starts afresh. The lookups compare names without regard to case
 * and hand out plain pointers, which become invalid once RemoveAll has run.
 */
#include "capture/progression_manager.h"

#include <memory>

#include "configuration/program_configuration.h"
#include "utility/folders_scan.h"
#include "utility/paths.h"

namespace qm::capture {

namespace {

bool SameText(const CString& a, const char* b) { return a.CompareNoCase(b ? b : "") == 0; }

}  // namespace

CProgressionManager::~CProgressionManager() { RemoveAll(); }

COSPToothProgression* CProgressionManager::GetAt(int index) const
{
    // Indexes out of range give null, which lets FindByFileName pass on the -1 of a failed search.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_progressions[static_cast<size_t>(index)];
}

void CProgressionManager::Load()
{
    m_chosen = nullptr;
    CStringArray paths;
    OSPFindFiles(theConfiguration.GetBinFolder(), "*.Progression", paths, FALSE, TRUE);
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        // Paths already held are skipped, so a second Load adds new files without duplicating the
        // old ones.
        if (ContainsPath(paths[i]))
            continue;
        auto progression = std::make_unique<COSPToothProgression>();
        // A file that cannot be read is left out; its reason stays in the
        // last-error text.
        if (progression->Read(paths[i]))
            m_progressions.push_back(progression.release());
    }
    if (paths.GetSize() > 0)
        ApplyRecentOrder();
}

// Deletes all progressions, so callers must drop the pointers they got earlier and search again.
void CProgressionManager::Reload()
{
    RemoveAll();
    Load();
}

void CProgressionManager::RemoveAll()
{
    m_chosen = nullptr;
    for (COSPToothProgression* progression : m_progressions)
        delete progression;
    m_progressions.clear();
}

void CProgressionManager::ApplyRecentOrder()
{
    const CConfigurationMRUList& recent = theConfiguration.m_toothProgressions;
    // Oldest first, each to the front: the newest ends up first.
    for (int i = recent.GetCount() - 1; i >= 0; --i) {
        const int index = IndexOfName(recent.GetAt(i));
        if (index < 0)
            continue;
        COSPToothProgression* progression = m_progressions[static_cast<size_t>(index)];
        m_progressions.erase(m_progressions.begin() + index);
        m_progressions.insert(m_progressions.begin(), progression);
    }
}

BOOL CProgressionManager::ContainsPath(const char* path) const
{
    for (const COSPToothProgression* progression : m_progressions)
        if (SameText(progression->fileName, path))
            return TRUE;
    return FALSE;
}

int CProgressionManager::IndexOfName(const char* name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (SameText(m_progressions[static_cast<size_t>(i)]->name, name))
            return i;
    return -1;
}

int CProgressionManager::IndexOfFileName(const char* fileName) const
{
    // Compares the file name without its folder, whereas ContainsPath compares the whole path.
    for (int i = 0; i < GetCount(); ++i)
        if (SameText(OSPGetFileName(m_progressions[static_cast<size_t>(i)]->fileName), fileName))
            return i;
    return -1;
}

COSPToothProgression* CProgressionManager::FindByFileName(const char* fileName) const
{
    return GetAt(IndexOfFileName(fileName));
}

void CProgressionManager::GetSortedCopy(std::vector<COSPToothProgression*>& out) const
{
    // Only the part appended here is sorted; what the caller already had in out keeps its place.
    // The pointers are copied, not the progressions, which still belong to the manager.
    const size_t first = out.size();
    out.insert(out.end(), m_progressions.begin(), m_progressions.end());
    // Neighbour exchanges only, so progressions of equal names keep their order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t i = first; i + 1 < out.size(); ++i) {
            if (out[i]->name.CompareNoCase(out[i + 1]->name) > 0) {
                std::swap(out[i], out[i + 1]);
                exchanged = true;
            }
        }
    }
}

BOOL CProgressionManager::IsSensorOrientationMap(const COSPToothProgression* progression)
{
    return progression != nullptr && IsSensorOrientationMapPath(progression->fileName);
}

BOOL CProgressionManager::IsSensorOrientationMapPath(const char* path)
{
    // The file name alone decides, whatever the folder; a null path is simply not a match.
    return path != nullptr && SameText(OSPGetFileName(path), kSensorOrientationMapFileName);
}

CProgressionManager& GetProgressionManager()
{
    static CProgressionManager manager;
    return manager;
}

}  // namespace qm::capture

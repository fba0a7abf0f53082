// CIXDLLManager: every capture plug-in file of the program folder, in the
// order the scan found them, with this computer's on/off list and the one
// plug-in that sees every window message first.
#pragma once

#include <vector>

#include "capture/extension_list.h"
#include "capture/ixdll_object.h"
#include "capture/ixdll_on_off_list.h"
#include "platform/afx.h"


struct tagIXDLLDeviceType {
    int type;  // -1: switched off or cannot be loaded
    CString text;
};

namespace qm::capture {

using IXDLLObjectList = std::vector<CIXDLLObject*>;

class CIXDLLManager : public CExtensionList<CIXDLLObject> {
public:
    CIXDLLManager();
    ~CIXDLLManager() override;
    CIXDLLManager(const CIXDLLManager&) = delete;
    CIXDLLManager& operator=(const CIXDLLManager&) = delete;

    // The program folder ("Bin" under the data root).
    static CString GetProgramFolder();

    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);
    // No plug-in sees the messages first any more.
    void UnloadAll();

    CIXDLLObject* FindByFileName(const char* name) const;
    int IndexOfFileName(const char* name) const;
    BOOL FindByGUID(const char* guid, CIXDLLObject*& found);
    void GetExtensionsOfType(int type, IXDLLObjectList& out);
    void GetExtensionsForModality(const char* modality, IXDLLObjectList& out, BOOL skipSwitchedOff);
    void GetEmbeddedFileExtensionsForModality(const char* modality, IXDLLObjectList& out, BOOL skipSwitchedOff);
    void GetExtensionsNotSupportingModality(const char* modality, IXDLLObjectList& out, BOOL skipSwitchedOff);
    void GetAllSupportedModalities(CStringArray& out, BOOL skipSwitchedOff, BOOL defaultsWhenEmpty);
    void GetDeviceTypes(std::vector<tagIXDLLDeviceType>& out, BOOL includeUnavailable);
    void RegisterMessageExtension(CIXDLLObject* extension);
    BOOL PreTranslateMessage(MSG* message);
    CIXDLLObject* GetMessageReceiver() const { return m_messageReceiver; }

    CIXDLLOnOffList& GetOnOffList() { return m_onOffList; }
    BOOL IsSwitchedOff(const CIXDLLObject& extension) const;
    // The auto-disable rule, for a load failure being reported.
    void OnLoadFailureReported(CIXDLLObject& extension);

private:
    CIXDLLObject* m_messageReceiver = nullptr;
    CIXDLLOnOffList m_onOffList;
};

// The program's one manager.
CIXDLLManager& GetIXDLLManager();

}  // namespace qm::capture

// The shape of the pages of "Other Extensions": a note, then a list of the
// installed plug-ins of one kind (name with the plug-in's icon, description,
// version), sorted by name; a click on a row opens that plug-in's options.
// With none installed the list holds one placeholder row that opens nothing.
// The kinds say how their manager loads, lists and opens the plug-ins.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"

class CPreferenceExtensionListPage : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDC_NOTE = 1245;

    CPreferenceExtensionListPage(UINT templateId, const char* className, const char* title, UINT listId,
                                 const char* placeholder);
    ~CPreferenceExtensionListPage() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override { return TRUE; }
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL DestroyWindow() override;

    CListCtrl& GetExtensionList() { return m_list; }

protected:
    void CreateControls() override;
    // Dialog units of the page, in pixels.
    CRect Units(int left, int top, int width, int height);
    // Height in dialog units of the page's own controls below the list.
    virtual int ExtraHeight() const { return 0; }
    int ListBottom() const;
    void FillExtensionList();
    void OnSize(UINT type, int cx, int cy) override;

    // The kind's manager: new files of the program folder, the plug-ins in
    // the manager's order, their icons (image i + 1 for plug-in i).
    virtual void LoadExtensions() = 0;
    virtual int GetExtensionCount() = 0;
    virtual void* GetExtension(int index) = 0;
    virtual void BuildImageList(COSPImageList* list) = 0;
    virtual CString GetName(void* extension) = 0;
    virtual CString GetDescription(void* extension) = 0;
    virtual CString GetVersionText(void* extension) = 0;
    virtual void DisplayOptions(void* extension) = 0;

    COCTRLPColorStatic m_note;

private:
    const char* m_title;
    UINT m_listId;
    const char* m_placeholder;
    CListCtrl m_list;
    COSPImageList m_icons;  // outlives the list's rows, which draw from it
};

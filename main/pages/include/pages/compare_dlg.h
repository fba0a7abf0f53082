// CCompareDlg: "Compare Images", up to four images side by side, each in a
// viewer of its own (ids 110 to 113, entry i in viewer 110 + i). The viewers
// share the program-wide real-time filter, one tool, the show-information
// flag and, while Link Views is on, their zoom and panning. A copy to the
// clipboard needs the export permission and is recorded with the patient of
// the viewer's image. Entries past the fourth are kept but never shown.
#pragma once

#include <vector>

#include "pages/compare_views_dlg.h"

class CKoDicomImageWrapper;
class COIPImage;

struct tagCOMPAREImageEntry {
    COIPImage* image = nullptr;
    // Non-zero: the dialog deletes the image when it closes.
    DWORD owned = 0;
    // The image's dataset, file name and caption; may be null.
    CKoDicomImageWrapper* wrapper = nullptr;
};

class CCompareDlg : public CCompareViewsDlg {
public:
    static constexpr UINT IDD = 220;
    static constexpr UINT kFirstViewer = 110;
    static constexpr int kViewers = 4;

    CCompareDlg();
    ~CCompareDlg() override;

    void AddImage(COIPImage* image, CKoDicomImageWrapper* wrapper, DWORD owned);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

    BOOL DestroyWindow() override;

    COIPImageViewerControl& GetViewer(int index) { return m_viewers[index]; }

protected:
    void LoadViews() override;
    std::vector<COIPImageViewerControl*> ShownViewers() override;
    void ArrangeViews(const CRect& grid) override;
    void Refilter() override;
    void RecordCopy(HWND viewer) override;

private:
    void ShowImages(BOOL firstTime);
    void ShowEntry(int index, BOOL firstTime);
    void ClearViews();

    std::vector<tagCOMPAREImageEntry> m_entries;
    COIPImageViewerControl m_viewers[kViewers];
};

// CSelectForStorageDlg ("Select Images For Forwarding"): the local images by
// date (year, month, day and, for a day opened by a double click, single
// images) with check boxes, and the storage servers to forward them to. OK
// needs at least one image and one server; the opener then reads the chosen
// SOP instance UIDs and server names and queues them.
#pragma once

#include "controls/dialog_base.h"
#include "controls/tree_view.h"
#include "platform/ui/button.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "utility/date_accumulator.h"

class CSelectForStorageDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13074;
    static constexpr UINT IDC_HEADING = 1160;
    static constexpr UINT IDC_IMAGES_LABEL = 1362;
    static constexpr UINT IDC_IMAGES = 1049;
    static constexpr UINT IDC_SERVERS_LABEL = 1361;
    static constexpr UINT IDC_SERVERS = 1133;

    explicit CSelectForStorageDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The node data of the date levels.
    static DWORD YearData(int year) { return static_cast<DWORD>(year) * 65536u; }
    static DWORD MonthData(int year, int month) { return (static_cast<DWORD>(year) * 256u + month) * 256u; }
    static DWORD DayData(int year, int month, int day) { return MonthData(year, month) + static_cast<DWORD>(day); }

    // A day node's images as rows under it (once).
    void OpenDay(HTREEITEM day);

    COSPTimeDateItemAccumulator m_dates;
    COTPArray<CString, const CString&> m_selectedImages;
    CStringArray m_selectedServers;

    COCTRLPTreeViewCtrl m_tree;
    CListCtrl m_servers;
    CButton m_ok, m_cancel;

protected:
    void CreateControls() override;

private:
    void FillServers();
    void BuildTree();
    void AddItems(const COSPTimeDateItemArray& items);

    CStatic m_heading, m_imagesLabel, m_serversLabel;
};

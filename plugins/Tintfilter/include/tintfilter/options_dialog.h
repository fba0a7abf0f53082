// The vendor filter's options: the level of each of the SDK's three filters
// and their switches, and whether stamps are filtered at all.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "tintfilter/vendor_configuration.h"

namespace tintfilter {

class COptionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 11002;
    static constexpr UINT kPanoList = 11000, kPanoSharpen = 11001, kPanoAccentuate = 11002, kIoList = 11003,
                          kIoSharpen = 11004, kCephSharpen = 11006, kCephList = 11007, kStamps = 11010;

    COptionsDlg(VendorSettings& settings, CWnd* parent);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    VendorSettings& m_settings;
    CStatic m_labels[3];
    CComboBox m_io, m_pano, m_ceph;
    CButton m_ioSharpen, m_panoSharpen, m_panoAccentuate, m_cephSharpen, m_stamps, m_ok, m_cancel;
};

}  // namespace tintfilter

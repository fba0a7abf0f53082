// CPrefPageAdvanced_About: "About This Program": the program's name and
// version and its warnings. It stores no settings.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageAdvanced_About : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26063;
    static constexpr UINT IDC_INFORMATION = 1454;

    CPrefPageAdvanced_About();
    ~CPrefPageAdvanced_About() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

    // The information text as the page shows it.
    static CString BuildInformation();
    const COCTRLPColorStatic& GetInformation() const { return m_information; }

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_information;
};

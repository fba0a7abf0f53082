// CConfigurationTEETHDEF: the tooth selection a capture or view starts with
// and the tooth chart option, kept in "<Bin>/ConfigurationTEETHDEF.DAT": the
// 40-byte selection record followed by a 32-bit option, no header.
#pragma once

#include <cstdint>

#include "utility/shared_file.h"
#include "utility/teeth_selection.h"

class CConfigurationTEETHDEF : public COSPSharedFile {
public:
    // What cannot be read takes the per-computer defaults of the store.
    BOOL Read(COSPBufferedFile& file) override;
    BOOL Write(COSPBufferedFile& file) override;
    void GetFileName(CString& path) override;

    // Saves when the selection or the option differs from what was last read
    // or saved; otherwise the saved option.
    BOOL SaveIfChanged();

    tagOSPTeethSelection m_selection;
    int32_t m_chartOption = 1;
    tagOSPTeethSelection m_savedSelection;
    int32_t m_savedChartOption = 1;
};

extern CConfigurationTEETHDEF theTeethSelection;

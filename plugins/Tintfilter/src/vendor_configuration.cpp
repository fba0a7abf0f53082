#include "tintfilter/vendor_configuration.h"

namespace tintfilter {

FilterSettings VendorSettings::Filter() const
{
    FilterSettings f;
    f.panoLevel = panoLevel;
    f.panoSharpen = panoSharpen != 0;
    f.panoAccentuate = panoAccentuate != 0;
    f.ioLevel = ioLevel;
    f.ioSharpen = ioSharpen != 0;
    f.cephLevel = cephLevel;
    return f;
}

CConfiguration::CConfiguration() : qm::plugin_frame::CConfiguration(Naming::Fixed, kVendorSettingsFile) {}

BOOL CConfiguration::Read(COSPBufferedFile& file)
{
    const VendorSettings d;
    VendorSettings& s = settings;
    int32_t* values[] = {&s.reserved, &s.panoLevel,  &s.panoSharpen, &s.panoAccentuate, &s.ioLevel,
                         &s.ioSharpen, &s.cephLevel, &s.cephSharpen, &s.stampNoteShown, &s.filterStamps};
    const int32_t defaults[] = {d.reserved, d.panoLevel,  d.panoSharpen, d.panoAccentuate, d.ioLevel,
                                d.ioSharpen, d.cephLevel, d.cephSharpen, d.stampNoteShown, d.filterStamps};
    for (size_t i = 0; i < std::size(values); ++i)
        if (!file.IsOpenForReading() || !file.Read(*values[i]))
            *values[i] = defaults[i];
    return TRUE;
}

BOOL CConfiguration::Write(COSPBufferedFile& file)
{
    const VendorSettings& s = settings;
    for (int32_t v : {s.reserved, s.panoLevel, s.panoSharpen, s.panoAccentuate, s.ioLevel, s.ioSharpen, s.cephLevel,
                      s.cephSharpen, s.stampNoteShown, s.filterStamps})
        if (!file.Write(v))
            return FALSE;
    return TRUE;
}

}  // namespace tintfilter

/*
 * Reads and writes the one reserved value; a file that cannot be read gives 0 and still counts as
 * success.
 */
#include "canalite/canalite_configuration.h"

namespace canalite {

CConfiguration::CConfiguration() : qm::plugin_frame::CConfiguration(Naming::Fixed, "Canalite_IADLL.DAT") {}

BOOL CConfiguration::Read(COSPBufferedFile& file)
{
    if (!file.IsOpenForReading() || !file.Read(reserved))
        reserved = 0;
    return TRUE;
}

BOOL CConfiguration::Write(COSPBufferedFile& file) { return file.Write(reserved); }

}  // namespace canalite

/*
 * Splits the configured UID server setting into host and port and passes them on; external
 * generation is enabled only by the value 1.
 */
#include "shell/uid_server_settings.h"

#include "configuration/program_configuration.h"
#include "configuration/uid_server_setting.h"
#include "dicom_adapters/uid_generation.h"

namespace qm::shell {

void ApplyUidServerSettings()
{
    CString host;
    uint32_t port = 0;
    SplitUidServerSetting(theConfiguration.m_externalUidSetting, host, port);
    SetUidServerSettings(theConfiguration.m_externalUidGeneration == 1, host, port, "");
}

}  // namespace qm::shell

/*
 * Hands the configured primary network address and number to the network utility.
 */
#include "configuration/primary_network_address.h"

#include "utility/network_adapters.h"

void ApplyPrimaryNetworkAddress(const CProgramConfigurationFields& fields)
{
    OSPSetPrimaryNetworkAddress(fields.m_primaryNetworkAddress, static_cast<DWORD>(fields.m_primaryNetworkNumber));
}

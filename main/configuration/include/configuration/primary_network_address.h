// The primary address of a computer with several networks (per-computer
// fields 92 and 93), handed to the utility library's local address record,
// which outgoing sockets bind to. The store hands it over at every read of
// its file for use; the multi-homed preference page applies it at once.
#pragma once

#include "configuration/configuration_fields.h"

void ApplyPrimaryNetworkAddress(const CProgramConfigurationFields& fields);

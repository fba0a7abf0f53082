// The UID server's address as the shared configuration keeps it: one text,
// "host:port", the port after the last colon.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// A missing port, or one that is no number from 1 to 65535, reads 0.
void SplitUidServerSetting(const CString& setting, CString& host, uint32_t& port);
// Port 0 gives the host alone.
CString MakeUidServerSetting(const char* host, uint32_t port);

// CProxyLog: the log file of a proxy retrieval ("ClientProxy" / "ProxyLog"),
// written when DICOM logging is on. Each writer does nothing while the log
// is not open; texts are written as received (a percent sign stays one).
#pragma once

#include "dicom_client/proxy_packets.h"
#include "utility/logging.h"

class CProxyLog : public COSPLogging {
public:
    ~CProxyLog() override;

    void LogRequest(const tagProxyImageRequest& request);
    void LogRequest(const ProxyPacket& request);
    void LogStatus(const ProxyPacket& status);
    // A packet as received; null data is logged as no packet.
    void LogPacket(const BYTE* data, size_t length);
};

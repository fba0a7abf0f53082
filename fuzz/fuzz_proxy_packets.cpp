// Arbitrary packets into the proxy window's packet handler, in a hidden
// window: the input is cut into packets by 2-byte little-endian lengths.
// Never a crash, hang or read outside a packet, whatever the lengths and
// whatever texts lack their NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dicom_client/proxy_comm_dlg.h"
#include "fuzz_offscreen_ui.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qm::fuzz::StartOffscreenUi();
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        return true;
    }();
    (void)ready;
    CProxyCommDlg dialog;
    // Nothing listens there, and the messages that would say so are never
    // pumped: the window stays in its connecting state.
    dialog.m_proxyAddress = "127.0.0.1";
    dialog.m_proxyPort = 9;
    dialog.m_showWindow = FALSE;
    dialog.SetRequest("1.2.3", "1.2.3.4", "", "FUZZ", "fuzz", "PACS");
    if (!dialog.Create(CProxyCommDlg::IDD))
        return 0;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
        at += 2;
        if (length > size - at)
            length = size - at;
        // A copy of exactly the packet's bytes, so that a read past it is seen.
        std::vector<BYTE> packet(data + at, data + at + length);
        dialog.HandlePacket(packet.empty() ? nullptr : packet.data(), packet.size());
        at += length;
    }
    dialog.HandleConnectionClosed();
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
    return 0;
}

// The local address (and port) outgoing sockets bind to on a computer with
// several networks, set from the preferences; an empty address binds
// nothing.
#pragma once

#include "platform/afx.h"

struct COSPLocalBinding {
    CString address;
    UINT port = 0;
};

// The program's binding; UI thread.
extern COSPLocalBinding OSPLocalBinding;

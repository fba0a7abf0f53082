// What shows the status model's progress levels. The model tells its
// manager when a level changes; the manager decides how it looks.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

class COSPStatusDisplayManagerBase {
public:
    COSPStatusDisplayManagerBase() = default;
    COSPStatusDisplayManagerBase(const COSPStatusDisplayManagerBase&) = delete;
    COSPStatusDisplayManagerBase& operator=(const COSPStatusDisplayManagerBase&) = delete;

    virtual BOOL ShowLevel(UINT index) = 0;
    virtual void HideLevel(UINT index) = 0;
    virtual void UpdateLevel(UINT index, BOOL textChanged) = 0;
    virtual void HideAll() = 0;
    virtual void DestroyAll() = 0;
    virtual ~COSPStatusDisplayManagerBase() = default;
    // Stores the value; returns the one stored before.
    virtual uintptr_t SetUserData(uintptr_t value);

private:
    uintptr_t m_userData = 0;
};

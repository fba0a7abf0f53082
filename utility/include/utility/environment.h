// A snapshot of the process environment as name/value pairs. Names match
// exactly (case counts); the snapshot does not follow later changes.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"

struct tagOSPEnvVar {
    CString m_name;
    CString m_value;
};

class COSPEnvironment {
public:
    COSPEnvironment();
    virtual ~COSPEnvironment();
    COSPEnvironment(const COSPEnvironment&) = delete;
    COSPEnvironment& operator=(const COSPEnvironment&) = delete;

    // Replaces the pairs with the current environment, in the block's order.
    // Strings without "=" or starting with it are skipped.
    void Load();
    // The value, null when the name is absent.
    const char* GetValue(const char* name) const;
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_variables.size()); }
    const tagOSPEnvVar* GetAt(int index) const;

private:
    std::vector<std::unique_ptr<tagOSPEnvVar>> m_variables;
};

// The value from a fresh snapshot; empty when absent.
CString OSPGetEnvironmentVariable(const char* name);

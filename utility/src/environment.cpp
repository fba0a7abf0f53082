#include "utility/environment.h"

#include "platform/process.h"

COSPEnvironment::COSPEnvironment()
{
    Load();
}

COSPEnvironment::~COSPEnvironment()
{
    RemoveAll();
}

void COSPEnvironment::Load()
{
    RemoveAll();
    for (const std::string& entry : qm::platform::GetEnvironmentStrings()) {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        auto variable = std::make_unique<tagOSPEnvVar>();
        variable->m_name = CString(entry.substr(0, equals));
        variable->m_value = CString(entry.substr(equals + 1));
        m_variables.push_back(std::move(variable));
    }
}

const char* COSPEnvironment::GetValue(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& variable : m_variables) {
        if (variable->m_name.Compare(name) == 0)
            return variable->m_value;
    }
    return nullptr;
}

void COSPEnvironment::RemoveAll()
{
    m_variables.clear();
}

const tagOSPEnvVar* COSPEnvironment::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_variables[static_cast<size_t>(index)].get();
}

CString OSPGetEnvironmentVariable(const char* name)
{
    const COSPEnvironment environment;
    const char* value = environment.GetValue(name);
    return CString(value ? value : "");
}

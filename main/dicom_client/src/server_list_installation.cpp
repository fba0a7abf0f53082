#include "server_list_installation.h"

#include "dicom_client/server_list.h"

void ServerListInstallation::Install()
{
    InstallDicomServerList(this);
    InstallStorageServerRouting(this);
}

void ServerListInstallation::Uninstall()
{
    if (&GetDicomServerList() == this)
        InstallDicomServerList(nullptr);
    if (&GetStorageServerRouting() == this)
        InstallStorageServerRouting(nullptr);
}

CDicomServerDefinition ServerListInstallation::ToDefinition(const CKoDicomServerEntry& entry)
{
    CDicomServerDefinition definition;
    definition.typeFlags = entry.m_serverType;
    definition.optionFlags = entry.m_options;
    definition.enabled = entry.m_enabled;
    definition.forwarding = entry.m_forwardingTarget;
    definition.name = entry.m_name;
    definition.aeTitle = entry.m_serverAeTitle;
    definition.host = entry.m_host;
    definition.port = entry.m_port;
    definition.clientAeTitle = entry.m_clientAeTitle;
    definition.clientPort = entry.m_clientPort;
    definition.encryption = static_cast<int32_t>(entry.m_encryption);
    definition.certificateFile = entry.m_certificateFile;
    definition.autoDiscovered = entry.m_temporary;
    return definition;
}

void ServerListInstallation::FromDefinition(const CDicomServerDefinition& definition, CKoDicomServerEntry& entry)
{
    entry.m_serverType = definition.typeFlags;
    entry.m_options = definition.optionFlags;
    entry.m_enabled = definition.enabled;
    entry.m_forwardingTarget = definition.forwarding;
    entry.m_name = definition.name;
    entry.m_serverAeTitle = definition.aeTitle;
    entry.m_host = definition.host;
    entry.m_port = definition.port;
    entry.m_clientAeTitle = definition.clientAeTitle;
    entry.m_clientPort = definition.clientPort;
    entry.m_encryption = static_cast<uint32_t>(definition.encryption);
    entry.m_certificateFile = definition.certificateFile;
    entry.m_temporary = definition.autoDiscovered;
}

std::vector<CDicomServerDefinition> ServerListInstallation::GetDefinitions() const
{
    std::vector<CDicomServerDefinition> definitions;
    for (int i = 0; i < m_list.GetCount(); ++i)
        definitions.push_back(ToDefinition(*m_list.GetAt(i)));
    return definitions;
}

int ServerListInstallation::FindByName(const char* name) const { return m_list.IndexOf(m_list.FindByName(name)); }

BOOL ServerListInstallation::SetForwarding(int index, BOOL forwarding)
{
    CKoDicomServerEntry* entry = m_list.GetAt(index);
    if (!entry)
        return FALSE;
    entry->m_forwardingTarget = forwarding ? TRUE : FALSE;
    return m_list.Save();
}

BOOL ServerListInstallation::GetForwarding(int index) const
{
    const CKoDicomServerEntry* entry = m_list.GetAt(index);
    return entry && entry->m_forwardingTarget;
}

BOOL ServerListInstallation::Add(const CDicomServerDefinition& definition)
{
    CKoDicomServerEntry entry;
    FromDefinition(definition, entry);
    if (definition.autoDiscovered)
        return m_list.AddTemporary(entry, TRUE);
    return m_list.Add(entry, TRUE, TRUE);
}

BOOL ServerListInstallation::Update(int index, const CDicomServerDefinition& definition)
{
    CKoDicomServerEntry* entry = m_list.GetAt(index);
    if (!entry)
        return FALSE;
    // The rule lists and transfer settings the configuration does not see stay.
    FromDefinition(definition, *entry);
    return m_list.Save();
}

BOOL ServerListInstallation::Load(const char* path) { return m_list.Load(path); }

BOOL ServerListInstallation::Save() { return m_list.Save(); }

BOOL ServerListInstallation::AcceptsImage(const CDicomServerDefinition& server, const Ko::Dicom::Dataset& dataset) const
{
    const CKoDicomServerEntry* entry = m_list.FindByName(server.name);
    return entry && entry->MatchesRoutingRules(dataset);
}

BOOL ServerListInstallation::HasForwardingStorageServer() const { return m_list.HasForwardingTarget(); }

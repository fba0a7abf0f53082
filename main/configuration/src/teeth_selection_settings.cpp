/*
 * Keeps the teeth selection and tooth chart option in a binary file in the bin folder, falling
 * back to the defaults held by theConfiguration. A second copy of both values is refreshed by each
 * read and each successful write, and SaveIfChanged compares against it.
 */
#include "configuration/teeth_selection_settings.h"

#include <cstring>

#include "configuration/program_configuration.h"

CConfigurationTEETHDEF theTeethSelection;

void CConfigurationTEETHDEF::GetFileName(CString& path)
{
    path.Format("%s/ConfigurationTEETHDEF.DAT", theConfiguration.GetBinFolder().GetString());
}

BOOL CConfigurationTEETHDEF::Read(COSPBufferedFile& file)
{
    // Read into a local, so a short file cannot leave m_selection half overwritten.
    tagOSPTeethSelection selection;
    const bool opened = file.IsOpenForReading();
    if (opened && file.ReadBytes(&selection, sizeof(selection)) == static_cast<int>(sizeof(selection)))
        m_selection = selection;
    else
        m_selection = theConfiguration.m_defaultTeethSelection;
    int option = 0;
    m_chartOption = opened && file.Read(option) ? option : theConfiguration.m_toothChartOption;
    m_savedSelection = m_selection;
    m_savedChartOption = m_chartOption;
    return TRUE;
}

BOOL CConfigurationTEETHDEF::Write(COSPBufferedFile& file)
{
    if (file.WriteBytes(&m_selection, sizeof(m_selection)) != static_cast<int>(sizeof(m_selection)) ||
        !file.Write(static_cast<int>(m_chartOption)))
        return FALSE;
    // Reached only when both writes succeeded; after a failure the values still count as changed.
    m_savedSelection = m_selection;
    m_savedChartOption = m_chartOption;
    return TRUE;
}

BOOL CConfigurationTEETHDEF::SaveIfChanged()
{
    if (std::memcmp(&m_selection, &m_savedSelection, sizeof(m_selection)) != 0 ||
        m_chartOption != m_savedChartOption)
        return Save();
    return m_savedChartOption;
}

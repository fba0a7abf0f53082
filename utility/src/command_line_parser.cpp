#include "utility/command_line_parser.h"

#include <cstring>
#include <new>

#include "utility/translator.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

BOOL COSPCommandLineParser::NextToken(const char* commandLine, int& position, CString& token)
{
    token.Empty();
    if (!commandLine || position < 0)
        return FALSE;
    const int length = static_cast<int>(std::strlen(commandLine));
    if (position > length)
        return FALSE;
    const char* p = commandLine + position;
    while (*p && IsBlank(*p))
        ++p;
    if (!*p) {
        position = static_cast<int>(p - commandLine);
        return FALSE;
    }
    bool quoted = false;
    while (*p) {
        const char c = *p;
        if (quoted) {
            ++p;
            if (c == '"')
                break;
            token += IsBlank(c) ? ' ' : c;
            continue;
        }
        if (c == '"') {
            // A quote after word characters starts the next token.
            if (!token.IsEmpty())
                break;
            quoted = true;
            ++p;
            continue;
        }
        if (IsBlank(c))
            break;
        token += c;
        ++p;
    }
    position = static_cast<int>(p - commandLine);
    return !token.IsEmpty();
}

BOOL COSPCommandLineParser::Parse(const char* commandLine, BOOL skipFirst)
{
    m_arguments.clear();
    m_ordered.clear();
    m_argumentCount = 0;
    m_names.RemoveAll();
    m_values.RemoveAll();
    m_unknownNames.RemoveAll();
    m_unknownValues.RemoveAll();

    CString token;
    int count = 0;
    for (int position = 0; NextToken(commandLine, position, token);)
        ++count;
    try {
        m_arguments.reserve(static_cast<size_t>(count));
        for (int position = 0; NextToken(commandLine, position, token);)
            m_arguments.push_back(token);
    } catch (const std::bad_alloc&) {
        m_arguments.clear();
        OSPLastError = OSPTranslate("Out of memory");
        return FALSE;
    }
    m_argumentCount = static_cast<int>(m_arguments.size());
    Classify(skipFirst);
    return TRUE;
}

BOOL COSPCommandLineParser::ParseArguments(const std::vector<CString>& arguments, BOOL skipFirst)
{
    m_names.RemoveAll();
    m_values.RemoveAll();
    m_unknownNames.RemoveAll();
    m_unknownValues.RemoveAll();
    m_arguments = arguments;
    m_argumentCount = static_cast<int>(m_arguments.size());
    Classify(skipFirst);
    return TRUE;
}

void COSPCommandLineParser::Classify(BOOL skipFirst)
{
    m_ordered.clear();
    for (int i = skipFirst ? 1 : 0; i < m_argumentCount; ++i) {
        const CString& argument = m_arguments[static_cast<size_t>(i)];
        const bool hasNext = i + 1 < m_argumentCount;
        if (!IsSwitch(argument)) {
            m_names.Add("");
            m_values.Add(argument);
            m_ordered.emplace_back(CString(), argument);
            continue;
        }
        const CString text = argument.Mid(1);
        int option = -1;
        if (!FindOption(text, option)) {
            m_unknownNames.Add(text);
            if (hasNext && !IsSwitch(m_arguments[static_cast<size_t>(i) + 1])) {
                m_unknownValues.Add(m_arguments[static_cast<size_t>(i) + 1]);
                ++i;
            } else {
                m_unknownValues.Add("");
            }
            m_ordered.emplace_back(text, m_unknownValues[m_unknownValues.GetSize() - 1]);
            continue;
        }
        if (TakesNoValue(option)) {
            m_names.Add(text);
            m_values.Add("");
        } else {
            const CString& optionName = m_optionNames[option];
            if (text.GetLength() > optionName.GetLength() || !hasNext) {
                m_names.Add(optionName);
                m_values.Add(text.Mid(optionName.GetLength()));
            } else {
                // The value is the next argument, even when it is itself a switch.
                m_names.Add(text);
                m_values.Add(m_arguments[static_cast<size_t>(i) + 1]);
                ++i;
            }
        }
        m_ordered.emplace_back(m_names[m_names.GetSize() - 1], m_values[m_values.GetSize() - 1]);
    }
}

BOOL COSPCommandLineParser::GetOption(int index, CString& name, CString& value) const
{
    if (index < 0 || index >= m_names.GetSize())
        return FALSE;
    name = m_names[index];
    value = index < m_values.GetSize() ? m_values[index] : CString();
    return TRUE;
}

BOOL COSPCommandLineParser::HasOption(const char* name) const
{
    for (const CString& entry : m_names) {
        if (entry.Compare(name) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL COSPCommandLineParser::IsSwitch(const char* text) const
{
    if (m_switchChars.IsEmpty() || !text || !*text)
        return FALSE;
    return m_switchChars.Find(text[0]) >= 0;
}

BOOL COSPCommandLineParser::FindOption(const char* text, int& index) const
{
    const char* subject = text ? text : "";
    for (INT_PTR i = 0; i < m_optionNames.GetSize(); ++i) {
        const CString& name = m_optionNames[i];
        if (std::strncmp(subject, name, static_cast<size_t>(name.GetLength())) == 0) {
            index = static_cast<int>(i);
            return TRUE;
        }
    }
    return FALSE;
}

const char* COSPCommandLineParser::GetArgument(int index) const
{
    if (index < 0 || index >= m_argumentCount)
        return nullptr;
    return m_arguments[static_cast<size_t>(index)];
}

BOOL COSPCommandLineParser::TakesNoValue(int option) const
{
    // An option registered without a flag takes a value.
    return option >= 0 && option < m_noValueFlags.GetSize() && m_noValueFlags[option] != 0;
}

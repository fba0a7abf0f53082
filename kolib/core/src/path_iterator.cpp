#include <cstring>

#include "path.h"
#include "path_grammar.h"
#include "platform/codepage.h"
#include "platform/win_error.h"

namespace Vu {

PathIterator* PathIterator::Create(std::u16string_view folder, std::string_view pattern,
                                   bool includeDirectories) noexcept
{
    try {
        return new PathIterator(folder, pattern, includeDirectories);
    } catch (...) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

PathIterator::~PathIterator()
{
    if (m_find != INVALID_HANDLE_VALUE)
        FindClose(m_find);
}

bool PathIterator::Qualifies() const noexcept
{
    const char* name = m_data.cFileName;
    if ((m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!m_includeDirectories || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            return false;
    }
    return PathGrammar::MatchesPattern(name, m_pattern);
}

HRESULT PathIterator::MoveNext()
{
    return Guarded([&]() -> HRESULT {
        if (m_finished)
            return m_status;
        bool found = false;
        if (m_find == INVALID_HANDLE_VALUE) {
            const std::string all = qm::platform::Utf16ToUtf8(PathGrammar::Join(m_folder, u"*.*"));
            m_find = FindFirstFile(all.c_str(), &m_data);
            found = m_find != INVALID_HANDLE_VALUE;
        } else {
            found = FindNextFile(m_find, &m_data) != FALSE;
        }
        while (found && !Qualifies())
            found = FindNextFile(m_find, &m_data) != FALSE;
        if (found)
            return m_status = kPositioned;
        m_finished = true;
        const DWORD error = GetLastError();
        if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND)
            return m_status = kNoMoreEntries;
        return m_status = SetError(error ? HRESULT_FROM_WIN32(error) : E_FAIL);
    });
}

HRESULT PathIterator::GetCurrent(Ko::IPath** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (m_status != kPositioned)
        return m_status;
    return Guarded([&] {
        return Path::CreateInto(PathGrammar::Join(m_folder, qm::platform::Utf8ToUtf16(m_data.cFileName)), out);
    });
}

}  // namespace Vu

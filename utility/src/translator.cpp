#include "utility/translator.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace {

// Language files are read in lines of at most this many bytes; a longer line
// arrives as several lines.
constexpr int kLineBufferSize = 4096;
constexpr size_t kMaxLanguageNameLength = 2023;

bool IsLineSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

bool IsWordSpace(char ch)
{
    return IsLineSpace(ch) || ch == '\v' || ch == '\f';
}

std::string_view TrimLine(std::string_view line)
{
    while (!line.empty() && IsLineSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsLineSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

// The two-character sequence backslash-n stands for a line feed; nothing else
// is interpreted (backslash-t stays as written for menu lookups).
std::string ExpandLineFeeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// An entry holds at least four double quotes: "english" ... "translation".
bool ParseEntry(std::string_view line, std::string& english, std::string& translation)
{
    size_t quotes[4];
    size_t from = 0;
    for (size_t& quote : quotes) {
        quote = line.find('"', from);
        if (quote == std::string_view::npos)
            return false;
        from = quote + 1;
    }
    english = ExpandLineFeeds(line.substr(quotes[0] + 1, quotes[1] - quotes[0] - 1));
    translation = ExpandLineFeeds(line.substr(quotes[2] + 1, quotes[3] - quotes[2] - 1));
    return true;
}

std::string LanguageNameFromFirstLine(std::string_view line)
{
    // A byte-order mark written by an editor is not part of the name.
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    size_t length = 0;
    while (length < line.size() && !IsWordSpace(line[length]))
        ++length;
    if (length > kMaxLanguageNameLength)
        length = kMaxLanguageNameLength;
    return std::string(line.substr(0, length));
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

struct COSPTranslator::State {
    mutable std::shared_mutex lock;  // languages load on one thread while workers translate
    std::map<std::string, std::string, std::less<>> table;
    BOOL loaded = FALSE;
    OSPTranslateCallback callback = nullptr;
    CString languageName = kDefaultLanguageName;
    CString filePath;
};

COSPTranslator::COSPTranslator() : m_state(std::make_unique<State>()) {}

COSPTranslator::~COSPTranslator() = default;

void COSPTranslator::Reset()
{
    std::unique_lock lock(m_state->lock);
    m_state->table.clear();
    m_state->loaded = FALSE;
    m_state->callback = nullptr;
    m_state->filePath.Empty();
    m_state->languageName = kDefaultLanguageName;
}

BOOL COSPTranslator::LoadLanguageFile(const char* path)
{
    Reset();
    if (path == nullptr || *path == '\0')
        return TRUE;

    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "r"));
    if (!file)
        return FALSE;

    char line[kLineBufferSize];
    if (std::fgets(line, sizeof line, file.get()) == nullptr)
        return FALSE;
    std::string languageName = LanguageNameFromFirstLine(line);

    // The table is built aside and swapped in whole, so translations running
    // on other threads never see half a file.
    std::map<std::string, std::string, std::less<>> table;
    std::string english;
    std::string translation;
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        std::string_view text = TrimLine(std::string_view(line, std::strlen(line)));
        if (text.empty() || text.front() == ';')
            continue;
        if (ParseEntry(text, english, translation))
            table.insert_or_assign(english, translation);
    }
    file.reset();

    std::unique_lock lock(m_state->lock);
    m_state->table.swap(table);
    if (!languageName.empty())
        m_state->languageName = CString(languageName);
    m_state->filePath = path;
    m_state->loaded = TRUE;
    return TRUE;
}

CString COSPTranslator::Translate(const char* text)
{
    if (text == nullptr || *text == '\0')
        return CString();

    OSPTranslateCallback callback;
    {
        std::shared_lock lock(m_state->lock);
        callback = m_state->callback;
        if (callback == nullptr) {
            if (m_state->loaded) {
                auto entry = m_state->table.find(std::string_view(text));
                if (entry != m_state->table.end())
                    return CString(entry->second);
            }
            return CString(text);
        }
    }

    // A buffer per call, so plug-in threads may translate at the same time.
    char answer[kAnswerBufferSize];
    std::memset(answer, 0, sizeof answer);
    callback(text, answer, kAnswerBufferSize);
    // A callee that fills the whole buffer leaves no terminator of its own.
    answer[kAnswerBufferSize - 1] = '\0';
    return CString(answer);
}

void COSPTranslator::SetCallback(OSPTranslateCallback callback)
{
    std::unique_lock lock(m_state->lock);
    m_state->callback = callback;
}

BOOL COSPTranslator::IsActive() const
{
    std::shared_lock lock(m_state->lock);
    return (m_state->loaded || m_state->callback != nullptr) ? TRUE : FALSE;
}

void COSPTranslator::AddSplitTranslation(const char* english, const char* separator)
{
    if (english == nullptr || separator == nullptr || *separator == '\0')
        return;

    std::unique_lock lock(m_state->lock);
    auto entry = m_state->table.find(std::string_view(english));
    if (entry == m_state->table.end())
        return;
    const std::string key = entry->first;
    const std::string translation = entry->second;
    const size_t keySplit = key.find(separator);
    const size_t translationSplit = translation.find(separator);
    if (keySplit == std::string::npos || translationSplit == std::string::npos)
        return;

    const size_t separatorLength = std::strlen(separator);
    m_state->table.try_emplace(key.substr(0, keySplit), translation.substr(0, translationSplit));
    m_state->table.insert_or_assign(key.substr(keySplit + separatorLength),
                             translation.substr(translationSplit + separatorLength));
}

CString COSPTranslator::GetLanguageName() const
{
    std::shared_lock lock(m_state->lock);
    return m_state->languageName;
}

CString COSPTranslator::GetFilePath() const
{
    std::shared_lock lock(m_state->lock);
    return m_state->filePath;
}

COSPTranslator& OSPGetTranslator()
{
    static COSPTranslator translator;
    return translator;
}

CString OSPTranslate(const char* text)
{
    return OSPGetTranslator().Translate(text);
}

BOOL OSPIsTranslationActive()
{
    return OSPGetTranslator().IsActive();
}

int OSPTranslateIntoBuffer(const char* text, char* buffer, int bufferSize)
{
    constexpr int kComplete = 0;
    constexpr int kTruncated = 80;  // STRUNCATE
    constexpr int kInvalid = 22;    // EINVAL
    if (buffer == nullptr || bufferSize < 1)
        return kInvalid;

    const CString translation = OSPTranslate(text);
    const int room = bufferSize - 1;
    // Cut at a character boundary: never leave half a UTF-8 sequence.
    const size_t length = qm::platform::Utf8TruncatedLength(translation.str(), static_cast<size_t>(room));
    std::memcpy(buffer, translation.GetString(), length);
    buffer[length] = '\0';
    return translation.GetLength() > room ? kTruncated : kComplete;
}

void OSPSetTranslateCallback(OSPTranslateCallback callback)
{
    OSPGetTranslator().SetCallback(callback);
}

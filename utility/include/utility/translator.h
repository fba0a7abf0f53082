// The module's translator: English source texts to the user's language,
// from a language file or, inside a plug-in, through the host's callback.
#pragma once

#include <cstdarg>
#include <memory>

#include "platform/afx.h"
#include "utility/last_error.h"

// Host function that translates for a plug-in: writes the translation of text
// into buffer as a NUL-terminated text of at most bufferSize bytes. The
// result is ignored by the translator.
typedef int (*OSPTranslateCallback)(const char* text, char* buffer, int bufferSize);

class COSPTranslator {
public:
    static constexpr int kAnswerBufferSize = 2024;
    static constexpr const char* kDefaultLanguageName = "American_English";

    COSPTranslator();
    ~COSPTranslator();
    COSPTranslator(const COSPTranslator&) = delete;
    COSPTranslator& operator=(const COSPTranslator&) = delete;

    // Resets first; TRUE for a null or empty path (stay in English) and for a
    // file with a first line; FALSE when the file cannot be read or is empty.
    BOOL LoadLanguageFile(const char* path);
    CString Translate(const char* text);
    void SetCallback(OSPTranslateCallback callback);
    void Reset();
    BOOL IsActive() const;
    // Registers the two parts of an entry split at the first separator (used
    // for string resources holding a status-bar prompt and a tool tip).
    void AddSplitTranslation(const char* english, const char* separator);

    CString GetLanguageName() const;
    CString GetFilePath() const;

private:
    // Table, state and their lock; kept out of this widely included header.
    struct State;
    std::unique_ptr<State> m_state;
};

// The module's one translator.
COSPTranslator& OSPGetTranslator();

// The translation of text, or text unchanged; null gives an empty text.
CString OSPTranslate(const char* text);

// The translation of a printf format text, used only when its conversions
// (order, argument types) equal those of the English format; otherwise the
// English format. Every path that formats with a translated format uses this.
CString OSPTranslateFormat(const char* format);

// TRUE when the conversions of two printf formats consume the same arguments
// in the same order.
BOOL OSPFormatConversionsMatch(const char* english, const char* translated);

// Translates the format (OSPTranslateFormat), formats it and assigns the
// result to OSPLastError.
void OSPSetLastErrorFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OSPSetLastErrorFormattedV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

BOOL OSPIsTranslationActive();

// The callback form handed to plug-ins: copies OSPTranslate(text) into the
// caller's buffer, cut to bufferSize - 1 bytes and always terminated.
// 0 when the whole translation fitted, 80 when it was cut, 22 when nothing
// could be written (null buffer or size below 1).
int OSPTranslateIntoBuffer(const char* text, char* buffer, int bufferSize);

// The plug-in's side: installs the host's callback on this module's translator.
void OSPSetTranslateCallback(OSPTranslateCallback callback);

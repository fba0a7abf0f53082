// ko::net::http_message_reader: the incremental reader of HTTP responses. It
// is fed pieces of any size, consumes what it can and resumes where it
// stopped: status line, header fields (with continuation lines), a body by
// "Content-Length", chunked coding (with trailers) or the connection's close,
// and multipart bodies split into their parts. Protocol words are recognised
// by a hash of their letters and digits. Failures are numbers of the "http"
// error category.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "http_objects.h"

namespace ko::net {

// Name "http"; 0 "Ok", 1 "Invalid token", 2 "Invalid message", 3 "Invalid
// operation", anything else "Internal error".
const std::error_category& _http_category() noexcept;
inline constexpr int http_invalid_token = 1;
inline constexpr int http_invalid_message = 2;
inline constexpr int http_internal_error = 4;

// FNV-1a over the letters (lower-cased) and digits of a word.
std::uint32_t http_word_hash(const char* word) noexcept;

class http_message_reader {
public:
    static constexpr std::size_t header_limit = 64 * 1024;

    http_message_reader() { Reset(); }

    void Reset();
    // The bytes consumed; 0 once an error is set.
    std::size_t Parse(const std::uint8_t* bytes, std::size_t size, Vu::Http::Response& response, bool readAll);
    bool IsComplete() const noexcept { return m_state == state::complete; }
    int GetError() const noexcept { return m_error; }
    bool IsPaused() const noexcept { return m_pauses > 0; }
    // Lets a paused reader go on with the next piece of the message.
    void resume() noexcept { m_pauses = 0; }

    // What the request knows: a HEAD request's answer has no body.
    void set_head_request(bool head) noexcept { m_head = head; }
    // The most body bytes a response may bring (error 2 beyond).
    void set_body_limit(std::size_t limit) noexcept { m_bodyLimit = limit; }
    // A body delimited by the connection's close is complete when it closes;
    // false when the response was not waiting for that.
    bool finish_at_close() noexcept;

private:
    enum class state : std::uint8_t {
        none, start, first_word, request_target, request_version, status_code, reason_phrase, start_line_done,
        header_name, before_colon, colon, after_colon, continuation, header_value, length_value, connection_value,
        transfer_value, type_value, boundary_value, field_done, headers_done, chunk_size, body_data, skip_all,
        part_data, complete, skip_blanks, skip_to_cr, expect_cr, expect_lf, after_delimiter, dash, dash_second, new_part,
    };
    enum class phase : std::uint8_t {
        none, status_line, request_line, message_headers, trailers, preamble, part_headers, part_data, epilogue,
    };
    enum class header : std::uint8_t { none, connection, transfer_encoding, content_length, content_type };

    struct machine {
        state current = state::none;
        state next = state::none;
    };

    // Runs one machine over the bytes; returns how many it consumed.
    std::size_t Run(machine& m, bool partLevel, const std::uint8_t* p, std::size_t n);
    void Fail(int error) noexcept { m_error = error; }
    void ResetWord() noexcept;
    void AddToWord(std::uint8_t c) noexcept;
    void HeadersDone(machine& m);
    void StoreField();
    void AfterLineEnd(machine& m, bool partLevel);
    // The multipart body: finds delimiters, gives the text between them to the part level.
    std::size_t FeedMultipart(const std::uint8_t* p, std::size_t n);
    void GiveToParts(const std::string& text);
    void AppendBody(const std::uint8_t* p, std::size_t n);

    state m_state = state::start;
    state m_next = state::none;
    machine m_part;
    phase m_phase = phase::none;
    int m_version = 0;
    unsigned m_number = 0;
    bool m_chunked = false;
    bool m_multipart = false;
    bool m_requestLine = false;
    bool m_lengthGiven = false;
    bool m_toClose = false;
    bool m_mediaTypeEnded = false;
    std::uint32_t m_length = 0;
    std::uint32_t m_consumed = 0;
    header m_header = header::none;
    std::string m_nameBuffer;
    std::uint32_t m_hash = 0;
    std::string m_delimiter;
    std::size_t m_match = 0;
    std::string m_heldBack;
    int m_pauses = 0;
    int m_error = 0;
    bool m_readAll = true;
    bool m_head = false;
    std::size_t m_headBytes = 0;
    std::size_t m_bodyBytes = 0;
    std::size_t m_bodyLimit = 64u * 1024 * 1024;
    bool m_sawDelimiter = false;
    bool m_delimiterFound = false;
    std::string m_name;
    std::string m_value;
    Vu::Http::Response* m_response = nullptr;
};

}  // namespace ko::net

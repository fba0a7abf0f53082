/*
 * Reads HTTP messages with a state machine that can stop at any byte and go on in the next call.
 * Parse loads the main machine, Run steps it through start line, headers and body, and Parse saves
 * it again. Body bytes reach the response's last part through AppendBody. In a multipart body
 * FeedMultipart looks for the delimiter and sends the text between to Run on a second machine,
 * m_part. Both machines share the word, the phase and the field buffers, so these are reset when
 * control changes hands. An error stops all reading until Reset.
 */
#include "http_message_reader.h"

#include <algorithm>
#include <cstring>

namespace ko::net {

namespace {

class HttpCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "http"; }
    std::string message(int code) const override
    {
        switch (code) {
        case 0:
            return "Ok";
        case 1:
            return "Invalid token";
        case 2:
            return "Invalid message";
        case 3:
            return "Invalid operation";
        default:
            return "Internal error";
        }
    }
};

// The starting value and multiplier of the 32-bit FNV-1a hash.
constexpr std::uint32_t kOffsetBasis = 0x811C9DC5u;
constexpr std::uint32_t kPrime = 16777619u;

// Folds capitals to small letters and skips whatever is neither letter nor digit, so
// "Content-Length", "content-length" and "ContentLength" hash alike. Words can therefore be
// compared by one number, without storing them.
std::uint32_t HashStep(std::uint32_t hash, std::uint8_t c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        c = static_cast<std::uint8_t>(c - 'A' + 'a');
    else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
        return hash;
    return (hash ^ c) * kPrime;
}

bool IsBlank(std::uint8_t c) noexcept { return c == ' ' || c == '\t'; }
bool IsDigit(std::uint8_t c) noexcept { return c >= '0' && c <= '9'; }

// A result of -1 is what ends a chunk size.
int HexValue(std::uint8_t c) noexcept
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Wider than a strict HTTP token: "/" is included so that "HTTP/1.1" reads as one word, and bytes
// from 0x80 up are accepted.
bool IsTokenCharacter(std::uint8_t c) noexcept
{
    if (c >= 0x80)
        return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c))
        return true;
    // strchr also finds the terminating zero of its string, so a zero byte has to be excluded
    // separately.
    return std::strchr("!\"#$%&'*+-./^_|~", c) != nullptr && c != 0;
}

bool IsBoundaryCharacter(std::uint8_t c) noexcept
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c))
        return true;
    return c != 0 && std::strchr(" ()+,-./:=?_", c) != nullptr;
}

// Hashed by the same steps as the input, so "HTTP/1.1" is known by the hash of "http11". A new
// keyword must differ from the others in its letters and digits, not just in punctuation.
const std::uint32_t kHttp09 = http_word_hash("HTTP/0.9");
const std::uint32_t kHttp10 = http_word_hash("HTTP/1.0");
const std::uint32_t kHttp11 = http_word_hash("HTTP/1.1");
const std::uint32_t kConnection = http_word_hash("Connection");
const std::uint32_t kTransferEncoding = http_word_hash("Transfer-Encoding");
const std::uint32_t kContentLength = http_word_hash("Content-Length");
const std::uint32_t kContentType = http_word_hash("Content-Type");
const std::uint32_t kMultipart = http_word_hash("multipart");
const std::uint32_t kBoundary = http_word_hash("boundary");
const std::uint32_t kChunked = http_word_hash("chunked");

}  // namespace

// Error categories are compared by address, so one static instance serves all callers.
const std::error_category& _http_category() noexcept
{
    static const HttpCategory category;
    return category;
}

// Must agree with AddToWord, which runs the same step byte by byte. An empty word gives the
// starting value.
std::uint32_t http_word_hash(const char* word) noexcept
{
    std::uint32_t hash = kOffsetBasis;
    for (; *word; ++word)
        hash = HashStep(hash, static_cast<std::uint8_t>(*word));
    return hash;
}

// Makes the reader ready for a new message and is what clears a stored error. It clears m_head
// too, so that flag has to be set after this call; m_bodyLimit keeps its value.
void http_message_reader::Reset()
{
    m_state = state::start;
    m_next = state::none;
    m_part = {};
    m_phase = phase::none;
    m_version = 0;
    m_number = 0;
    m_chunked = m_multipart = m_requestLine = m_lengthGiven = m_toClose = m_mediaTypeEnded = false;
    m_length = 0;
    m_consumed = 0;
    m_header = header::none;
    ResetWord();
    m_delimiter.clear();
    m_match = 0;
    m_heldBack.clear();
    m_pauses = 0;
    m_error = 0;
    m_headBytes = 0;
    m_bodyBytes = 0;
    m_sawDelimiter = false;
    m_delimiterFound = false;
    m_name.clear();
    m_value.clear();
    m_head = false;
}

// The text and its hash belong together and are cleared together. A leftover hash would keep the
// next word from being recognised.
void http_message_reader::ResetWord() noexcept
{
    m_nameBuffer.clear();
    m_hash = kOffsetBasis;
}

// Stores at most 32 characters, while the hash runs over the whole word, so the cut does not
// affect recognition.
void http_message_reader::AddToWord(std::uint8_t c) noexcept
{
    if (m_nameBuffer.size() < 32)
        m_nameBuffer.push_back(static_cast<char>(c));
    m_hash = HashStep(m_hash, c);
}

// For the moment the connection closes. It succeeds just when the body was to run to the close; a
// close inside the headers or inside a body of known length returns false and leaves the state
// alone.
bool http_message_reader::finish_at_close() noexcept
{
    if (m_toClose && m_error == 0 && m_state != state::complete) {
        m_state = state::complete;
        return true;
    }
    return false;
}

// Bytes without a part to hold them are dropped, so the part must be added before its data
// arrives.
void http_message_reader::AppendBody(const std::uint8_t* p, std::size_t n)
{
    if (n == 0 || m_response->parts.empty())
        return;
    // Counted over all parts together and checked before storing, so a message over the limit
    // fails without its last piece being copied.
    m_bodyBytes += n;
    if (m_bodyBytes > m_bodyLimit) {
        Fail(http_invalid_message);
        return;
    }
    auto& bytes = m_response->parts.back()->bytes;
    bytes.insert(bytes.end(), p, p + n);
}

// The phase decides where the field goes. Both buffers are emptied even for dropped trailers, or
// the next field would inherit their text.
void http_message_reader::StoreField()
{
    if (m_phase == phase::message_headers)
        m_response->headers.merge(m_name, m_value);
    else if (m_phase == phase::part_headers && !m_response->parts.empty())
        m_response->parts.back()->headers.merge(m_name, m_value);
    // trailer fields are read and dropped
    m_name.clear();
    m_value.clear();
}

// Runs at the empty line that ends a block of fields. The same state serves message headers, part
// headers and trailers, so the phase tells which block ended and what follows.
void http_message_reader::HeadersDone(machine& m)
{
    ResetWord();
    if (m_phase == phase::message_headers) {
        // These answers have no body whatever their fields say: a 304 with a Content-Length of 500
        // has its length set to 0 and is complete here.
        const bool bodyless = m_head || (m_number >= 100 && m_number < 200) || m_number == 204 || m_number == 304;
        // Neither a length nor chunked coding: the body runs to the close.
        m_toClose = !bodyless && !m_requestLine && !m_chunked && !m_lengthGiven;
        if (bodyless) {
            m_chunked = false;
            m_multipart = false;
            m_length = 0;
        }
        // A plain body gets its single part here, as AppendBody needs one. Multipart parts are
        // added later, after each delimiter line, and a Content-Length of 0 adds none.
        if (!m_multipart && (m_chunked || m_length > 0 || m_toClose)) {
            const std::string* type = m_response->headers.find("Content-Type");
            Vu::Http::Content& part = m_response->AddPart();
            part.headers.fields.emplace_back("Content-Type", type ? *type : std::string());
        }
        // The main machine stops while m_pauses is above zero, which lets the caller see the
        // headers before the body is read.
        if (!m_readAll)
            ++m_pauses;
        if (m_multipart) {
            // Four characters are just the fixed "\r\n--", so a multipart type without a boundary
            // is refused.
            if (m_delimiter.size() <= 4) {
                Fail(http_invalid_message);
                return;
            }
            m_phase = phase::preamble;
            // Starts as if the delimiter's line end had been read already, because the first
            // delimiter may open the body with nothing before it. Text ahead of it is skipped.
            m_match = 2;
            m_part = {state::skip_all, state::none};
        }
        // Chunked coding wins over a given length. The length is cleared because chunk_size builds
        // its number in the same field.
        if (m_chunked) {
            m_length = 0;
            m_state = state::chunk_size;
        } else {
            m_consumed = 0;
            m_state = m_length > 0 || m_toClose ? state::body_data : state::complete;
        }
        m.current = m_state;
        return;
    }
    if (m_phase == phase::part_headers) {
        m_phase = phase::part_data;
        m.current = state::part_data;
        return;
    }
    if (m_phase == phase::trailers) {
        m.current = state::complete;
        return;
    }
    Fail(http_internal_error);
}

// Called after a CR LF. Whatever state was waiting in next becomes current; the end of the
// headers, of the start line and of a delimiter line need more work, and other states simply carry
// on.
void http_message_reader::AfterLineEnd(machine& m, bool partLevel)
{
    const state pending = m.next;
    m.next = state::none;
    m.current = pending;
    if (pending == state::headers_done) {
        HeadersDone(m);
    } else if (pending == state::start_line_done) {
        if (m_requestLine && m_version == 0) {
            Fail(http_invalid_token);  // a request line without a version word makes no progress
            return;
        }
        m_phase = phase::message_headers;
        // A version-9 request line ends its message: whether more input
        // happened to be at hand must not change what is read.
        m.current = (m_requestLine && m_version == 9) ? state::complete : state::header_name;
    } else if (pending == state::new_part && !partLevel) {
        // These two bytes were read outside body_data, which counts its own, but they belong to
        // the body's length. The main machine then goes back to body_data and m_part reads the
        // part's headers.
        m_consumed += 2;  // the line end after the delimiter
        m_response->AddPart();
        m_phase = phase::part_headers;
        m.current = state::body_data;
    }
}

// Steps one machine and returns how many bytes it used. Many states change without taking the
// byte, so the next state looks at it again. Pauses hold the main machine only; a part machine
// uses up the text it is given.
std::size_t http_message_reader::Run(machine& m, bool partLevel, const std::uint8_t* p, std::size_t n)
{
    std::size_t i = 0;
    while (m_error == 0 && m.current != state::complete && (partLevel || m_pauses == 0)) {
        // Only the states that act without a byte may run at the end of the input.
        if (i >= n && m.current != state::body_data)
            break;
        // The zero is a filler for body_data at the end of the input, which does not look at it.
        const std::uint8_t c = i < n ? p[i] : 0;
        const std::size_t before = i;
        // Worked out before the switch, because the state and the phase may change inside it.
        const bool inHead = !partLevel && m.current != state::body_data &&
                            (m_phase == phase::none || m_phase == phase::status_line ||
                             m_phase == phase::request_line || m_phase == phase::message_headers);
        switch (m.current) {
        case state::start:
            // One empty line ahead of the start line is tolerated.
            if (c == '\r') {
                m.current = state::expect_cr;
                m.next = state::first_word;
            } else {
                m.current = state::first_word;
            }
            m_phase = phase::status_line;
            ResetWord();
            break;
        case state::first_word:
            if (IsTokenCharacter(c)) {
                AddToWord(c);
                ++i;
                break;
            }
            if (!IsBlank(c)) {
                Fail(http_invalid_token);
                break;
            }
            ++i;
            // The first word tells the two kinds of message apart: a version word opens a
            // response, anything else is taken as a request method.
            if (m_hash == kHttp09 || m_hash == kHttp10 || m_hash == kHttp11) {
                m_version = m_hash == kHttp09 ? 9 : m_hash == kHttp10 ? 10 : 11;
                m_number = 0;
                m_phase = phase::status_line;
                m.current = state::status_code;
            } else {
                m_requestLine = true;
                m_phase = phase::request_line;
                m.current = state::request_target;
            }
            ResetWord();
            break;
        case state::request_target:
            if (IsBlank(c)) {
                ++i;
                ResetWord();
                m.current = state::request_version;
            } else if (c == '\r') {
                m_version = 9;
                m.current = state::expect_cr;
                m.next = state::start_line_done;
            } else {
                ++i;
            }
            break;
        case state::request_version:
            if (IsTokenCharacter(c)) {
                AddToWord(c);
                ++i;
                break;
            }
            // An unknown word gives 0, which AfterLineEnd refuses at the end of the line.
            m_version = m_nameBuffer.empty() ? 9
                        : m_hash == kHttp09  ? 9
                        : m_hash == kHttp10  ? 10
                        : m_hash == kHttp11  ? 11
                                             : 0;
            m.current = state::skip_blanks;
            m.next = state::start_line_done;
            break;
        case state::status_code:
            // "200" grows as 2, 20, 200. No digit is taken once the number has reached 1000, so it
            // stays at or below 9999 and cannot overflow.
            if (IsDigit(c) && m_number < 1000) {
                m_number = m_number * 10 + static_cast<unsigned>(c - '0');
                ++i;
                break;
            }
            // Stored at the first byte that is not a further digit, so a status line without a
            // reason phrase is recorded as well.
            m_response->status = static_cast<int>(m_number);
            m_response->version = m_version;
            if (IsBlank(c)) {
                ++i;
                m.current = state::reason_phrase;
            } else {
                m.current = state::skip_blanks;
                m.next = state::start_line_done;
            }
            break;
        case state::reason_phrase:
            if (c == '\r') {
                m.current = state::skip_blanks;
                m.next = state::start_line_done;
            } else {
                m_response->reason.push_back(static_cast<char>(c));
                ++i;
            }
            break;
        case state::header_name:
            if (IsTokenCharacter(c)) {
                AddToWord(c);
                ++i;
                break;
            }
            // The byte that ended the name is left for before_colon. With no name collected, a CR
            // is the empty line that closes the fields.
            if (!m_nameBuffer.empty()) {
                m_header = m_hash == kConnection         ? header::connection
                           : m_hash == kTransferEncoding ? header::transfer_encoding
                           : m_hash == kContentLength    ? header::content_length
                           : m_hash == kContentType      ? header::content_type
                                                         : header::none;
                // Copied out because the word buffer is cleared now and used again by the value
                // readers.
                m_name = m_nameBuffer;
                m_value.clear();
                ResetWord();
                m.current = state::before_colon;
                // Left untouched by the next two states and picked up by after_colon, which jumps
                // to it past the blanks.
                m.next = state::header_value;
            } else if (c == '\r') {
                m.current = state::expect_cr;
                m.next = state::headers_done;
            } else {
                Fail(http_invalid_token);
            }
            break;
        case state::before_colon:
            if (IsBlank(c))
                ++i;
            else if (c == ':')
                m.current = state::colon;
            else
                Fail(http_invalid_token);
            break;
        case state::colon:
            ++i;
            m.current = state::after_colon;
            break;
        case state::after_colon:
        case state::continuation:
            if (IsBlank(c)) {
                ++i;
            } else {
                // Also reached from a continued line, whose leading blanks are dropped while
                // m_value is kept: "a", a line end and " b" are joined to "ab".
                m.current = m.next;
                m.next = state::none;
            }
            break;
        case state::header_value:
            // Set before the choice below, since each value reader ends at a line end that leads
            // to field_done. The special readers apply to message headers; the same names in a
            // part or a trailer are stored as plain text.
            m.next = state::field_done;
            if (m_phase == phase::message_headers && m_header == header::connection) {
                m.current = state::connection_value;
            } else if (m_phase == phase::message_headers && m_header == header::transfer_encoding) {
                ResetWord();
                m.current = state::transfer_value;
            } else if (m_phase == phase::message_headers && m_header == header::content_type) {
                ResetWord();
                m_mediaTypeEnded = false;
                m.current = state::type_value;
            } else if (m_phase == phase::message_headers && m_header == header::content_length) {
                // A further length after a non-zero one is refused, as it would add its digits to
                // the first.
                if (m_length != 0)
                    Fail(http_invalid_message);
                else {
                    // Tells a given length of 0 from a missing one. Without it, "Content-Length:
                    // 0" would make the reader wait for the close.
                    m_lengthGiven = true;
                    m.current = state::length_value;
                }
            } else if (c == '\r') {
                m.current = state::expect_cr;
            } else {
                m_value.push_back(static_cast<char>(c));
                ++i;
            }
            break;
        case state::length_value:
            if (IsDigit(c)) {
                // Computed in 64 bits so that the test sees the true value: 4294967295 passes and
                // 4294967296 is refused.
                const std::uint64_t grown = std::uint64_t{m_length} * 10 + static_cast<unsigned>(c - '0');
                if (grown > 0xFFFFFFFFu) {
                    Fail(http_invalid_message);  // no 32-bit length is that long
                    break;
                }
                m_length = static_cast<std::uint32_t>(grown);
                m_value.push_back(static_cast<char>(c));
                ++i;
            } else {
                // After the digits only blanks may stand before the line end; expect_cr refuses a
                // value such as "12, 12".
                m.current = state::skip_blanks;
            }
            break;
        case state::connection_value:
            if (c == '\r') {
                m.current = state::expect_cr;
            } else {
                m_value.push_back(static_cast<char>(c));
                ++i;
            }
            break;
        case state::transfer_value:
            if (c == '\r') {
                // Each comma restarts the hash, so the last coding decides: "gzip, chunked" counts
                // as chunked and "chunked, gzip" does not.
                if (m_hash == kChunked)
                    m_chunked = true;
                m.current = state::expect_cr;
                break;
            }
            if (c == ',')
                ResetWord();
            else
                m_hash = HashStep(m_hash, c);
            m_value.push_back(static_cast<char>(c));
            ++i;
            break;
        case state::type_value:
            if (c == '\r') {
                m.current = state::expect_cr;
                break;
            }
            m_value.push_back(static_cast<char>(c));
            ++i;
            // For "multipart/mixed; boundary=abc" the "/" finds the word "multipart", the ";"
            // starts a new word, and the "=" finds "boundary". The delimiter then becomes
            // "\r\n--abc". The blank before "boundary" does not matter, as the hash skips it.
            if (c == ',' || c == ';') {
                m_mediaTypeEnded = true;
                ResetWord();
            } else if (c == '/' && !m_mediaTypeEnded) {
                if (m_hash == kMultipart)
                    m_multipart = true;
                m_mediaTypeEnded = true;
                ResetWord();
            } else if (c == '=' && m_multipart && m_hash == kBoundary) {
                // The line end is part of the delimiter, so it does not end up in the data of the
                // part before.
                m_delimiter = "\r\n--";
                m.current = state::boundary_value;
                ResetWord();
            } else {
                m_hash = HashStep(m_hash, c);
            }
            break;
        case state::boundary_value:
            if (c == '\r') {
                m.current = state::expect_cr;
                break;
            }
            // An opening quote stays in the stored value but is no part of the delimiter. Later
            // quotes fail the test below and end the boundary.
            if (c == '"' && m_delimiter.size() == 4) {
                m_value.push_back(static_cast<char>(c));
                ++i;
                break;
            }
            // The 4 fixed characters plus at most 70 of the boundary.
            if (IsBoundaryCharacter(c) && m_delimiter.size() < 74) {
                m_delimiter.push_back(static_cast<char>(c));
                m_value.push_back(static_cast<char>(c));
                ++i;
                break;
            }
            m.current = state::type_value;  // the boundary ended; the byte is read as text
            break;
        case state::field_done:
            // The field is stored only when the next line is seen to start without a blank, since
            // a leading blank continues the value.
            if (IsBlank(c)) {
                m.current = state::continuation;
                m.next = state::header_value;
            } else {
                StoreField();
                // The media-type and transfer-coding readers hash the value's
                // words; the next name starts a word of its own.
                ResetWord();
                m.current = state::header_name;
            }
            break;
        case state::chunk_size: {
            const int digit = HexValue(c);
            if (digit >= 0) {
                // The chunk size "1a" gives 1, then 1 * 16 + 10 = 26. It relies on m_length being
                // 0 at the start, which HeadersDone and the end of the previous chunk take care
                // of.
                const std::uint64_t grown = std::uint64_t{m_length} * 16 + static_cast<unsigned>(digit);
                if (grown > 0xFFFFFFFFu) {
                    Fail(http_invalid_message);
                    break;
                }
                m_length = static_cast<std::uint32_t>(grown);
                ++i;
            } else {
                m_consumed = 0;
                // Anything between the size and the line end, such as a chunk extension, is
                // skipped.
                m.current = state::skip_to_cr;
                m.next = state::body_data;
            }
            break;
        }
        // Serves bodies of known length, single chunks and bodies that run to the close. It also
        // runs with no input left, so that a chunk of size 0 or a body that is already full can
        // move on at once.
        case state::body_data: {
            const std::size_t available = n - i;
            // The line end after a delimiter may already have counted past
            // the length: nothing is left then.
            const std::size_t remaining = m_consumed < m_length ? m_length - m_consumed : 0;
            std::size_t take = m_toClose && !m_chunked ? available : std::min<std::size_t>(remaining, available);
            if (m_multipart && m_phase != phase::epilogue) {
                // May use less than offered: it stops right behind a delimiter so that the main
                // machine can read the rest of that line.
                take = FeedMultipart(p + i, take);
                if (m_delimiterFound) {
                    m_delimiterFound = false;
                    i += take;
                    m_consumed += static_cast<std::uint32_t>(take);
                    m.current = state::after_delimiter;
                    m.next = state::none;
                    break;
                }
            } else if (m_phase != phase::epilogue) {
                AppendBody(p + i, take);
            }
            i += take;
            // Held at the 32-bit maximum instead of wrapping, since a body that runs to the close
            // has no length to bound the count.
            m_consumed += static_cast<std::uint32_t>(std::min<std::size_t>(take, 0xFFFFFFFFu - m_consumed));
            if (m_error || m.current != state::body_data)
                break;
            if (m_toClose && !m_chunked) {
                // Returning is needed here: the loop lets this state run without input, so it
                // would spin for ever at the end of the bytes.
                if (i >= n)
                    return i;  // until the connection closes
                break;
            }
            if (m_consumed < m_length) {
                if (i >= n)
                    return i;
                break;
            }
            if (!m_chunked) {
                // The byte after the body is left unread, and Parse's count tells the caller where
                // the message ended.
                m.current = state::complete;
            } else if (m_length > 0) {
                // Both are cleared for the next chunk, whose size comes after the line end that
                // follows this chunk's data.
                m_length = 0;
                m_consumed = 0;
                m.current = state::expect_cr;
                m.next = state::chunk_size;
            } else {
                // A chunk of size 0 is the last. The trailer is read by the header states,
                // StoreField drops its fields, and the empty line completes the message.
                m_phase = phase::trailers;
                m_chunked = false;
                m_consumed = 0;
                ResetWord();
                m.current = state::header_name;
            }
            break;
        }
        case state::skip_all:
            i = n;
            break;
        case state::part_data:
            // FeedMultipart has already cut the text at the delimiter, so all of it belongs to the
            // part.
            AppendBody(p + i, n - i);
            i = n;
            break;
        case state::skip_blanks:
            if (IsBlank(c))
                ++i;
            else
                m.current = state::expect_cr;
            break;
        case state::skip_to_cr:
            if (c == '\r')
                m.current = state::expect_cr;
            else
                ++i;
            break;
        case state::expect_cr:
            if (c != '\r') {
                Fail(http_invalid_token);
                break;
            }
            ++i;
            m.current = state::expect_lf;
            break;
        case state::expect_lf:
            if (c != '\n') {
                Fail(http_invalid_token);
                break;
            }
            ++i;
            AfterLineEnd(m, partLevel);
            break;
        case state::after_delimiter:
            // Behind a delimiter, a line end opens a new part and "--" closes the multipart body.
            // Blanks are counted here, the line end in AfterLineEnd and the two dashes in
            // dash_second, so that m_consumed still matches the length.
            if (IsBlank(c)) {
                ++i;
                ++m_consumed;
            } else if (c == '\r') {
                m.current = state::expect_cr;
                m.next = state::new_part;
            } else if (c == '-') {
                m.current = state::dash;
            } else {
                Fail(http_invalid_token);
            }
            break;
        case state::dash:
            ++i;  // the first "-"
            m.current = state::dash_second;
            break;
        case state::dash_second:
            if (c != '-') {
                Fail(http_invalid_token);
                break;
            }
            ++i;
            m_consumed += 2;
            // With this off and the phase set to epilogue, body_data still counts what remains of
            // the body but stores none of it.
            m_multipart = false;
            m_phase = phase::epilogue;
            m.current = (m_chunked || m_toClose || m_consumed < m_length) ? state::body_data : state::complete;
            break;
        default:
            Fail(http_internal_error);
            break;
        }
        // Adds up over calls, so a head arriving in small pieces meets the same limit. Part
        // headers are left out; they are bounded by the length of the body.
        if (inHead) {
            m_headBytes += i - before;
            if (m_headBytes > header_limit)
                Fail(http_invalid_message);  // a head this long is no answer
        }
    }
    return i;
}

void http_message_reader::GiveToParts(const std::string& text)
{
    if (!text.empty())
        Run(m_part, true, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Splits body bytes into part text and delimiters, and returns n or the position just behind a
// delimiter. Bytes that might begin a delimiter wait in m_heldBack, even across calls: with
// "\r\n--abc", the input "x\r\n--ab" passes on "x" and holds 6 bytes, and a following "c"
// completes the match.
std::size_t http_message_reader::FeedMultipart(const std::uint8_t* p, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        // Before the first delimiter the match starts behind the line end, as in HeadersDone.
        const std::size_t start = m_part.current == state::skip_all ? 2 : 0;
        if (m_match < start)
            m_match = start;
        const char c = static_cast<char>(p[i]);
        if (c == m_delimiter[m_match]) {
            m_heldBack.push_back(c);
            if (++m_match == m_delimiter.size()) {
                // The part must get its last text before m_part is turned to the headers of the
                // next one.
                GiveToParts(text);
                m_heldBack.clear();
                // The first delimiter ends no part, so the pauses start with the second.
                if (!m_readAll && m_sawDelimiter)
                    ++m_pauses;
                m_sawDelimiter = true;
                m_match = 0;
                m_part = {state::header_name, state::none};
                ResetWord();
                m_delimiterFound = true;  // the main machine takes over
                return i + 1;
            }
            continue;
        }
        if (m_match > start) {
            // A broken match: what was held back is text after all.
            text += m_heldBack;
            m_heldBack.clear();
            m_match = start;
        }
        // The byte that broke a match may begin a new one: in "\r\r\n--abc" the second CR ends the
        // first attempt and opens the one that succeeds.
        if (c == m_delimiter[m_match]) {
            m_heldBack.push_back(c);
            ++m_match;
        } else {
            text.push_back(c);
        }
    }
    // Bytes still held back are not passed on; the next call decides about them.
    GiveToParts(text);
    return n;
}

// Returns the number of bytes used, which is less than size when the reader pauses or the message
// ends early; the caller offers the rest again. After an error it returns 0 and does nothing more
// until Reset.
std::size_t http_message_reader::Parse(const std::uint8_t* bytes, std::size_t size, Vu::Http::Response& response,
                                       bool readAll)
{
    if (m_error)
        return 0;
    // Headers and parts build up in this object, so the calls for one message must all pass the
    // same response.
    m_response = &response;
    m_readAll = readAll;
    machine main{m_state, m_next};
    const std::size_t consumed = Run(main, false, bytes, size);
    // HeadersDone also writes m_state during the run; the machine's own state is stored last and
    // is the one that counts.
    m_state = main.current;
    m_next = main.next;
    return m_error ? 0 : consumed;
}

}  // namespace ko::net

// The HTTP response reader over one table of responses, each fed whole and
// byte by byte with equal results; header look-ups and parameters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http_message_reader.h"
#include "net_test_helpers.h"

namespace http_reader_tests {

using namespace ko_net_test;

// Plain copies of what the reader and the response hold once a run ends, so that two runs can be
// compared after their readers and responses are gone. The defaults describe a run in which
// nothing was parsed.
struct Outcome {
    bool complete = false;
    int error = 0;
    int status = 0;
    int version = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> bodies;
    std::vector<std::vector<std::pair<std::string, std::string>>> partHeaders;

    // Names all eight fields by hand. A field added to the struct must be added here as well, or a
    // difference in it between the two ways of feeding would go unnoticed.
    bool operator==(const Outcome& o) const
    {
        return complete == o.complete && error == o.error && status == o.status && version == o.version &&
               reason == o.reason && headers == o.headers && bodies == o.bodies && partHeaders == o.partHeaders;
    }
};

// Plays the part of a connection's receive loop: it hands over the bytes in steps of the given
// piece size and carries along what the reader has not yet taken. The piece size must not be zero,
// as the position would then never advance; empty input skips the loop altogether.
Outcome Read(const std::string& bytes, std::size_t piece, bool closeAtEnd = false)
{
    ko::net::http_message_reader reader;
    Ko::Handle<Vu::Http::Response> response(Vu::Http::Response::Create());
    // Gives up one reference while the handle goes on using the object, so this relies on the
    // handle holding a reference of its own. The same pair of lines follows each Create in these
    // tests.
    response->Release();
    std::string pending;
    // Stops as soon as the reader is complete or has failed. Bytes beyond the message, like the XX
    // after a body of length 2, are therefore not fed one by one, while in a whole feed they lie
    // in the buffer and the reader itself must leave them alone.
    for (std::size_t at = 0; at < bytes.size() && !reader.IsComplete() && !reader.GetError(); at += piece) {
        // The new piece goes behind the bytes left from the round before, so that a line cut in
        // two is seen in one stretch. The last piece may be shorter, because substr stops at the
        // end.
        pending += bytes.substr(at, piece);
        const std::size_t used =
            reader.Parse(reinterpret_cast<const std::uint8_t*>(pending.data()), pending.size(), *response.Get(), true);
        // Drops just the part that was used. Erasing more would lose the start of an unfinished
        // line, and erasing less would parse bytes twice.
        pending.erase(0, used);
    }
    // A body that has neither a length nor chunks ends with the connection, so the reader has to
    // be told of the close before its state is read below.
    if (closeAtEnd)
        reader.finish_at_close();
    Outcome o;
    o.complete = reader.IsComplete();
    o.error = reader.GetError();
    o.status = response->status;
    o.version = response->version;
    o.reason = response->reason;
    o.headers = response->headers.fields;
    // Both lists grow together, so one index names the body and the headers of the same part.
    for (const auto& part : response->parts) {
        o.bodies.emplace_back(part->bytes.begin(), part->bytes.end());
        o.partHeaders.push_back(part->headers.fields);
    }
    return o;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// The run over the whole input is checked against the row, and the run byte by byte only against
// the first. A row therefore states its expectation once, and a result that depends on where the
// input was cut still shows up.
TEST(HttpReader, EdgeCasesFedWholeAndByteByByte)
{
    const struct {
        const char* name;
        std::string bytes;
        // Whether the end of the connection is reported after the last byte; only the row with a
        // body of no stated length needs it.
        bool close;
        bool complete;
        // Rows expect 1 where the status line or a header line cannot be read, and 2 where a
        // length or chunk size is repeated or too large.
        int error;
        // Looked at only in rows with error 0, so the 200 in a failing row is not checked.
        int status;
        // The fields as stored, not as sent. A repeated name is joined with a backslash, so a=1
        // and b=2 become a=1\b=2; a name of 40 characters is cut to 32; a continued line is
        // appended without a space, giving firstsecond; and a chunked body's trailer is not
        // listed.
        Fields headers;
        // One entry for each part, and none for a body of length 0. Chunks are joined: sizes 3 and
        // A, which is hexadecimal for 10, give the 13 bytes abc0123456789. The multipart length 59
        // runs through the closing delimiter's line end, whereas 29 ends just after the line of
        // the second delimiter.
        std::vector<std::string> bodies;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, true, 0, 200,
         {{"Content-Length", "5"}}, {"hello"}},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, true, 0, 204, {}, {}},
        // A field after a media type or a transfer coding is still recognised.
        {"length after type",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}", false, true, 0, 200,
         {{"Content-Type", "application/json"}, {"Content-Length", "2"}}, {"{}"}},
        {"length after transfer coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nContent-Length: 2\r\n\r\nabXX", false, true, 0, 200,
         {{"Transfer-Encoding", "identity"}, {"Content-Length", "2"}}, {"ab"}},
        {"chunked with trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Trailer: t\r\n\r\n", false, true, 0,
         200, {{"Transfer-Encoding", "chunked"}}, {"hello"}},
        {"chunk extensions and two chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n", false,
         true, 0, 200, {{"Transfer-Encoding", "gzip, chunked"}}, {"abc0123456789"}},
        {"merged fields", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nContent-Length: 0\r\n\r\n", false,
         true, 0, 200, {{"Set-Cookie", "a=1\\b=2"}, {"Content-Length", "0"}}, {}},
        {"lower-case length", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nok", false, true, 0, 200,
         {{"content-length", "2"}}, {"ok"}},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello", false, false, 2, 200,
         {}, {}},
        {"zero then a length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nhello", false, true,
         0, 200, {{"Content-Length", "0\\5"}}, {"hello"}},
        {"five-digit status", "HTTP/1.1 20000 OK\r\n\r\n", false, false, 1, 0, {}, {}},
        {"long name", "HTTP/1.1 200 OK\r\n" + std::string(40, 'N') + ": v\r\nContent-Length: 0\r\n\r\n", false, true, 0,
         200, {{std::string(32, 'N'), "v"}, {"Content-Length", "0"}}, {}},
        {"continuation", "HTTP/1.1 200 OK\r\nX-Long: first\r\n  second\r\nContent-Length: 0\r\n\r\n", false, true, 0,
         200, {{"X-Long", "firstsecond"}, {"Content-Length", "0"}}, {}},
        {"missing colon", "HTTP/1.1 200 OK\r\nBroken header\r\n\r\n", false, false, 1, 200, {}, {}},
        {"length overflow", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false, false, 2, 200, {}, {}},
        {"chunk size overflow", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1FFFFFFFF\r\n", false, false, 2,
         200, {}, {}},
        {"to the close", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it", true, true, 0, 200,
         {{"Content-Type", "text/plain"}}, {"all of it"}},
        {"not modified has no body", "HTTP/1.1 304 Not Modified\r\n\r\n", false, true, 0, 304, {}, {}},
        // Found by fuzzing: an unknown version makes a version-9 request
        // line, which ended the message only when the input ended with it.
        {"unknown version", "HTTP/3.1 200,OK\r\nContent-Length: 5\r\n\r\nhello", false, true, 0, 0, {}, {}},
        // Found by fuzzing: the line end after a delimiter counted past the
        // length, and what was left of it wrapped around.
        {"delimiter at the length's end",
         "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=xyz\r\nContent-Length: 29\r\n\r\n"
         "--x:z\r\nA: 1\r\n\r\nfirst\r\n--xyz\r\nB: 2\r\n\r\nfirst\r\n",
         false, true, 0, 200, {{"Content-Type", "multipart/mixed; boundary=xyz"}, {"Content-Length", "29"}}, {""}},
        {"version by its word", "Http 1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, false, 1, 0, {}, {}},
        {"multipart",
         "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=xyz\r\nContent-Length: 59\r\n\r\n"
         "--xyz\r\nA: 1\r\n\r\nfirst\r\n--xyz\r\nB: 2\r\n\r\nsecond part\r\n--xyz--\r\n",
         false, true, 0, 200, {{"Content-Type", "multipart/mixed; boundary=xyz"}, {"Content-Length", "59"}},
         {"first", "second part"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A piece as long as the input makes the loop in Read run once.
        const Outcome whole = Read(c.bytes, c.bytes.size(), c.close);
        const Outcome single = Read(c.bytes, 1, c.close);
        EXPECT_EQ(whole.complete, c.complete);
        EXPECT_EQ(whole.error, c.error);
        // A failed message may leave a half-filled response, so its contents are not held against
        // the row. The comparison of the two runs below still covers them.
        if (c.error == 0) {
            EXPECT_EQ(whole.status, c.status);
            EXPECT_EQ(whole.headers, c.headers);
            EXPECT_EQ(whole.bodies, c.bodies);
        }
        // Also compares what no row lists: the version, the reason and the headers of the parts.
        EXPECT_TRUE(whole == single) << "byte by byte differs";
    }
}

// Covers what the table leaves out: the version, the reason and the headers kept with each part,
// for a plain body as well as a multipart one.
TEST(HttpReader, PartsKeepTheirOwnHeadersAndTheFirstLineItsParts)
{
    const std::string length = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    const Outcome o = Read(length, 1);
    // The version is kept as one number, so 1.1 reads as 11.
    EXPECT_EQ(o.version, 11);
    EXPECT_EQ(o.reason, "OK");
    ASSERT_EQ(o.partHeaders.size(), 1u);
    // A body outside multipart still becomes a part with a Content-Type field, which is empty here
    // because the response named no type.
    EXPECT_EQ(o.partHeaders[0], (Fields{{"Content-Type", ""}}));

    const std::string body = "--xyz\r\nA: 1\r\n\r\nfirst\r\n--xyz\r\nB: 2\r\n\r\nsecond part\r\n--xyz--\r\n";
    // The boundary is quoted in the header but bare in the body, so the quotes must not become
    // part of the delimiter. The length is taken from the body, so the text can be changed freely.
    const std::string multipart = "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=\"xyz\"\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
    // Pieces of three bytes cut through delimiters and line ends at places that neither of the
    // table's two runs tries.
    const Outcome m = Read(multipart, 3);
    EXPECT_TRUE(m.complete);
    ASSERT_EQ(m.partHeaders.size(), 2u);
    EXPECT_EQ(m.partHeaders[0], (Fields{{"A", "1"}}));
    EXPECT_EQ(m.partHeaders[1], (Fields{{"B", "2"}}));
    EXPECT_EQ(m.bodies[1], "second part");
    // Without a boundary a multipart body cannot be divided, so the message is refused although
    // its length is right.
    const Outcome noBoundary = Read("HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed\r\nContent-Length: 3\r\n\r\nabc", 64);
    EXPECT_EQ(noBoundary.error, 2);
}

TEST(HttpReader, HeadsAreCappedAndReadAllFalsePausesAfterTheHead)
{
    // The header's end comes only after 70000 bytes of value, so the reader has to give up on size
    // instead of gathering input without limit.
    const std::string huge = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70000, 'b') + "\r\n\r\n";
    EXPECT_EQ(Read(huge, 4096).error, 2);

    // Driven directly, since Read always asks for the whole message and keeps its reader to
    // itself.
    ko::net::http_message_reader reader;
    Ko::Handle<Vu::Http::Response> response(Vu::Http::Response::Create());
    response->Release();
    const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    const std::size_t used = reader.Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), *response.Get(), false);
    // The input is 43 bytes long and the head takes 38, so the five bytes of hello stay with the
    // caller.
    EXPECT_EQ(used, bytes.size() - 5);  // stopped after the head
    EXPECT_TRUE(reader.IsPaused());
    EXPECT_FALSE(reader.IsComplete());

    // The reader is paused at this point and must be reset before it can start another message.
    // Each message also gets a new response, so nothing carries over from the last one.
    reader.Reset();
    // Set after the reset and before parsing; the declared length of 5 exceeds it.
    reader.set_body_limit(3);
    Ko::Handle<Vu::Http::Response> limited(Vu::Http::Response::Create());
    limited->Release();
    reader.Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), *limited.Get(), true);
    EXPECT_EQ(reader.GetError(), 2);

    // A HEAD request's answer has no body whatever its length says.
    reader.Reset();
    // Has to be known before the head ends, since the Content-Length of 5 would otherwise make the
    // reader wait for bytes that never come.
    reader.set_head_request(true);
    Ko::Handle<Vu::Http::Response> head(Vu::Http::Response::Create());
    head->Release();
    const std::string headBytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    reader.Parse(reinterpret_cast<const std::uint8_t*>(headBytes.data()), headBytes.size(), *head.Get(), true);
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_EQ(head->GetContentCount(), 0);
}

TEST(HttpHeaders, LookUpsParametersAndBounds)
{
    Ko::Handle<Vu::Http::Response> response(Vu::Http::Response::Create());
    response->Release();
    EXPECT_EQ(response->GetHeaderCount(), 0);
    KoString* name = nullptr;
    KoString* value = nullptr;
    // Index 0 of an empty list is already out of range, and is answered with the same code as a
    // missing content below.
    EXPECT_EQ(response->GetHeaderAt(0, &name, &value), static_cast<HRESULT>(0x8000000B));
    Text type("Content-Type");
    Text typeValue("multipart/form-data; boundary=xyz ; x=1");
    ASSERT_EQ(response->AddHeader(type, typeValue), S_OK);
    Text boundary("boundary");
    // The value ends at the next semicolon and loses the space before it, giving xyz. Each value
    // received is passed to TextOf, which frees it before the variable is used again.
    ASSERT_EQ(response->GetHeaderParameter(type, boundary, &value), S_OK);
    EXPECT_EQ(TextOf(value), "xyz");
    Text lower("content-type");
    // Looking up a name minds the case of its letters. The 1 means not found and is not a failure
    // code, so a caller testing with FAILED would miss it.
    EXPECT_EQ(response->GetHeader(lower, &value), 1);
    Text quoted("Q");
    Text quotedValue("a; name=\"two words\"");
    response->AddHeader(quoted, quotedValue);
    Text parameter("name");
    ASSERT_EQ(response->GetHeaderParameter(quoted, parameter, &value), S_OK);
    EXPECT_EQ(TextOf(value), "two words");
    Text absent("nothing");
    EXPECT_EQ(response->GetHeaderParameter(quoted, absent, &value), 1);
    // Fields keep the order in which they were added, so the second one is at index 1.
    ASSERT_EQ(response->GetHeaderAt(1, &name, &value), S_OK);
    EXPECT_EQ(TextOf(name), "Q");
    // Called only to free the string.
    TextOf(value);

    Ko::Http::IContent* none = nullptr;
    EXPECT_EQ(response->GetContent(0, &none), static_cast<HRESULT>(0x8000000B));
    Vu::Http::Content& part = response->AddPart();
    // A marker address that is never read. An empty part sets the size to 0 but leaves the pointer
    // as it was, so callers must go by the size.
    const BYTE* data = reinterpret_cast<const BYTE*>(0x1);
    UINT size = 7;
    ASSERT_EQ(part.GetData(&data, &size), S_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(data, reinterpret_cast<const BYTE*>(0x1));
    EXPECT_EQ(ko::net::_http_category().message(2), "Invalid message");
    // The hash takes no account of case, slash or dot.
    EXPECT_EQ(ko::net::http_word_hash("HTTP/1.1"), ko::net::http_word_hash("http11"));
}

}  // namespace http_reader_tests

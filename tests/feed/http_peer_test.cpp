// The HTTP session against peers that write raw bytes: framings, interim responses, odd
// heads, resets and kept-alive connections that FaultyServer cannot produce.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/command_target.h"
#include "io/file_location.h"
#include "io/http_session.h"
#include "tests/feed/feed_test_support.h"
#include "tests/feed/scripted_server.h"

namespace vt::feedtest {
namespace {

std::string peerBytes(size_t n) { return patterned(n, 167, 4093); }

// The extra argument holds whole header lines, each ending in CRLF. The CRLF added here is the
// blank line that closes the head, so an empty extra still gives a complete one.
std::string head200(const std::string& extra) { return "HTTP/1.1 200 OK\r\n" + extra + "\r\n"; }

// Each OnCommand call becomes an entry of its own, so a test can check both where the body was
// divided and, through joined, what it contained.
struct ChunkRecorder : CommandTarget {
    std::vector<std::string> chunks;
    intptr_t OnCommand(int32_t, intptr_t argument, void* source) override {
        // The argument is the byte count and source points to the bytes. The length is passed
        // explicitly because a body may contain zero bytes, and the copy means the recorder does
        // not need the buffer after the call.
        chunks.emplace_back(static_cast<const char*>(source), static_cast<size_t>(argument));
        return 1;
    }
    std::string joined() const {
        std::string all;
        for (const std::string& c : chunks) all += c;
        return all;
    }
};

// Sessions that give up soon: the odd servers here stall on purpose.
struct QuickSession : Session {
    // Set in the constructor, so the limits already hold for a test's first get.
    explicit QuickSession(const std::string& url) : Session(url) { (*this)->setTimeouts(2000, 1000); }
};

class HttpPeerTest : public FeedSandbox {};

// The whole response as raw bytes, after a first request that left status 404 behind, so
// that a response which is no answer at all shows by keeping it.
TEST_F(HttpPeerTest, OddResponsesGiveTheWholeBodyOrAClearFailure) {
    // The size must agree with the literal "Content-Length: 30000" in the mid-body reset row,
    // which sends 12000 bytes and so falls short of it.
    const std::string body = peerBytes(30000);
    // The length 25 is given explicitly because the bytes include zeros, at which construction
    // from a plain C string would stop. The gzip row announces the same 25 as its Content-Length.
    const std::string gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x48\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36\x05"
                              "\x00\x00\x00",
                              25);
    const std::string longLine = "X-Long: " + std::string(200000, 'a') + "\r\n";
    std::string manyHeaders;
    // Together these headers take 22890 bytes: 2000 times 8 fixed characters plus 6890 digits.
    // That is below the client's limit of 65536 bytes for a head, while longLine alone is far
    // above it, so one row succeeds and the other fails.
    for (int i = 0; i < 2000; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    // In the rows with status 200, bodyCut is true exactly where result is -1: a head arrived but
    // no whole body could be accepted. Status 404 means that no usable status line was read, and
    // bodyCut then stays false, as it does for 101 and 500. A failed get leaves text empty, so
    // part of a body is not passed off as the response. A new row should keep to these rules.
    const struct {
        const char* what;
        std::string response;
        Then then;
        int32_t result;
        int32_t status;
        std::string text; // what responseText holds afterwards
        bool bodyCut;
    } cases[] = {
        {"chunked", head200("Transfer-Encoding: chunked\r\n") + chunked(body, 1000), Then::Close, 0, 200, body,
         false},
        {"chunked with extensions and a trailer",
         head200("Transfer-Encoding: chunked\r\n") + "5;name=value\r\nhello\r\n0\r\nX-Trailer: t\r\n\r\n",
         Then::Close, 0, 200, "hello", false},
        {"chunked, closed before the last chunk",
         head200("Transfer-Encoding: chunked\r\n") + chunked(body, 1000).substr(0, 15000), Then::Close, -1, 200,
         "", true},
        {"chunked, reset before the last chunk",
         head200("Transfer-Encoding: chunked\r\n") + chunked(body, 1000).substr(0, 15000), Then::Reset, -1, 200,
         "", true},
        {"a Content-Length, reset mid-body", head200("Content-Length: 30000\r\n") + body.substr(0, 12000),
         Then::Reset, -1, 200, "", true},
        {"no length, ended by closing", "HTTP/1.0 200 OK\r\n\r\n" + body, Then::Close, 0, 200, body, false},
        {"no length, reset mid-body", "HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, 12000), Then::Reset, -1, 200,
         "", true},
        {"a Content-Length shorter than what follows", head200("Content-Length: 5\r\n") + "hello, and more",
         Then::Close, 0, 200, "hello", false},
        {"a 200 with a Location", head200("Content-Length: 4\r\nLocation: http://other.invalid/x\r\n") + "here",
         Then::Close, 0, 200, "here", false},
        {"100 Continue first", "HTTP/1.1 100 Continue\r\n\r\n" + head200("Content-Length: 4\r\n") + "body",
         Then::Close, 0, 200, "body", false},
        {"103 Early Hints first",
         "HTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n" + head200("Content-Length: 4\r\n") + "body", Then::Close,
         0, 200, "body", false},
        {"100 Continue, then 500",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\nbody", Then::Close, -1, 500,
         "", false},
        {"gzip the client did not ask for, decoded all the same",
         head200("Content-Encoding: gzip\r\nContent-Length: 25\r\n") + gzipped, Then::Close, 0, 200, "hello",
         false},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 4\n\nbody", Then::Close, 0, 200, "body", false},
        {"many headers", head200("Content-Length: 4\r\n" + manyHeaders) + "body", Then::Close, 0, 200, "body",
         false},
        {"a header line of 200 000 bytes", head200(longLine + "Content-Length: 4\r\n") + "body", Then::Close, -1,
         200, "", true},
        {"two different Content-Lengths", head200("Content-Length: 4\r\nContent-Length: 9\r\n") + "body",
         Then::Close, -1, 200, "", true},
        {"a negative Content-Length", head200("Content-Length: -4\r\n") + "body", Then::Close, -1, 200, "", true},
        {"a four-digit status", "HTTP/1.1 2000 OK\r\nContent-Length: 4\r\n\r\nbody", Then::Close, -1, 404, "",
         false},
        {"101 Switching Protocols unasked", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nbody",
         Then::Close, -1, 101, "", false},
        {"a garbage status line", "HELLO THERE\r\n\r\nbody", Then::Close, -1, 404, "", false},
        {"a status that is no number", "HTTP/1.1 abc OK\r\nContent-Length: 4\r\n\r\nbody", Then::Close, -1, 404,
         "", false},
        {"nothing but a close", "", Then::Close, -1, 404, "", false},
    };
    // Each row has its own server and session, so the status left behind comes from that row's own
    // first request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server([&](int fd, const ScriptedServer::Request& request) {
            if (request.target() == "/first") {
                // This is a complete answer with an empty body, and the connection closes after
                // it. The response under test therefore arrives on a new connection with nothing
                // left over before it.
                sendBytes(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return Then::Close;
            }
            sendBytes(fd, c.response);
            return c.then;
        });
        QuickSession session(server.url());
        EXPECT_EQ(session->get("first", nullptr), -1);
        EXPECT_EQ(session->get("second", nullptr), c.result);
        EXPECT_EQ(session->lastStatus(), c.status);
        // The strings are compared inside EXPECT_TRUE so that a failure prints the length
        // received, not up to 30000 bytes of pattern.
        EXPECT_TRUE(text(session->responseText()) == c.text) << session->responseText().length();
        EXPECT_EQ(session->bodyCut(), c.bodyCut);
    }
}

// A length no body can have: what arrives before the close is not the announced body.
TEST_F(HttpPeerTest, AContentLengthBeyond64BitsIsNoWholeBody) {
    // The second value is 2 to the power 64, one more than an unsigned 64-bit integer can hold. A
    // parser that wrapped around would read it as 0 and take the response for complete.
    for (const char* length : {"99999999999999999999999", "18446744073709551616"}) {
        SCOPED_TRACE(length);
        ScriptedServer server([&](int fd, const ScriptedServer::Request&) {
            sendBytes(fd, head200(std::string("Content-Length: ") + length + "\r\n") + "Database\tTarnwell/Hi");
            return Then::Close;
        });
        QuickSession session(server.url());
        EXPECT_EQ(session->get("Tarnwell/Info.txt", nullptr), -1);
        EXPECT_TRUE(session->responseText().isEmpty());
        // The same answer is fetched again, this time into a listener, so both ways of receiving a
        // body are covered. The bodyCut check below speaks for this second request.
        ChunkRecorder listener;
        EXPECT_EQ(session->get("Tarnwell/History.bin", &listener), -1);
        EXPECT_TRUE(session->bodyCut());
    }
}

TEST_F(HttpPeerTest, ChunksAreCutTo8192HoweverTheBodyIsFramedOrPaced) {
    // The sizes lie around multiples of 8192. 16383 must give 8192 and 8191, 16384 two full chunks
    // with no empty third, and 16385 a third chunk of one byte. The framing sizes 8191 and 8193
    // make the server's chunk borders drift against the client's.
    const struct {
        size_t size;
        bool chunkedFraming;
        // It is 0 in the Content-Length rows, where chunked() is not called.
        size_t framing; // chunk size of the framing
        size_t piece;   // bytes per send; 1 trickles the body byte by byte
    } cases[] = {
        {16383, false, 0, 1},   {16384, false, 0, 1},   {16385, false, 0, 1},  {24576, true, 8192, 0},
        {24577, true, 1, 0},    {16384, true, 8191, 7}, {40959, true, 8193, 0}, {8192 * 5 + 1, true, 100, 333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, chunked " << c.chunkedFraming << " by " << c.framing
                                        << ", sent in pieces of " << c.piece);
        const std::string body = peerBytes(c.size);
        ScriptedServer server([&](int fd, const ScriptedServer::Request&) {
            const std::string response =
                c.chunkedFraming ? head200("Transfer-Encoding: chunked\r\n") + chunked(body, c.framing)
                                 : head200("Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
            // The head is sent in the same pieces as the body, so with a piece of 1 the header
            // lines arrive split too, even between CR and LF.
            sendBytes(fd, response, c.piece);
            return Then::Close;
        });
        QuickSession session(server.url());
        ChunkRecorder listener;
        EXPECT_EQ(session->get("Tarnwell/History.bin", &listener), 0);
        EXPECT_TRUE(listener.joined() == body);
        // Division rounding up: 16384 gives 24575 / 8192 = 2, and 16385 gives 24576 / 8192 = 3.
        const size_t expected = (c.size + 8191) / 8192;
        // This has to be an ASSERT: the lines below index the vector and call back(), which is
        // undefined on an empty one.
        ASSERT_EQ(listener.chunks.size(), expected);
        for (size_t i = 0; i + 1 < expected; ++i) EXPECT_EQ(listener.chunks[i].size(), 8192u);
        // The last chunk holds the remainder. For 40959 bytes expected is 5, so it must be 40959 -
        // 4 * 8192 = 8191.
        EXPECT_EQ(listener.chunks.back().size(), c.size - (expected - 1) * 8192);
    }
}

// Headers, then silence: the transfer gives up instead of holding the caller.
TEST_F(HttpPeerTest, ABodyThatNeverComesIsCutNotAwaitedForEver) {
    ScriptedServer server([&](int fd, const ScriptedServer::Request&) {
        sendBytes(fd, head200("Content-Length: 20000\r\n"));
        char byte;
        // read returns 0 once the client closes its end and -1 on an error, and either ends the
        // loop. Until then the connection stays open and silent, so the client cannot learn from a
        // close that nothing more will come.
        while (::read(fd, &byte, 1) > 0) { // until the client gives up
        }
        return Then::Close;
    });
    QuickSession session(server.url());
    ChunkRecorder listener;
    EXPECT_EQ(session->get("db", &listener), -1);
    EXPECT_TRUE(session->bodyCut());
    // The head did arrive, so its status stays readable although the get failed.
    EXPECT_EQ(session->lastStatus(), 200);
    EXPECT_TRUE(listener.chunks.empty());
}

// Bytes past a short Content-Length on a kept connection are no answer to the next request.
TEST_F(HttpPeerTest, ExcessBytesOnAKeptConnectionAreNotTheNextResponse) {
    ScriptedServer server([](int fd, const ScriptedServer::Request& request) {
        if (request.target() == "/first") {
            // Content-Length covers just the word "first". What follows is a well-formed response
            // lying ready on a connection that stays open, so a client that reused it would take
            // "evil" as the answer to its second request.
            sendBytes(fd, head200("Content-Length: 5\r\n") + "firstHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nevil");
            return Then::KeepOpen;
        }
        sendBytes(fd, head200("Content-Length: 4\r\n") + "good");
        return Then::KeepOpen;
    });
    QuickSession session(server.url());
    ASSERT_EQ(session->get("first", nullptr), 0);
    EXPECT_EQ(text(session->responseText()), "first");
    EXPECT_EQ(session->get("second", nullptr), 0);
    EXPECT_EQ(text(session->responseText()), "good");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target(), "/second");
    // Connections are counted from 0, so 1 shows that the client left the first connection, with
    // its excess bytes, and opened another.
    EXPECT_EQ(requests[1].connection, 1);
}

// Reused connections: a server may drop an idle one at any time, and the next request goes
// out on a new one.
TEST_F(HttpPeerTest, AKeptConnectionTheServerDroppedIsReplaced) {
    ScriptedServer server([](int fd, const ScriptedServer::Request& request) {
        // The server reads the second request on the old connection before closing it, so the
        // client has already sent the request when it finds the connection gone and must send it
        // again.
        if (request.connection == 0 && request.target() == "/second") return Then::Close; // dropped unanswered
        sendBytes(fd, head200("Content-Length: 2\r\n") + "ok");
        return request.connection == 0 ? Then::KeepOpen : Then::Close;
    });
    QuickSession session(server.url());
    ASSERT_EQ(session->get("first", nullptr), 0);
    EXPECT_EQ(session->get("second", nullptr), 0);
    EXPECT_EQ(text(session->responseText()), "ok");
    const auto requests = server.requests();
    // The two gets make three requests: /first and /second on connection 0, then /second once more
    // on connection 1. The caller sees just the success.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].connection, 0);
    EXPECT_EQ(requests[2].connection, 1);
}

} // namespace
} // namespace vt::feedtest

/*
 * Runs HTTP sessions against a scripted server that answers well, trickles, stalls, cuts the body
 * or closes early, and checks what the caller is left with: return value, last status, kept text
 * and flags. A test builds the server if it needs one, then a session on a URL, then sets timeouts
 * or a waiter, and last calls get. With a listener the body goes out in chunks through OnCommand,
 * whose zero answer ends the transfer; without one it is gathered as response text. The recorders
 * keep the chunks so that bytes, sizes and threads can be compared afterwards. Tests that loop
 * over cases build a new session for each case, so no status or text carries over.
 */
#include "io/http_session.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/command_target.h"
#include "io/file_location.h"
#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

using Act = FaultyServer::Act;

// Records every chunk; answers 0 once stopAfter chunks have come.
struct ChunkRecorder : CommandTarget {
    // Stays in step with chunks: entry i is the command that brought chunk i.
    std::vector<int32_t> commands;
    std::vector<std::string> chunks;
    // SIZE_MAX is out of reach, so by default the recorder never asks for a stop.
    size_t stopAfter = SIZE_MAX;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        commands.push_back(command);
        // argument is the byte count and source points at the bytes. The length is passed on
        // because a body need not end in a NUL, and the copy lets the test look at the bytes after
        // the call has returned.
        chunks.emplace_back(static_cast<const char*>(source), static_cast<size_t>(argument));
        // The chunk is stored before the count is compared, so stopAfter = 1 answers 0 to the
        // first chunk and still records it.
        return chunks.size() < stopAfter ? 1 : 0;
    }
    // Compared with the served body, the joined text shows lost, repeated and reordered bytes at
    // once.
    std::string joined() const {
        std::string all;
        for (const std::string& c : chunks) all += c;
        return all;
    }
};

class HttpSessionTest : public FeedSandbox {};

TEST_F(HttpSessionTest, ListenerGetsChunksOfExactly8192WhateverPiecesArrive) {
    // The sizes sit around the chunk limit: 8191 gives one short chunk, 8192 one full chunk, 8193
    // a full chunk and a single byte. Pieces such as 997 or 12345 do not divide 8192, so a session
    // that handed pieces on as they came would fail.
    const struct {
        size_t size;
        Act act;
        size_t piece;
    } cases[] = {
        {1, Act::Respond, 0},          {8191, Act::Trickle, 1000},   {8192, Act::Respond, 0},
        {8192, Act::Trickle, 3000},    {8193, Act::Trickle, 4096},   {20000, Act::Trickle, 997},
        {70001, Act::Trickle, 12345},  {100000, Act::Respond, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes in pieces of " << c.piece);
        const std::string body = patterned(c.size);
        // The lambda refers to body and c, so both must outlive the server. Declared after body,
        // the server is destroyed before it.
        FaultyServer server([&](const std::string&) { return FaultyServer::Reply{c.act, 200, body, 0, c.piece}; });
        Session session(server.url());
        ChunkRecorder listener;
        EXPECT_EQ(session->get("Tarnwell/History.bin", &listener), 0);
        EXPECT_EQ(session->lastStatus(), 200);
        EXPECT_EQ(listener.joined(), body);
        // Rounds up: 20000 bytes give 28191 / 8192 = 3 chunks, 70001 bytes give 9.
        const size_t expected = (c.size + 8191) / 8192;
        // Must stop here on a mismatch, because back() below is undefined for an empty vector.
        ASSERT_EQ(listener.chunks.size(), expected);
        // Leaves out the last chunk, which may be shorter. Written as i + 1 < size() because
        // size() - 1 would wrap around at zero.
        for (size_t i = 0; i + 1 < listener.chunks.size(); ++i) EXPECT_EQ(listener.chunks[i].size(), 8192u);
        // The remainder: 20000 - 2 * 8192 = 3616. For 8192 bytes it is 8192, so an exact multiple
        // ends in a full chunk and not in an extra empty one.
        EXPECT_EQ(listener.chunks.back().size(), c.size - (expected - 1) * 8192);
        for (int32_t command : listener.commands) EXPECT_EQ(command, HttpSession::kDataChunkCommand);
        // A listener's body is not kept twice.
        EXPECT_TRUE(session->responseText().isEmpty());
    }
}

TEST_F(HttpSessionTest, EmptyBodyNeverCallsTheListener) {
    FaultyServer server([](const std::string&) { return FaultyServer::Reply{Act::Respond, 200, "", 0, 0}; });
    Session session(server.url());
    ChunkRecorder listener;
    // No closing call with zero bytes is made, so a listener learns of an empty body only from the
    // return value of get.
    EXPECT_EQ(session->get("empty", &listener), 0);
    EXPECT_TRUE(listener.chunks.empty());
    EXPECT_EQ(session->get("empty", nullptr), 0);
    EXPECT_TRUE(session->responseText().isEmpty());
    EXPECT_EQ(session->lastStatus(), 200);
}

TEST_F(HttpSessionTest, ListenerAnsweringZeroGetsExactlyOneChunk) {
    // 200000 bytes would make 25 chunks, so most of the body is still to come when the listener
    // stops.
    const std::string body = patterned(200000);
    FaultyServer server([&](const std::string&) { return FaultyServer::Reply{Act::Trickle, 200, body, 0, 5000}; });
    Session session(server.url());
    ChunkRecorder listener;
    listener.stopAfter = 1;
    // A stop asked for by the listener counts as success; stopRequested is what tells it from a
    // complete transfer.
    EXPECT_EQ(session->get("big", &listener), 0);
    EXPECT_TRUE(session->stopRequested());
    ASSERT_EQ(listener.chunks.size(), 1u);
    // Served in pieces of 5000, the first 8192 bytes span two pieces. The surplus of the second
    // piece must not reach the listener.
    EXPECT_EQ(listener.chunks[0], body.substr(0, 8192));

    // The next request starts afresh.
    ChunkRecorder again;
    EXPECT_EQ(session->get("big", &again), 0);
    EXPECT_FALSE(session->stopRequested());
    // The full match also shows that no remainder of the stopped transfer runs into the next
    // response.
    EXPECT_EQ(again.joined(), body);
}

// Each case makes two requests in one session, because what a failure leaves behind depends on
// what was there before. Once headers have come, the new status replaces the old one and the old
// text is gone. If the connection closes before them, status and text stay as the first request
// left them.
TEST_F(HttpSessionTest, AFailedRequestEmptiesTheTextUnlessNoHeadersCame) {
    const FaultyServer::Reply ok{Act::Respond, 200, "previous text", 0, 0};
    const FaultyServer::Reply missing{Act::Respond, 404, "<html>missing</html>", 0, 0};
    const struct {
        const char* what;
        FaultyServer::Reply first;
        FaultyServer::Reply second;
        int32_t result;
        int32_t status;
        const char* textAfter;
        bool bodyCut;
    } cases[] = {
        {"a 404 empties the text", ok, missing, -1, 404, "", false},
        {"a 500 with a body", ok, {Act::Respond, 500, patterned(30000), 0, 0}, -1, 500, "", false},
        {"closed before the headers keeps both", ok, {Act::CloseBeforeHeaders, 200, "", 0, 0}, -1, 200,
         "previous text", false},
        {"closed before the headers keeps a 404", missing, {Act::CloseBeforeHeaders, 200, "", 0, 0}, -1, 404, "",
         false},
        {"a body cut short is no success", ok, {Act::CutBody, 200, patterned(50000), 20000, 0}, -1, 200, "", true},
        {"a whole body replaces the text", missing, {Act::Respond, 200, "Date\t20081024\r\n", 0, 0}, 0, 200,
         "Date\t20081024\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server(routes({{"/first", c.first}, {"/second", c.second}}));
        Session session(server.url());
        // The result is not checked because it differs by case: those that start with the 404
        // already fail here.
        session->get("first", nullptr);
        EXPECT_EQ(session->get("second", nullptr), c.result);
        // A status of 200 is no proof of success: the cut body and one of the early closes give -1
        // with 200. Callers have to go by the return value.
        EXPECT_EQ(session->lastStatus(), c.status);
        EXPECT_EQ(text(session->responseText()), c.textAfter);
        // Among these cases only the body that broke off sets the flag, which tells it from an
        // HTTP error and from missing headers.
        EXPECT_EQ(session->bodyCut(), c.bodyCut);
    }
}

TEST_F(HttpSessionTest, ACutBodyFailsForAListenerToo) {
    const std::string body = patterned(50000);
    FaultyServer server([&](const std::string&) { return FaultyServer::Reply{Act::CutBody, 200, body, 30000, 0}; });
    Session session(server.url());
    ChunkRecorder listener;
    EXPECT_EQ(session->get("db", &listener), -1);
    EXPECT_TRUE(session->bodyCut());
    // How much arrives before the cut is not fixed, so the test asks for a true prefix that is
    // shorter than the whole. Chunks already handed out are not taken back: after -1 the
    // listener's data is incomplete.
    EXPECT_EQ(listener.joined(), body.substr(0, listener.joined().size()));
    EXPECT_LT(listener.joined().size(), body.size());
}

TEST_F(HttpSessionTest, ATextBodyBeyondTheLimitIsRefused) {
    // One byte over the limit, the smallest body that has to be refused.
    const std::string body(static_cast<size_t>(HttpSession::kMaxResponseText) + 1, 'x');
    FaultyServer server([&](const std::string&) { return FaultyServer::Reply{Act::Respond, 200, body, 0, 0}; });
    Session session(server.url());
    EXPECT_EQ(session->get("Tarnwell/Info.txt", nullptr), -1);
    EXPECT_EQ(session->lastStatus(), 200);
    // A body refused for its length is flagged like one that broke off, and no part of it is kept
    // as text.
    EXPECT_TRUE(session->bodyCut());
    EXPECT_TRUE(session->responseText().isEmpty());
}

TEST_F(HttpSessionTest, NoConnectionFailsAndKeepsTheFirstStatus) {
    // Held in a named string because the table below keeps only the pointer from c_str().
    const std::string closed = "http://127.0.0.1:" + std::to_string(FaultyServer::closedPort()) + "/dummy.xxx";
    const struct {
        const char* url;
        // Checked before the request is made: true when the URL could be taken apart, even if no
        // server listens there. The other rows fail on the host, the port, the bracket or the
        // scheme.
        bool connection;
    } cases[] = {
        {closed.c_str(), true},
        {"http:///dummy.xxx", false},
        {"http://127.0.0.1:0/dummy.xxx", false},
        {"http://127.0.0.1:65536/dummy.xxx", false},
        {"http://127.0.0.1:8a/dummy.xxx", false},
        {"http://127.0.0.1:/dummy.xxx", false},
        {"http://[::1/dummy.xxx", false},
        {"/a/plain/path", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Session session(c.url);
        EXPECT_EQ(session->hasConnection(), c.connection);
        // Also called on sessions without a connection, which have to accept it.
        session->setTimeouts(2000, 2000);
        ChunkRecorder listener;
        EXPECT_EQ(session->get("Tarnwell/Info.txt", &listener), -1);
        // With no response at all, a new session still reports 200, so the failure shows only in
        // the return value.
        EXPECT_EQ(session->lastStatus(), 200);
        EXPECT_TRUE(listener.chunks.empty());
    }
}

TEST_F(HttpSessionTest, SendsTheLocationsUserAgent) {
    const struct {
        const char* agent; // null: the location's own
        // Null means that no User-Agent line may be sent at all.
        const char* header;
    } cases[] = {
        {nullptr, "User-Agent: Tessira/1.0\r\n"},
        {"KVR Morvant/1.0+Win32", "User-Agent: KVR Morvant/1.0+Win32\r\n"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent ? c.agent : "(location's)");
        FaultyServer server([](const std::string&) { return FaultyServer::Reply{Act::Respond, 200, "x", 0, 0}; });
        Session session(server.url(), c.agent);
        ASSERT_EQ(session->get("Tarnwell/Info.txt", nullptr), 0);
        // The index below needs one entry, and a hidden second attempt by the session would show
        // up here.
        ASSERT_EQ(server.requests().size(), 1u);
        const std::string head = server.requests()[0];
        // Searching backwards from position 0 can match only at the start, so this must be the
        // request line. It also shows that base URL and relative path are joined with a single
        // slash.
        EXPECT_EQ(head.rfind("GET /Tarnwell/Info.txt HTTP/1.1\r\n", 0), 0u) << head;
        if (c.header) {
            EXPECT_NE(head.find(c.header), std::string::npos) << head;
        } else {
            EXPECT_EQ(head.find("User-Agent:"), std::string::npos) << head;
        }
    }
}

TEST_F(HttpSessionTest, AServerThatNeverAnswersTimesOut) {
    FaultyServer server([](const std::string&) { return FaultyServer::Reply{Act::Stall, 200, "", 0, 0}; });
    Session session(server.url());
    // Short limits keep the test brief, since the server's silence leaves nothing else to end the
    // request.
    session->setTimeouts(2000, 1000);
    EXPECT_EQ(session->get("Tarnwell/Info.txt", nullptr), -1);
    EXPECT_EQ(session->lastStatus(), 200);
}

} // namespace
} // namespace vt::feedtest

namespace vt::feedtest {
namespace {

// Notes the thread each chunk came on.
struct ThreadNoting : ChunkRecorder {
    std::vector<std::thread::id> threads;
    // Notes the thread, then leaves the recording and the answer to the base, so stopAfter works
    // here too.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        threads.push_back(std::this_thread::get_id());
        return ChunkRecorder::OnCommand(command, argument, source);
    }
};

// Setting a waiter must not change what the listener sees: the same chunks in the same order, on
// the thread that called get. A listener therefore needs no locking of its own.
TEST_F(HttpSessionTest, WithAWaiterTheBodyStillReachesTheListenerWholeInOrderOnTheCallingThread) {
    const struct {
        size_t size;
        Act act;
        size_t piece;
        // SIZE_MAX also marks the cases that must deliver the whole body in the checks below.
        size_t stopAfter;
    } cases[] = {
        {70001, Act::Trickle, 997, SIZE_MAX},
        {100000, Act::Respond, 0, SIZE_MAX},
        {8192, Act::Respond, 0, SIZE_MAX},
        {100000, Act::Trickle, 3000, 2},  // the listener stops it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, stop after " << c.stopAfter);
        const std::string body = patterned(c.size);
        FaultyServer server([&](const std::string&) { return FaultyServer::Reply{c.act, 200, body, 0, c.piece}; });
        Session session(server.url());
        int waits = 0;
        // Answers true each time, so an early end can come only from the listener.
        session->setWaiter([&] {
            ++waits;
            return true;
        });
        ThreadNoting listener;
        listener.stopAfter = c.stopAfter;
        EXPECT_EQ(session->get("Tarnwell/History.bin", &listener), 0);
        // A listener's stop is not an abort: get returns 0 and this stays false, while
        // stopRequested turns true.
        EXPECT_FALSE(session->aborted());
        EXPECT_EQ(session->lastStatus(), 200);
        // The stopped case expects 2 chunks, that is 16384 of its 100000 bytes.
        const size_t chunks = c.stopAfter == SIZE_MAX ? (c.size + 8191) / 8192 : c.stopAfter;
        ASSERT_EQ(listener.chunks.size(), chunks);
        EXPECT_EQ(listener.joined(), body.substr(0, c.stopAfter == SIZE_MAX ? body.size() : chunks * 8192));
        EXPECT_EQ(session->stopRequested(), c.stopAfter != SIZE_MAX);
        for (const std::thread::id& id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
        if (c.stopAfter == SIZE_MAX) {
            EXPECT_EQ(session->lastContentLength(), static_cast<int64_t>(c.size));
        }
    }
}

TEST_F(HttpSessionTest, AWaiterThatSaysStopEndsAStalledRequestWithoutTheStallTime) {
    // The stall time is far beyond the test's limits: only the stop can end these requests.
    const struct {
        const char* what;
        FaultyServer::Reply reply;
        bool withListener;
    } cases[] = {
        {"no headers ever", {Act::Stall, 200, "", 0, 0}, false},
        {"no headers ever, to a listener", {Act::Stall, 200, "", 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server([&](const std::string&) { return c.reply; });
        Session session(server.url());
        session->setTimeouts(120000, 120000);
        int waits = 0;
        // Answers true four times and false at the fifth call.
        session->setWaiter([&] { return ++waits < 5; });
        ChunkRecorder listener;
        EXPECT_EQ(session->get("Tarnwell/Info.txt", c.withListener ? &listener : nullptr), -1);
        // Tells the waiter's stop from a timeout, which makes get return -1 as well.
        EXPECT_TRUE(session->aborted());
        // Exactly five: after its first false the waiter must not be asked again.
        EXPECT_EQ(waits, 5);
        EXPECT_TRUE(listener.chunks.empty());
        EXPECT_TRUE(session->responseText().isEmpty());
    }
}

}  // namespace
}  // namespace vt::feedtest

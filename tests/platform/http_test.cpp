/*
 * Drives HttpConnection against a local TestHttpServer whose handler returns a canned reply, then
 * compares up to three views of the exchange: the HttpResult, the body pieces that a Pieces sink
 * gathered, and the request heads the server recorded. Where a server is used it is built first,
 * because its port is needed by what follows. The fixture keeps proxy settings out of the way, and
 * one test puts a proxy back on purpose. Unusable hosts and ports are expected to come back as a
 * failure value in the result.
 */
#include "platform/http.h"

#include "tests/platform/scratch_folder.h"
#include "tests/platform/test_http_server.h"

#include <gtest/gtest.h>

namespace vt::platform {
namespace {

using testing::ScopedEnvironment;
using testing::TestHttpServer;

// The i / 251 term shifts the sequence by one every 251 bytes, so it does not simply repeat every
// 256: byte 0 is 0, while byte 256 is (7936 + 1) & 0xff = 1. A lost, doubled or swapped piece
// therefore shows up in a plain comparison.
std::string patterned(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
    return s;
}

// Collects the pieces of a body.
struct Pieces {
    std::vector<std::string> list;
    // Number of pieces after which the sink asks to stop; the default is never reached.
    std::size_t stopAfter = SIZE_MAX;
    // The returned function holds a pointer to this object, so the Pieces must stay in place until
    // get() has returned. A piece is stored before the answer is worked out: with stopAfter = 1
    // the first piece is kept and 1 < 1 gives false, which ends the transfer.
    HttpBodySink sink() {
        return [this](const char* bytes, std::size_t count) {
            list.emplace_back(bytes, count);
            return list.size() < stopAfter;
        };
    }
    std::string joined() const {
        std::string all;
        for (const std::string& p : list) all += p;
        return all;
    }
};

// No proxy from the machine's environment between the client and the test server.
class HttpTest : public ::testing::Test {
protected:
    // Environment names are case-sensitive, so both spellings of each variable are listed. It is a
    // member so that a test can change a variable later through env_.set().
    ScopedEnvironment env_{{"http_proxy", std::nullopt},
                           {"HTTP_PROXY", std::nullopt},
                           {"all_proxy", std::nullopt},
                           {"ALL_PROXY", std::nullopt},
                           {"no_proxy", std::nullopt},
                           {"NO_PROXY", std::nullopt}};
};

TEST_F(HttpTest, BodiesArriveInOrderInPiecesOfAtMost8192) {
    // The sizes cover no body, a single byte, exactly one full piece, and bodies that end in a
    // partly filled piece.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(8192), std::size_t(20000),
                             std::size_t(100000)}) {
        const std::string body = patterned(size);
        // The handler refers to body, which is declared before the server and so outlives it.
        TestHttpServer server([&](const std::string&) { return TestHttpServer::Reply{{}, 200, body, {}}; });
        HttpConnection connection("127.0.0.1", server.port());
        Pieces pieces;
        const HttpResult result = connection.get("/Tarnwell/History.bin", pieces.sink());
        SCOPED_TRACE(size);
        EXPECT_EQ(result.failure, HttpFailure::None);
        EXPECT_EQ(result.status, 200);
        EXPECT_FALSE(result.stopped);
        EXPECT_FALSE(result.bodyCut);
        EXPECT_EQ(result.bodyBytes, size);
        EXPECT_EQ(pieces.joined(), body);
        for (const std::string& piece : pieces.list) {
            EXPECT_GT(piece.size(), 0u);
            EXPECT_LE(piece.size(), kHttpPieceSize);
        }
        if (size == 8192) {
            EXPECT_EQ(pieces.list.size(), 1u);
        }
        // Rounded up, this is the fewest pieces that can carry the body: with pieces of 8192, a
        // size of 20000 gives 28191 / 8192 = 3, and 0 gives 0. More pieces are allowed, since data
        // may arrive in smaller portions.
        EXPECT_GE(pieces.list.size(), (size + kHttpPieceSize - 1) / kHttpPieceSize);
    }
}

TEST_F(HttpTest, OutcomesAreToldApart) {
    using B = TestHttpServer::Behaviour;
    // A reply with an error status still counts as an answer, so failure stays None and the status
    // tells the story. NoResponse goes with status 0, even though the canned reply names 200,
    // because no status line reached the client. A body that breaks off keeps its 200 and is
    // marked by bodyCut alone.
    const struct {
        const char* what;
        TestHttpServer::Reply reply;
        HttpFailure failure;
        int status;
        bool bodyCut;
    } cases[] = {
        {"not found", {B::Respond, 404, "<html>missing</html>", {}}, HttpFailure::None, 404, false},
        {"server error", {B::Respond, 500, patterned(30000), {}}, HttpFailure::None, 500, false},
        {"redirect is not followed", {B::Respond, 302, "", "Location: http://127.0.0.1:1/x\r\n"}, HttpFailure::None,
         302, false},
        {"closed before the headers", {B::CloseBeforeHeaders, 200, "", {}}, HttpFailure::NoResponse, 0, false},
        {"never answers", {B::NeverAnswer, 200, "", {}}, HttpFailure::NoResponse, 0, false},
        {"closed in the body", {B::CloseMidBody, 200, patterned(50000), {}}, HttpFailure::None, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpServer server([&](const std::string&) { return c.reply; });
        HttpConnection connection("127.0.0.1", server.port());
        // Bounds the wait in the case where the server never answers.
        connection.setStallTimeout(1000);
        Pieces pieces;
        const HttpResult result = connection.get("/x", pieces.sink());
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bodyCut, c.bodyCut);
        // The sink sees only bodies of status 200, so an error page cannot end up in the caller's
        // data.
        if (c.status != 200) {
            EXPECT_TRUE(pieces.list.empty());
        }
        // How much arrives before the cut is not fixed, so the test only asks that it is an
        // unaltered start of the body.
        if (c.bodyCut) {
            EXPECT_EQ(pieces.joined(), c.reply.body.substr(0, pieces.joined().size()));
        }
        // One request per case also shows that a failed exchange is not silently tried again.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(HttpTest, NothingListeningMeansNoConnection) {
    HttpConnection connection("127.0.0.1", TestHttpServer::closedPort());
    connection.setConnectTimeout(2000);
    Pieces pieces;
    const HttpResult result = connection.get("/Tarnwell/Info.txt", pieces.sink());
    EXPECT_EQ(result.failure, HttpFailure::CouldNotConnect);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(pieces.list.empty());
}

TEST_F(HttpTest, StopOnTheFirstPieceEndsTheTransfer) {
    // Far larger than one piece, so plenty is still unsent when the sink says stop.
    const std::string body = patterned(200000);
    TestHttpServer server([&](const std::string&) { return TestHttpServer::Reply{{}, 200, body, {}}; });
    HttpConnection connection("127.0.0.1", server.port());
    Pieces pieces;
    pieces.stopAfter = 1;
    const HttpResult result = connection.get("/big", pieces.sink());
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_TRUE(result.stopped);
    // Ending early at the sink's wish is reported as stopped and must not look like a broken
    // transfer.
    EXPECT_FALSE(result.bodyCut);
    ASSERT_EQ(pieces.list.size(), 1u);
    EXPECT_EQ(pieces.list[0], body.substr(0, pieces.list[0].size()));
    // The piece on which the sink stopped is included in the byte count.
    EXPECT_EQ(result.bodyBytes, pieces.list[0].size());

    // The connection is usable afterwards.
    Pieces again;
    EXPECT_EQ(connection.get("/big", again.sink()).status, 200);
    EXPECT_EQ(again.joined(), body);
}

TEST_F(HttpTest, RequestsCarryTheAgentAndReuseTheConnection) {
    TestHttpServer server([](const std::string&) { return TestHttpServer::Reply{{}, 200, "20060218", {}}; });
    HttpConnection connection("127.0.0.1", server.port());
    connection.setUserAgent("Tessira/1.0");
    Pieces first, second;
    // The missing leading slash is added, so both calls must produce the same request line below.
    EXPECT_EQ(connection.get("Tarnwell/Info.txt", first.sink()).status, 200);
    EXPECT_EQ(connection.get("/Tarnwell/Info.txt", second.sink()).status, 200);
    EXPECT_EQ(first.joined(), "20060218");
    EXPECT_EQ(second.joined(), "20060218");
    // Both requests must have travelled over a single connection.
    EXPECT_EQ(server.connections(), 1);
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& head : requests) {
        // rfind with position 0 can match only at the start, so this checks a prefix without
        // searching the whole head.
        EXPECT_EQ(head.rfind("GET /Tarnwell/Info.txt HTTP/1.1\r\n", 0), 0u) << head;
        EXPECT_NE(head.find("\r\nUser-Agent: Tessira/1.0\r\n"), std::string::npos) << head;
    }
    // A body sink is not required.
    EXPECT_EQ(connection.get("/Tarnwell/Info.txt", HttpBodySink()).status, 200);
}

TEST_F(HttpTest, PathsCannotBreakTheRequest) {
    // Control bytes, blanks, '#' and bytes above ASCII become %XX, while '?', '&', '=', ':' and an
    // existing '%' pass unchanged, so "%41" is not encoded twice. The '#' needs it because a URL
    // would otherwise end its path there. The explicit length 9 keeps the bytes after the embedded
    // zero.
    const struct {
        std::string path;
        std::string target;
    } cases[] = {
        {"/Tarnwell/Info.txt", "/Tarnwell/Info.txt"},
        {"Tarnwell/Info.txt", "/Tarnwell/Info.txt"},
        {"", "/"},
        {"/a b", "/a%20b"},
        {"/x\r\nX-Evil: 1", "/x%0D%0AX-Evil:%201"},
        {std::string("/nul\0here", 9), "/nul%00here"},
        {"/caf\xe9#frag", "/caf%E9%23frag"},
        {"/q?a=1&b=%41/../up", "/q?a=1&b=%41/../up"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpConnection::requestTarget(c.path), c.target);

    TestHttpServer server([](const std::string&) { return TestHttpServer::Reply{{}, 200, "ok", {}}; });
    HttpConnection connection("127.0.0.1", server.port());
    // Sent raw, this path would add a header line and a second request; the server must see one
    // request line holding it all.
    EXPECT_EQ(connection.get("/x\r\nX-Evil: 1\r\n\r\nGET /second", HttpBodySink()).status, 200);
    // Dot segments must go out as written, not shortened to "/b".
    EXPECT_EQ(connection.get("/a/../b", HttpBodySink()).status, 200);
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /x%0D%0AX-Evil:%201%0D%0A%0D%0AGET%20/second HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[0].find("\nX-Evil"), std::string::npos);
    EXPECT_EQ(requests[1].rfind("GET /a/../b HTTP/1.1\r\n", 0), 0u) << requests[1];
}

TEST_F(HttpTest, HostsThatCouldRedirectTheUrlAreRefused) {
    for (const char* host : {"", "evil.example/x", "user@127.0.0.1", "127.0.0.1:81", "a b", "[::1]x", "[zz::1]"}) {
        HttpConnection connection(host);
        EXPECT_EQ(connection.get("/", HttpBodySink()).failure, HttpFailure::BadRequest) << host;
    }
    // Ports run from 1 to 65535, so 65536 is the first one too large.
    for (int port : {0, -1, 65536}) {
        HttpConnection connection("127.0.0.1", port);
        EXPECT_EQ(connection.get("/", HttpBodySink()).failure, HttpFailure::BadRequest) << port;
    }
}

TEST_F(HttpTest, ProxyComesFromTheEnvironment) {
    TestHttpServer proxy([](const std::string&) { return TestHttpServer::Reply{{}, 200, "via proxy", {}}; });
    env_.set("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    // The .invalid ending is reserved and never resolves, so an answer can only have come through
    // the proxy.
    HttpConnection connection("feed.example.invalid");
    Pieces pieces;
    const HttpResult result = connection.get("/Tarnwell/Info.txt", pieces.sink());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(pieces.joined(), "via proxy");
    const std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    // A proxy is sent the whole URL as the target, not just the path, because it has to know which
    // host to ask.
    EXPECT_EQ(requests[0].rfind("GET http://feed.example.invalid/Tarnwell/Info.txt HTTP/1.1\r\n", 0), 0u)
        << requests[0];
}

}  // namespace
}  // namespace vt::platform

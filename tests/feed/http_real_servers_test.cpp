// The HTTP client against what real servers do: redirects, compressed bodies it did not ask
// for, a transfer that trickles, and a distinct reason for each way a request fails.
#include <zlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/command_target.h"
#include "core/ref_ptr.h"
#include "database/feed_update.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/http.h"
#include "tests/feed/feed_test_support.h"
#include "tests/feed/scripted_server.h"

namespace vt::feedtest {
namespace {

// Content-Length is counted from the body as passed in, so for a compressed or shortened body it
// gives the bytes actually sent. The extra argument must consist of whole lines ending in CRLF.
std::string ok200(const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// window 15: zlib's deflate stream ("deflate" as servers send it); 31: gzip.
std::string compress(const std::string& bytes, int windowBits) {
    // Zeroed members make zlib use its own default allocation functions.
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can reach with the settings just initialised,
    // so the single deflate call with Z_FINISH has room to finish the stream. It has to come after
    // deflateInit2.
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    // The cast is needed because zlib declares next_in without const by default; deflate does not
    // write to its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from the upper bound down to the bytes really produced; without this, zeros
    // would trail the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Joins the pieces as they come and forgets their borders, since the tests here compare just the
// whole body.
struct Collect : CommandTarget {
    std::string bytes;
    intptr_t OnCommand(int32_t, intptr_t argument, void* source) override {
        bytes.append(static_cast<const char*>(source), static_cast<size_t>(argument));
        return 1;
    }
};

struct QuickSession : Session {
    explicit QuickSession(const std::string& url) : Session(url) { (*this)->setTimeouts(2000, 1000); }
};

class HttpRealServerTest : public FeedSandbox {};

TEST_F(HttpRealServerTest, RedirectsOnTheSameServerAreFollowedAnyOtherIsRefusedWithAReason) {
    // The lambdas below hold this variable by reference. It is still 0 while the table is built
    // and gets its value once a server is up, which is why the locations are functions called per
    // request and not ready strings.
    int port = 0;
    const auto self = [&port](const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; };
    const struct {
        const char* what;
        std::function<std::string()> location; // for the first request
        int32_t result;
        int32_t status;
        // The first request counts too. "/hop/4" is reached from /start and leads through 3, 2 and
        // 1 to 0: five redirects and six requests. With "/hop/5" the sixth request is for /hop/1,
        // whose answer would be a sixth redirect, so the client stops there.
        size_t requests;
        const char* reason; // in failureReason(); "" when followed
    } cases[] = {
        {"a path on the same server", [] { return std::string("/here"); }, 0, 200, 2, ""},
        {"a relative path", [] { return std::string("here"); }, 0, 200, 2, ""},
        {"the same server written out", [&] { return self("/here"); }, 0, 200, 2, ""},
        {"the same server in capitals", [&] { return "HTTP://127.0.0.1:" + std::to_string(port) + "/here"; }, 0,
         200, 2, ""},
        {"a fragment, which is not sent", [] { return std::string("/here#top"); }, 0, 200, 2, ""},
        {"the same server without a scheme", [&] { return "//127.0.0.1:" + std::to_string(port) + "/here"; }, 0,
         200, 2, ""},
        {"another server without a scheme", [&] { return "//localhost:" + std::to_string(port) + "/here"; }, -1, 0,
         1, "was not followed"},
        {"five hops", [] { return std::string("/hop/4"); }, 0, 200, 6, ""},
        {"six hops", [] { return std::string("/hop/5"); }, -1, 0, 6, "more than 5 redirects"},
        {"a loop", [] { return std::string("/start"); }, -1, 0, 6, "more than 5 redirects"},
        {"another host name", [&] { return "http://localhost:" + std::to_string(port) + "/here"; }, -1, 0, 1,
         "leaves http://127.0.0.1:"},
        {"another port", [] { return "http://127.0.0.1:" + std::to_string(FaultyServer::closedPort()) + "/here"; },
         -1, 0, 1, "was not followed"},
        {"https", [] { return std::string("https://127.0.0.1/here"); }, -1, 0, 1, "was not followed"},
        {"another scheme", [] { return std::string("ftp://127.0.0.1/here"); }, -1, 0, 1, "was not followed"},
        {"no Location", [] { return std::string(); }, -1, 0, 1, "without a Location"},
    };
    // A get is expected to treat the five codes alike, so every row runs once with each of them,
    // on a new server and session.
    for (int status : {301, 302, 303, 307, 308}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(status) + " " + c.what);
            ScriptedServer server([&](int fd, const ScriptedServer::Request& request) {
                const std::string target = request.target();
                std::string to;
                // A /hop/N target leads to the next lower number until /hop/0, which is answered
                // with the body. The 5 in substr is the length of "/hop/".
                if (target == "/start") to = c.location();
                else if (target.rfind("/hop/", 0) == 0 && target != "/hop/0")
                    to = "/hop/" + std::to_string(std::stoi(target.substr(5)) - 1);
                // The target must match exactly. If the client sent the fragment along,
                // "/here#top" would fall through to the redirect branch and the row would fail.
                if (target == "/here" || target == "/hop/0") {
                    sendBytes(fd, ok200("arrived"));
                } else {
                    // An empty target leaves the Location line out altogether, as the last row
                    // needs. The "moved" body is there so that the responseText check below can
                    // tell that a redirect's own body is not handed out as the result.
                    sendBytes(fd, "HTTP/1.1 " + std::to_string(status) + " Moved\r\n" +
                                      (to.empty() ? "" : "Location: " + to + "\r\n") +
                                      "Content-Length: 5\r\n\r\nmoved");
                }
                return Then::KeepOpen;
            });
            port = std::stoi(server.url().substr(17));
            QuickSession session(server.url());
            EXPECT_EQ(session->get("start", nullptr), c.result);
            // After a refused redirect the session keeps the status of that redirect, not 0 or
            // 200.
            EXPECT_EQ(session->lastStatus(), c.result == 0 ? 200 : status);
            EXPECT_EQ(text(session->responseText()), c.result == 0 ? "arrived" : "");
            EXPECT_EQ(server.requests().size(), c.requests);
            // Searching for "" succeeds in any string, so for followed redirects this line proves
            // nothing; the check below for an empty reason does.
            EXPECT_NE(session->failureReason().find(c.reason), std::string::npos) << session->failureReason();
            if (c.result == 0) {
                EXPECT_TRUE(session->failureReason().empty());
            }
        }
    }
}

TEST_F(HttpRealServerTest, AsksForPlainBytesAndDecodesCompressedBodiesAnyway) {
    const std::string body = patterned(70000);
    // The last row labels plain bytes as gzip. The HTTP body is whole there, but it cannot be
    // decoded, and that must be reported as a cut body with a reason.
    const struct {
        const char* what;
        std::string response;
        int32_t result;
        bool cut;
    } cases[] = {
        {"gzip", ok200(compress(body, 31), "Content-Encoding: gzip\r\n"), 0, false},
        {"deflate", ok200(compress(body, 15), "Content-Encoding: deflate\r\n"), 0, false},
        {"gzip, chunked", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                              chunked(compress(body, 31), 999), 0, false},
        {"plain", ok200(body), 0, false},
        {"gzip that is not", ok200(body, "Content-Encoding: gzip\r\n"), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server([&](int fd, const ScriptedServer::Request&) {
            sendBytes(fd, c.response);
            return Then::Close;
        });
        QuickSession session(server.url());
        Collect listener;
        EXPECT_EQ(session->get("Tarnwell/History.bin", &listener), c.result);
        EXPECT_EQ(session->bodyCut(), c.cut);
        if (c.cut) {
            EXPECT_FALSE(session->failureReason().empty());
        } else {
            EXPECT_TRUE(listener.bytes == body) << listener.bytes.size();
        }
        // One request, also in the failing row: a body that cannot be decoded is not asked for
        // again.
        ASSERT_EQ(server.requests().size(), 1u);
        // The line breaks on both sides make this match a whole header line, so a longer value
        // such as "identity, gzip" would not pass.
        EXPECT_NE(server.requests()[0].head.find("\r\nAccept-Encoding: identity\r\n"), std::string::npos)
            << server.requests()[0].head;
    }
}

// The update's size rules see the decoded bytes: Info.txt's size is that of History.bin.
TEST_F(HttpRealServerTest, AFeedServedCompressedIsDownloadedWhole) {
    const std::string image = marketImage(8, 70, 3);
    // The size announced is that of the uncompressed image, while the server sends compressed
    // bytes with their own, different Content-Length.
    const std::string info = infoText("Tarnwell/History.bin", "20081024", "1.4", std::to_string(image.size()));
    // The handler holds this by reference, so changing it later changes what the running server
    // sends. At npos, substr returns the whole body.
    size_t cutAt = std::string::npos; // of the compressed History.bin
    ScriptedServer server([&](int fd, const ScriptedServer::Request& request) {
        const bool isInfo = request.target() == "/Tarnwell/Info.txt";
        const std::string body = compress(isInfo ? info : image, 31);
        // ok200 counts the shortened body, so the HTTP framing stays correct after the cut and the
        // shortfall shows just in the decoded size.
        sendBytes(fd, ok200(isInfo ? body : body.substr(0, cutAt), "Content-Encoding: gzip\r\n"));
        return Then::KeepOpen;
    });
    RefPtr<SettingsStore> settings = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    storeDefaults(*settings);
    createDataFolder(*settings);
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    db->setSettingsStore(settings.get());
    RefPtr<DataFeed> feed = AdoptRef(new DataFeed(settings.get(), db.get(), nullptr));
    feed->setServerUrl(server.url().c_str());
    feed->setTimeouts(2000, 1000);
    EXPECT_EQ(feed->updateDataFeed(), FeedUpdateResult::Downloaded) << feed->lastError();
    EXPECT_EQ(feed->info().size, static_cast<int32_t>(image.size()));
    EXPECT_EQ(db->imageSize(), static_cast<int32_t>(image.size()));

    // A compressed stream cut short inside a whole HTTP body falls short of that size.
    cutAt = 400;
    // The stored date goes back to one earlier than the 20081024 given to infoText, so the second
    // run has something newer to fetch.
    settings->setText(kLastGoodDateSetting, "20060218");
    // Lets go of the first feed before the second is built. With the assignment alone, the new
    // object would be constructed while the old one was still held.
    feed = nullptr;
    feed = AdoptRef(new DataFeed(settings.get(), db.get(), nullptr));
    feed->setServerUrl(server.url().c_str());
    feed->setTimeouts(2000, 1000);
    // The first download, saved then, is shown instead.
    EXPECT_EQ(feed->updateDataFeed(), FeedUpdateResult::LoadedOffline);
    // The message must name the announced size, which shows that the second run did fetch the file
    // and found it too short.
    EXPECT_NE(std::string(feed->lastError()).find(" of " + std::to_string(image.size()) + " bytes"), std::string::npos)
        << feed->lastError();
    // The short download must not have replaced the data: the database still holds an image of
    // full size.
    EXPECT_EQ(db->imageSize(), static_cast<int32_t>(image.size()));
}

TEST_F(HttpRealServerTest, EachFailureHasItsOwnReason) {
    std::string manyHeaders;
    // These headers come to 86890 bytes: 4000 times 18 fixed characters plus 14890 digits. That is
    // over the limit of 65536 named in the expected reason.
    for (int i = 0; i < 4000; ++i) manyHeaders += "X-Header-" + std::to_string(i) + ": value\r\n";
    const struct {
        const char* what;
        std::function<std::string(int fd)> serve; // empty: nothing listens
        // The unknown host starts with a label of 70 characters. DNS allows 63, so the lookup
        // fails even where a resolver answers for names that do not exist.
        std::string host;                         // instead of the server's
        const char* reason;
    } cases[] = {
        {"refused", nullptr, "", "connection refused by 127.0.0.1:"},
        {"unknown host", nullptr, std::string(70, 'a') + ".invalid", "unknown host"},
        {"closed unanswered", [](int) { return std::string(); }, "", "closed the connection without an answer"},
        {"no answer in time",
         [](int fd) {
             // Holds the connection open without an answer until the client closes it. An
             // immediate return would give the "closed unanswered" case instead.
             char byte;
             while (::read(fd, &byte, 1) > 0) {
             }
             return std::string();
         },
         "", "timed out"},
        {"a head too large", [&](int) { return "HTTP/1.1 200 OK\r\n" + manyHeaders + "Content-Length: 2\r\n\r\nok"; },
         "", "header is larger than 65536 bytes"},
        {"a body cut short", [](int) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n") +
                                              std::string(12000, 'x'); },
         "", "closed after 12000 of 30000 bytes"},
    };
    std::vector<std::string> reasons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the if so that the server is still running during the get below.
        std::unique_ptr<ScriptedServer> server;
        // Rows without a serve function keep this port, on which nothing listens.
        int port = FaultyServer::closedPort();
        if (c.serve) {
            server = std::make_unique<ScriptedServer>([&](int fd, const ScriptedServer::Request&) {
                sendBytes(fd, c.serve(fd));
                return Then::Close;
            });
            port = std::stoi(server->url().substr(17));
        }
        // The connection is used directly here, without a session, so the reason is checked where
        // it is first given.
        platform::HttpConnection connection(c.host.empty() ? "127.0.0.1" : c.host, port);
        connection.setConnectTimeout(2000);
        connection.setStallTimeout(1000);
        const platform::HttpResult result = connection.get("Tarnwell/Info.txt", nullptr);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        reasons.push_back(result.reason);
    }
    // And through the session and the update, the reason reaches the status line.
    const int closed = FaultyServer::closedPort();
    RefPtr<SettingsStore> settings = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    RefPtr<DataFeed> feed = AdoptRef(new DataFeed(settings.get(), nullptr, nullptr));
    feed->setServerUrl(("http://127.0.0.1:" + std::to_string(closed) + "/").c_str());
    EXPECT_EQ(feed->updateDataFeed(), FeedUpdateResult::InfoUnavailable);
    // The whole text is compared: the path of the file asked for, a colon, then the connection's
    // reason unchanged.
    EXPECT_EQ(std::string(feed->lastError()),
              "Tarnwell/Info.txt: connection refused by 127.0.0.1:" + std::to_string(closed));
}

// A server that sends a few bytes a second never fills a chunk; it is a stall. A slow but
// real line is not.
TEST_F(HttpRealServerTest, ATrickleIsAStallASlowLineIsNot) {
    const std::string body = patterned(40000);
    // Both rows pause equally long between sends, so a timer restarted by each arriving byte could
    // not tell them apart; the amount received has to count. The rates are about 40 and 20000
    // bytes a second, and the slow line needs 20 pieces, or about 2 seconds, for the 40000 bytes.
    const struct {
        const char* what;
        size_t piece;
        int pauseMs;
        int32_t result;
    } cases[] = {
        {"4 bytes every 100 ms", 4, 100, -1},
        {"2000 bytes every 100 ms", 2000, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server([&](int fd, const ScriptedServer::Request&) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
            if (!sendBytes(fd, head)) return Then::Close;
            for (size_t at = 0; at < body.size(); at += c.piece) {
                if (!sendBytes(fd, body.substr(at, c.piece), c.piece)) break;
                // No events are asked for, so poll serves as the pause. It can still return early,
                // because errors and hang-ups are reported in any case.
                pollfd none{fd, 0, 0};
                ::poll(&none, 1, c.pauseMs);
                char probe;
                // recv returns 0 when the client has closed its end. With the connection open and
                // nothing to read it returns -1 at once, because of MSG_DONTWAIT, and the loop
                // goes on.
                if (::recv(fd, &probe, 1, MSG_DONTWAIT) == 0) break; // the client gave up
            }
            return Then::Close;
        });
        QuickSession session(server.url());
        Collect listener;
        EXPECT_EQ(session->get("Tarnwell/History.bin", &listener), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(listener.bytes == body);
        } else {
            EXPECT_TRUE(session->bodyCut());
            EXPECT_NE(session->failureReason().find("stalled"), std::string::npos) << session->failureReason();
        }
    }
}

} // namespace
} // namespace vt::feedtest

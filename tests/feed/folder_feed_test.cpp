// A local feed folder as the data server: the folder transport itself, the URL forms that
// name a folder, and the update through the CLI and the built program, each compared with
// the same feed served over HTTP.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ref_ptr.h"
#include "database/feed_update.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/folder_connection.h"
#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

using platform::FolderConnection;
using platform::HttpFailure;
using platform::HttpResult;

// Collects what a transport hands over: the size of each piece in sizes, and the joined content in
// bytes. The sink keeps a pointer to this object, so a Pieces must stay in place and alive until
// the get call using it has returned.
struct Pieces {
    std::vector<size_t> sizes;
    std::string bytes;
    size_t stopAfter = 0; // 0: never stop
    platform::HttpBodySink sink() {
        return [this](const char* p, size_t n) {
            sizes.push_back(n);
            bytes.append(p, n);
            // The piece is already counted when the limit is tested. With stopAfter 2 the first
            // call gives 1 < 2 and goes on, and the second gives 2 < 2 and returns false, so the
            // piece that triggers the stop is still recorded.
            return stopAfter == 0 || sizes.size() < stopAfter;
        };
    }
};

class FolderConnectionTest : public FeedSandbox {};

TEST_F(FolderConnectionTest, FilesComeWholeInPiecesOf8192InOrder) {
    // The sizes sit on both sides of the piece limit, plus an empty file, a single byte and a body
    // of several pieces with a short rest.
    for (size_t size : {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{3 * 8192 + 5}}) {
        SCOPED_TRACE(size);
        const std::string body = patterned(size);
        dir_.write("feed/Tarnwell/History.bin", body);
        FolderConnection folder(dir_ / "feed");
        Pieces got;
        const HttpResult result = folder.get("Tarnwell/History.bin", got.sink());
        EXPECT_EQ(result.failure, HttpFailure::None);
        EXPECT_EQ(result.status, 200);
        EXPECT_FALSE(result.bodyCut);
        EXPECT_EQ(result.bodyBytes, size);
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print two whole binary bodies.
        EXPECT_TRUE(got.bytes == body);
        // Every piece but the last must be full, and the last holds what is left. For 24581 bytes
        // that is 8192 three times, then 24581 - 3 * 8192 = 5. For an empty file the loop accepts
        // either no piece or one of size 0.
        for (size_t i = 0; i < got.sizes.size(); ++i)
            EXPECT_EQ(got.sizes[i], i + 1 < got.sizes.size() ? 8192u : size - i * 8192) << i;
    }
}

TEST_F(FolderConnectionTest, ASinkThatStopsGetsNoMorePieces) {
    dir_.write("feed/f", patterned(5 * 8192));
    FolderConnection folder(dir_ / "feed");
    Pieces got;
    got.stopAfter = 2;
    // The leading slash is accepted and still means a file below the folder. The file would fill
    // five pieces, so getting exactly two shows that the false from the sink ended the reading.
    const HttpResult result = folder.get("/f", got.sink());
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(got.sizes, (std::vector<size_t>{8192, 8192}));
}

TEST_F(FolderConnectionTest, WhatCannotBeReadIsA404NamingTheFile) {
    dir_.write("feed/Tarnwell/Info.txt", "x");
    dir_.write("feed/locked", "secret");
    ::chmod((dir_ / "feed/locked").c_str(), 0);
    // Nothing ever opens the writing end of this fifo, so a transport that did a plain blocking
    // open on it would hang the test instead of answering 404.
    ASSERT_EQ(::mkfifo((dir_ / "feed/fifo").c_str(), 0600), 0);
    // The link itself exists but its target is never created, so the entry can be listed and still
    // not opened.
    std::filesystem::create_symlink(dir_ / "gone", dir_ / "feed/dangling");
    const bool root = ::geteuid() == 0; // root reads a file of mode 0
    const struct {
        const char* path;
        const char* file; // below the folder, expected in the reason
    } cases[] = {
        {"Tarnwell/Missing.txt", "Tarnwell/Missing.txt"},
        {"Tarnwell", "Tarnwell"},
        {"Tarnwell/Info.txt/more", "Tarnwell/Info.txt/more"},
        {"fifo", "fifo"},
        {"dangling", "dangling"},
        {"locked", "locked"},
    };
    FolderConnection folder(dir_ / "feed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (root && std::string(c.path) == "locked") continue;
        Pieces got;
        const HttpResult result = folder.get(c.path, got.sink());
        // An unreadable file counts as an answer with a status, as from an HTTP server, and not as
        // a failed transfer. That is why failure stays None beside the 404.
        EXPECT_EQ(result.failure, HttpFailure::None);
        EXPECT_EQ(result.status, 404);
        EXPECT_NE(result.reason.find(dir_ / ("feed/" + std::string(c.file))), std::string::npos) << result.reason;
        // Checks sizes and not bytes, because a sink called with an empty piece would leave bytes
        // empty too.
        EXPECT_TRUE(got.sizes.empty());
    }
}

TEST_F(FolderConnectionTest, NoPathLeadsOutOfTheFolder) {
    // The file outside really exists, so a path that got out of the folder would return 200 and
    // its text, not a 404 that looks like a refusal.
    dir_.write("outside.txt", "not served");
    dir_.write("feed/inside.txt", "served");
    FolderConnection folder(dir_ / "feed");
    // Covers climbing directly, climbing after going down, backslashes as separators, and paths
    // that come back to the folder itself. The exact status is left open: what counts is no 200,
    // no bytes and a stated reason.
    for (const char* path : {"../outside.txt", "a/../../outside.txt", "..", "x/..", "inside.txt\\..\\..",
                             "", "/", "./"}) {
        SCOPED_TRACE(path);
        Pieces got;
        const HttpResult result = folder.get(path, got.sink());
        EXPECT_NE(result.status, 200);
        EXPECT_TRUE(got.bytes.empty());
        EXPECT_FALSE(result.reason.empty());
    }
    Pieces got;
    // The explicit length 15 keeps the NUL and the text after it in the view: 10 + 1 + 4
    // characters. Built from the literal alone, the view would end at the NUL and name inside.txt,
    // which is served.
    EXPECT_EQ(folder.get(std::string_view("inside.txt\0../x", 15), got.sink()).failure, HttpFailure::BadRequest);
    EXPECT_EQ(folder.get("./inside.txt", got.sink()).status, 200);
    // The same Pieces went through both calls, so this also shows that the refused one delivered
    // nothing.
    EXPECT_EQ(got.bytes, "served");
}

// Accepted forms come out as an absolute path ending in exactly one slash. Percent escapes in a
// file URL are decoded byte by byte, so %C3%A9 becomes two bytes, and the slash before a drive
// letter is dropped.
TEST(FeedFolderUrl, FolderFormsNameAnAbsoluteFolder) {
    const struct {
        const char* text;
        const char* folder;
    } cases[] = {
        {"file:///srv/feed", "/srv/feed/"},
        {"file:///srv/feed/", "/srv/feed/"},
        {"FILE:///srv/feed/", "/srv/feed/"},
        {"file://localhost/srv/feed", "/srv/feed/"},
        {"file:///home/u/My%20Feed/%C3%A9/", "/home/u/My Feed/\xc3\xa9/"},
        {"/home/u/My Feed", "/home/u/My Feed/"},
        {"/", "/"},
        {"file:///C:/Feeds/", "C:/Feeds/"},
        {"C:/Feeds", "C:/Feeds/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataServerUrl url;
        // Filled beforehand to show that a successful parse clears an old error.
        std::string error = "left from before";
        ASSERT_TRUE(parseDataServerUrl(c.text, url, error)) << error;
        EXPECT_EQ(url.folder, c.folder);
        EXPECT_TRUE(error.empty());
    }
    for (const char* bad : {"file://server/share/", "file://relative", "file:", "file:///a%zz/", "file:///a%2",
                            "/tmp/a\nb", "file:///tmp/%0A/", "relative/feed", "./feed"}) {
        SCOPED_TRACE(bad);
        DataServerUrl url;
        std::string error;
        EXPECT_FALSE(parseDataServerUrl(bad, url, error));
        EXPECT_FALSE(error.empty());
    }
    DataServerUrl url;
    std::string error;
    ASSERT_TRUE(parseDataServerUrl("http://h:81/base", url, error));
    // folder stays empty for an HTTP address, which tells the two kinds of server apart.
    EXPECT_TRUE(url.folder.empty());
}

// Splits at newlines without adding an empty entry for a final one: "a\nb\n" gives a and b. Empty
// text gives an empty vector, on which back() must not be called.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        // Without a further newline end is npos, and the huge count is cut by substr to the rest
        // of the text.
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

std::string storedSetting(const char* name) {
    RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    const std::string value = store->getText(name, "<none>");
    return value;
}

class FolderFeedUpdateTest : public FeedSandbox {
protected:
    ToolRun update(const std::string& feed) {
        return runTool(VELTRASCO_CLI_TOOL, {"update", "--feed", feed}, dir_.path());
    }
    // Forgets the user's settings and data, as a new user on this machine.
    void newUser() {
        std::filesystem::remove_all(dir_ / "config");
        std::filesystem::remove_all(dir_ / "data");
    }
    // Must be called before the tool runs: the value is written over the defaults and then
    // flushed, since another process has to read it.
    void setDataServer(const std::string& value) {
        RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
        storeDefaults(*store);
        createDataFolder(*store);
        store->setText(kDataServerSetting, value.c_str());
        store->flush();
    }
};

TEST_F(FolderFeedUpdateTest, TheCliReadsAFolderAsItReadsTheSameFeedOverHttp) {
    const std::string feed = writeFeed("feed", marketImage(16, 80, 11), "20081024");
    // Two runs over HTTP, because they differ: the first downloads, the second finds the date it
    // already has.
    std::vector<std::string> httpRuns[2];
    std::string httpSaved;
    {
        ServeProcess serve(feed);
        ASSERT_TRUE(serve.running());
        for (auto& run : httpRuns) {
            const ToolRun r = update(serve.url());
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            run = lines(r.out);
        }
        httpSaved = readFile(historyFile());
    }
    for (const std::string& form : {"file://" + feed + "/", feed}) {
        SCOPED_TRACE(form);
        // Without this the copy from the earlier runs would still be current, and the first run
        // would print what a second run prints.
        newUser();
        const ToolRun first = update(form);
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        EXPECT_EQ(lines(first.out), httpRuns[0]);
        EXPECT_TRUE(readFile(historyFile()) == httpSaved);
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081024");

        const ToolRun second = update(form);
        ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
        EXPECT_EQ(lines(second.out), httpRuns[1]);
        EXPECT_EQ(lines(second.out), (std::vector<std::string>{"Stock data good through 10-24-2008"}));
    }
    // A new date in the folder is a download at the next start.
    writeFeed("feed", marketImage(16, 81, 11), "20081027");
    // The user's data is kept this time, so the copy dated 20081024 meets a feed dated 20081027.
    const ToolRun third = update(feed);
    ASSERT_EQ(third.exitCode, 0) << third.out << third.err;
    EXPECT_EQ(lines(third.out).back(), "Stock data good through 10-27-2008");
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081027");
}

TEST_F(FolderFeedUpdateTest, TheDataServerSettingMayNameAFolder) {
    const std::string feed = writeFeed("my feed", marketImage(6, 60, 5), "20081027");
    setDataServer("file://" + feed + "/");
    // No --feed is given, so the folder can only come from the stored setting. Its name has an
    // unescaped space.
    const ToolRun run = runTool(VELTRASCO_CLI_TOOL, {"update"}, dir_.path());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(lines(run.out).back(), "Stock data good through 10-27-2008");
}

TEST_F(FolderFeedUpdateTest, MissingFilesFailAsA404WithThePathAndTheDateIsKept) {
    const std::string feed = writeFeed("feed", marketImage(6, 60, 5), "20081027");
    ASSERT_EQ(update(feed).exitCode, 0);
    const std::string saved = readFile(historyFile());

    // Info.txt names a database that is not there: the download fails, nothing changes, and the
    // local copy is shown with the reason.
    dir_.write("feed/Tarnwell/Info.txt", infoText("Tarnwell/Gone.bin", "20081028", "1.4", "100"));
    const ToolRun gone = update(feed);
    EXPECT_EQ(gone.exitCode, 0);
    EXPECT_NE(gone.err.find("Data server not reachable (Tarnwell/Gone.bin: HTTP status 404"), std::string::npos)
        << gone.err;
    EXPECT_NE(gone.err.find(feed + "/Tarnwell/Gone.bin"), std::string::npos) << gone.err;
    // The date moves only with the data. Had 20081028 been stored despite the failed download, the
    // next start would take the old copy for current.
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081027");
    EXPECT_TRUE(readFile(historyFile()) == saved);

    // No Info.txt at all, as when a server answers 404: the local copy again.
    std::filesystem::remove(dir_ / "feed/Tarnwell/Info.txt");
    const ToolRun noInfo = update(feed);
    EXPECT_EQ(noInfo.exitCode, 0);
    EXPECT_NE(noInfo.err.find("Data server not reachable (Tarnwell/Info.txt: HTTP status 404"), std::string::npos)
        << noInfo.err;
    EXPECT_NE(noInfo.err.find(feed + "/Tarnwell/Info.txt"), std::string::npos) << noInfo.err;
    // A folder that doesn't exist is reported through the first file asked for, Info.txt.
    const ToolRun noFolder = update(dir_ / "nowhere");
    EXPECT_EQ(noFolder.exitCode, 0);
    EXPECT_NE(noFolder.err.find(dir_ / "nowhere/Tarnwell/Info.txt"), std::string::npos) << noFolder.err;
    EXPECT_TRUE(readFile(historyFile()) == saved);

    // Without a usable local file there is nothing to show: exit 4 with the reason.
    std::filesystem::remove(historyFile());
    // Info.txt is still missing from the feed here, and now the local copy is gone too.
    const ToolRun nothing = update(feed);
    EXPECT_EQ(nothing.exitCode, 4);
    EXPECT_NE(nothing.out.find("No data from the data server: Tarnwell/Info.txt: HTTP status 404"), std::string::npos)
        << nothing.out;
}

TEST_F(FolderFeedUpdateTest, TheDataFolderCannotBeTheFeedFolder) {
    ASSERT_EQ(update(writeFeed("feed", marketImage(6, 60, 5), "20081027")).exitCode, 0);
    // A feed written into the data folder: saving the download would write where it is read.
    const std::string image = marketImage(6, 60, 9);
    dir_.write("data/KVR/Stock Data/Tarnwell/History.bin", image);
    dir_.write("data/KVR/Stock Data/Tarnwell/Info.txt",
               infoText("History.bin", "20090101", "1.4", std::to_string(image.size())));
    // Read after the files above were placed, so the comparison is with the state just before the
    // refused runs.
    const std::string saved = readFile(historyFile());
    // Three spellings of one folder. The last goes through Tarnwell/.., so comparing the texts
    // alone would not recognise it.
    for (const std::string& form : {dataFolder(), "file://" + dataFolder() + "/", dataFolder() + "/Tarnwell/.."}) {
        SCOPED_TRACE(form);
        const ToolRun run = update(form);
        // The local copy is shown, with the reason the feed is refused.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.err.find("Data server not reachable (the feed folder"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("is the data folder"), std::string::npos) << run.err;
        EXPECT_TRUE(readFile(historyFile()) == saved);
        // The planted Info.txt offers the later date 20090101, so an accepted feed would show
        // here.
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081027");
    }
}

TEST_F(FolderFeedUpdateTest, TheProgramStartsOnAFolderFeedAndLoadsItsOwnCopyNextTime) {
    const std::string feed = writeFeed("feed", marketImage(16, 80, 11), "20081024");
    // Both passes use the same settings and data, so the second starts with the copy the first one
    // saved. Each has its own picture name, so an earlier file can't satisfy the check.
    for (const char* shot : {"first.png", "second.png"}) {
        SCOPED_TRACE(shot);
        const ToolRun run = runTool(VELTRASCO_PROGRAM,
                                    {"--backend", "headless", "--feed", "file://" + feed + "/", "--screenshot",
                                     dir_ / shot, "--exit-after-start"},
                                    dir_.path());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(fileExists(dir_ / shot));
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081024");
        const std::vector<RecordScores> scores = scoreFields(readFile(historyFile()));
        ASSERT_FALSE(scores.empty());
        int scored = 0;
        // Adds 1 for each record whose short-term score isn't zero, so the saved file must hold
        // computed scores and not just records.
        for (const RecordScores& record : scores) scored += record.shortTerm != 0;
        EXPECT_GE(scored, 10);
    }
}

} // namespace
} // namespace vt::feedtest

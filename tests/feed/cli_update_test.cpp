// veltrasco-cli update against veltrasco-feed serve, both run as processes with the
// sandbox's user folders.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ref_ptr.h"
#include "database/feed_update.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

// Splits at line feeds. A last line without one still counts, and a closing line feed adds no
// empty entry: "a\nb\n" gives "a" and "b", and "" gives no lines. On an unended last line end is
// npos, so end - at is far too large and substr cuts it to the rest.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : lines(text))
        if (l == line) return true;
    return false;
}

std::string storedSetting(const char* name) {
    RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    const std::string value = store->getText(name, "<none>");
    return value;
}

class CliUpdateTest : public FeedSandbox {
protected:
    // The tool runs in the environment FeedSandbox has set, so it works on the sandbox's settings
    // and data folder, and a second run sees what the first one stored.
    ToolRun update(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"update"};
        all.insert(all.end(), args.begin(), args.end());
        return runTool(VELTRASCO_CLI_TOOL, all, dir_.path());
    }
};

TEST_F(CliUpdateTest, FirstRunDownloadsAndScoresTheNextRunLoadsTheScores) {
    ServeProcess serve(writeFeed("feed", marketImage(16, 80, 11), "20081024"));
    ASSERT_TRUE(serve.running());

    const ToolRun first = update({"--feed", serve.url()});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_TRUE(hasLine(first.out, "Downloading database...")) << first.out;
    EXPECT_TRUE(hasLine(first.out, "Computing stock scores...")) << first.out;
    EXPECT_TRUE(hasLine(first.out, "Ready.")) << first.out;
    EXPECT_EQ(lines(first.out).back(), "Stock data good through 10-24-2008");

    // The first run stored the first-run settings and made the data folder; the date of
    // the download replaced the first-run date; the override was not stored.
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081024");
    EXPECT_EQ(storedSetting(kDatabaseFolderSetting), dataFolder());
    EXPECT_EQ(storedSetting("wTREND"), "9786");
    EXPECT_EQ(storedSetting(kDataServerSetting), "<none>");
    const std::string saved = readFile(historyFile());
    int scored = 0;
    // Records whose symbol starts with '_' must have a short-term score of 0. Of the rest, a
    // record counts as scored when both fields differ from 0, and 10 of the 16 generated stocks
    // are enough, so a few may come out at 0.
    for (const RecordScores& record : scoreFields(saved)) {
        if (record.symbol[0] == '_') {
            EXPECT_EQ(record.shortTerm, 0) << record.symbol;
        } else if (record.shortTerm != 0 && record.longTerm != 0) {
            ++scored;
        }
    }
    EXPECT_GE(scored, 10);

    // The offered date now equals the stored one and the file carries scores, which rules out both
    // the download and the scoring pass.
    const ToolRun second = update({"--feed", serve.url()});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_FALSE(hasLine(second.out, "Computing stock scores...")) << second.out;
    EXPECT_FALSE(hasLine(second.out, "Downloading database...")) << second.out;
    EXPECT_EQ(lines(second.out), (std::vector<std::string>{"Stock data good through 10-24-2008"}));
    // Compared inside EXPECT_TRUE so that a failure does not print two binary images.
    EXPECT_TRUE(readFile(historyFile()) == saved);
}

TEST_F(CliUpdateTest, TheDataServerSettingIsUsedWithoutFeed) {
    ServeProcess serve(writeFeed("feed", marketImage(6, 60, 5), "20081027"));
    {
        RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
        storeDefaults(*store);
        createDataFolder(*store);
        store->setText(kDataServerSetting, serve.url().c_str());
        // Written out before the block releases the store, because the tool is another process and
        // reads the setting from disk.
        store->flush();
    }
    const ToolRun run = update({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(lines(run.out).back(), "Stock data good through 10-27-2008");
}

TEST_F(CliUpdateTest, NoDatabaseMeansExitFour) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(FaultyServer::closedPort()) + "/";
    FaultyServer notFound([](const std::string&) { return FaultyServer::Reply{FaultyServer::Act::Respond, 404, "", 0, 0}; });
    // The first two addresses are usable but yield no data; the last two are refused as addresses,
    // which the other status text shows. All four end in exit code 4.
    const struct {
        const char* what;
        std::string url;
        const char* status;
    } cases[] = {
        {"nothing listening", closed, "No data from the data server: "},
        {"no Info.txt", notFound.url(), "No data from the data server: "},
        {"not an http URL", "https://127.0.0.1/", "Cannot use the data server: "},
        {"a bad port", "http://127.0.0.1:0/", "Cannot use the data server: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = update({"--feed", c.url});
        EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
        ASSERT_EQ(lines(run.out).size(), 1u) << run.out;
        // rfind with position 0 can match at the start alone, so this is a starts-with test; the
        // reason after the prefix is left open.
        EXPECT_EQ(lines(run.out)[0].rfind(c.status, 0), 0u) << run.out;
        EXPECT_NE(run.err.find("no database loaded"), std::string::npos) << run.err;
    }
}

TEST_F(CliUpdateTest, AnUnreachableServerShowsAGoodLocalFileAndTellsWhy) {
    ServeProcess serve(writeFeed("feed", marketImage(16, 80, 11), "20081024"));
    ASSERT_TRUE(serve.running());
    // This run leaves a scored file and the stored date 20081024, the good state that the rows
    // below start from.
    ASSERT_EQ(update({"--feed", serve.url()}).exitCode, 0);
    const std::string saved = readFile(historyFile());
    const std::string closed = "http://127.0.0.1:" + std::to_string(FaultyServer::closedPort()) + "/";
    FaultyServer broken([](const std::string&) { return FaultyServer::Reply{FaultyServer::Act::Respond, 500, "", 0, 0}; });
    const struct {
        const char* what;
        std::string localFile;  // written before the run; "" for none
        std::string url;
        int exitCode;
    } cases[] = {
        {"a good file, nothing listening", saved, closed, 0},
        {"a good file, a server error", saved, broken.url(), 0},
        {"a damaged file", saved.substr(0, saved.size() / 2), closed, 4},
        {"no file", "", closed, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first so that a row never inherits the file of the row before it, which matters
        // most for "no file".
        std::filesystem::remove(historyFile());
        if (!c.localFile.empty()) writeFile(historyFile(), c.localFile);
        const ToolRun run = update({"--feed", c.url});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        if (c.exitCode == 0) {
            // Listed and dated as the last good start left it; the reason on stderr.
            EXPECT_TRUE(hasLine(run.out, "Stock data good through 10-24-2008")) << run.out;
            EXPECT_NE(run.err.find(std::string("veltrasco-cli update: ") + kOfflineNoticePrefix), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find(kOfflineNoticeSuffix), std::string::npos) << run.err;
            EXPECT_TRUE(readFile(historyFile()) == saved);
        } else {
            EXPECT_NE(run.err.find("no database loaded"), std::string::npos) << run.err;
            EXPECT_EQ(lines(run.out).back().rfind("No data from the data server: ", 0), 0u) << run.out;
        }
        // The stored date must survive failed runs too, not just those that could show the local
        // file.
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081024");
    }
}

// Exit code 2 keeps these apart from the 4 of an update without a database: --feed without its
// value, an unknown option, and a stray operand. No server is needed.
TEST_F(CliUpdateTest, BadArgumentsAreUsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--feed"}, {"--bogus"}, {"History.bin"}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(update(args).exitCode, 2);
    }
}

} // namespace
} // namespace vt::feedtest

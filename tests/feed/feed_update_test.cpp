/*
 * Runs DataFeed::updateDataFeed inside the test process, against the real feed server for plain
 * downloads and against scripted ones for failures and odd input. A test stores a date, puts a
 * local file in place or removes it, builds database and feed with makeFeed and updates; it then
 * compares the result with the requests seen, the image in memory, the file on disk, the stored
 * date and the recorded hook calls. A feed reports the stored date even before its first update,
 * so setSetting comes before makeFeed. calls_ and status_ pile up over a test, so tables that
 * check them start each row afresh.
 */
#include "core/ref_ptr.h"
#include "database/feed_update.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "database/history_format.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/http_session.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "tests/core/recording_sink.h"
#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

using Act = FaultyServer::Act;

constexpr const char* kOffered = "20081024";
// Request targets as FaultyServer records them, with the leading slash; Info.txt names the
// database without it.
constexpr const char* kInfo = "/Tarnwell/Info.txt";
constexpr const char* kDatabase = "/Tarnwell/History.bin";

std::string bytesOf(const StockDatabase& db) {
    if (!db.image()) return std::string();
    // The block is locked just for the copy. The length is imageSize, not the block's capacity, so
    // spare room at the end never enters a comparison.
    const auto* p = static_cast<const char*>(mem::Lock(db.image()));
    std::string bytes(p, static_cast<size_t>(db.imageSize()));
    mem::Unlock(db.image());
    return bytes;
}

// Both score fields of every record set, so the data counts as scored.
std::string withScores(std::string image) {
    auto* p = reinterpret_cast<uint8_t*>(image.data());
    // Bounded by the terminator record alone, so the image has to be a whole one. It is a copy,
    // and served_ stays unscored for the caller.
    for (size_t at = 0; p[at] != 0; at += history::kIndexRecordSize) {
        history::writeI32(p + at + history::kShortTermScoreOffset, 1234);
        history::writeI32(p + at + history::kLongTermScoreOffset, -567);
    }
    return image;
}

// The first n lines of an Info.txt whose lines end in CR LF.
std::string firstLines(const std::string& info, int n) {
    // end is always just past a line end, so the result keeps the CR LF of its last line: one line
    // of "A\r\nB\r\n" is "A\r\n". With n beyond the number of lines the whole text comes back.
    size_t end = 0;
    for (int line = 0; line < n && end < info.size(); ++line) {
        const size_t at = info.find("\r\n", end);
        end = at == std::string::npos ? info.size() : at + 2;
    }
    return info.substr(0, end);
}

// An Info.txt with the TAB after each line's label replaced by the next of separators.
std::string withSeparators(std::string info, const std::string& separators) {
    size_t next = 0;
    for (char& c : info) {
        // at() throws when there are more TABs than separators, so a list that is too short fails
        // the test. The text from infoText has six TABs and needs six separators.
        if (c == '\t') c = separators.at(next++);
    }
    return info;
}

class FeedUpdateTest : public FeedSandbox {
protected:
    // The FeedSandbox base is built first, so the store and the data folder already land in the
    // scratch folder. storeDefaults leaves the first-run date, which holds until a test sets
    // another.
    FeedUpdateTest() {
        settings_ = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
        storeDefaults(*settings_);
        createDataFolder(*settings_);
    }
    // feed_ and db_ were given the address of status_, which is declared after them and would be
    // destroyed before them. Releasing them here, the feed first, keeps that address valid for as
    // long as they exist.
    ~FeedUpdateTest() override {
        feed_ = nullptr;
        db_ = nullptr;
        settings_ = nullptr;
    }

    // The database and the feed on the given server, hooks recorded in calls_.
    // For the next case of a table: the local file written again, no feed or database yet,
    // nothing recorded.
    void startOver() {
        // Rows that need no local file, or another one, must remove or replace it after this call.
        writeFile(historyFile(), local_);
        feed_ = nullptr;
        db_ = nullptr;
        calls_.clear();
        // Replaced after the feed and the database are gone, since both were given its address.
        status_ = vt::testing::RecordingSink();
    }
    // Leaves the feed ready but not updated. An empty url sets no override, so the feed takes its
    // server from the stored setting.
    DataFeed& makeFeed(const std::string& url) {
        db_ = AdoptRef(new StockDatabase());
        db_->setSettingsStore(settings_.get());
        db_->setProgressSink(&status_);
        feed_ = AdoptRef(new DataFeed(settings_.get(), db_.get(), &status_));
        if (!url.empty()) feed_->setServerUrl(url.c_str());
        // Short limits, so that the row with a stalling server ends soon; the test of stopped
        // waits raises both.
        feed_->setTimeouts(2000, 1000);
        DataFeedHooks hooks;
        hooks.loadMarketSeries = [this] { calls_.push_back("market"); };
        // The hook records the call and scores nothing, so an image stays byte for byte as it was
        // served or loaded, and the tests can compare it with served_ and local_.
        hooks.computeScores = [this] { calls_.push_back("score"); };
        hooks.repaintStockList = [this] { calls_.push_back("repaint"); };
        hooks.refreshAfterLoad = [this](bool downloaded) {
            calls_.push_back(downloaded ? "refresh downloaded" : "refresh local");
        };
        feed_->setHooks(hooks);
        return *feed_;
    }

    void setSetting(const char* name, const char* value) {
        settings_->setText(name, value);
        // storedSetting reads through another store, which sees the value only once it is written
        // out.
        settings_->flush();
    }
    // As a fresh start would read it from disk.
    static std::string storedSetting(const char* name) {
        RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
        const std::string value = store->getText(name, "<none>");
        return value;
    }

    // What an update makes of the given Info.txt while the local data of localDate is shown.
    struct InfoCase {
        const char* what;
        std::string info;
        const char* localDate;
        FeedUpdateResult result;
        // Compared as a whole list, so a request too many, too few or out of order fails the row.
        std::vector<std::string> requested;
        const char* date; // the feed's and the stored one afterwards
        // Empty when Info.txt has no version line.
        const char* version;
        // 0 when Info.txt gives no size.
        int32_t size;
    };
    // Runs one update with the database already showing local_, and checks that data, file and
    // date moved together: all to the offered ones after a download, or all as expected for data
    // that stays local. A failed ASSERT leaves this method alone, so the caller's later rows still
    // run.
    void checkUpdateAgainst(const InfoCase& c) {
        SCOPED_TRACE(c.what);
        FaultyServer server(
            routes({{kInfo, {Act::Respond, 200, c.info, 0, 0}}, {kDatabase, {Act::Respond, 200, served_, 0, 0}}}));
        setSetting(kLastGoodDateSetting, c.localDate);
        startOver();
        DataFeed& feed = makeFeed(server.url());
        // Loaded beforehand, so that a row without a download also proves that the data on show
        // survives the attempt.
        ASSERT_TRUE(db_->load());

        EXPECT_EQ(feed.updateDataFeed(), c.result) << feed.lastError();
        EXPECT_EQ(server.paths(), c.requested);
        // Any result other than Downloaded must leave the local image both in memory and on disk.
        const std::string& shown = c.result == FeedUpdateResult::Downloaded ? served_ : local_;
        EXPECT_TRUE(bytesOf(*db_) == shown);
        EXPECT_TRUE(readFile(historyFile()) == shown);
        EXPECT_EQ(std::string(feed.dataDate().data()), c.date);
        // Read from disk as well, because the feed's own date and the stored one can differ when a
        // save fails.
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), c.date);
        EXPECT_EQ(std::string(feed.serverVersion().data()), c.version);
        EXPECT_EQ(feed.info().size, c.size);
    }

    // The two images differ in stocks, bars and seed, so comparing bytes tells which one the
    // database holds.
    const std::string served_ = marketImage(12, 80, 7);
    const std::string local_ = marketImage(10, 70, 9);
    RefPtr<SettingsStore> settings_;
    RefPtr<StockDatabase> db_;
    RefPtr<DataFeed> feed_;
    vt::testing::RecordingSink status_;
    std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

TEST_F(FeedUpdateTest, FirstRunDownloadsTheOfferedDatabase) {
    ServeProcess serve(writeFeed("feed", served_, kOffered));
    ASSERT_TRUE(serve.running());
    DataFeed& feed = makeFeed(serve.url());
    // No date was stored by this test, so the first-run default differs from the offered date and
    // leads to a download.
    EXPECT_EQ(std::string(feed.dataDate().data()), kFirstRunLastGoodDate);

    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
    EXPECT_TRUE(feed.downloaded());
    EXPECT_TRUE(db_->loaded());
    EXPECT_TRUE(bytesOf(*db_) == served_);
    EXPECT_TRUE(readFile(historyFile()) == served_);
    EXPECT_EQ(std::string(feed.dataDate().data()), kOffered);
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), kOffered);
    EXPECT_EQ(std::string(feed.serverVersion().data()), "1.4");
    EXPECT_EQ(feed.feedSession(), nullptr);
    // The whole sequence matters: the image from the generator has no scores, so scoring and a
    // repaint come between the market series and the final refresh.
    EXPECT_EQ(calls_, (Calls{"market", "score", "repaint", "refresh downloaded"}));

    // "Downloading database...", progress over the announced size, one position per chunk.
    EXPECT_TRUE(status_.saw(kDownloadingText));
    const auto size = static_cast<int32_t>(served_.size());
    EXPECT_EQ(status_.ranges, (std::vector<int32_t>{size}));
    ASSERT_GE(status_.positions.size(), 2u);
    EXPECT_EQ(status_.positions.front(), 0);
    // Checks the steps between the first position and the last: position 1 is 8192, position 2 is
    // 16384. The last one is left to the next line, since the size need not be a multiple of 8192.
    for (size_t i = 1; i + 1 < status_.positions.size(); ++i) EXPECT_EQ(status_.positions[i], int32_t(i * 8192));
    EXPECT_EQ(status_.positions.back(), size);
    // Received straight into a block of the announced size: no enlargement, no copy.
    EXPECT_EQ(mem::Capacity(db_->image()), size);
    ASSERT_EQ(status_.parts.size(), 1u);
    EXPECT_EQ(status_.parts[0], (std::pair<int32_t, std::string>{240, "Stock data good through 10-24-2008"}));
}

TEST_F(FeedUpdateTest, EqualDatesLoadTheLocalFileWithoutADownload) {
    // The database is on offer here too, so that an unwanted download would succeed and show up in
    // the paths and the bytes. The version "1.5m" shows that it is kept as text.
    FaultyServer server(routes({{kInfo, {Act::Respond, 200, infoText("Tarnwell/History.bin", kOffered, "1.5m",
                                                                     std::to_string(served_.size())), 0, 0}},
                                {kDatabase, {Act::Respond, 200, served_, 0, 0}}}));
    setSetting(kLastGoodDateSetting, kOffered);
    writeFile(historyFile(), local_);
    DataFeed& feed = makeFeed(server.url());

    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::LoadedLocal);
    EXPECT_FALSE(feed.downloaded());
    // Equal dates end the exchange after Info.txt.
    EXPECT_EQ(server.paths(), (std::vector<std::string>{kInfo}));
    EXPECT_TRUE(bytesOf(*db_) == local_);
    EXPECT_EQ(std::string(feed.serverVersion().data()), "1.5m");
    EXPECT_FALSE(status_.saw(kDownloadingText));
    EXPECT_EQ(calls_, (Calls{"market", "score", "repaint", "refresh local"}));
    ASSERT_EQ(status_.parts.size(), 1u);
    EXPECT_EQ(status_.parts[0].second, "Stock data good through 10-24-2008");
    // fetchInfo leaves its session open behind it when nothing was downloaded.
    EXPECT_NE(feed.feedSession(), nullptr);

    // A second update shows the date in the same field.
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::LoadedLocal);
    // Still one part after two updates: the second one changes the text of the existing field and
    // does not add another.
    EXPECT_EQ(status_.parts.size(), 1u);
    EXPECT_EQ(status_.partTexts, (std::vector<std::string>{"Stock data good through 10-24-2008"}));
}

TEST_F(FeedUpdateTest, EqualDatesWithoutAUsableLocalFileDownload) {
    const struct {
        const char* what;
        const char* local; // null: no file
    } cases[] = {
        {"no History.bin", nullptr},
        {"a History.bin the database rejects", "not a history file at all, no terminator anywhere ......."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server(routes({{kInfo, {Act::Respond, 200, infoText("Tarnwell/History.bin", kOffered, "1.4",
                                                                         std::to_string(served_.size())), 0, 0}},
                                    {kDatabase, {Act::Respond, 200, served_, 0, 0}}}));
        setSetting(kLastGoodDateSetting, kOffered);
        std::filesystem::remove(historyFile());
        if (c.local) writeFile(historyFile(), c.local);
        // Reset by hand, because startOver would write local_ back and give the row a usable file.
        feed_ = nullptr;
        db_ = nullptr;
        calls_.clear();
        DataFeed& feed = makeFeed(server.url());
        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
        // The database is requested after Info.txt in the same update, once the local load has
        // failed.
        EXPECT_EQ(server.paths(), (std::vector<std::string>{kInfo, kDatabase}));
        EXPECT_TRUE(bytesOf(*db_) == served_);
        EXPECT_TRUE(readFile(historyFile()) == served_);
    }
}

TEST_F(FeedUpdateTest, AnyOtherOfferedDateDownloadsWithoutReadingTheLocalFile) {
    // One offered date is later than the stored 20070101 and one is earlier. Both download, so the
    // dates are compared for being different and not for being newer.
    for (const char* offered : {"20081024", "20050103"}) {
        SCOPED_TRACE(offered);
        // A folder for each date, so the second server does not work on the files of the first.
        ServeProcess serve(writeFeed(std::string("feed") + offered, served_, offered));
        setSetting(kLastGoodDateSetting, "20070101");
        // A good local file, which the download has to replace in spite of being usable.
        writeFile(historyFile(), local_);
        feed_ = nullptr;
        db_ = nullptr;
        calls_.clear();
        DataFeed& feed = makeFeed(serve.url());
        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
        EXPECT_TRUE(bytesOf(*db_) == served_);
        EXPECT_TRUE(readFile(historyFile()) == served_);
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), offered);
        EXPECT_EQ(calls_.back(), "refresh downloaded");
    }
}

TEST_F(FeedUpdateTest, AFailedDownloadFallsBackOnTheLocalFileAndKeepsItAndTheDate) {
    const std::string full = std::to_string(served_.size());
    // Each row breaks the download at another point, and all must end the same way. In the cut
    // body that would pass, the 4096 zero bytes after the image are announced but not sent: what
    // arrives is exactly served_, and "unknown" gives no size to compare, so the unmet
    // Content-Length is the sole sign of the cut.
    const struct {
        const char* what;
        std::string databasePath;
        // The size as Info.txt announces it; "unknown" is no number and leaves nothing to check
        // against.
        std::string size;
        FaultyServer::Reply reply;
    } cases[] = {
        {"a body shorter than announced", "Tarnwell/History.bin", full,
         {Act::Respond, 200, served_.substr(0, served_.size() / 2), 0, 0}},
        {"a whole image without an HTTP length, but fewer bytes than announced", "Tarnwell/History.bin",
         std::to_string(served_.size() + 100), {Act::NoLength, 200, served_, 0, 0}},
        {"a body the transport reports as cut", "Tarnwell/History.bin", full,
         {Act::CutBody, 200, served_, served_.size() - 100, 0}},
        {"a cut body that would pass for a whole image", "Tarnwell/History.bin", "unknown",
         {Act::CutBody, 200, served_ + std::string(4096, '\0'), served_.size(), 0}},
        {"an absurd announced size without an HTTP length", "Tarnwell/History.bin", "2000000000",
         {Act::NoLength, 200, served_, 0, 0}},
        {"an image the database rejects", "Tarnwell/History.bin", full,
         {Act::Respond, 200, std::string(served_.size(), 'x'), 0, 0}},
        {"an empty body", "Tarnwell/History.bin", "unknown", {Act::Respond, 200, "", 0, 0}},
        {"status 404", "Tarnwell/History.bin", full, {Act::Respond, 404, "gone", 0, 0}},
        {"status 500", "Tarnwell/History.bin", full, {Act::Respond, 500, served_, 0, 0}},
        {"closed before the headers", "Tarnwell/History.bin", full, {Act::CloseBeforeHeaders, 200, "", 0, 0}},
        {"a server that stalls", "Tarnwell/History.bin", full, {Act::Stall, 200, "", 0, 0}},
        {"Info.txt names no database", "", full, {Act::Respond, 200, served_, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server(routes({{kInfo, {Act::Respond, 200, infoText(c.databasePath, kOffered, "1.4", c.size), 0, 0}},
                                    {kDatabase, c.reply}}));
        // Differs from the offered 20081024, so each row gets past the date check and tries to
        // download.
        setSetting(kLastGoodDateSetting, "20070101");
        startOver();
        DataFeed& feed = makeFeed(server.url());
        // The database is showing the local data when the download starts.
        ASSERT_TRUE(db_->load());
        // Counted before the update, to show that the list of entries is back at its full length
        // as well as the bytes.
        const int32_t listed = db_->entries()->count();

        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::LoadedOffline);
        EXPECT_TRUE(db_->loaded());
        EXPECT_TRUE(bytesOf(*db_) == local_);
        EXPECT_EQ(db_->entries()->count(), listed);
        EXPECT_TRUE(readFile(historyFile()) == local_);
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20070101");
        // The date in memory stays too; a feed that took over the offered date would label old
        // data as new.
        EXPECT_EQ(std::string(feed.dataDate().data()), "20070101");
        // Shown as any local load: market series, scoring (the file carries none), the listing.
        EXPECT_EQ(calls_, (Calls{"market", "score", "repaint", "refresh local"}));
        ASSERT_EQ(status_.parts.size(), 1u);
        EXPECT_EQ(status_.parts[0].second, "Stock data good through 01-01-2007");
        EXPECT_FALSE(status_.showing());
        ASSERT_FALSE(status_.messages.empty());
        const std::string notice = status_.messages.back();
        // The notice has to start with the prefix and contain the error text, which differs from
        // row to row and is merely required not to be empty.
        EXPECT_EQ(notice.rfind(kOfflineNoticePrefix, 0), 0u) << notice;
        EXPECT_NE(notice.find(feed.lastError()), std::string::npos) << notice;
        EXPECT_NE(std::string(feed.lastError()), "");
        EXPECT_EQ(feed.notice(), notice);
        EXPECT_EQ(feed.feedSession(), nullptr);
    }
}

TEST_F(FeedUpdateTest, AFailedDownloadWithoutAUsableLocalFileLoadsNothingAndSaysWhy) {
    const struct {
        const char* what;
        std::string localFile;  // "" for none
    } cases[] = {
        {"no local file", ""},
        {"a damaged local file", local_.substr(0, local_.size() / 3)},
        {"a local file of other bytes", std::string(local_.size(), 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server(
            routes({{kInfo, {Act::Respond, 200, infoText("Tarnwell/History.bin", kOffered, "1.4", "100"), 0, 0}},
                    {kDatabase, {Act::Respond, 404, "gone", 0, 0}}}));
        setSetting(kLastGoodDateSetting, "20070101");
        startOver();
        // startOver has just written local_, so it goes before the row's own file, if there is
        // one, takes its place.
        std::filesystem::remove(historyFile());
        if (!c.localFile.empty()) writeFile(historyFile(), c.localFile);
        DataFeed& feed = makeFeed(server.url());
        // With nothing to fall back on the result is DownloadFailed, where the same failure beside
        // a good file gives LoadedOffline.
        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::DownloadFailed);
        EXPECT_FALSE(db_->loaded());
        // No hook may run without data: there is nothing to score, paint or refresh.
        EXPECT_TRUE(calls_.empty());
        EXPECT_TRUE(status_.parts.empty());
        ASSERT_FALSE(status_.messages.empty());
        EXPECT_EQ(status_.messages.back(), std::string("Database download failed: ") + feed.lastError());
        EXPECT_NE(feed.lastError(), std::string("")) ;
        EXPECT_EQ(feed.notice(), status_.messages.back());
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20070101");
    }
}

TEST_F(FeedUpdateTest, TheTransferDecidesWhetherABodyIsWholeWhenInfoSizeIsStale) {
    // A met Content-Length outranks the size in Info.txt, whether that is one byte more, double or
    // 10 bytes less. Without a Content-Length the size in Info.txt decides: one byte more than was
    // received fails, the exact size passes. In either case the image must still pass the
    // database's own check, which half an image does not.
    const struct {
        const char* what;
        std::string size;  // Info.txt's
        FaultyServer::Reply reply;
        // Failures are DownloadFailed throughout, because the local file is removed below and
        // there is no fallback.
        FeedUpdateResult result;
    } cases[] = {
        {"HTTP length met, Info.txt one byte more", std::to_string(served_.size() + 1),
         {Act::Respond, 200, served_, 0, 0}, FeedUpdateResult::Downloaded},
        {"HTTP length met, Info.txt far more", std::to_string(served_.size() * 2), {Act::Respond, 200, served_, 0, 0},
         FeedUpdateResult::Downloaded},
        {"HTTP length met, Info.txt less", std::to_string(served_.size() - 10), {Act::Respond, 200, served_, 0, 0},
         FeedUpdateResult::Downloaded},
        {"HTTP length met but the image fails its check", std::to_string(served_.size() + 1),
         {Act::Respond, 200, served_.substr(0, served_.size() / 2), 0, 0}, FeedUpdateResult::DownloadFailed},
        {"cut short of its HTTP length", std::to_string(served_.size() + 1),
         {Act::CutBody, 200, served_ + std::string(64, '\0'), served_.size(), 0}, FeedUpdateResult::DownloadFailed},
        {"no HTTP length, shorter than Info.txt", std::to_string(served_.size() + 1),
         {Act::NoLength, 200, served_, 0, 0}, FeedUpdateResult::DownloadFailed},
        {"no HTTP length, as long as Info.txt", std::to_string(served_.size()), {Act::NoLength, 200, served_, 0, 0},
         FeedUpdateResult::Downloaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server(routes({{kInfo, {Act::Respond, 200, infoText("Tarnwell/History.bin", kOffered, "1.4", c.size), 0, 0}},
                                    {kDatabase, c.reply}}));
        setSetting(kLastGoodDateSetting, "20070101");
        startOver();
        std::filesystem::remove(historyFile());
        DataFeed& feed = makeFeed(server.url());
        EXPECT_EQ(feed.updateDataFeed(), c.result) << feed.lastError();
        if (c.result == FeedUpdateResult::Downloaded) {
            EXPECT_TRUE(bytesOf(*db_) == served_);
            EXPECT_TRUE(readFile(historyFile()) == served_);
            EXPECT_EQ(storedSetting(kLastGoodDateSetting), kOffered);
        } else {
            EXPECT_FALSE(db_->loaded());
            // A failed download must not leave a partial file, which the next start could take for
            // local data.
            EXPECT_FALSE(fileExists(historyFile()));
            EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20070101");
        }
    }
}

TEST_F(FeedUpdateTest, WithoutInfoTheLocalFileIsShownWithTheReason) {
    const struct {
        const char* what;
        FaultyServer::Reply reply;
        // When false the update goes to a closed port, and the FaultyServer built for the row gets
        // no request.
        bool reachable;
    } cases[] = {
        {"status 404", {Act::Respond, 404, "missing", 0, 0}, true},
        {"status 500", {Act::Respond, 500, "broken", 0, 0}, true},
        {"closed before the headers", {Act::CloseBeforeHeaders, 200, "", 0, 0}, true},
        {"cut short", {Act::CutBody, 200, infoText("Tarnwell/History.bin", kOffered, "1.4", "5"), 20, 0}, true},
        {"nothing listening", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyServer server(routes({{kInfo, c.reply}}));
        // The stored date equals the one in the cut Info.txt, yet the result has to be
        // LoadedOffline, since that date was never received.
        setSetting(kLastGoodDateSetting, kOffered);
        startOver();
        const std::string url =
            c.reachable ? server.url() : "http://127.0.0.1:" + std::to_string(FaultyServer::closedPort()) + "/";
        DataFeed& feed = makeFeed(url);
        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::LoadedOffline);
        EXPECT_TRUE(db_->loaded());
        EXPECT_TRUE(bytesOf(*db_) == local_);
        // Stays empty, as no complete Info.txt arrived in any row.
        EXPECT_TRUE(feed.serverVersion().isEmpty());
        EXPECT_EQ(calls_, (Calls{"market", "score", "repaint", "refresh local"}));
        ASSERT_EQ(status_.parts.size(), 1u);
        EXPECT_EQ(status_.parts[0].second, "Stock data good through 10-24-2008");
        EXPECT_EQ(status_.messages.back(),
                  std::string(kOfflineNoticePrefix) + feed.lastError() + kOfflineNoticeSuffix);
        if (c.reachable) {
            // Two requests for one update: a failed Info.txt is tried once more and then given up.
            // The database is not asked for.
            EXPECT_EQ(server.paths(), (std::vector<std::string>{kInfo, kInfo}));
        }
        // A fresh, unused session remains after the two failures.
        ASSERT_NE(feed.feedSession(), nullptr);
        // This 200 is no answer from a server, as the rows that close early or reach nobody
        // receive no status; it is what a session reports before its first request.
        EXPECT_EQ(feed.feedSession()->lastStatus(), 200);
    }
}

TEST_F(FeedUpdateTest, InfoIsTriedASecondTimeOnAFreshSession) {
    // Counted on the server's thread through the reference in the handler. It is declared before
    // the server, so it outlives that thread.
    int infoRequests = 0;
    const std::string info = infoText("Tarnwell/History.bin", kOffered, "1.4", std::to_string(local_.size()));
    FaultyServer server([&](const std::string& path) {
        // The path is tested first, so other requests do not raise the count. The first request
        // for Info.txt is dropped without an answer and the next one served.
        if (path == kInfo && ++infoRequests == 1) return FaultyServer::Reply{Act::CloseBeforeHeaders, 200, "", 0, 0};
        if (path == kInfo) return FaultyServer::Reply{Act::Respond, 200, info, 0, 0};
        return FaultyServer::Reply{Act::Respond, 404, "", 0, 0};
    });
    setSetting(kLastGoodDateSetting, kOffered);
    writeFile(historyFile(), local_);
    DataFeed& feed = makeFeed(server.url());
    // LoadedLocal and not LoadedOffline: once the second try succeeds, the first failure has no
    // effect on the result.
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::LoadedLocal);
    EXPECT_EQ(infoRequests, 2);
    EXPECT_TRUE(bytesOf(*db_) == local_);
}

TEST_F(FeedUpdateTest, ASizeThatIsNoNumberStillDownloads) {
    // Line feeds alone end the lines here, and the body comes in pieces of 3000 bytes, which do
    // not line up with the 8192-byte steps seen in the first test.
    FaultyServer server(routes({{kInfo, {Act::Respond, 200,
                                         infoText("Tarnwell/History.bin", kOffered, "1.4", "unknown", "\n"), 0, 0}},
                                {kDatabase, {Act::Trickle, 200, served_, 0, 3000}}}));
    DataFeed& feed = makeFeed(server.url());
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
    EXPECT_EQ(feed.info().size, 0);
    // The progress range is the size from Info.txt, here 0, although the reply does carry a
    // Content-Length.
    EXPECT_EQ(status_.ranges, (std::vector<int32_t>{0}));
    EXPECT_TRUE(bytesOf(*db_) == served_);
}

TEST_F(FeedUpdateTest, MissingInfoLinesAreEmptyValues) {
    const auto size = static_cast<int32_t>(served_.size());
    // Has the default CR LF line ends, which firstLines and the cut in the last row look for.
    const std::string full = infoText("Tarnwell/History.bin", kOffered, "1.4", std::to_string(size));
    const std::vector<std::string> both = {kInfo, kDatabase};
    const std::vector<std::string> infoOnly = {kInfo};
    // Lines are dropped from the end, so three lines keep path, stocks and date, and five lack
    // just the size. A value that is not there reads as "" or 0 and stops the update only when it
    // is the path. In the last row the path has no separator, yet version and size are still read
    // from their own lines.
    const InfoCase cases[] = {
        // Without version and size the download still runs, with no size to check against.
        {"only the first three lines", firstLines(full, 3), "20070101", FeedUpdateResult::Downloaded, both, kOffered,
         "", 0},
        {"only the first three lines, their date the local one", firstLines(full, 3), kOffered,
         FeedUpdateResult::LoadedLocal, infoOnly, kOffered, "", 0},
        {"no size line", firstLines(full, 5), "20070101", FeedUpdateResult::Downloaded, both, kOffered, "1.4", 0},
        // An empty offered date differs from the local one like any other, and is recorded.
        {"only the first line", firstLines(full, 1), "20070101", FeedUpdateResult::Downloaded, both, "", "", 0},
        // Nothing to download from: the shown data, the file and the date stay.
        {"an empty Info.txt", "", "20070101", FeedUpdateResult::LoadedOffline, infoOnly, "20070101", "", 0},
        {"a first line without a separator", "Database\r\n" + full.substr(full.find("\r\n") + 2), "20070101",
         FeedUpdateResult::LoadedOffline, infoOnly, "20070101", "1.4", size},
    };
    for (const InfoCase& c : cases) checkUpdateAgainst(c);
}

TEST_F(FeedUpdateTest, AnyControlCharacterSeparatesInfoValues) {
    const auto size = static_cast<int32_t>(served_.size());
    const std::string full = infoText("Tarnwell/History.bin", kOffered, "1.4", std::to_string(size));
    const std::vector<std::string> both = {kInfo, kDatabase};
    // Some literals are split, as in "\x01" "extra", because a hex escape takes in all hex digits
    // that follow and would swallow the "e". The NUL row builds its separators with a count, since
    // a literal would end at the first NUL.
    const InfoCase cases[] = {
        {"unit separators, line feeds",
         withSeparators(infoText("Tarnwell/History.bin", kOffered, "1.4", std::to_string(size), "\n"),
                        "\x1f\x1f\x1f\x1f\x1f\x1f"),
         "20070101", FeedUpdateResult::Downloaded, both, kOffered, "1.4", size},
        // A CR before the value is its separator, not the end of the line.
        {"a different one on every line", withSeparators(full, "\r\x01\x0b\x1b\x0c\x02"), "20070101",
         FeedUpdateResult::Downloaded, both, kOffered, "1.4", size},
        {"NUL bytes", withSeparators(full, std::string(6, '\0')), "20070101", FeedUpdateResult::Downloaded, both,
         kOffered, "1.4", size},
        // The value ends at the next control character, so what follows is neither requested nor compared.
        {"values followed by more text",
         "Database\x1fTarnwell/History.bin\x01" "extra\nStocks\x1f" "12\nDate\x1f" "20081024\x0b" "extra\n"
         "Version\x1f" "1.4\x02" "beta\nNotes\x1fx\nSize\x1f" + std::to_string(size) + "\x03" "99\n",
         "20070101", FeedUpdateResult::Downloaded, both, kOffered, "1.4", size},
        {"a date followed by more text, the local one",
         "Database\tTarnwell/History.bin\nStocks\t12\nDate\x1f" "20081024\x0b" "extra\nVersion\t1.4\n", kOffered,
         FeedUpdateResult::LoadedLocal, {kInfo}, kOffered, "1.4", 0},
    };
    for (const InfoCase& c : cases) checkUpdateAgainst(c);
}

TEST_F(FeedUpdateTest, RequestsGoBelowTheBasePathWithTheFeedsUserAgent) {
    // The handler knows no path outside the base, so a request that dropped "mirror/feed" would
    // get a 404 and fail the download.
    FaultyServer server(routes({{"/mirror/feed/Tarnwell/Info.txt",
                                 {Act::Respond, 200, infoText("Tarnwell/History.bin", kOffered, "1.4",
                                                              std::to_string(served_.size())), 0, 0}},
                                {"/mirror/feed/Tarnwell/History.bin", {Act::Respond, 200, served_, 0, 0}}}));
    // Given without a closing slash, so the feed has to supply the one between "feed" and
    // "Tarnwell".
    DataFeed& feed = makeFeed(server.url() + "mirror/feed");
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
    // Both requests, Info.txt and the database, are held to the same User-Agent below.
    ASSERT_EQ(server.requests().size(), 2u);
    for (const std::string& head : server.requests())
        EXPECT_NE(head.find("\r\nUser-Agent: KVR Morvant/1.0+Win32\r\n"), std::string::npos) << head;
}

// Whatever Info.txt names, the download is a request on the configured server: its path
// goes out as given below the base path, with the bytes a request line cannot carry encoded.
TEST_F(FeedUpdateTest, TheDatabasePathNeverLeadsToAnotherServer) {
    // Leading slashes are dropped, so "//other.invalid/x.bin" becomes a folder below the base, and
    // a full URL is treated as a plain path. A space goes out as %20, "#" as %23 and the bytes
    // 0xE9 and 0x7F as %E9 and %7F; a "%" stays as it is, as do ".." and backslashes.
    const struct {
        // Appended to the server's URL, which already ends in a slash; "" makes the server's root
        // the base.
        const char* base;
        std::string databasePath;
        const char* target;
    } cases[] = {
        {"mirror/", "../History.bin", "/mirror/../History.bin"},
        {"mirror/", "/Tarnwell/History.bin", "/mirror/Tarnwell/History.bin"},
        {"mirror/", "//other.invalid/x.bin", "/mirror/other.invalid/x.bin"},
        {"mirror/", "http://other.invalid/x.bin", "/mirror/http://other.invalid/x.bin"},
        {"mirror/", "Tarnwell/History.bin?v=2&x=%41", "/mirror/Tarnwell/History.bin?v=2&x=%41"},
        {"mirror/", "Tarnwell/My History.bin", "/mirror/Tarnwell/My%20History.bin"},
        {"mirror/", "Tarnwell/100%.bin", "/mirror/Tarnwell/100%.bin"},
        {"mirror/", "Tarnwell/a#b.bin", "/mirror/Tarnwell/a%23b.bin"},
        {"mirror/", "Tarnwell/\xe9\x7f.bin", "/mirror/Tarnwell/%E9%7F.bin"},
        {"mirror/", "\\\\other.invalid\\x.bin", "/mirror/\\\\other.invalid\\x.bin"},
        {"", "//other.invalid/x.bin", "/other.invalid/x.bin"},
        {"", "http://other.invalid/x.bin", "/http://other.invalid/x.bin"},
        {"", "@other.invalid/x.bin", "/@other.invalid/x.bin"},
        {"", ":81/x.bin", "/:81/x.bin"},
        {"", "../../etc/passwd", "/../../etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.databasePath);
        const std::string info = infoText(c.databasePath, kOffered, "1.4", "0");
        const std::string infoTarget = std::string("/") + c.base + "Tarnwell/Info.txt";
        // Answers the database request with 404, as it is the request that counts and not the
        // data. Nothing wrote a local file in this test, hence DownloadFailed in each row.
        FaultyServer server([&](const std::string& path) {
            if (path == infoTarget) return FaultyServer::Reply{Act::Respond, 200, info, 0, 0};
            return FaultyServer::Reply{Act::Respond, 404, "", 0, 0};
        });
        feed_ = nullptr;
        db_ = nullptr;
        DataFeed& feed = makeFeed(server.url() + c.base);
        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::DownloadFailed);
        // Comparing the whole list also rules out a second request to this server under some other
        // path.
        EXPECT_EQ(server.paths(), (std::vector<std::string>{infoTarget, c.target}));
        const std::vector<std::string> heads = server.requests();
        ASSERT_EQ(heads.size(), 2u);
        // The Host header has to name this server with its port, whatever host the path in
        // Info.txt mentions.
        EXPECT_NE(heads[1].find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos)
            << heads[1];
    }
}

TEST_F(FeedUpdateTest, TheSettingNamesTheServerUnlessOverriddenForTheRun) {
    const auto reply = FaultyServer::Reply{Act::Respond, 404, "", 0, 0};
    FaultyServer fromSetting([&](const std::string&) { return reply; });
    FaultyServer fromOverride([&](const std::string&) { return reply; });
    // Stored before the first feed is built, which then gets no override and must find this
    // address by itself.
    setSetting(kDataServerSetting, fromSetting.url().c_str());

    DataFeed& feed = makeFeed("");
    EXPECT_EQ(feed.serverUrl(), fromSetting.url());
    feed.updateDataFeed();
    // Both requests are for Info.txt, which is tried twice when the answer is 404.
    EXPECT_EQ(fromSetting.paths().size(), 2u);

    feed_ = nullptr;
    db_ = nullptr;
    DataFeed& overridden = makeFeed(fromOverride.url());
    overridden.updateDataFeed();
    EXPECT_EQ(fromOverride.paths().size(), 2u);
    // Still the two requests from the first feed, so the overridden run did not touch the server
    // named in the setting.
    EXPECT_EQ(fromSetting.paths().size(), 2u);
    // The override is for this run only.
    EXPECT_EQ(storedSetting(kDataServerSetting), fromSetting.url());
}

TEST_F(FeedUpdateTest, AnUnusableServerSettingIsAFailedUpdateWithAStatusText) {
    // In order: a scheme other than http, a user name in the address, a port above 65535, and text
    // that is no URL.
    for (const char* url : {"ftp://example.com/", "http://user@127.0.0.1/", "http://127.0.0.1:99999/", "nonsense"}) {
        SCOPED_TRACE(url);
        setSetting(kDataServerSetting, url);
        startOver();
        std::filesystem::remove(historyFile());
        DataFeed& feed = makeFeed("");
        EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::BadServerUrl);
        EXPECT_FALSE(db_->loaded());
        // The address is rejected before a session is made, so nothing is sent anywhere.
        EXPECT_EQ(feed.feedSession(), nullptr);
        // startOver gave the row a new sink, so exactly one message means the failure is reported
        // once.
        ASSERT_EQ(status_.messages.size(), 1u);
        EXPECT_EQ(status_.messages[0].rfind("Cannot use the data server: ", 0), 0u) << status_.messages[0];
    }
}

TEST_F(FeedUpdateTest, DownloadedDataThatCarriesScoresIsSavedAndNotRescored) {
    // Served with both score fields set in each record, which is what makes the scoring pass
    // unnecessary.
    const std::string scored = withScores(served_);
    ServeProcess serve(writeFeed("feed", scored, kOffered));
    writeFile(historyFile(), local_);
    DataFeed& feed = makeFeed(serve.url());
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
    EXPECT_FALSE(db_->scoresMissing());
    // Neither "score" nor "repaint": those two belong to data that arrives without scores.
    EXPECT_EQ(calls_, (Calls{"market", "refresh downloaded"}));
    // On disk before its date is recorded: the next start must find this file, not the old.
    EXPECT_TRUE(readFile(historyFile()) == scored);
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), kOffered);
    EXPECT_FALSE(status_.showing());
}

TEST_F(FeedUpdateTest, ADownloadThatCannotBeSavedDoesNotRecordItsDate) {
    ServeProcess serve(writeFeed("feed", withScores(served_), kOffered));
    // The fixture made this folder, and without it the save has nowhere to write. The download
    // itself is not affected.
    std::filesystem::remove_all(dataFolder());
    DataFeed& feed = makeFeed(serve.url());
    // Still Downloaded, because the new data is in memory and on show; the failed save is reported
    // through the notice.
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
    EXPECT_TRUE(bytesOf(*db_) == withScores(served_));
    // The feed's date follows the data on show, while the stored one below describes the file on
    // disk. Here the two must differ.
    EXPECT_EQ(std::string(feed.dataDate().data()), kOffered);
    // The next start downloads again instead of trusting a file that is not there.
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), kFirstRunLastGoodDate);
    // The user is told, with the reason, and the message stays after the update.
    EXPECT_EQ(feed.notice(), std::string(kSaveFailedPrefix) + feed.lastError());
    EXPECT_NE(std::string(feed.lastError()), "");
    ASSERT_FALSE(status_.messages.empty());
    EXPECT_EQ(status_.messages.back(), feed.notice());
}

TEST_F(FeedUpdateTest, AStartThatDownloadsAndScoresWritesHistoryAndItsDateOnce) {
    ServeProcess serve(writeFeed("feed", served_, kOffered));
    ASSERT_TRUE(serve.running());
    DataFeed& feed = makeFeed(serve.url());
    // The hook is a lambda without captures, so the list it fills has to be static. It is cleared
    // because a static would keep its entries if the test were repeated in one process.
    static std::vector<std::string> replaced;
    replaced.clear();
    // Set after the fixture and makeFeed are done with their own writes, so the list covers the
    // update alone. Of the steps reported, just "renamed" counts, and the path is reduced to its
    // file name.
    platform::setDiskStepHook([](const char* step, const std::string& path) {
        if (std::string(step) == "renamed") replaced.push_back(path.substr(path.rfind('/') + 1));
    });
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Downloaded);
    // Taken off before the checks below and before other tests, whose file work must not add to
    // the list.
    platform::setDiskStepHook(nullptr);
    // The date pending beside the file, the scored file, then the settings with the date.
    EXPECT_EQ(replaced, (std::vector<std::string>{"History.pending", "History.bin", "registry"}));
    EXPECT_EQ(calls_, (Calls{"market", "score", "repaint", "refresh downloaded"}));
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), kOffered);
    // The pending file is gone once the settings hold the date, so it does not outlast the update.
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "/History.pending"));
}

TEST_F(FeedUpdateTest, AStopWhileWaitingFallsBackOnTheLocalFileUnlessTheProgramIsEnding) {
    // Two places to wait, each with the program going on and with it ending. The local date picks
    // the place: the download is reached only when it differs from the offered 20081024, hence
    // 20070101 in the last two rows.
    const struct {
        const char* what;
        // An empty Reply here stands for a normal Info.txt, which is filled in below; only a
        // stalling one is used as given.
        FaultyServer::Reply info;
        FaultyServer::Reply database;
        const char* localDate;
        bool ending;
        FeedUpdateResult result;
    } cases[] = {
        {"Info.txt never answered, Esc", {Act::Stall, 200, "", 0, 0}, {}, kOffered, false,
         FeedUpdateResult::LoadedOffline},
        {"Info.txt never answered, the window closed", {Act::Stall, 200, "", 0, 0}, {}, kOffered, true,
         FeedUpdateResult::Stopped},
        {"the download never answered, Esc", {}, {Act::Stall, 200, "", 0, 0}, "20070101", false,
         FeedUpdateResult::LoadedOffline},
        {"the download never answered, SIGTERM", {}, {Act::Stall, 200, "", 0, 0}, "20070101", true,
         FeedUpdateResult::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FaultyServer::Reply info = c.info.act == Act::Stall
                                             ? c.info
                                             : FaultyServer::Reply{Act::Respond, 200,
                                                                   infoText("Tarnwell/History.bin", kOffered, "1.4",
                                                                            std::to_string(served_.size())),
                                                                   0, 0};
        FaultyServer server(routes({{kInfo, info}, {kDatabase, c.database}}));
        setSetting(kLastGoodDateSetting, c.localDate);
        startOver();
        DataFeed& feed = makeFeed(server.url());
        feed.setTimeouts(120000, 120000);  // only the stop can end these waits
        // Replaces the hooks from makeFeed. They refer to locals of this row, so the feed must not
        // be updated again once the row is over.
        DataFeedHooks hooks;
        int waits = 0;
        // Returns true on the first two calls and false on the third, which stops the transfer in
        // the middle of a wait.
        hooks.waitForNetwork = [&] { return ++waits < 3; };
        hooks.quitting = [&] { return c.ending; };
        hooks.loadMarketSeries = [this] { calls_.push_back("market"); };
        hooks.refreshAfterLoad = [this](bool) { calls_.push_back("refresh"); };
        feed.setHooks(hooks);
        EXPECT_EQ(feed.updateDataFeed(), c.result);
        // True in all four rows, so it shows that the stop ended the wait; whether the program is
        // ending decides just what follows.
        EXPECT_TRUE(feed.transferStopped());
        // Nothing written either way; the local data shown only when the program goes on.
        EXPECT_TRUE(readFile(historyFile()) == local_);
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), c.localDate);
        // Loaded exactly when the program goes on. An ending program must not spend time on
        // loading data that nobody will see.
        EXPECT_EQ(db_->loaded(), !c.ending);
        if (!c.ending) {
            EXPECT_TRUE(bytesOf(*db_) == local_);
            EXPECT_EQ(feed.notice().rfind(kOfflineNoticePrefix, 0), 0u) << feed.notice();
        } else {
            EXPECT_TRUE(calls_.empty());
            // No notice either, as there is no one left to read it.
            EXPECT_TRUE(feed.notice().empty());
        }
    }
}

TEST_F(FeedUpdateTest, AProgramEndingDuringTheScoringPassSavesNothing) {
    ServeProcess serve(writeFeed("feed", served_, kOffered));
    setSetting(kLastGoodDateSetting, "20070101");
    // With no file to begin with, any History.bin found afterwards would have been written by this
    // update.
    std::filesystem::remove(historyFile());
    DataFeed& feed = makeFeed(serve.url());
    bool ending = false;
    DataFeedHooks hooks;
    // The pass is cut short by the program's end (a close or SIGTERM while it scores).
    hooks.computeScores = [&] { ending = true; };
    hooks.quitting = [&] { return ending; };
    hooks.refreshAfterLoad = [this](bool) { calls_.push_back("refresh"); };
    feed.setHooks(hooks);
    // Stopped, although the whole database was received: a pass that was cut short must not be
    // saved as if it had finished.
    EXPECT_EQ(feed.updateDataFeed(), FeedUpdateResult::Stopped);
    EXPECT_FALSE(fileExists(historyFile()));
    // The date stays as old as the missing file, so the next start sees a different date on offer
    // and downloads again.
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20070101");
    // refreshAfterLoad is the one hook here that records, so an empty list means the update ended
    // without showing the new data.
    EXPECT_TRUE(calls_.empty());
}

} // namespace
} // namespace vt::feedtest

#pragma once
// The data-feed update: once per run, fetch the data server's Info.txt, compare the date it
// offers with the date of the local data, then either load the local History.bin or
// download the offered database into a fresh block and hand it to the stock database; then
// the market series, the scoring pass when the data carries no scores, the Stocks panel's
// refresh and the "Stock data good through" status field.
//
// The data server is the setting "DataServer", an http URL with an optional port and base
// path ("http://feeds.example:8080/mirror/"); setServerUrl overrides it for one run. Both
// requests go below the base path: "Tarnwell/Info.txt" and the database path Info.txt names.
//
// What lies above the database (the market series, the scoring pass, the Stocks panel) is
// reached through hooks the owner installs. Status texts and progress go to a ProgressSink.
#include <cstdint>
#include <functional>
#include <string>

#include "core/base_object.h"
#include "core/command_target.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "core/status.h"
#include "core/text_string.h"
#include "database/info_file.h"

namespace vt {

class HttpSession;
class ProgressSink;
class SettingsStore;
class StockDatabase;

inline constexpr const char* kDataServerSetting = "DataServer";
inline constexpr const char* kDefaultDataServer = "http://localhost/";
inline constexpr const char* kInfoFilePath = "Tarnwell/Info.txt";
inline constexpr const char* kFeedUserAgent = "KVR Morvant/1.0+Win32";
inline constexpr const char* kDownloadingText = "Downloading database...";
inline constexpr const char* kDataDateStatusPrefix = "Stock data good through ";
inline constexpr int32_t kDataDateFieldWidth = 240;
// The receive block grows by the announced size, but never by more than this at a time, so
// an announced size does not make the program reserve more than a real file needs.
inline constexpr int32_t kMaxReceiveGrowth = 64 << 20;

struct DataServerUrl {
    std::string host;     // a name or an address; an IPv6 address in brackets
    int port = 80;
    std::string basePath; // "" or "a/b/": no leading "/", a trailing one
    // A feed folder read in place of a server: an absolute path ending in "/"; then host,
    // port and base path are unused.
    std::string folder;
};

// An http URL: "http://" host [":" port] ["/" base path], or a feed folder: "file:///path/"
// (%XX escapes decoded) or an absolute path. False, with a reason, for any other scheme, a
// user name, a query or fragment, a bad host or port, blanks or control bytes (a folder may
// hold blanks, not control bytes).
bool parseDataServerUrl(const char* text, DataServerUrl& out, std::string& error);

// What the owner does at the points of the update that lie above the database. Each may be
// left empty.
struct DataFeedHooks {
    // Rebuild the two _SPX reference series from the database (after every data load).
    std::function<void()> loadMarketSeries;
    // The scoring pass over the listed stocks, when the loaded data carries no scores.
    std::function<void()> computeScores;
    // Repaint the Stocks panel's list after that pass (and its save).
    std::function<void()> repaintStockList;
    // The Stocks panel's refresh after a data load; the flag tells whether the database
    // was replaced by a download.
    std::function<void(bool downloaded)> refreshAfterLoad;
    // Called on the update's thread while a transfer waits on the network (the transfer itself
    // runs aside); false stops the transfer. Empty: the transfers block.
    std::function<bool()> waitForNetwork;
    // Asked when a transfer was stopped: true when the program is ending, so the update ends
    // at once instead of falling back on the local data.
    std::function<bool()> quitting;
};

enum class FeedUpdateResult {
    BadServerUrl,    // the data server setting is not a usable URL; nothing loaded
    InfoUnavailable, // Info.txt could not be had in two attempts; nothing loaded
    DownloadFailed,  // a download was needed and failed; the database is as it was
    LoadedLocal,     // the local History.bin was loaded
    Downloaded,      // the offered database was downloaded and adopted
    LoadedOffline,   // the server failed (see lastError) and the local History.bin was loaded
    Stopped,         // a transfer was stopped because the program is ending; nothing loaded
};

inline constexpr const char* kOfflineNoticePrefix = "Data server not reachable (";
inline constexpr const char* kOfflineNoticeSuffix = "): showing the local data.";
inline constexpr const char* kSaveFailedPrefix = "Could not save the stock data: ";

class DataFeed : public BaseObject, public CommandTarget {
public:
    // The feed holds a reference to the database; the settings store and the progress sink must
    // outlive it. The data date is read from the setting "lastGoodDate" (fallback "20060201").
    // progress may be null.
    DataFeed(SettingsStore* settings, StockDatabase* database, ProgressSink* progress);
    ~DataFeed() override;

    void setHooks(DataFeedHooks hooks) { hooks_ = std::move(hooks); }
    // The data server for this run instead of the setting; null or empty goes back to it.
    // Takes effect with the next session.
    void setServerUrl(const char* url);
    // The URL the next session uses.
    std::string serverUrl() const;
    // For the following sessions and the current one.
    void setTimeouts(int connectMs, int stallMs);

    // The whole update, in this order: session, Info.txt, dates compared, local load or
    // download, the new date stored, market series, scoring and save when scores are
    // missing, the panel's refresh, the status field.
    FeedUpdateResult updateDataFeed();

    // Replaces the session with a new one on the data server; fails (no session) when the
    // server URL is unusable.
    Status openFeedSession();
    // GET of a path below the base path into the session's text, at most two attempts; the
    // session is replaced after each failed one.
    Status fetchInfo(const char* path);
    // GET of a path below the base path into a fresh block, which the database adopts when
    // the body is whole and passes its checks. Whole: not cut short of its HTTP length, and
    // either that length was announced and met or the body is not shorter than Info.txt's
    // size above 0 (a stale Info.txt size is only noted on stderr). The session is released
    // either way. On failure the database is untouched.
    Status downloadDatabase(const char* path, int32_t announcedSize);
    // The owner's hook.
    void loadMarketSeries();

    // Command 156 from the session: a chunk of the download (argument its byte count,
    // source its bytes) is appended to the receive block and shown as progress. Answers 0 to
    // stop the transfer when the block cannot take it; other commands answer 0.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;

    // "Stock data good through MM-DD-YYYY" for a yyyymmdd date; a date of fewer than eight
    // characters is shown as it is.
    static std::string dataDateStatusText(const TextString& date);
    // How much the receive block grows at a time for an announced size.
    static int32_t receiveGrowth(int32_t announcedSize);

    const TextString& dataDate() const { return dataDate_; }
    // Line 4 of Info.txt; empty until Info.txt was read.
    const TextString& serverVersion() const { return serverVersion_; }
    const InfoFile& info() const { return info_; }
    // Null when no session is open.
    HttpSession* feedSession() const { return feedSession_.get(); }
    // Set by the last update when it replaced the database by a download.
    bool downloaded() const { return downloaded_; }
    // The status part showing the data date; -1 until it was added.
    int dataDatePart() const { return dataDatePart_; }
    // Why the last update or step fell short; empty when nothing did.
    const char* lastError() const { return lastError_.c_str(); }
    // What the message part is to show once the update is over: empty for "Ready.", else the
    // offline notice, the reason nothing was loaded, or a failed save.
    const std::string& notice() const { return notice_; }
    // The last transfer was stopped (by the wait hook) rather than failing by itself.
    bool transferStopped() const { return transferStopped_; }

private:
    std::string pathOnServer(const char* path) const;
    void showMessage(const char* text);
    void showDataDate();
    Status storeDownloadedImage();
    Status saveDatabase();
    // Market series, scoring and save when scores are missing, the panel's refresh, the date;
    // false when the program's end stopped the scoring pass.
    bool finishLoad();
    // After a server failure: the local History.bin when it passes its checks, else nothing.
    FeedUpdateResult fallBack(FeedUpdateResult result, const char* prefix, const Status& why);
    void tell(std::string text);

    SettingsStore* settings_;
    RefPtr<StockDatabase> database_;
    ProgressSink* progress_;
    DataFeedHooks hooks_;
    std::string serverOverride_;
    std::string basePath_;
    RefPtr<HttpSession> feedSession_;
    TextString dataDate_;
    TextString serverVersion_;
    InfoFile info_;
    MemHandle receiveBlock_ = nullptr; // only while a download runs; then the database's
    std::string receiveFault_;         // why the block stopped taking chunks
    int connectTimeoutMs_;
    int stallTimeoutMs_;
    int dataDatePart_ = -1;
    bool downloaded_ = false;
    bool transferStopped_ = false;
    std::string lastError_;
    std::string notice_;
};

} // namespace vt

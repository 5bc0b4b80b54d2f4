/*
 * Brings the local stock data up to date from an http server or a feed folder. updateDataFeed
 * drives it: openFeedSession turns the configured text into a session and a base path, fetchInfo
 * leaves the info text in that session, and the date found there decides between loading the local
 * file and calling downloadDatabase. During a download the session calls back into OnCommand,
 * which fills the same receive block that downloadDatabase allocated and later hands to the
 * database. Successful loads of either kind end in finishLoad, while server failures go through
 * fallBack, which tries the local file first. The session has to be opened before request paths
 * are built, because opening it sets the base path.
 */
#include "database/feed_update.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/progress_sink.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/file_location.h"
#include "io/http_session.h"
#include "io/settings_store.h"

namespace vt {
namespace {

// A plain range test also works for negative char values, where std::isdigit would be undefined.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '.' || c == '_';
}

// Letters stop at f because these are hex groups; the dot admits the IPv6 form that ends in a
// dotted IPv4 part.
bool addressChar(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || isDigit(c) || c == ':' || c == '.';
}

// Why the session's last GET failed, for lastError().
std::string requestFault(const HttpSession& session, int32_t result, const std::string& path) {
    if (result == 0) return std::string();
    // The tests run from the earliest stage of an exchange to the latest, so the message names the
    // first stage that failed: connection, answer, body, then status.
    if (!session.hasConnection()) return "no connection to the data server";
    const std::string& why = session.failureReason();
    if (!session.answered()) return why.empty() ? "no answer to the request for " + path : path + ": " + why;
    if (session.bodyCut()) return path + " broke off before its end" + (why.empty() ? "" : ": " + why);
    if (session.lastStatus() != 200)
        return path + ": HTTP status " + std::to_string(session.lastStatus()) + (why.empty() ? "" : " (" + why + ")");
    return "no answer to the request for " + path;
}

// Saving the download would write into the folder it is read from.
bool isDataFolder(const std::string& feedFolder, const std::string& historyPath) {
    // Without a history path there is no data folder to collide with.
    if (historyPath.empty()) return false;
    namespace fs = std::filesystem;
    const fs::path data = fs::path(historyPath).parent_path();
    const fs::path feed(feedFolder);
    // The info file is read from the Tarnwell folder below the feed folder, so both levels are
    // compared with the data folder.
    for (const fs::path& candidate : {feed, feed / "Tarnwell"}) {
        std::error_code ignored;
        // This sees through links and different spellings, but needs existing paths; with the
        // error code argument a missing path gives false instead of an exception, and the text
        // comparison below decides.
        if (fs::equivalent(candidate, data, ignored)) return true;
        // Appending an empty part gives both sides a trailing separator, so "/x/./data" and
        // "/x/data/" normalise to the same text.
        if ((candidate / "").lexically_normal() == (data / "").lexically_normal()) return true;
    }
    return false;
}

// Returns -1 for anything but a hex digit, which the escape decoder uses as its error mark.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool drivePath(const std::string& path) {
    // Setting bit 0x20 folds an ASCII capital to lower case, so 'C' (0x43) becomes 'c' (0x63). The
    // separator after the colon is required, since "C:name" would be relative to the drive's
    // current folder.
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           (path[2] == '/' || path[2] == '\\');
}

// A feed folder: "file:///path", "file://localhost/path" or an absolute path (also "C:/..."
// for a Windows build). False with an empty error when the text is no folder at all.
bool parseFeedFolder(const std::string& url, std::string& folder, std::string& error) {
    std::string path;
    if (url.size() >= 7 && std::equal(url.begin(), url.begin() + 7, "file://", [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
        })) {
        std::string rest = url.substr(7);
        // Ten characters are compared but nine erased, which keeps the slash: "localhost/srv"
        // becomes "/srv".
        if (rest.compare(0, 10, "localhost/") == 0) rest.erase(0, 9);
        if (rest.size() >= 2 && rest[0] == '/' && drivePath(rest.substr(1))) rest.erase(0, 1);
        if (rest.empty() || (rest.front() != '/' && !drivePath(rest))) {
            error = "the feed folder " + url + " names a host or no absolute path";
            return false;
        }
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] != '%') {
                path += rest[i];
                continue;
            }
            // An escape needs two more characters, so a '%' too near the end counts as bad without
            // reading past the text.
            const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
            if (low < 0) {
                error = "the feed folder " + url + " has a bad % escape";
                return false;
            }
            // For "%20" this is 2 * 16 + 0 = 32, a blank. The index then skips the two digits, and
            // the loop's own step skips the '%'.
            path += static_cast<char>(high * 16 + low);
            i += 2;
        }
    } else if (url.front() == '/' || drivePath(url)) {
        path = url;
    } else {
        return false;
    }
    // The check runs on the decoded path, so "%0A" is caught as byte 10. Bytes above 127 pass,
    // which lets folder names hold non-ASCII text.
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            error = "the feed folder " + url + " holds control characters";
            return false;
        }
    }
    // The path cannot be empty here, because both branches above demanded a leading slash or
    // drive. Callers append file names directly, hence the closing slash.
    if (path.back() != '/') path += '/';
    folder = path;
    return true;
}

} // namespace

bool parseDataServerUrl(const char* text, DataServerUrl& out, std::string& error) {
    // Resetting first means a failed parse leaves the defaults rather than values from an earlier
    // call.
    out = DataServerUrl();
    const std::string url = text ? text : "";
    if (url.empty()) {
        error = "no data server is set";
        return false;
    }
    // The error must be empty before the folder attempt: afterwards an empty one means "not a
    // folder, try http" and a filled one means "a folder, but a bad one".
    error.clear();
    // Folders are tried before the character check below, which would refuse the blanks a folder
    // name may hold.
    if (parseFeedFolder(url, out.folder, error)) return true;
    if (!error.empty()) return false;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte >= 127) {
            error = "the data server URL holds blanks or control characters";
            return false;
        }
    }
    // Without "://" the scheme stays empty and fails the comparison with "http", so the mark is a
    // real position by the time it is used to cut off the rest.
    const size_t mark = url.find("://");
    std::string scheme = mark == std::string::npos ? std::string() : url.substr(0, mark);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if (scheme != "http") {
        error = "the data server " + url + " is not an http:// URL";
        return false;
    }
    const std::string rest = url.substr(mark + 3);
    if (rest.find_first_of("?#") != std::string::npos) {
        error = "the data server " + url + " has a query or fragment";
        return false;
    }
    const size_t slash = rest.find('/');
    // With no slash the position is npos, and substr then takes the whole rest as the authority.
    const std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (authority.find('@') != std::string::npos) {
        error = "the data server " + url + " names a user";
        return false;
    }

    std::string host = authority;
    std::string portText;
    bool hasPort = false;
    // A bracketed address has colons of its own, so the port can only be looked for after the
    // closing bracket.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            error = "the data server " + url + " has an unclosed [address]";
            return false;
        }
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        const std::string inner = host.substr(1, host.size() - 2);
        if (inner.empty() || !std::all_of(inner.begin(), inner.end(), addressChar) ||
            (!after.empty() && after.front() != ':')) {
            error = "the data server " + url + " has a bad address";
            return false;
        }
        if (!after.empty()) {
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        // The split is at the first colon; a second one ends up in the port text and fails the
        // digit check there.
        const size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), hostNameChar)) {
            error = "the data server " + url + " has no valid host name";
            return false;
        }
    }
    int port = 80;
    if (hasPort) {
        // The order matters: at most five digits are established before std::stoi runs, so it can
        // neither throw nor overflow. "00080" gives 80, while "70000" and an empty port after the
        // colon are refused.
        if (portText.empty() || portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), isDigit) ||
            (port = std::stoi(portText)) < 1 || port > 65535) {
            error = "the data server " + url + " has a bad port";
            return false;
        }
    }
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    // "mirror" becomes "mirror/", so request paths can be appended directly; an empty base path
    // stays empty and means the server's root.
    if (!path.empty() && path.back() != '/') path += '/';
    // The http fields are written only once every check has passed.
    out.host = host;
    out.port = port;
    out.basePath = path;
    error.clear();
    return true;
}

DataFeed::DataFeed(SettingsStore* settings, StockDatabase* database, ProgressSink* progress)
    : settings_(settings),
      database_(database),
      progress_(progress),
      dataDate_(settings ? settings->getText(kLastGoodDateSetting, kLastGoodDateFallback) : kLastGoodDateFallback),
      connectTimeoutMs_(HttpSession::kDefaultConnectTimeoutMs),
      stallTimeoutMs_(HttpSession::kDefaultStallTimeoutMs) {}

// An adopted image is not freed here, because downloadDatabase clears the handle when it gives the
// block away.
DataFeed::~DataFeed() { mem::Free(receiveBlock_); }

void DataFeed::setServerUrl(const char* url) { serverOverride_ = url ? url : ""; }

std::string DataFeed::serverUrl() const {
    if (!serverOverride_.empty()) return serverOverride_;
    return settings_ ? settings_->getText(kDataServerSetting, kDefaultDataServer) : kDefaultDataServer;
}

void DataFeed::setTimeouts(int connectMs, int stallMs) {
    // Zero and negative times are raised to one millisecond.
    connectTimeoutMs_ = std::max(1, connectMs);
    stallTimeoutMs_ = std::max(1, stallMs);
    if (feedSession_) feedSession_->setTimeouts(connectTimeoutMs_, stallTimeoutMs_);
}

std::string DataFeed::pathOnServer(const char* path) const {
    // A null path yields the base path alone. Leading slashes are dropped because the base path
    // brings its own: "mirror/" and "/Tarnwell/Info.txt" join with a single slash.
    const char* relative = path ? path : "";
    while (*relative == '/') ++relative;
    return basePath_ + relative;
}

void DataFeed::showMessage(const char* text) {
    if (progress_) progress_->SetMessage(text);
}

Status DataFeed::openFeedSession() {
    // The old session goes first, so each failing return below leaves none behind.
    feedSession_ = nullptr;
    DataServerUrl url;
    std::string error;
    if (!parseDataServerUrl(serverUrl().c_str(), url, error)) {
        lastError_ = error;
        return Status::Error(error);
    }
    basePath_ = url.basePath;
    if (!url.folder.empty() && database_ && isDataFolder(url.folder, database_->historyPath())) {
        lastError_ = "the feed folder " + url.folder + " is the data folder; the feed must be another folder";
        return Status::Error(lastError_);
    }
    // Only the location's host and port (or folder) count; the file name is a placeholder.
    const std::string text = url.folder.empty()
                                 ? "http://" + url.host + ":" + std::to_string(url.port) + "/dummy.xxx"
                                 : "file://" + url.folder + "dummy.xxx";
    const auto location = MakeRef<FileLocation>(text.c_str());
    location->setUserAgent(kFeedUserAgent);
    feedSession_ = AdoptRef(new HttpSession(*location));
    feedSession_->setTimeouts(connectTimeoutMs_, stallTimeoutMs_);
    if (hooks_.waitForNetwork) feedSession_->setWaiter(hooks_.waitForNetwork);
    return Status::Ok();
}

Status DataFeed::fetchInfo(const char* path) {
    const std::string full = pathOnServer(path);
    transferStopped_ = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The session may be missing at the start or after a reopening that failed; an unusable
        // URL ends the loop at once, as another attempt could not change it.
        if (!feedSession_) {
            const Status opened = openFeedSession();
            if (!opened.ok()) return opened;
        }
        const int32_t result = feedSession_->get(full.c_str(), nullptr);
        if (result == 0 && feedSession_->lastStatus() == 200) {
            lastError_.clear();
            return Status::Ok();
        }
        if (feedSession_->aborted()) {
            // Asked to stop: no second attempt.
            transferStopped_ = true;
            lastError_ = "stopped";
            (void)openFeedSession();
            return Status::Error(lastError_);
        }
        lastError_ = requestFault(*feedSession_, result, full);
        // A fresh session for the next attempt, and for whoever comes after a failure; its own
        // failure is the URL's, already told by the first opening.
        (void)openFeedSession();
    }
    return Status::Error(lastError_);
}

// A negative size gives 0, 5000000 stays as it is, and 100 MiB is cut to 64 MiB (67108864). This
// limits only the step, not the total size.
int32_t DataFeed::receiveGrowth(int32_t announcedSize) { return std::clamp(announcedSize, 0, kMaxReceiveGrowth); }

Status DataFeed::downloadDatabase(const char* path, int32_t announcedSize) {
    // A negative size is treated like 0, meaning unknown, which also switches off the comparison
    // with the received length further down.
    announcedSize = std::max(announcedSize, 0);
    transferStopped_ = false;
    if (progress_) {
        progress_->SetMessage(kDownloadingText);
        progress_->SetProgressRange(announcedSize);
        progress_->SetProgress(0, false);
        progress_->SetProgressMode(true);
    }
    // Always a block of our own: the image the database is showing stays whole until a
    // complete, checked download replaces it.
    mem::Free(receiveBlock_);
    receiveBlock_ = mem::Alloc(1, 0, receiveGrowth(announcedSize), false);
    // A refusal left from an earlier download would otherwise be reported for this one.
    receiveFault_.clear();

    std::string fault;
    const std::string full = pathOnServer(path);
    Status opened;
    // The chain goes through the preconditions before the request, and the first that fails gives
    // the reason. A session is opened only when the others hold and none exists.
    if (!database_) {
        fault = "no database to load into";
    } else if (!receiveBlock_) {
        fault = "out of memory for the download";
    } else if (!path || !*path) {
        fault = "Info.txt names no database file";
    } else if (!feedSession_ && !(opened = openFeedSession()).ok()) {
        fault = opened.reason();
    } else {
        // Passing this object as the target makes the session deliver the body through OnCommand,
        // so the block is filled while this call runs.
        const int32_t result = feedSession_->get(full.c_str(), this);
        const int32_t received = mem::Count(receiveBlock_);
        const int64_t httpLength = feedSession_->lastContentLength();
        // A body that met the length its response announced is whole, whatever Info.txt said.
        const bool lengthMet = httpLength >= 0 && httpLength == received;
        if (feedSession_->aborted()) {
            // A stop is tested before other faults, since stopping also makes the request fail.
            // The flag lets fallBack tell a stop from a server failure.
            transferStopped_ = true;
            fault = "the download was stopped";
        } else if (!receiveFault_.empty()) {
            // When OnCommand answers 0 the request breaks off as well; its stored reason is tested
            // before the general request fault, so the real cause is the one shown.
            fault = receiveFault_;
        } else if (result != 0 || feedSession_->lastStatus() != 200) {
            fault = requestFault(*feedSession_, result, full);
        } else if (announcedSize > 0 && received < announcedSize && !lengthMet) {
            // With 1000 bytes announced and 900 received, this applies unless the response itself
            // gave a length of 900; then the body is accepted and the difference only noted.
            fault = full + " ended after " + std::to_string(received) + " of " + std::to_string(announcedSize) +
                    " bytes";
        } else {
            // The database takes the block whether it keeps it or not.
            MemHandle image = receiveBlock_;
            // The member is cleared before the hand-over, so the failure cleanup below cannot free
            // a block that the database has already taken.
            receiveBlock_ = nullptr;
            if (!database_->adoptImage(image)) {
                fault = full + ": " + database_->lastError();
            } else if (announcedSize > 0 && received != announcedSize) {
                std::fprintf(stderr, "veltrasco: %s brought %d bytes where Info.txt announced %d\n", full.c_str(),
                             received, announcedSize);
            }
        }
    }
    feedSession_ = nullptr;
    if (!fault.empty()) {
        // This releases a partly filled block; after a refused image the handle is already null.
        mem::Free(receiveBlock_);
        receiveBlock_ = nullptr;
        lastError_ = fault;
        return Status::Error(fault);
    }
    // The database owns the block now.
    receiveBlock_ = nullptr;
    return Status::Ok();
}

intptr_t DataFeed::OnCommand(int32_t command, intptr_t argument, void* source) {
    if (command != HttpSession::kDataChunkCommand) return 0;
    // An empty chunk may come without a source, but a positive count needs one.
    if (!receiveBlock_ || argument < 0 || (argument > 0 && !source)) {
        receiveFault_ = "a data chunk came with no download under way";
        return 0;
    }
    // The count is widened to 64 bits so the sum is not computed in 32: 2147483000 + 1000 exceeds
    // 2147483647 and is refused instead of wrapping to a negative size.
    const int64_t count = mem::Count(receiveBlock_);
    if (count + argument > INT32_MAX) {
        receiveFault_ = "the database is larger than a block can hold";
        return 0;
    }
    // The narrowing keeps the value, because the checks above bound it between 0 and INT32_MAX.
    const auto n = static_cast<int32_t>(argument);
    if (n > 0) {
        void* at = mem::Append(receiveBlock_, n, false);
        if (!at) {
            receiveFault_ = "out of memory for the download";
            return 0;
        }
        std::memcpy(at, source, static_cast<size_t>(n));
        // The unlock pairs with the pointer Append returned, which is not used after this.
        mem::Unlock(receiveBlock_);
    }
    if (progress_) progress_->SetProgress(mem::Count(receiveBlock_), false);
    return 1;
}

void DataFeed::loadMarketSeries() {
    if (hooks_.loadMarketSeries) hooks_.loadMarketSeries();
}

std::string DataFeed::dataDateStatusText(const TextString& date) {
    std::string text = kDataDateStatusPrefix;
    if (date.length() < 8) {
        text.append(date.data(), static_cast<size_t>(date.length()));
        return text;
    }
    const char* d = date.data();
    // For "20060201" the pieces are "02" at offset 4, "01" at offset 6 and "2006" at offset 0,
    // giving 02-01-2006. Characters after the eighth are ignored.
    text.append(d + 4, 2);
    text += '-';
    text.append(d + 6, 2);
    text += '-';
    text.append(d, 4);
    return text;
}

void DataFeed::showDataDate() {
    if (!progress_) return;
    const std::string text = dataDateStatusText(dataDate_);
    // The first call adds the field and keeps its index; later calls rewrite that field, so
    // repeated updates do not add more.
    if (dataDatePart_ < 0) {
        dataDatePart_ = progress_->AddPart(kDataDateFieldWidth, text.c_str());
    } else {
        progress_->SetPartText(dataDatePart_, text.c_str());
    }
}

// One save of the new data, after scoring; its date is recorded with it (pending until the
// file is in place), so a later start never takes an older file for the offered one.
Status DataFeed::storeDownloadedImage() {
    // The database is not tested here: this runs only after a download, which fails without one.
    // dataDate_ must already hold the new date.
    if (!database_->saveWithDate(dataDate_.data())) return Status::Error(database_->lastError());
    return Status::Ok();
}

Status DataFeed::saveDatabase() {
    if (!database_) return Status::Error("no database");
    // This save passes no date, as the local data keeps the one it has and only gains scores.
    if (database_->save()) return Status::Ok();
    return Status::Error(database_->lastError());
}

void DataFeed::tell(std::string text) {
    // The text is kept as the notice as well as shown, so it can still be read after later
    // messages. The parameter is empty after the move, so the member is what gets shown.
    notice_ = std::move(text);
    showMessage(notice_.c_str());
}

// Callers must have a database that has just loaded or adopted an image, as it is used without a
// null test.
bool DataFeed::finishLoad() {
    loadMarketSeries();
    // The answer is taken before the scoring pass, which may change it; the save and repaint
    // decisions below depend on the state at loading.
    const bool scoring = database_->scoresMissing();
    if (scoring) {
        if (hooks_.computeScores) hooks_.computeScores();
        // A pass cut short by the program's end leaves half the scores: nothing is saved.
        if (hooks_.quitting && hooks_.quitting()) return false;
    } else if (downloaded_ && progress_) {
        // The scoring pass would have closed the download's progress display.
        progress_->SetProgressMode(false);
    }
    // History.bin is written once per start: scored, and with its date when it is new.
    Status saved;
    // A download is saved even when it came with scores, since the file on disk is still the old
    // one. Local data is written back only if it was scored.
    if (downloaded_) saved = storeDownloadedImage();
    else if (scoring) saved = saveDatabase();
    // A failed save does not undo the load: the data in memory is still shown and the result stays
    // true, with the reason left in the notice.
    if (!saved.ok()) {
        lastError_ = saved.reason();
        tell(kSaveFailedPrefix + saved.reason());
    } else if (scoring && !downloaded_ && !database_->saveNotice().empty()) {
        tell(database_->saveNotice());
    }
    if (scoring && hooks_.repaintStockList) hooks_.repaintStockList();
    if (hooks_.refreshAfterLoad) hooks_.refreshAfterLoad(downloaded_);
    showDataDate();
    return true;
}

FeedUpdateResult DataFeed::fallBack(FeedUpdateResult result, const char* prefix, const Status& why) {
    // The reason is recorded before the local load, so it remains readable after an offline
    // success, unless a failed save replaces it.
    lastError_ = why.reason();
    if (progress_) progress_->SetProgressMode(false);
    // Both conditions are needed: a transfer stopped while the program goes on still falls back on
    // the local data.
    if (transferStopped_ && hooks_.quitting && hooks_.quitting()) {
        notice_.clear();
        return FeedUpdateResult::Stopped;
    }
    // The last good file, checked as any image is, rather than an empty listing.
    if (database_ && database_->load()) {
        if (!finishLoad()) return FeedUpdateResult::Stopped;
        // A failed save of the scores says so; else the offline notice stands.
        if (notice_.empty()) tell(kOfflineNoticePrefix + why.reason() + kOfflineNoticeSuffix);
        return FeedUpdateResult::LoadedOffline;
    }
    // Only here, with no usable local file either, do the caller's result code and prefix come
    // into play.
    tell(prefix + why.reason());
    return result;
}

FeedUpdateResult DataFeed::updateDataFeed() {
    downloaded_ = false;
    transferStopped_ = false;
    lastError_.clear();
    notice_.clear();
    // A save cut short may have left a date to commit: it describes the file beside it.
    if (database_ && database_->tidyDataFolder() && settings_) {
        // The date was read when this object was made, before the tidying. Without reading it
        // again, the comparison below could use an outdated date and fetch data that is already in
        // place.
        dataDate_.Clear();
        dataDate_.Append(settings_->getText(kLastGoodDateSetting, kLastGoodDateFallback));
    }
    if (!feedSession_) {
        // fetchInfo could open the session too, but opening it here lets an unusable URL be told
        // apart from a server that does not deliver.
        const Status opened = openFeedSession();
        if (!opened.ok()) return fallBack(FeedUpdateResult::BadServerUrl, "Cannot use the data server: ", opened);
    }
    const Status info = fetchInfo(kInfoFilePath);
    if (!info.ok()) return fallBack(FeedUpdateResult::InfoUnavailable, "No data from the data server: ", info);
    // This refers to text held by the session, so it has to be parsed before downloadDatabase,
    // which releases the session.
    const TextString& response = feedSession_->responseText();
    parseInfoFile(response.data(), response.length(), info_);
    serverVersion_.Clear();
    serverVersion_.Append(info_.version);

    // The dates are tested for equality, not order: with local data of 20060201, an offered
    // 20060131 is downloaded too.
    bool download = !info_.dataDate.Equals(dataDate_);
    // The local file is read only when the dates match, which saves loading data about to be
    // replaced. If it is missing or fails to load, the same date is downloaded again.
    if (!download && (!database_ || !database_->load())) download = true;
    if (download) {
        const Status fetched = downloadDatabase(info_.databasePath.data(), info_.size);
        if (!fetched.ok()) return fallBack(FeedUpdateResult::DownloadFailed, "Database download failed: ", fetched);
        // The date changes only after the database has adopted the image, so a failed download
        // keeps the date of the local data. It must come before finishLoad, which saves and shows
        // it.
        dataDate_.Clear();
        dataDate_.Append(info_.dataDate);
        downloaded_ = true;
    }

    if (!finishLoad()) return FeedUpdateResult::Stopped;
    return downloaded_ ? FeedUpdateResult::Downloaded : FeedUpdateResult::LoadedLocal;
}

} // namespace vt

#include "tools/veltrasco-feed/feed_folder.h"

#include <string_view>

#include "database/history_format.h"
#include "database/image_check.h"
#include "platform/files.h"
#include "tools/veltrasco-feed/feed_calendar.h"

namespace vt::feed {

std::string infoText(int32_t dataDate, int64_t imageSize, int32_t recordCount) {
    std::string text;
    auto line = [&text](const char* label, const std::string& value) {
        text += label;
        text += '\t';
        text += value;
        text += "\r\n";
    };
    line("Database", kDatabasePath);
    line("Stocks", std::to_string(recordCount));
    line("Date", dateDigits(dataDate));
    line("Version", kProgramVersion);
    line("Notes", "daily history, newest bar first");
    line("Size", std::to_string(imageSize));
    return text;
}

int32_t newestDate(const std::vector<uint8_t>& image) {
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    if (!check.ok()) return 0;
    using namespace history;
    const uint8_t* daily = image.data() + int64_t{check.indexRecordCount} * kIndexRecordSize;
    int32_t newest = 0;
    for (int32_t k = 0; k + 1 < check.indexRecordCount; ++k) {
        const IndexRecord record(const_cast<uint8_t*>(image.data()) + int64_t{k} * kIndexRecordSize);
        const IndexRecord next(const_cast<uint8_t*>(image.data()) + int64_t{k + 1} * kIndexRecordSize);
        if (next.firstBar() > record.firstBar()) {
            const int32_t date = decodeBar(daily + int64_t{record.firstBar()} * kDailyBarSize).date();
            if (date > newest) newest = date;
        }
    }
    return newest;
}

bool writeFeedFolder(const std::string& root, const std::vector<uint8_t>& image, int32_t dataDate,
                     std::string& error) {
    const std::string folder = root + "/" + kFeedFolder;
    if (!platform::createFolders(folder)) {
        error = "cannot create " + folder;
        return false;
    }
    const std::string database = root + "/" + kDatabasePath;
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!platform::writeFileAtomically(database, bytes)) {
        error = "cannot write " + database;
        return false;
    }
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    const int32_t records = check.ok() ? check.indexRecordCount - 1 : 0;
    const std::string info = root + "/" + kInfoPath;
    if (!platform::writeFileAtomically(info, infoText(dataDate, static_cast<int64_t>(image.size()), records))) {
        error = "cannot write " + info;
        return false;
    }
    error.clear();
    return true;
}

} // namespace vt::feed

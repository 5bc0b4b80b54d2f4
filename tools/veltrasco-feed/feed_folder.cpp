/*
 * Puts a finished history image into the folder to be served, together with the short text that
 * describes it. writeFeedFolder checks the image to get its record count, has infoText compose the
 * description, writes both under temporary names and then renames them into place. newestDate
 * reads the data date out of an image, for callers that have no other source for it.
 */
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
    // Readers go by the position of these lines, so their order matters as much as their labels.
    line("Database", kDatabasePath);
    line("Stocks", std::to_string(recordCount));
    line("Date", dateDigits(dataDate));
    line("Version", kProgramVersion);
    line("Notes", "daily history, newest bar first");
    line("Size", std::to_string(imageSize));
    return text;
}

// The check has to pass before the index is walked, because the offsets below are taken from the
// image itself.
int32_t newestDate(const std::vector<uint8_t>& image) {
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    if (!check.ok()) return 0;
    using namespace history;
    const uint8_t* daily = image.data() + int64_t{check.indexRecordCount} * kIndexRecordSize;
    int32_t newest = 0;
    // The last index record only marks where the bars end, so the loop stops one short of it. With
    // first bars 0, 300 and 300, record 0 has 300 bars and record 1 has none.
    for (int32_t k = 0; k + 1 < check.indexRecordCount; ++k) {
        // The cast only satisfies the constructor; nothing is written through the record here.
        const IndexRecord record(const_cast<uint8_t*>(image.data()) + int64_t{k} * kIndexRecordSize);
        const IndexRecord next(const_cast<uint8_t*>(image.data()) + int64_t{k + 1} * kIndexRecordSize);
        // A record without bars must be skipped, since its first bar position belongs to the next
        // record or lies past the end. Otherwise the first bar is the record's newest, so one bar
        // per record is enough.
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
    // Both files are written whole beside their places before either replaces the old one, so
    // a failed build leaves the old feed as it was. History.bin goes first: a server read in
    // between pairs the old Info.txt with the new data, which a client then fetches again,
    // never a new date with old data.
    const std::string database = root + "/" + kDatabasePath;
    const std::string info = root + "/" + kInfoPath;
    // Checked before anything is written: a folder at the place of Info.txt would otherwise show
    // up only after History.bin had been replaced.
    for (const std::string& target : {database, info}) {
        if (platform::folderExists(target)) {
            error = "cannot write " + target + ": a folder is in the way";
            return false;
        }
    }
    // The temporary files lie in the target folder itself, which keeps each rename within one file
    // system.
    const std::string databaseNew = folder + "/.History.bin.new", infoNew = folder + "/.Info.txt.new";
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    // The end record of the index is not a stock and is left out of the count.
    const int32_t records = check.ok() ? check.indexRecordCount - 1 : 0;
    if (!platform::writeFileAtomically(databaseNew, bytes)) {
        error = "cannot write " + database;
        return false;
    }
    if (!platform::writeFileAtomically(infoNew, infoText(dataDate, static_cast<int64_t>(image.size()), records))) {
        // From here on a failure also removes the temporary files that are still there, so none is
        // left in the served folder.
        platform::removeFile(databaseNew);
        error = "cannot write " + info;
        return false;
    }
    if (!platform::renamePath(databaseNew, database)) {
        platform::removeFile(databaseNew);
        platform::removeFile(infoNew);
        error = "cannot write " + database;
        return false;
    }
    if (!platform::renamePath(infoNew, info)) {
        platform::removeFile(infoNew);
        error = "cannot write " + info;
        return false;
    }
    error.clear();
    return true;
}

} // namespace vt::feed

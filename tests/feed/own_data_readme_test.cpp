// The README's "Your own data" commands, run as a user would run them on the example folder.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ref_ptr.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

// The lines of the first code block after the heading.
std::vector<std::string> commandsUnder(const std::string& readme, const std::string& heading) {
    // Stays empty when the heading or a complete block is not found; the caller's check of the
    // count then reports it.
    std::vector<std::string> commands;
    // The line ends on both sides make the heading match a whole line, not a mention in running
    // text.
    const size_t at = readme.find("\n" + heading + "\n");
    if (at == std::string::npos) return commands;
    // The block has to open with a bare fence. The 4 used below is the length of its three marks
    // and the line end.
    const size_t open = readme.find("```\n", at);
    const size_t close = open == std::string::npos ? open : readme.find("\n```", open + 4);
    if (close == std::string::npos) return commands;
    const std::string block = readme.substr(open + 4, close - open - 4);
    // Each turn goes one past the line end, so the loop finishes even without a last line feed,
    // where min turns npos into the block's size. A block of a, an empty line and b gives a at 0,
    // nothing at 2 and b at 3; then from is 5, beyond the size of 4.
    for (size_t from = 0; from <= block.size();) {
        const size_t end = std::min(block.find('\n', from), block.size());
        if (end > from) commands.push_back(block.substr(from, end - from));
        from = end + 1;
    }
    return commands;
}

// The built programs of this build instead of build/release's.
std::string inThisBuild(std::string command) {
    const std::string prefix = "build/release/";
    // Replaces the prefix only at the start of the command; the same path further on stays as
    // written.
    if (command.rfind(prefix, 0) == 0) command = std::string(VELTRASCO_BINARY_DIR) + "/" + command.substr(prefix.size());
    return command;
}

class OwnDataReadmeTest : public FeedSandbox {};

TEST_F(OwnDataReadmeTest, TheTwoCommandsTakeTheExampleFolderToTheProgram) {
    const std::string readme = readFile(std::string(VELTRASCO_SOURCE_DIR) + "/README.md");
    const std::vector<std::string> commands = commandsUnder(readme, "## Your own data");
    ASSERT_EQ(commands.size(), 2u) << "the section shows two commands";
    // Points HOME at the scratch folder to keep the run apart from the user's own data. Removing
    // both display variables keeps a real screen out of it.
    env_.set("HOME", dir_.path());
    env_.set("DISPLAY", std::nullopt);
    env_.set("WAYLAND_DISPLAY", std::nullopt);

    const std::string shot = dir_ / "own-data.png";
    // The program's command runs headless and ends once it has started.
    const std::vector<std::string> run = {
        "cd '" + std::string(VELTRASCO_SOURCE_DIR) + "' && " + inThisBuild(commands[0]),
        "cd '" + std::string(VELTRASCO_SOURCE_DIR) + "' && " + inThisBuild(commands[1]) +
            " --backend headless --exit-after-start --screenshot '" + shot + "'",
    };
    for (const std::string& command : run) {
        // Each command gets its own shell, which is why both begin with their own cd. The first
        // failure ends the test, since the checks below need both to have run.
        const ToolRun result = runTool("/bin/sh", {"-c", command}, dir_.path());
        ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.out << result.err;
    }
    EXPECT_TRUE(fileExists(dir_ / "veltrasco-feed/Tarnwell/Info.txt"));
    EXPECT_TRUE(fileExists(shot));
    RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    // Read back through the settings store, which shows that the data's date was saved by the
    // program.
    EXPECT_EQ(std::string(store->getText(kLastGoodDateSetting, "")), "20081014");
    std::vector<std::string> symbols;
    for (const RecordScores& record : scoreFields(readFile(historyFile()))) {
        symbols.push_back(record.symbol);
        // Symbols that begin with an underscore are exempt, so a zero score is accepted for them.
        if (record.symbol[0] != '_') {
            EXPECT_NE(record.shortTerm, 0) << record.symbol;
        }
    }
    // Comparing the full list fixes the order too and shows that no symbol was lost or added.
    EXPECT_EQ(symbols, (std::vector<std::string>{"GOOG", "MSFT", "_SPX"}));
}

} // namespace
} // namespace vt::feedtest

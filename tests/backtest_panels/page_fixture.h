#pragma once
// A main window as the application has it, on the headless backend: a frame tiled with the
// panel picture holding a tab control of five pages, the dialog templates of the resources, a
// settings store in a scratch registry, and (on request) a generated market with its scores.
// A page's panel is added to its page; selecting the tab creates the panel's dialog.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "tests/core/recording_sink.h"
#include "tests/ui/ui_fixture.h"
#include "ui/tab_control.h"
#include "views/panel_host.h"

namespace vt {
class Picture;
class ScoringModel;
class SettingsStore;
class StockDatabase;
} // namespace vt

namespace vt::testing {

class PageTest : public UiTest {
protected:
    static constexpr int32_t kFrameWidth = 836;
    static constexpr int32_t kFrameHeight = 632;
    static constexpr int32_t kBacktestingTab = 2;
    static constexpr int32_t kAnalysisTab = 3;
    static constexpr int32_t kSupportTab = 4;

    // Out of line: the members' classes are complete only there.
    PageTest();
    ~PageTest() override;

    void SetUp() override;
    void TearDown() override;

    // A generated market of stocks x bars adopted by a database that saves into the scratch
    // data folder, the scoring model on the settings' weights with its _SPX series, and every
    // stock scored. The services point at them.
    void loadMarket(int32_t stocks, int32_t bars, uint64_t seed = 7);
    // The same for an image of our own.
    void useImage(const std::vector<uint8_t>& bytes);

    // Puts a panel on a page (the page keeps a reference).
    void place(Window* panel, int32_t tab);
    // Selects the tab and lets the main loop run until nothing is left.
    void showTab(int32_t tab);
    // Writes the frame's surface (or a top-level window's) as a PNG under the build folder's
    // screenshots/; answers the path, empty when it could not be written.
    std::string screenshot(const std::string& name, platform::WindowHandle top = {});
    // The whole screen as it stands, without running the loop (for use inside a modal dialog).
    std::string screenshotNow(const std::string& name);
    // A new settings store on the scratch registry.
    RefPtr<SettingsStore> freshSettings() const;

    // The host's long-job services as the main window gives them: one job at a time, and a
    // stop that requestStop asks for and keepGoing answers. onCheck runs at every keepGoing
    // check with its count, before the answer.
    struct LongJobs {
        bool running = false;
        bool stopAsked = false;
        int32_t checks = 0;
    };
    void stubLongJobs(LongJobs& jobs, std::function<void(int32_t check)> onCheck);

    std::string scratch_;
    std::string dataFolder_;
    RefPtr<SettingsStore> settings_;
    RefPtr<StockDatabase> db_;
    RefPtr<ScoringModel> model_;
    RecordingSink status_;
    PanelHost services_;
    int32_t stockListRepaints_ = 0;

    RefPtr<FrameWindow> frame_;
    RefPtr<TabControl> tabs_;
    RefPtr<Picture> background_;

private:
    std::string oldConfig_;
    bool hadConfig_ = false;
};

} // namespace vt::testing

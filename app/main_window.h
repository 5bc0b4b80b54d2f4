#pragma once
// The program's one top-level window: the Application's tab pages above the status bar, on the
// tiled background. It opens the settings store while it builds its children (storing the
// first-run defaults when the key is new) and runs the start sequence once it is up.
#include <cstdint>
#include <string>

#include "app/version_check.h"
#include "core/ref_ptr.h"
#include "database/feed_update.h"
#include "ui/frame_window.h"

namespace vt {

class Application;
class Picture;
class SaveFileChooser;
class SettingsStore;
class StatusBar;

class MainWindow : public FrameWindow {
public:
    static constexpr int32_t kWidth = 830;
    static constexpr int32_t kHeight = 658;
    static constexpr const char* kBackgroundPicture = "PANEL";
    static constexpr const char* kStatusFont = "Arial";
    static constexpr double kStatusFontPoints = 9;
    static constexpr const char* kInitializingText = "Initializing...";
    static constexpr const char* kReadyText = "Ready.";

    MainWindow();
    ~MainWindow() override;

    // The data server for this run (the --feed option); empty: the setting. Takes effect when
    // the children are built.
    void setServerUrl(std::string url) { serverUrl_ = std::move(url); }

    // The smallest size the user may drag the window to, by the work area's height.
    static void minTrackSizeFor(int32_t workHeight, int32_t& width, int32_t& height);

    void PrepareCreate(WindowDescription& description) override;
    void OnCreateChildren(WindowDescription& description) override;
    // The start sequence: status texts, the data-feed update, the version check.
    void Start() override;
    void OnFilesDropped(ObjectList* files, int32_t x, int32_t y) override;
    // Tiles the background picture over the client area.
    void PaintBackground(Canvas& canvas) override;
    // A later copy's notification; ignored.
    intptr_t OnCommandLine(const char* text) override;
    // A later copy's command line: the window comes to the front and shows the page its --tab
    // names; everything else in it is left alone. False when it names no page to show.
    bool takeHandOver(const std::string& commandLine);
    // Keeps the choices of this run for the next (page, sort, screen, window place), lets its
    // children go; always may close.
    bool CanClose() override;
    // A run that ends by itself (automation, screenshots) leaves the user's choices as they were.
    void setKeepChoices(bool keep) { keepChoices_ = keep; }
    // The window back where the last run left it, moved onto the work area if need be.
    void restoreWindowPlace();
    // Ignores every command.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    // The program's shortcuts, wherever the focus is in the window: Ctrl+Tab and Ctrl+PgDn the
    // next page, Ctrl+Shift+Tab and Ctrl+PgUp the one before (both round), Ctrl+E the export,
    // F1 the user guide.
    bool TranslateAccelerator(const platform::MessageRecord& message) override;

    // The save-file dialog as the panels call it: the chosen path, or empty when cancelled.
    std::string chooseSavePath(const char* defaultName, const char* filterDescription, const char* extension);

    // The last step of Start: the server's version against the program's, the notice when they
    // differ; may ask the program to quit.
    void checkVersion();

    StatusBar* statusBar() const { return statusBar_.get(); }
    Application* application() const { return application_.get(); }
    Picture* background() const { return background_.get(); }
    SettingsStore* settings() const { return settings_; }
    // The settings key did not exist when the store was opened.
    bool firstRun() const { return firstRun_; }
    FeedUpdateResult feedResult() const { return feedResult_; }
    StartOutcome startOutcome() const { return startOutcome_; }
    // The status bar's version field, -1 before Start.
    int versionPart() const { return versionPart_; }

private:
    void releaseChildren();
    void restoreChoices();
    void keepChoices();

    std::string serverUrl_;
    RefPtr<StatusBar> statusBar_;
    RefPtr<Application> application_;
    SettingsStore* settings_ = nullptr;  // the application context holds the reference
    RefPtr<Picture> background_;
    RefPtr<SaveFileChooser> fileDialog_;
    bool firstRun_ = false;
    FeedUpdateResult feedResult_ = FeedUpdateResult::InfoUnavailable;
    StartOutcome startOutcome_ = StartOutcome::Run;
    int versionPart_ = -1;
    platform::Rect openedPlace_{};
    bool keepChoices_ = true;
};

}  // namespace vt

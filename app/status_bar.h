#pragma once
// The status line along the bottom of the main window: the message part (text or progress
// display) and fixed parts on its right. It is a toolkit window wrapped around a status-bar
// control whose parts it draws itself. The control exists only while the status bar is attached
// to a window that has a handle; every operation works without it, and only the drawing is
// skipped.
#include <cstdint>
#include <functional>

#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "core/status.h"
#include "core/text_string.h"
#include "platform/gdi/device_context.h"
#include "ui/window.h"

namespace vt {

class Canvas;

class StatusBar : public Window, public ProgressSink {
public:
    // Part 0 and up to 31 further parts.
    static constexpr int kMaxParts = 32;
    static constexpr const char* kDefaultText = "Ready";
    // Part 0 keeps at least this width when the other parts crowd it.
    static constexpr int32_t kMinMessagePartWidth = 25;
    static constexpr int32_t kControlId = 1;

    // Command protocol for senders that only know a command target.
    static constexpr int32_t kCommandBeginFirst = 150;
    static constexpr int32_t kCommandBeginLast = 152;
    static constexpr int32_t kCommandRangeFirst = 159;
    static constexpr int32_t kCommandRangeLast = 160;
    static constexpr int32_t kCommandPosition = 161;
    static constexpr int32_t kCommandEndFirst = 162;
    static constexpr int32_t kCommandEndLast = 163;
    // Pending messages command 161 lets through.
    static constexpr int kPumpLimit = 8;
    static constexpr const char* kStopText = "Stop";

    // Null: "Ready". The bar starts hidden; the start sequence shows it.
    explicit StatusBar(const char* defaultText = nullptr);
    ~StatusBar() override;
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // ProgressSink.
    void SetMessage(const char* text) override;
    void SetProgressRange(int32_t maximum) override;
    void SetProgress(int32_t value, bool relative) override;
    void SetProgressMode(bool on) override;
    // -1 when all 32 parts exist.
    int AddPart(int32_t width, const char* text) override;
    // Parts 1 to partCount() - 1; other indexes are ignored. Null sets the empty text.
    void SetPartText(int index, const char* text) override;

    // While set, the progress display shows a Stop button at its right whose click calls it;
    // empty: no button, the display as ever.
    void setStopHandler(std::function<void()> stop);
    bool stopShown() const { return progressMode_ && static_cast<bool>(stop_); }
    // The Stop button in the control's client coordinates, as last drawn; empty when not shown.
    platform::Rect stopRect() const { return stopShown() ? drawnStop_ : platform::Rect{}; }

    // Whether part 0 cut its text when last drawn; the whole text is then its tooltip, shown
    // when the mouse rests on the part.
    bool messageCut() const { return messageCut_; }

    // Handles commands 150 to 163 (true); any other command is not the status bar's (false).
    bool HandleProgressCommand(int32_t command, intptr_t argument);

    const char* defaultText() const { return defaultText_->data(); }
    int partCount() const { return partCount_; }
    // Parts 1 and up; 0 for any other index.
    int32_t partWidth(int index) const;
    // Parts 1 and up; "" for any other index or a part without text.
    const char* partText(int index) const;
    // Null while the default text shows.
    const char* message() const { return message_ ? message_->data() : nullptr; }
    int32_t progressMaximum() const { return maximum_; }
    int32_t progressPosition() const { return position_; }
    bool progressMode() const { return progressMode_; }
    bool shownForProgress() const { return shownForProgress_; }
    bool sizeGrip() const { return sizeGrip_; }
    // Also adds or removes the grip of an existing control.
    void setSizeGrip(bool on);

    // What part 0 shows: the message, or the default text.
    const char* displayedText() const;
    // position * 100 / maximum (integer division); -1 when the maximum is 0, which shows
    // the text alone.
    int32_t progressPercent() const;
    // Appends "33%" and answers true; false (nothing appended) without a percentage.
    bool appendPercentText(TextString& text) const;
    // Pixels of a bar barWidth wide that show the progress: barWidth * position / maximum.
    int32_t progressFillWidth(int32_t barWidth) const;
    // Right edges of parts 0 to partCount() - 1 in a control of that client size: the
    // further parts stand at the right, leaving a square for the size grip, and part 0
    // keeps at least kMinMessagePartWidth pixels. edges holds partCount() values.
    void partRightEdges(int32_t clientWidth, int32_t clientHeight, int32_t* edges) const;

    // Whether the bar is shown (the window's visibility).
    virtual bool IsBarVisible() const { return IsVisible(); }
    virtual void ShowBar(bool show);

    // --- window side ---
    // The control's height plus 1 while the bar is visible and the control exists, else 0.
    int32_t Height() const;
    bool hasControl() const;
    platform::WindowHandle controlHandle() const { return control_; }
    // Why the control could not be made or a part not drawn the last time it failed; ok when
    // nothing did. Such a failure costs the drawing, never the program.
    const Status& lastFailure() const { return lastFailure_; }

    // Draws one part into a rectangle of the control's context (shrunk by 2, copied one pixel
    // right); fails without a bitmap to draw in or a font.
    Status DrawPart(int index, platform::DeviceContext& dc, const platform::Rect& rect);
    // The progress tube in a rectangle; nothing when it is narrower than 6 pixels.
    static void DrawProgressBar(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height);

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void OnDrawItem(const platform::DrawItemInfo& item) override;
    void Attach(Window* parent) override;
    void Detach(Window* parent) override;
    void OnHostDestroyed() override;
    void OnMoved(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Show() override;
    void Hide() override;
    void Invalidate() override;

protected:
    // Hooks the state operations call; each does nothing without a control.
    // Part index drawn again at once.
    virtual void RedrawPart(int index);
    // The whole control is to be drawn again.
    virtual void InvalidateAll();
    // The parts' widths or count changed.
    virtual void LayoutParts();
    // Lets up to limit pending messages through during long work (command 161).
    virtual void PumpMessages(int limit);

private:
    void redrawProgress();
    void beginProgress();
    void endProgress();
    Status createControl();
    void destroyControl();
    void placeControl();
    void setPartTexts();
    Font* drawingFont();
    void watchControl();
    void noteMessageCut(bool cut, const char* text);
    bool onMessagePart(platform::WindowHandle h, platform::Point p) const;
    platform::LResult controlMessage(platform::WindowHandle h, platform::Message m, platform::WParam w,
                                     platform::LParam l);

    NonnullRefPtr<TextString> defaultText_;
    int16_t partCount_ = 1;
    int32_t partWidths_[kMaxParts] = {};
    RefPtr<TextString> partTexts_[kMaxParts];  // [0] unused: part 0 shows the message
    RefPtr<TextString> message_;
    int32_t maximum_ = 0;
    int32_t position_ = 0;
    // What part 0 showed of the progress when last drawn; a percentage of -2 is none.
    int32_t drawnPercent_ = -2;
    int32_t drawnBarWidth_ = 0;
    int32_t drawnFill_ = 0;
    bool progressMode_ = false;
    bool shownForProgress_ = false;
    bool sizeGrip_ = false;
    platform::WindowHandle control_;
    bool controlExists_ = false;
    RefPtr<Font> fallbackFont_;
    Status lastFailure_;
    std::function<void()> stop_;
    platform::Rect drawnStop_;
    platform::WindowProc controlProc_;  // the control's own procedure under the watch
    bool messageCut_ = false;
    platform::Point resting_{};
};

}  // namespace vt

/*
 * Fills, draws and answers for the demo's two dialog pages. Control events and posted commands
 * arrive in OnCommand, while owner-drawn controls come through DrawItem, which picks the drawing
 * by control id. The controls page copies its fields into the dialog when that is created and back
 * when it closes, so the values outlast the dialog. Its button posts a command that later runs the
 * long task, which reports to the status bar and to an optional hook. The canvas page keeps a
 * redraw count and paints one large showcase from it.
 */
#include "tools/toolkit-demo/demo_panels.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/status_bar.h"
#include "platform/gdi/color.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/font.h"

namespace vt::demo {

namespace {

// The position in this table is the list index, the item id in drawStock() and the value kept in
// stock_, so reordering it changes which stock the default index 2 selects.
constexpr const char* kSymbols[] = {"AAPL", "AMZN", "MSFT", "IBM", "INTC", "KO", "MCD", "PG", "XOM", "GE", "JNJ", "WMT"};
constexpr int32_t kSymbolCount = static_cast<int32_t>(sizeof(kSymbols) / sizeof(kSymbols[0]));
constexpr const char* kHorizons[] = {"Short-term", "Long-term"};

double scoreOf(int32_t i) { return ((i * 37) % 41 - 20) * 0.731; }

}  // namespace

// --- the controls page ---

ControlsPanel::ControlsPanel(Window* host, StatusBar* statusBar, Picture* background)
    : statusBar_(statusBar), listFont_(MakeRef<Font>("Arial", 0, 9)) {
    Setup(host, "DEMOPAGE1", nullptr);
    SetBackgroundPicture(background);
}

// Defined here because the header just declares Font, and releasing listFont_ needs the full type.
ControlsPanel::~ControlsPanel() = default;

// Appends to log_ first and then shows it if the dialog exists, so lines logged without a dialog
// appear when load() fills the next one.
void ControlsPanel::log(const std::string& line) {
    log_ += line;
    log_ += "\r\n";
    // Keep the last dozen lines or so.
    size_t lines = 0;
    for (char c : log_) lines += c == '\n';
    // Each entry ends in one line feed, so cutting through the first one removes the oldest entry
    // whole. The fifteenth entry pushes out the first.
    while (lines > 14) {
        const size_t cut = log_.find('\n');
        log_.erase(0, cut + 1);
        --lines;
    }
    if (platform::IsWindow(dialog())) {
        SetText(kEventLog, log_.c_str());
        // Scrolling down by 100 lines, far more than the 14 kept, brings the newest entry into
        // view after the text was replaced.
        SendMessage(ControlHandle(kEventLog), platform::msg::EditLineScroll, 0, 100);
    }
}

// Runs for each newly created dialog, so the list and the combo box are filled from the start.
// While loading_ is set, OnCommand does not log the text changes that filling the symbol field
// causes.
void ControlsPanel::load() {
    loading_ = true;
    SetText(kSymbol, symbol_.c_str());
    SetText(kQuantity, quantity_.c_str());
    SetValue(kLimit, limit_);
    SetValue(buy_ ? kBuy : kSell, 1);
    for (int32_t i = 0; i < kSymbolCount; ++i) ListAdd(kStocks, kSymbols[i]);
    ListSelect(kStocks, stock_, false);
    for (const char* h : kHorizons) ComboAdd(kHorizon, h);
    ComboSelect(kHorizon, horizon_);
    SetText(kEventLog, log_.c_str());
    loading_ = false;
}

// The counterpart of load(), run on the closing event while the controls can still be read.
// GetText hands over a reference that AdoptRef takes on; if it is null the field keeps its former
// value.
void ControlsPanel::save() {
    if (const RefPtr<TextString> t = AdoptRef(GetText(kSymbol))) symbol_ = t->data();
    if (const RefPtr<TextString> t = AdoptRef(GetText(kQuantity))) quantity_ = t->data();
    limit_ = GetValue(kLimit);
    buy_ = GetValue(kBuy) == 1;
    stock_ = ListSelection(kStocks);
    horizon_ = ComboSelection(kHorizon);
}

// For control events the argument is the id of the control. The handled cases return 1, and
// anything else goes to the base panel.
intptr_t ControlsPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    switch (command) {
        case kEventCreated:
            load();
            log("50: dialog created, controls loaded");
            return 1;
        case kEventClosing:
            save();
            log("62: dialog closing, fields kept");
            return 1;
        case kEventTextChanged:
            if (argument == kSymbol && !loading_) log("401: symbol text changed");
            return 1;
        case kEventSelectionChanged:
            if (argument == kStocks) {
                const int32_t index = ListSelection(kStocks);
                std::string text = "403: stock ";
                text += index >= 0 && index < kSymbolCount ? kSymbols[index] : "-";
                log(text);
                SetText(kSelection, (std::string("Selected: ") + (index >= 0 ? kSymbols[index] : "-")).c_str());
            } else if (argument == kHorizon) {
                log("403: horizon changed");
            }
            return 1;
        case kEventDoubleClicked: log("404: double click"); return 1;
        case kEventCommand:
            if (argument == kRunTask) {
                // Posting lets the button's own click handling finish first; the main loop then
                // delivers the command to this same method, which starts the task.
                AppContext::Get().PostCommand(this, kCommandLongTask);
                log("52: run pressed, command 4300 posted");
            }
            return 1;
        case kCommandLongTask: runLongTask(); return 1;
        default: return Panel::OnCommand(command, argument, source);
    }
}

// Does all the steps in one call, so the main loop gets no turn until the task is over. The status
// bar must be told in this order: begin, range, positions, end.
void ControlsPanel::runLongTask() {
    ++runs_;
    log("4300: long task running");
    // The status bar through its command protocol, as senders that only know a command target use it.
    CommandTarget* progress = statusBar_;
    statusBar_->SetMessage("Working through 200 steps...");
    progress->OnCommand(StatusBar::kCommandBeginFirst, 0, this);
    progress->OnCommand(StatusBar::kCommandRangeFirst, kLongTaskSteps, this);
    double sum = 0;
    for (int32_t step = 1; step <= kLongTaskSteps; ++step) {
        // The square roots are there to take time. Their sum is tested at the end, which gives the
        // work a use; as k + step is at least 1, it is above zero after the first step.
        for (int k = 0; k < 20000; ++k) sum += std::sqrt(static_cast<double>(k + step));
        progress->OnCommand(StatusBar::kCommandPosition, step, this);
        // Integer division: of 200 steps, step 1 reports 0, steps 100 and 101 both report 50 and
        // step 200 reports 100. A hook therefore sees most values twice.
        if (progressHook) progressHook(step * 100 / kLongTaskSteps);
        if (stepPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stepPauseMs));
    }
    progress->OnCommand(StatusBar::kCommandEndFirst, 0, this);
    statusBar_->SetMessage("Long task complete.");
    TextString done("Done, run ");
    done.AppendInt(runs_);
    SetText(kTaskResult, done.data());
    log(sum > 0 ? "4300: long task done" : "4300: long task done (no work)");
}

// Rows of 17 pixels put the baseline in drawStock() at 13. For other controls the height passed in
// stays as it is.
void ControlsPanel::MeasureItem(int32_t controlId, int32_t& height) {
    if (controlId == kStocks) height = 17;
}

void ControlsPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    if (item.controlId == kStocks) drawStock(canvas, item);
    else if (item.controlId == kChart) drawChart(canvas, item);
}

void ControlsPanel::drawStock(Canvas& canvas, const DrawItemRecord& item) {
    const bool selected = (item.flags & DrawItemRecord::kSelected) != 0;
    canvas.setFont(listFont_.get());
    // With a background picture set, fillRect paints its tiles, so the picture is taken off to get
    // the plain back colour.
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(selected ? 0x3366CC : (item.itemId % 2 ? 0xFFFFFF : 0xEEF3FB));
    canvas.fillRect(item.x, item.y, item.width, item.height);
    // The row is filled before this test, so an item without a valid id still gets a clean
    // background and the table is not read outside its range.
    if (item.itemId < 0 || item.itemId >= kSymbolCount) return;
    const double baseline = item.y + item.height - 4;
    canvas.setTextColour(selected ? 0xFFFFFF : 0x000000);
    canvas.drawText(kSymbols[item.itemId], item.x + 4, baseline);
    const double score = scoreOf(item.itemId);
    TextString text;
    text.AppendReal(score, 2);
    canvas.setTextColour(selected ? 0xFFFFFF : (score >= 0 ? 0x0000FF : 0xDF0000));
    // Right-aligned by measuring: in a row 120 wide at x 0, a score 30 wide starts at 84 and ends
    // 6 pixels before the edge.
    canvas.drawText(text.data(), item.x + item.width - 6 - canvas.textWidth(text.data()), baseline);
}

// Draws from 0,0 and uses just the item's size, whereas drawStock() places its row by the item's x
// and y. The series is computed anew on every call and has no random part, so each repaint gives
// the same candles.
void ControlsPanel::drawChart(Canvas& canvas, const DrawItemRecord& item) {
    const double w = item.width, h = item.height;
    canvas.setBackgroundPicture(nullptr);
    canvas.setFont(listFont_.get());
    canvas.setBackColour(0xD9D9D9);
    canvas.fillRect(0, 0, w, h);
    // A made-up series: forty candles around a slow wave.
    constexpr int kBars = 40;
    double open[kBars], close[kBars], high[kBars], low[kBars];
    double price = 50;
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < kBars; ++i) {
        open[i] = price;
        // Each candle opens where the last one closed. The first opens at 50, the sine adds 0 and
        // the second term (0 - 2) * 0.5 = -1, so it closes at 49.
        price += std::sin(i * 0.45) * 1.6 + ((i * 7) % 5 - 2) * 0.5;
        close[i] = price;
        // The 0.3 here and below makes every high lie above its low, so highest - lowest cannot be
        // zero in the division for k. The first candle reaches from 48.7 to 50.3.
        high[i] = std::max(open[i], close[i]) + ((i * 3) % 4) * 0.4 + 0.3;
        low[i] = std::min(open[i], close[i]) - ((i * 5) % 3) * 0.4 - 0.3;
        lowest = std::min(lowest, low[i]);
        highest = std::max(highest, high[i]);
    }
    const double top = 20, plot = h - 28;
    const double k = plot / (highest - lowest);
    // Higher prices give smaller y. With a height of 128, plot is 100, so the lowest price falls
    // at 120 and the highest at about 20; truncating keeps the edges on whole pixels.
    auto yOf = [&](double p) { return top + std::trunc(plot - k * (p - lowest)); };
    canvas.setTextColour(0xA0A0A0);
    for (int g = 1; g < 4; ++g) canvas.drawLine(0, top + plot * g / 4, w - 1, top + plot * g / 4);
    // Leaves 6 pixels free on either side: a width of 412 gives 400 / 40 = 10 per candle.
    const double spacing = (w - 12) / kBars;
    for (int i = 0; i < kBars; ++i) {
        const double x = 6 + spacing * i;
        // Normally 2 pixels narrower than the spacing, but at least 3 wide: spacing 10 gives 8,
        // spacing 4 still gives 3.
        const double body = std::max(spacing, 5.0) - 2;
        const bool up = close[i] >= open[i];
        canvas.setTextColour(up ? 0x0000FF : 0xDF0000);
        // The line from high to low comes first, so that the body painted next covers its middle
        // part.
        canvas.drawLine(x + std::trunc(body / 2), yOf(high[i]), x + std::trunc(body / 2), yOf(low[i]));
        const double y1 = yOf(std::max(open[i], close[i])), y2 = yOf(std::min(open[i], close[i]));
        if (up) {
            // A rising or unchanged candle is filled in the chart's own background colour and
            // outlined, which makes it look hollow. The minimum height keeps it visible when open
            // and close fall on the same pixel.
            canvas.setBackColour(0xD9D9D9);
            canvas.fillRect(x, y1, body, std::max(2.0, y2 - y1));
            canvas.drawOutline(x, y1, body, std::max(2.0, y2 - y1));
        } else {
            canvas.setBackColour(0xDF0000);
            canvas.fillRect(x, y1, body, std::max(1.0, y2 - y1));
        }
    }
    // The title box, as the charts have it.
    canvas.setBackColour(0xF0F0F0);
    // Painted after the candles, so the title stays readable where they reach into this corner.
    canvas.fillRect(3, 3, 60, 14);
    canvas.drawFrame(3, 3, 60, 14, Canvas::kFrameSunken);
    canvas.setTextColour(0x000000);
    const int32_t stock = ListSelection(kStocks);
    // The selection is read while drawing; without a valid one the title is "Demo".
    canvas.drawText(stock >= 0 && stock < kSymbolCount ? kSymbols[stock] : "Demo", 9, 14);
}

// --- the canvas page ---

CanvasPanel::CanvasPanel(Window* host, Picture* background) {
    Setup(host, "DEMOPAGE2", nullptr);
    SetBackgroundPicture(background);
}

intptr_t CanvasPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    switch (command) {
        case kEventCreated: return 1;
        case kEventClosing: return 1;
        case kEventCommand:
            if (argument == kRedraw) {
                // Counted before the control is invalidated, so the next drawing shows the new
                // number.
                ++redraws_;
                InvalidateControl(kShowcase);
            }
            return 1;
        default: return Panel::OnCommand(command, argument, source);
    }
}

void CanvasPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    if (item.controlId != kShowcase) return;
    const double w = item.width, h = item.height;
    // The panel's own tiles continue under the showcase's border.
    canvas.fillRect(0, 0, w, h);
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(0xFFFFFF);
    canvas.fillRect(4, 4, w - 8, h - 8);
    canvas.setTextColour(0x000000);
    canvas.drawOutline(4, 4, w - 8, h - 8);

    // These fonts live for one call of DrawItem, so the canvas must not be left pointing at them;
    // the last line sets its font back to null.
    const NonnullRefPtr<Font> heading = MakeRef<Font>("Arial", Font::kBold, 10);
    const NonnullRefPtr<Font> small = MakeRef<Font>("Arial", 0, 8);

    // Bevel frames of every style on the button face.
    static const char* const kStyles[] = {"Sunken", "Etched", "Raised", "Outline", "Thick", "Button", "Glow"};
    canvas.setFont(heading.get());
    canvas.drawText("Bevel frames", 16, 26);
    canvas.setFont(small.get());
    for (int s = 1; s <= 7; ++s) {
        const double x = 16 + (s - 1) * 86, y = 36;
        canvas.setBackColour(0xF0F0F0);
        canvas.fillRect(x, y, 76, 36);
        // The loop number is the frame style itself, shifted to its place in the flags, so kStyles
        // has to follow the order of the style numbers from 1 to 7.
        canvas.drawFrame(x, y, 76, 36, s << Canvas::kFrameStyleShift);
        canvas.setTextColour(s == 7 ? 0xFFFFFF : 0x000000);
        canvas.drawText(kStyles[s - 1], x + (76 - canvas.textWidth(kStyles[s - 1])) / 2, y + 22);
    }

    // Word-wrapped text, left, centred and right, measured to fit.
    canvas.setFont(heading.get());
    canvas.setTextColour(0x000000);
    canvas.drawText("Wrapped text", 16, 100);
    canvas.setFont(small.get());
    const char* sample = "Simulate trades from the time zone of: the exchange, with every word kept whole.";
    const int32_t aligns[] = {0, Canvas::kWrapCentre, Canvas::kWrapRight};
    for (int a = 0; a < 3; ++a) {
        CanvasRect r{16.0 + a * 150, 108, 140, 0};
        // The same text goes through twice. This call, with true at the end, is for measuring and
        // starts from height 0. The box is then made 6 taller and filled, and the second call
        // draws the text over it; filling afterwards would cover the words.
        canvas.drawWrappedText(sample, r, aligns[a], 0, true);
        r.height += 6;
        canvas.setBackColour(0xF8F8F8);
        canvas.fillRect(r.x, r.y, r.width, r.height);
        canvas.setTextColour(0x000000);
        canvas.drawWrappedText(sample, r, aligns[a] | Canvas::kFrameEtched, 0, false);
    }

    // Shapes in named palette colours.
    canvas.setFont(heading.get());
    canvas.drawText("Shapes and colours", 470, 100);
    Colour c = 0;
    ParseColour("steelblue", c);
    canvas.setTextColour(c);
    canvas.drawEllipse(470, 110, 60, 40);
    ParseColour("#FF8C00", c);
    canvas.setTextColour(c);
    const CanvasPoint triangle[] = {{30, 0}, {60, 40}, {0, 40}};
    // The points are offsets from 540,110, so the tip is at 570,110 and the base runs from 540,150
    // to 600,150.
    canvas.drawPolygon(triangle, 3, 540, 110);
    ParseColour("seagreen", c);
    canvas.setTextColour(c);
    canvas.drawRectangle(610, 110, 20, 41);
    canvas.setPenWidth(3);
    canvas.setTextColour(0x663399);
    canvas.drawLine(470, 160, 630, 172);
    // Back to one pixel, or the outlines and frames drawn later could come out with the wide pen.
    canvas.setPenWidth(1);

    // The palette: 16 basic colours, then the named web colours.
    for (int i = 0; i < kPaletteSize; ++i) {
        // Squares of 12 pixels every 13, 47 to a row: entry 46 is at 614,190 and entry 47 starts
        // the next row at 16,203.
        const double x = 16 + (i % 47) * 13, y = 190 + (i / 47) * 13;
        canvas.setBackColour(PaletteColour(i).colour);
        canvas.fillRect(x, y, 12, 12);
    }

    // The progress tube at several fills, and a tiled picture.
    canvas.setFont(heading.get());
    canvas.setTextColour(0x000000);
    canvas.drawText("Progress tube", 16, 250);
    for (int p = 0; p < 4; ++p) {
        const double y = 258 + p * 20;
        canvas.setBackColour(0xF0F0F0);
        canvas.fillRect(16, y, 300, 16);
        canvas.drawFrame(16, y, 300, 16, Canvas::kFrameSunken);
        // The tube lies one pixel inside its frame, so 298 is a full bar. Integer division gives
        // the widths 74, 149, 223 and 298.
        StatusBar::DrawProgressBar(canvas, 17, static_cast<int32_t>(y) + 1, 298 * (p + 1) / 4, 14);
    }
    canvas.drawText("Tiled picture", 340, 250);
    canvas.setBackgroundPicture(backgroundPicture());
    // Starts the tiling at a fixed offset, independent of what was used for the panel's background
    // before.
    canvas.setPictureOffset(0, 0);
    canvas.fillRect(340, 258, 150, 76);
    canvas.setBackgroundPicture(nullptr);
    canvas.drawFrame(340, 258, 150, 76, Canvas::kFrameRaised);
    canvas.setFont(small.get());
    TextString redraws("Redrawn ");
    redraws.AppendInt(redraws_);
    redraws.Append(" times");
    canvas.drawText(redraws.data(), 510, 330);
    canvas.setFont(nullptr);
}

}  // namespace vt::demo

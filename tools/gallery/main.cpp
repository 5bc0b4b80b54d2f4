// veltrasco-gallery: every standard control of the window layer in one dialog, on the headless
// backend (with a PNG screenshot) or in a real window.
//
//   veltrasco-gallery [--backend sdl|headless] [--screenshot out.png]
//
// Prints "layout <name> <x> <y>" (client coordinates of a control's centre), then "gallery ready"
// once the first frame is on the screen, and a line for each change of the check box, the edits,
// the list and the combo box. Without a display it runs headless and ends after the first frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/gdi/png_codec.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace vt::platform {
namespace {

// These ids have to agree with the controls in the GALLERY dialog template. The radio buttons have
// no constants and appear below as 111 to 113.
constexpr int kPush = 101;
constexpr int kOwnerDrawn = 102;
constexpr int kCheck = 103;
constexpr int kName = 121;
constexpr int kSymbol = 122;
constexpr int kMatrix = 141;
constexpr int kStocks = 142;
constexpr int kSortBy = 143;

constexpr const char* kSymbols[] = {"AAPL", "ABT",  "ADBE", "AMGN", "AMZN", "BA",   "BAC",  "C",    "CAT",
                                    "CSCO", "CVX",  "DIS",  "GE",   "GS",   "HD",   "HON",  "IBM",  "INTC",
                                    "JNJ",  "JPM",  "KO",   "MCD",  "MMM",  "MRK",  "MSFT", "NKE",  "ORCL",
                                    "PFE",  "PG",   "T",    "UNH",  "VZ",   "WMT",  "XOM"};
// Both the filling of the list and the range check in drawStockRow use this count, so a symbol
// added to the array needs no other change.
constexpr int kSymbolCount = static_cast<int>(sizeof(kSymbols) / sizeof(kSymbols[0]));

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushing after each line lets a program that reads the output through a pipe see it at once.
    std::fflush(stdout);
}

// Gives a fixed value for each row, so every run draws the same picture. The remainder lies
// between 0 and 40, which puts scores between -14.62 and 14.62. Row 1 gives 37 - 20 = 17 and so
// 12.427, shown as 12.43.
double scoreOf(int i) { return ((i * 37) % 41 - 20) * 0.731; }

std::string twoDecimals(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void drawStockRow(const DrawItemInfo& info) {
    DeviceContext& dc = *info.dc;
    const bool selected = (info.itemState & item_state::Selected) != 0;
    const Color stripe = (info.itemId % 2 == 0) ? rgb(0xED, 0xF3, 0xFE) : rgb(0xFF, 0xFF, 0xFF);
    // The background is painted before the range check, so a request without a valid item, such as
    // index -1, still leaves a clean row instead of old pixels.
    dc.fillRect(info.rect, selected ? sysColor(SysColor::Highlight) : stripe);
    if (info.itemId < 0 || info.itemId >= kSymbolCount) return;
    const double score = scoreOf(info.itemId);
    // With a transparent background the text leaves the stripe or the highlight visible behind it.
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColor(selected ? sysColor(SysColor::HighlightText) : rgb(0, 0, 0));
    const Rect r = info.rect;
    // The symbol ends at column 60, where the score's rectangle begins, so the two texts have
    // separate areas.
    dc.drawText(Rect{r.left + 3, r.top, r.left + 60, r.bottom}, kSymbols[info.itemId],
                kTextSingleLine | kTextVCenter | kTextNoPrefix);
    // The highlight colour wins over green and red, which would be hard to read on the selected
    // row. A score of zero counts as green.
    dc.setTextColor(selected ? sysColor(SysColor::HighlightText) : (score >= 0 ? rgb(0x00, 0x90, 0x00) : rgb(0xE0, 0, 0)));
    dc.drawText(Rect{r.left + 60, r.top, r.right - 4, r.bottom}, twoDecimals(score),
                kTextSingleLine | kTextVCenter | kTextRight | kTextNoPrefix);
    if (info.itemState & item_state::Focus) dc.drawFocusRect(info.rect);
}

// The states add up: hot changes the fill, pressed darkens the frame and moves the text one pixel
// right and down, and disabled greys the text.
void drawOwnerButton(const DrawItemInfo& info) {
    DeviceContext& dc = *info.dc;
    const bool pressed = (info.itemState & item_state::Selected) != 0;
    const bool hot = (info.itemState & item_state::Hot) != 0;
    const Rect r = info.rect;
    dc.fillRect(r, hot ? rgb(0xD6, 0xEA, 0xFF) : rgb(0xA2, 0xE8, 0xD1));
    dc.frameRect(r, pressed ? rgb(0x20, 0x40, 0x80) : rgb(0x40, 0x80, 0x70));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    const bool disabled = (info.itemState & item_state::Disabled) != 0;
    dc.setTextColor(disabled ? sysColor(SysColor::GrayText) : rgb(0, 0, 0x80));
    const Rect t = pressed ? r.offsetBy(1, 1) : r;
    // Unlike the stock rows this text is drawn without kTextNoPrefix, so an ampersand in the
    // caption marks the access key.
    dc.drawText(t, GetWindowText(info.item), kTextSingleLine | kTextCenter | kTextVCenter);
    if (info.itemState & item_state::Focus) dc.drawFocusRect(r.inflatedBy(-3, -3));
}

// Builds a triangle of numbers: row 0 has one cell, row 1 two, and from row 5 on the width stays
// at six. The values run from -0.9 to +0.9; row 1, column 1 gives 20 % 19 = 1, then (1 - 9) / 10 =
// -0.800.
std::string matrixText() {
    std::string text;
    for (int row = 0; row < 12; ++row) {
        text += "L" + std::to_string(row) + ":";
        for (int col = 0; col <= row && col < 6; ++col) {
            char cell[16];
            std::snprintf(cell, sizeof cell, " %+.3f", ((row * 7 + col * 13) % 19 - 9) / 10.0);
            text += cell;
        }
        // A multi-line edit control breaks lines at the pair of carriage return and line feed.
        text += "\r\n";
    }
    return text;
}

// Dialog procedure of the gallery. It answers 1 for what it has handled and 0 to leave a message
// to the dialog's default processing.
LResult galleryProc(WindowHandle dlg, Message m, WParam w, LParam l) {
    switch (m) {
        case msg::InitDialog: {
            SetDlgItemText(dlg, kName, "Veltrasco");
            SetDlgItemText(dlg, kMatrix, matrixText());
            // Checks 111 and clears the others in the range 111 to 113.
            CheckRadioButton(dlg, 111, 113, 111);
            const WindowHandle list = GetDlgItem(dlg, kStocks);
            // The strings go in by array order, because drawStockRow uses the row number as an
            // index into kSymbols.
            for (int i = 0; i < kSymbolCount; ++i) SendMessage(list, msg::ListAddString, 0, reinterpret_cast<LParam>(kSymbols[i]));
            SendMessage(list, msg::ListSetCurSel, 0);
            const WindowHandle combo = GetDlgItem(dlg, kSortBy);
            for (const char* choice : {"- none -", "Best short-term", "Best long-term", "Worst short-term", "Worst long-term"})
                SendMessage(combo, msg::ComboAddString, 0, reinterpret_cast<LParam>(choice));
            SendMessage(combo, msg::ComboSetCurSel, 0);
            return 1;
        }
        // Only the stock list gets a row height from here, 15 pixels; other controls are answered
        // with 0 and keep their own.
        case msg::MeasureItem: {
            MeasureItemInfo* mi = reinterpret_cast<MeasureItemInfo*>(l);
            if (mi && mi->controlId == kStocks) {
                mi->itemHeight = 15;
                return 1;
            }
            return 0;
        }
        case msg::DrawItem: {
            const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
            if (!info || !info->dc) return 0;
            if (info->controlId == kStocks) drawStockRow(*info);
            else if (info->controlId == kOwnerDrawn) drawOwnerButton(*info);
            else return 0;
            return 1;
        }
        case msg::Command: {
            // The low word names the control and the high word says what happened to it.
            const int id = static_cast<int>(lowWord(w));
            const unsigned code = highWord(w);
            switch (id) {
                case kCheck:
                    // The command does not carry the new state, so it is asked of the check box
                    // itself.
                    say(std::string("check box: ") + (IsDlgButtonChecked(dlg, kCheck) == Checked ? "checked" : "unchecked"));
                    return 1;
                case kName:
                case kSymbol:
                    // Other notifications of the edits are accepted without printing a line.
                    if (code == notify::EditChange)
                        say(std::string(id == kName ? "edit" : "symbol") + ": " + GetDlgItemText(dlg, id));
                    return 1;
                case kStocks:
                    // Both lines print the index of the current selection, counted from 0, and not
                    // the symbol.
                    if (code == notify::ListSelectionChange)
                        say("list: " + std::to_string(SendDlgItemMessage(dlg, kStocks, msg::ListGetCurSel)));
                    else if (code == notify::ListDoubleClick)
                        say("list double click: " + std::to_string(SendDlgItemMessage(dlg, kStocks, msg::ListGetCurSel)));
                    return 1;
                case kSortBy:
                    if (code == notify::ComboSelectionChange) say("combo: " + GetDlgItemText(dlg, kSortBy));
                    return 1;
                case kPush:
                case kOwnerDrawn:
                    say("button: " + std::to_string(id));
                    return 1;
                case 111:
                case 112:
                case 113:
                    say("radio: " + std::to_string(id));
                    return 1;
                case dialog_id::Ok:
                case dialog_id::Cancel:
                    say(id == dialog_id::Ok ? "ok" : "cancel");
                    // The dialog is destroyed first, then the quit message ends the loop in run().
                    // Closing the dialog alone would leave that loop waiting.
                    DestroyWindow(dlg);
                    PostQuitMessage(0);
                    return 1;
                default: return 0;
            }
        }
        default: return 0;
    }
}

// Prints a point where a click reaches the control, in the dialog's client coordinates. A list
// from 10 to 110 across gives x = 60.
void printLayout(WindowHandle dlg, const char* name, int id) {
    const Rect r = GetChildRect(GetDlgItem(dlg, id));
    // Check boxes and radio buttons react anywhere on them; aim at the box itself.
    const int x = (id == kCheck) ? r.left + 6 : (r.left + r.right) / 2;
    say(std::string("layout ") + name + " " + std::to_string(x) + " " + std::to_string((r.top + r.bottom) / 2));
}

// Returns 2 for wrong arguments or an unknown backend, 1 when the backend, the dialog or the
// screenshot fails, and 0 otherwise.
int run(int argc, char** argv) {
    std::string backendName, screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, without its value, fails the count check and ends in the usage
        // text.
        if (a == "--backend" && i + 1 < argc) backendName = argv[++i];
        else if (a == "--screenshot" && i + 1 < argc) screenshot = argv[++i];
        else {
            std::fprintf(stderr, "usage: veltrasco-gallery [--backend sdl|headless] [--screenshot out.png]\n");
            return 2;
        }
    }
    if (backendName.empty()) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A window is chosen only if a display variable is set and not empty and no screenshot is
        // wanted. Everything else runs headless.
        backendName = ((display && *display) || (wayland && *wayland)) && screenshot.empty() ? "sdl" : "headless";
    }
    const std::optional<BackendKind> kind = parseBackendKind(backendName);
    if (!kind) {
        std::fprintf(stderr, "veltrasco-gallery: unknown backend '%s'\n", backendName.c_str());
        return 2;
    }
    std::unique_ptr<Backend> backend = createBackend(*kind);
    if (!backend) {
        std::fprintf(stderr, "veltrasco-gallery: the %s backend cannot start\n", backendName.c_str());
        return 1;
    }
    // The window layer works on this backend until ShutdownWindowing, so the backend must live
    // longer than that call; as a local of this function it does.
    InitializeWindowing(*backend);
    const WindowHandle dlg = CreateDialog("GALLERY", {}, galleryProc);
    if (!dlg) {
        DialogTemplate tpl;
        TemplateError error;
        // CreateDialog tells of a failure only by an empty handle. The template is loaded again
        // here to obtain an error text for the message.
        LoadDialogTemplate("GALLERY", tpl, error);
        std::fprintf(stderr, "veltrasco-gallery: cannot create the gallery: %s\n", error.describe().c_str());
        ShutdownWindowing();
        return 1;
    }
    ShowWindow(dlg, true);
    // Paints at once instead of waiting for the message loop, so the first frame is there before
    // the ready line and the screenshot.
    UpdateWindow(dlg);
    printLayout(dlg, "checkbox", kCheck);
    printLayout(dlg, "edit", kName);
    printLayout(dlg, "list", kStocks);
    printLayout(dlg, "combo", kSortBy);
    say("gallery ready");

    int status = 0;
    if (!screenshot.empty()) {
        // The bitmap belongs to the window, so it is written out before the window layer is shut
        // down.
        const Bitmap* pixels = GetWindowBitmap(dlg);
        if (!pixels || !writePng(*pixels, screenshot)) {
            std::fprintf(stderr, "veltrasco-gallery: cannot write %s\n", screenshot.c_str());
            status = 1;
        } else {
            say("screenshot " + screenshot);
        }
    }
    // Only a real window has a user to wait for. A headless run, or one that takes a screenshot,
    // goes straight to the shutdown.
    if (*kind == BackendKind::Sdl && screenshot.empty()) {
        MessageRecord m;
        // GetMessage returns false on the quit message posted by Ok or Cancel.
        while (GetMessage(m)) {
            // IsDialogMessage handles keys such as Tab and Return for the dialog, and what it
            // takes must not be dispatched a second time. The dialog may already be destroyed
            // while messages remain, hence the IsWindow check.
            if (IsWindow(dlg) && IsDialogMessage(dlg, m)) continue;
            TranslateMessage(m);
            DispatchMessage(m);
        }
    }
    ShutdownWindowing();
    return status;
}

}  // namespace
}  // namespace vt::platform

int main(int argc, char** argv) { return vt::platform::run(argc, argv); }

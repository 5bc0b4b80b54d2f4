// The window layer on the headless backend: repainting the whole control gallery, the queue's
// post-peek-dispatch round trip, and parsing a dialog template.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/backend/headless/headless_backend.h"
#include "platform/resources.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace vt::platform {
namespace {

// Fills the controls at InitDialog, then supplies row height and painting for the owner-drawn
// items. It answers 1 for the three messages it deals with and 0 for everything else.
LResult galleryProc(WindowHandle dlg, Message m, WParam, LParam l) {
    switch (m) {
        case msg::InitDialog: {
            std::string matrix;
            for (int i = 0; i < 12; ++i) matrix += "L" + std::to_string(i) + ": +0.100 -0.200 +0.300\r\n";
            SetDlgItemText(dlg, 141, matrix);
            SetDlgItemText(dlg, 121, "Veltrasco");
            CheckRadioButton(dlg, 111, 113, 111);
            // The last argument is a number, not a text pointer as in the combo box below;
            // DrawItem paints the same sample text whatever the item holds.
            for (int i = 0; i < 40; ++i) SendDlgItemMessage(dlg, 142, msg::ListAddString, 0, i);
            SendDlgItemMessage(dlg, 142, msg::ListSetCurSel, 3);
            for (const char* s : {"- none -", "Best short-term", "Worst short-term"})
                SendDlgItemMessage(dlg, 143, msg::ComboAddString, 0, reinterpret_cast<LParam>(s));
            SendDlgItemMessage(dlg, 143, msg::ComboSetCurSel, 0);
            return 1;
        }
        case msg::MeasureItem:
            reinterpret_cast<MeasureItemInfo*>(l)->itemHeight = 15;
            return 1;
        case msg::DrawItem: {
            const DrawItemInfo* d = reinterpret_cast<const DrawItemInfo*>(l);
            // Stripes follow the item id: item 3 is white, item 4 tinted.
            d->dc->fillRect(d->rect, (d->itemId % 2) ? rgb(255, 255, 255) : rgb(237, 243, 254));
            // Keeps the text from painting a background box over the stripe.
            d->dc->setBackgroundMode(BackgroundMode::Transparent);
            d->dc->drawText(d->rect, "ROW 12.34", kTextSingleLine | kTextVCenter);
            return 1;
        }
        default: return 0;
    }
}

// The backend is a member, so it exists before InitializeWindowing receives it and is destroyed
// only after ShutdownWindowing has run.
struct Session {
    HeadlessBackend backend;
    Session() { InitializeWindowing(backend); }
    ~Session() { ShutdownWindowing(); }
};

void BM_RepaintGallery(benchmark::State& state) {
    Session session;
    const WindowHandle dlg = CreateDialog("GALLERY", {}, galleryProc);
    if (!dlg) {
        state.SkipWithError("the GALLERY template is missing");
        return;
    }
    // The first show and paint happen before the loop, so the timing covers repaints alone.
    ShowWindow(dlg, true);
    UpdateWindow(dlg);
    for (auto _ : state) {
        // Marks the window dirty again on each pass; otherwise UpdateWindow would find nothing
        // left to paint.
        InvalidateRect(dlg, std::nullopt, true);
        UpdateWindow(dlg);
    }
    const Rect r = GetClientRect(dlg);
    state.counters["pixels"] = static_cast<double>(r.width()) * r.height();
}
BENCHMARK(BM_RepaintGallery)->Unit(benchmark::kMicrosecond);

void BM_PostPeekDispatch(benchmark::State& state) {
    Session session;
    WindowClass cls;
    cls.name = "BenchSink";
    // Hands every message straight to DefWindowProc, so the handler adds little to the measured
    // queue and dispatch cost.
    cls.proc = [](WindowHandle h, Message m, WParam w, LParam l) -> LResult { return DefWindowProc(h, m, w, l); };
    RegisterClass(cls);
    const WindowHandle w = CreateWindow("BenchSink", "", style::Popup, Rect::fromSize(0, 0, 10, 10));
    MessageRecord m;
    for (auto _ : state) {
        PostMessage(w, msg::User, 1, 2);
        PeekMessage(m);
        benchmark::DoNotOptimize(DispatchMessage(m));
    }
}
BENCHMARK(BM_PostPeekDispatch);

void BM_ParseGalleryTemplate(benchmark::State& state) {
    // Lookup and parsing run without a Session, as no window is created here.
    const ResourceEntry* res = findResource("GALLERY", kResourceDialog);
    if (!res) {
        state.SkipWithError("the GALLERY template is missing");
        return;
    }
    // A view over the embedded bytes, bounded by the entry's size; nothing is copied.
    const std::string_view text(reinterpret_cast<const char*>(res->data), res->size);
    DialogTemplate tpl;
    TemplateError error;
    // tpl and error are reused by every pass, so constructing them is not timed.
    for (auto _ : state) benchmark::DoNotOptimize(ParseDialogTemplate(text, tpl, error));
}
BENCHMARK(BM_ParseGalleryTemplate);

}  // namespace
}  // namespace vt::platform

BENCHMARK_MAIN();

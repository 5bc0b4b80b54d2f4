#pragma once
// A panel is a dialog made from a template in the resources, with the template's standard
// controls, driven through one event operation: every event reaches OnCommand(code, argument, 0).
//
// Modeless panels live on a page: attaching the panel (its page is shown) creates the dialog as a
// child of the host's window, detaching it (another page is chosen) destroys the dialog. The panel
// keeps its own fields meanwhile but its controls lose their contents, so panels load their
// controls on event 50 every time. Modal panels run a dialog of their own with RunModal.
#include <cstdint>
#include <string>

#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "platform/window/dialog.h"
#include "ui/window.h"

namespace vt {

class Canvas;

// What DrawItem receives: flags 1 the item is selected, 2 drawn for a change of selection, 4 the
// edit part of a combo box; the rectangle in the control's own coordinates.
struct DrawItemRecord {
    static constexpr int32_t kSelected = 1;
    static constexpr int32_t kSelectionChange = 2;
    static constexpr int32_t kComboEdit = 4;

    int32_t controlId = 0;
    int32_t itemId = -1;
    int32_t flags = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class Panel : public Window {
public:
    // Events (OnCommand(code, argument, 0)).
    static constexpr int32_t kEventCreated = 50;          // initialise the controls; argument 0
    static constexpr int32_t kEventActivated = 51;        // 0 inactive, 1 active, 2 by a click
    static constexpr int32_t kEventCommand = 52;          // the control identifier
    static constexpr int32_t kEventOk = 55;               // argument 1
    static constexpr int32_t kEventCancel = 56;           // argument 2
    static constexpr int32_t kEventClosing = 62;          // argument 0
    static constexpr int32_t kEventSized = 64;            // the size type of the size message
    static constexpr int32_t kEventScrolled = 70;         // the scroll bar's identifier
    static constexpr int32_t kEventTextChanged = 401;     // the control identifier
    static constexpr int32_t kEventSelectionChanged = 403;
    static constexpr int32_t kEventDoubleClicked = 404;
    // One of the events above.
    static bool IsPanelEvent(int32_t command);

    // Where a dialog without a parent stands: centred on its owner (or the screen), 20 pixels
    // below the owner's top, or at the owner's bottom; always kept inside the screen.
    static constexpr int16_t kPositionCentred = 0;
    static constexpr int16_t kPositionTop = 1;
    static constexpr int16_t kPositionBottom = 2;

    Panel();
    ~Panel() override;

    // --- virtual operations ---
    // Records the host (which receives the commands as owner), the template and the title.
    virtual void Setup(Window* host, const char* templateName, const char* title);
    // Owner-drawn controls; the canvas is on the control's own context.
    virtual void DrawItem(Canvas& canvas, const DrawItemRecord& item);
    // Answers 1 when it painted the background; 0 leaves the dialog's own background.
    virtual intptr_t PaintBackground(Canvas& canvas);
    // --- further hooks ---
    // The item height of an owner-drawn list or combo box (asked once per control).
    virtual void MeasureItem(int32_t controlId, int32_t& height);
    // Before a control paints: a platform::control_colour answer (0: the control's own look).
    virtual intptr_t ControlColour(platform::DeviceContext* dc, platform::WindowHandle control);

    // --- window operations ---
    // Attaches, and when the host has a window and there is no dialog yet, creates the dialog.
    void Attach(Window* parent) override;
    // Removes the dialog from the dialog registry and destroys a modeless one.
    void Detach(Window* parent) override;
    // Keeps a modeless dialog at the panel's position on the host.
    void OnMoved(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Invalidate() override;

    // Runs the dialog modally with the host's window as owner; answers the dialog result (1
    // after OK), -1 when the dialog cannot be made.
    int32_t RunModal();

    // --- fields ---
    Window* host() const { return host_; }
    const char* templateName() const { return templateName_ ? templateName_->data() : ""; }
    const char* title() const { return title_ ? title_->data() : ""; }
    platform::WindowHandle dialog() const { return dialog_; }
    bool isModeless() const { return modeless_ != 0; }
    bool isInitialised() const { return initialised_ != 0; }
    int16_t dialogResult() const { return result_; }
    void setDialogResult(int16_t result) { result_ = result; }
    int16_t positionMode() const { return positionMode_; }
    void setPositionMode(int16_t mode) { positionMode_ = mode; }
    // The mouse position of the last left-button press on the dialog itself.
    platform::Point clickPoint() const { return clickPoint_; }
    bool clickTracking() const { return clickTracking_; }

    // --- control operations; a missing control does nothing or answers -1, null or 0 ---
    platform::WindowHandle ControlHandle(int32_t id) const;
    void SetValue(int32_t id, int32_t value);
    int32_t GetValue(int32_t id) const;
    void SetText(int32_t id, const char* text);
    void SetInt(int32_t id, int32_t value);
    void SetReal(int32_t id, double value);
    void Enable(int32_t id, bool enabled);
    // A new TextString (the caller releases it), or null.
    TextString* GetText(int32_t id) const;
    // The same as a std::string; empty without the control.
    std::string GetString(int32_t id) const;
    double GetNumber(int32_t id) const;
    // In the dialog's client coordinates; false without the control.
    bool ControlRect(int32_t id, Bounds& out) const;
    void InvalidateControl(int32_t id);
    void MoveControl(int32_t id, const Bounds& rect);
    int32_t ListAdd(int32_t id, const char* text);
    int32_t ListSelect(int32_t id, int32_t index, bool multiple);
    int32_t ListSelection(int32_t id) const;
    void ListClear(int32_t id);
    void ListSetTop(int32_t id, int32_t index);
    int32_t ComboAdd(int32_t id, const char* text);
    int32_t ComboSelect(int32_t id, int32_t index);
    int32_t ComboSelection(int32_t id) const;

    // The common dialog procedure of every panel.
    static platform::LResult DialogProcedure(platform::WindowHandle dialog, platform::Message m, platform::WParam w,
                                             platform::LParam l);

private:
    // The template, adjusted for a child or a pop-up dialog; false when it cannot be loaded.
    bool loadTemplate(bool child, platform::DialogTemplate& out) const;
    void onInitDialog(platform::WindowHandle dialog);
    void measureOwnerDrawnItems();
    void initialise();
    void placeByMode();
    void onDestroy();
    platform::LResult onCommandMessage(platform::WParam w, platform::LParam l);
    void endModal();
    platform::Point positionOnHost() const;

    Window* host_ = nullptr;
    RefPtr<TextString> templateName_;
    RefPtr<TextString> title_;
    platform::WindowHandle dialog_;
    int16_t modeless_ = 0;
    int16_t initialised_ = 0;
    int16_t result_ = 0;
    int16_t positionMode_ = kPositionCentred;
    bool modal_ = false;
    bool closingSent_ = false;
    platform::Point clickPoint_;
    bool clickTracking_ = false;
};

}  // namespace vt

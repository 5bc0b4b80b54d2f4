#pragma once
// A modal message box: a text, a caption and a row of buttons. Answers the id of the pressed button
// (dialog_id::Ok, Cancel, Yes, No). Escape and the close box answer Cancel when there is a Cancel
// button and Ok for a box with Ok alone; a Yes/No box can only be answered with Yes or No.
#include <functional>
#include <string>
#include <string_view>

#include "platform/window/window.h"

namespace vt::platform {

namespace message_box {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned ButtonMask = 0xF;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned IconMask = 0xF0;
inline constexpr unsigned DefaultButton2 = 0x100;
inline constexpr unsigned DefaultButton3 = 0x200;
}  // namespace message_box

// -1 when the box cannot be shown.
int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, unsigned flags = message_box::Ok);

// Answers message boxes without showing them (automation and tests): called with the text, caption
// and flags; a non-zero answer is returned as the pressed button, 0 shows the box after all.
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace vt::platform

#pragma once
// Style bits of windows and of the standard controls. The upper half of a style holds the window
// bits, the lower half the bits of the window's class. The button types keep the numbering that
// callers decode (low three bits 7: group box; bit 1: check box; bit 2, or bits 0 and 3: radio button;
// bit 0 alone: default push button).
#include <cstdint>

namespace vt::platform {

using Style = std::uint32_t;

namespace style {
inline constexpr Style Overlapped = 0x00000000;
inline constexpr Style Popup = 0x80000000;
inline constexpr Style Child = 0x40000000;
inline constexpr Style Minimize = 0x20000000;
inline constexpr Style Visible = 0x10000000;
inline constexpr Style Disabled = 0x08000000;
inline constexpr Style ClipSiblings = 0x04000000;
inline constexpr Style ClipChildren = 0x02000000;
inline constexpr Style Maximize = 0x01000000;
inline constexpr Style Border = 0x00800000;
inline constexpr Style DialogFrame = 0x00400000;
inline constexpr Style Caption = 0x00C00000;   // Border | DialogFrame
inline constexpr Style VScroll = 0x00200000;
inline constexpr Style HScroll = 0x00100000;
inline constexpr Style SysMenu = 0x00080000;
inline constexpr Style ThickFrame = 0x00040000;  // resizable
inline constexpr Style Group = 0x00020000;       // first control of a group
inline constexpr Style TabStop = 0x00010000;
inline constexpr Style MinimizeBox = 0x00020000; // top-level windows only (shares the bit with Group)
inline constexpr Style MaximizeBox = 0x00010000; // top-level windows only (shares the bit with TabStop)
inline constexpr Style ClassMask = 0x0000FFFF;
}  // namespace style

namespace ex_style {
inline constexpr Style DialogModalFrame = 0x00000001;
inline constexpr Style TopMost = 0x00000008;
inline constexpr Style AcceptFiles = 0x00000010;
inline constexpr Style Transparent = 0x00000020;   // mouse passes through
inline constexpr Style ToolWindow = 0x00000080;    // pop-up without a frame of the desktop
inline constexpr Style ClientEdge = 0x00000200;    // sunken 2-pixel edge
inline constexpr Style ControlParent = 0x00010000; // dialog navigation enters its children
inline constexpr Style StaticEdge = 0x00020000;    // sunken 1-pixel edge
inline constexpr Style NoActivate = 0x08000000;    // a pop-up that never takes the focus (tooltips, lists)
}  // namespace ex_style

// Dialog styles (lower half of a dialog window's style).
namespace dialog_style {
inline constexpr Style AbsoluteAlign = 0x0001;
inline constexpr Style SysModal = 0x0002;
inline constexpr Style SetFont = 0x0040;
inline constexpr Style ModalFrame = 0x0080;
inline constexpr Style NoFailCreate = 0x0010;
inline constexpr Style Control = 0x0400;   // a child dialog that behaves as one control of its parent
inline constexpr Style Center = 0x0800;
inline constexpr Style CenterMouse = 0x1000;
}  // namespace dialog_style

namespace button_style {
inline constexpr Style PushButton = 0x0000;
inline constexpr Style DefaultPushButton = 0x0001;
inline constexpr Style CheckBox = 0x0002;
inline constexpr Style AutoCheckBox = 0x0003;
inline constexpr Style RadioButton = 0x0004;
inline constexpr Style ThreeState = 0x0005;
inline constexpr Style AutoThreeState = 0x0006;
inline constexpr Style GroupBox = 0x0007;
inline constexpr Style AutoRadioButton = 0x0009;
inline constexpr Style OwnerDraw = 0x000B;
inline constexpr Style TypeMask = 0x000F;
inline constexpr Style LeftText = 0x0020;   // check mark right of the text
inline constexpr Style Left = 0x0100;
inline constexpr Style Right = 0x0200;
inline constexpr Style Center = 0x0300;
inline constexpr Style Top = 0x0400;
inline constexpr Style Bottom = 0x0800;
inline constexpr Style VCenter = 0x0C00;
inline constexpr Style PushLike = 0x1000;
inline constexpr Style Multiline = 0x2000;
inline constexpr Style Notify = 0x4000;
inline constexpr Style Flat = 0x8000;
}  // namespace button_style

namespace edit_style {
inline constexpr Style Left = 0x0000;
inline constexpr Style Center = 0x0001;
inline constexpr Style Right = 0x0002;
inline constexpr Style Multiline = 0x0004;
inline constexpr Style Uppercase = 0x0008;
inline constexpr Style Lowercase = 0x0010;
inline constexpr Style Password = 0x0020;
inline constexpr Style AutoVScroll = 0x0040;
inline constexpr Style AutoHScroll = 0x0080;
inline constexpr Style NoHideSelection = 0x0100;
inline constexpr Style ReadOnly = 0x0800;
inline constexpr Style WantReturn = 0x1000;
inline constexpr Style Number = 0x2000;
}  // namespace edit_style

namespace list_style {
inline constexpr Style Notify = 0x0001;
inline constexpr Style Sort = 0x0002;
inline constexpr Style NoRedraw = 0x0004;
inline constexpr Style MultipleSelection = 0x0008;
inline constexpr Style OwnerDrawFixed = 0x0010;
inline constexpr Style OwnerDrawVariable = 0x0020;
inline constexpr Style HasStrings = 0x0040;
inline constexpr Style UseTabStops = 0x0080;
inline constexpr Style NoIntegralHeight = 0x0100;
inline constexpr Style WantKeyboardInput = 0x0400;
inline constexpr Style DisableNoScroll = 0x1000;
inline constexpr Style NoSelection = 0x4000;
}  // namespace list_style

namespace combo_style {
inline constexpr Style Simple = 0x0001;
inline constexpr Style DropDown = 0x0002;
inline constexpr Style DropDownList = 0x0003;
inline constexpr Style TypeMask = 0x0003;
inline constexpr Style OwnerDrawFixed = 0x0010;
inline constexpr Style OwnerDrawVariable = 0x0020;
inline constexpr Style AutoHScroll = 0x0040;
inline constexpr Style Sort = 0x0100;
inline constexpr Style HasStrings = 0x0200;
inline constexpr Style NoIntegralHeight = 0x0400;
inline constexpr Style DisableNoScroll = 0x0800;
inline constexpr Style Uppercase = 0x2000;
}  // namespace combo_style

namespace static_style {
inline constexpr Style Left = 0x0000;
inline constexpr Style Center = 0x0001;
inline constexpr Style Right = 0x0002;
inline constexpr Style Icon = 0x0003;
inline constexpr Style BlackRect = 0x0004;
inline constexpr Style GrayRect = 0x0005;
inline constexpr Style WhiteRect = 0x0006;
inline constexpr Style BlackFrame = 0x0007;
inline constexpr Style GrayFrame = 0x0008;
inline constexpr Style WhiteFrame = 0x0009;
inline constexpr Style Simple = 0x000B;
inline constexpr Style LeftNoWordWrap = 0x000C;
inline constexpr Style OwnerDraw = 0x000D;
inline constexpr Style Bitmap = 0x000E;
inline constexpr Style EtchedHorizontal = 0x0010;
inline constexpr Style EtchedVertical = 0x0011;
inline constexpr Style EtchedFrame = 0x0012;
inline constexpr Style TypeMask = 0x001F;
inline constexpr Style NoPrefix = 0x0080;   // '&' is shown, not an underline mark
inline constexpr Style Notify = 0x0100;     // clicks reach the parent; otherwise the mouse passes through
inline constexpr Style CenterImage = 0x0200; // text centred vertically
inline constexpr Style Sunken = 0x1000;
}  // namespace static_style

namespace scroll_style {
inline constexpr Style Horizontal = 0x0000;
inline constexpr Style Vertical = 0x0001;
}  // namespace scroll_style

namespace status_style {
inline constexpr Style SizeGrip = 0x0100;  // a grip in the bottom-right corner that resizes the top-level window
}  // namespace status_style

// Class styles (RegisterClass).
namespace class_style {
inline constexpr std::uint32_t VRedraw = 0x0001;
inline constexpr std::uint32_t HRedraw = 0x0002;   // repaint all when the size changes
inline constexpr std::uint32_t DoubleClicks = 0x0008;
inline constexpr std::uint32_t SaveBits = 0x0800;
inline constexpr std::uint32_t DropShadow = 0x00020000;
}  // namespace class_style

}  // namespace vt::platform

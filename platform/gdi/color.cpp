#include "platform/gdi/color.h"

#include <array>

namespace vt::platform {

namespace {

constexpr std::array<Color, static_cast<std::size_t>(SysColor::Count)> kSysColors = {
    0xF0F0F0,  // ButtonFace
    0xA0A0A0,  // ButtonShadow
    0xFFFFFF,  // ButtonHighlight
    0x696969,  // DarkShadow3D
    0xE3E3E3,  // Light3D
    0x000000,  // ButtonText
    0x3399FF,  // Highlight
    0xFFFFFF,  // HighlightText
    0xF0F0F0,  // Menu
    0x000000,  // MenuText
    0xFFFFFF,  // Window
    0x000000,  // WindowText
    0x646464,  // WindowFrame
    0x6D6D6D,  // GrayText
    0xFFFFE1,  // InfoBackground
    0x000000,  // InfoText
    0xC8C8C8,  // ScrollBar
    0xABABAB,  // AppWorkspace
    0x99B4D1,  // ActiveCaption
    0x000000,  // CaptionText
    0x000000,  // Desktop
};

}  // namespace

Color sysColor(SysColor which) { return sysColor(static_cast<int>(which)); }

Color sysColor(int index) {
    if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0x000000;
    return kSysColors[static_cast<std::size_t>(index)];
}

}  // namespace vt::platform

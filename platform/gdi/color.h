#pragma once
// Colours as the toolkit writes them: 0x00RRGGBB. Drawing ignores the top byte, so values that
// carry flags there (the toolkit's "menu colour" bit) still draw their RGB.
#include <cstdint>

namespace vt::platform {

using Color = std::uint32_t;

constexpr Color rgb(int red, int green, int blue) {
    return (static_cast<Color>(red & 0xFF) << 16) | (static_cast<Color>(green & 0xFF) << 8) |
           static_cast<Color>(blue & 0xFF);
}
constexpr int redOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int greenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr Color rgbOnly(Color c) { return c & 0x00FFFFFFu; }

// Answered by DeviceContext::pixel for a point outside the bitmap or the clip.
constexpr Color kInvalidColor = 0xFFFFFFFFu;

// The display's standard colours, classic 3-D look.
enum class SysColor {
    ButtonFace,       // face of buttons, dialogs, status bar            #F0F0F0
    ButtonShadow,     // inner shadow of raised edges                    #A0A0A0
    ButtonHighlight,  // outer highlight of raised edges                 #FFFFFF
    DarkShadow3D,     // outer shadow of raised edges                    #696969
    Light3D,          // inner highlight of raised edges                 #E3E3E3
    ButtonText,       //                                                 #000000
    Highlight,        // selected item background                        #3399FF
    HighlightText,    // selected item text                              #FFFFFF
    Menu,             //                                                 #F0F0F0
    MenuText,         //                                                 #000000
    Window,           // background of edits and list boxes              #FFFFFF
    WindowText,       //                                                 #000000
    WindowFrame,      // thin frames, e.g. around pop-up lists           #646464
    GrayText,         // disabled text                                   #6D6D6D
    InfoBackground,   // tooltips                                        #FFFFE1
    InfoText,         //                                                 #000000
    ScrollBar,        // scroll bar trough                               #C8C8C8
    AppWorkspace,     //                                                 #ABABAB
    ActiveCaption,    //                                                 #99B4D1
    CaptionText,      //                                                 #000000
    Desktop,          //                                                 #000000
    Count
};

// The colour of a standard display element; black for an index outside the table.
Color sysColor(SysColor which);
Color sysColor(int index);

}  // namespace vt::platform

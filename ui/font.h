#pragma once
// Toolkit font objects: a face, style bits and a size in points, turned into a system font
// sized for the display. A face that is not installed is replaced through the substitution
// table, and as a last resort by the default face.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base_object.h"
#include "platform/gdi/font.h"

namespace vt {

// The application context's default face, used for an empty name and for faces that are
// neither installed nor replaceable.
inline constexpr const char* kDefaultFace = "Times New Roman";
// The name that stands for the dialog font.
inline constexpr const char* kDialogFaceAlias = "_dialog";
inline constexpr const char* kDialogFace = "MS Sans Serif";

class Font : public BaseObject {
public:
    static constexpr int32_t kBold = 0x1;
    static constexpr int32_t kItalic = 0x2;
    static constexpr int32_t kUnderline = 0x4;
    static constexpr int32_t kStrikeOut = 0x800;
    static constexpr int kMaxFaceLength = 63;
    static constexpr double kDefaultPoints = 12.0;

    // Null face: the default face. A size of 0 points means 12. Longer names are cut to 63.
    explicit Font(const char* face = nullptr, int32_t style = 0, double points = 0, double scale = 1.0);
    ~Font() override;

    const char* faceName() const { return face_; }
    int32_t style() const { return style_; }
    // The size in effect: 12 for a requested 0.
    double points() const { return points_ > 0 ? points_ : kDefaultPoints; }
    double scale() const { return scale_; }
    void setScale(double scale);

    // The face the system font is made with, after the alias, the default and substitution.
    const std::string& usedFace();
    // -(pixels per inch x points x scale / 72), cut toward zero.
    int32_t systemHeight() const;
    int32_t weight() const { return (style_ & kBold) ? 700 : 400; }
    // The system font, made on first use; null only when no font file loads at all.
    const platform::FontRef& systemFont();

    // Measurements of the system font (0 without one).
    int32_t ascent();
    int32_t descent();
    int32_t height();
    int32_t textWidth(std::string_view text);

private:
    char face_[kMaxFaceLength + 1] = {};
    int32_t style_ = 0;
    double points_ = 0;
    double scale_ = 1.0;
    bool resolved_ = false;
    std::string usedFace_;
    platform::FontRef system_;
};

// The face a request names: "_dialog" is the dialog face, an empty name the default face.
std::string RequestedFace(std::string_view face);
// The replacement the substitution table gives for a face, or "" when no entry matches.
std::string SubstituteFace(std::string_view face);
// The face to use: the face itself when installed, else its substitute when that is
// installed, else the default face.
std::string ResolveFace(std::string_view face);
// Whether a face is installed (asked once per name and remembered).
bool IsFaceInstalled(std::string_view face);

}  // namespace vt

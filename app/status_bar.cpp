#include "app/status_bar.h"

#include <algorithm>
#include <climits>

namespace vt {
namespace {

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

StatusBar::StatusBar(const char* defaultText) : defaultText_(new TextString(defaultText ? defaultText : kDefaultText)) {}

StatusBar::~StatusBar() {
    Release(defaultText_);
    Release(message_);
    for (TextString*& text : partTexts_) Release(text);
}

void StatusBar::SetMessage(const char* text) {
    Release(message_);
    if (text) message_ = new TextString(text);
    RedrawPart(0);
}

void StatusBar::SetProgressRange(int32_t maximum) {
    maximum_ = std::max(maximum, 0);
    if (position_ > maximum_) position_ = maximum_;
    redrawProgress();
}

void StatusBar::SetProgress(int32_t value, bool relative) {
    if (relative) {
        position_ = clampToInt32(std::min<int64_t>(int64_t{position_} + value, maximum_));
    } else if (value == 0) {
        position_ = 0;
    } else if (value > position_) {
        position_ = std::min(value, maximum_);
    }
    position_ = std::max(position_, 0);
    redrawProgress();
}

void StatusBar::SetProgressMode(bool on) {
    if (on == progressMode_) return;
    progressMode_ = on;
    RedrawPart(0);
    if (!on) InvalidateAll();
}

int StatusBar::AddPart(int32_t width, const char* text) {
    if (partCount_ >= kMaxParts) return -1;
    const int index = partCount_++;
    partWidths_[index] = std::max(width, 0);
    LayoutParts();
    if (text) SetPartText(index, text);
    return index;
}

void StatusBar::SetPartText(int index, const char* text) {
    if (index < 1 || index >= partCount_) return;
    Release(partTexts_[index]);
    partTexts_[index] = new TextString(text ? text : "");
    RedrawPart(index);
}

bool StatusBar::HandleProgressCommand(int32_t command, intptr_t argument) {
    const int32_t value = clampToInt32(static_cast<int64_t>(argument));
    if (command >= kCommandBeginFirst && command <= kCommandBeginLast) {
        beginProgress();
    } else if (command >= kCommandRangeFirst && command <= kCommandRangeLast) {
        SetProgressRange(value);
    } else if (command == kCommandPosition) {
        SetProgress(value, false);
        PumpMessages(kPumpLimit);
    } else if (command >= kCommandEndFirst && command <= kCommandEndLast) {
        endProgress();
    } else {
        return false;
    }
    return true;
}

void StatusBar::beginProgress() {
    maximum_ = 0;
    position_ = 0;
    if (!IsBarVisible()) {
        ShowBar(true);
        shownForProgress_ = true;
    }
    if (progressMode_) {
        redrawProgress();
    } else {
        SetProgressMode(true);
    }
}

void StatusBar::endProgress() {
    position_ = maximum_;
    if (shownForProgress_) {
        ShowBar(false);
        shownForProgress_ = false;
    }
    SetProgressMode(false);
}

// Progress values show only in progress mode; in text mode part 0 does not change.
void StatusBar::redrawProgress() {
    if (progressMode_) RedrawPart(0);
}

int32_t StatusBar::partWidth(int index) const {
    return index >= 1 && index < partCount_ ? partWidths_[index] : 0;
}

const char* StatusBar::partText(int index) const {
    if (index < 1 || index >= partCount_ || !partTexts_[index]) return "";
    return partTexts_[index]->data();
}

const char* StatusBar::displayedText() const { return message_ ? message_->data() : defaultText_->data(); }

int32_t StatusBar::progressPercent() const {
    if (maximum_ <= 0) return -1;
    return static_cast<int32_t>(int64_t{position_} * 100 / maximum_);
}

bool StatusBar::appendPercentText(TextString& text) const {
    const int32_t percent = progressPercent();
    if (percent < 0) return false;
    text.AppendInt(percent);
    text.AppendChar('%');
    return true;
}

int32_t StatusBar::progressFillWidth(int32_t barWidth) const {
    if (maximum_ <= 0 || barWidth <= 0) return 0;
    return static_cast<int32_t>(int64_t{barWidth} * position_ / maximum_);
}

void StatusBar::partRightEdges(int32_t clientWidth, int32_t clientHeight, int32_t* edges) const {
    if (!edges) return;
    int64_t others = 0;
    for (int i = 1; i < partCount_; ++i) others += partWidths_[i];
    int64_t edge = std::max<int64_t>(int64_t{clientWidth} - clientHeight - others, kMinMessagePartWidth);
    edges[0] = clampToInt32(edge);
    for (int i = 1; i < partCount_; ++i) {
        edge += partWidths_[i];
        edges[i] = clampToInt32(edge);
    }
}

} // namespace vt

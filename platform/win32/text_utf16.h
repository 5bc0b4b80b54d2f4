#pragma once
// UTF-8 inside, UTF-16 at the Win32 API: the conversions every Windows twin needs.
#include <string>
#include <string_view>

namespace vt::platform::win32 {

// Invalid UTF-8 becomes U+FFFD, as the system's own conversion does.
std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

// The reason text of a Win32 error code, in English where the system has it.
std::string errorText(unsigned long code);

}  // namespace vt::platform::win32

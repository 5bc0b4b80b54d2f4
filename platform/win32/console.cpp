/*
 * Switches the output streams to binary, then swaps the caller's arguments for UTF-8 copies held
 * in static vectors.
 */
#include "platform/win32/console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/text_utf16.h"

namespace vt::platform::win32 {

void prepareConsole(int& argc, char**& argv) {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // On failure argc and argv keep the values the caller passed in.
    if (!wide) return;
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.clear();
    for (int i = 0; i < count; ++i) texts.push_back(toUtf8(wide[i]));
    ::LocalFree(wide);
    // Pointers are taken only once texts has stopped growing, as a reallocation would leave them
    // dangling.
    pointers.clear();
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

}  // namespace vt::platform::win32

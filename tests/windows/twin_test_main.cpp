// The test program's own start: run as "--write-arguments FILE ..." it writes the arguments it
// received, one a line, so the shell test can see what a started program is given.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/win32/console.h"

int main(int argc, char** argv) {
    vt::platform::win32::prepareConsole(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--write-arguments") == 0) {
        std::ofstream out(argv[2], std::ios::binary);
        for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

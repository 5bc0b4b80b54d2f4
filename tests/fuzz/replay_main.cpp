// Without libFuzzer: runs a fuzz target over every file of the folders given, so the seed
// corpora (and any input a fuzzing run found) are checked by every ordinary build's tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<vt::platform::FolderEntry> entries;
        if (!vt::platform::listFolder(argv[i], entries)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        for (const auto& entry : entries) {
            if (entry.isFolder) continue;
            std::string bytes;
            if (!vt::platform::readWholeFile(std::string(argv[i]) + "/" + entry.name, bytes)) return 1;
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    std::printf("%d inputs\n", inputs);
    return inputs > 0 ? 0 : 1;
}

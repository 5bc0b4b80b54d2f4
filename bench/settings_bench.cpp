// Opening the settings store on a settings file with many siblings: values side by side in
// the store's key, or subkeys side by side below it, each with one value. Every iteration
// reads and parses the file afresh, as a start does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/ref_ptr.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/registry_file.h"

namespace {

// The file's text: the store's key with count values ("w0" = "0", ...), or count subkeys
// ("k0\w" = "0", ...).
std::string settingsText(int count, bool subkeys) {
    vt::platform::RegistryTree tree = vt::platform::emptyRegistryTree();
    vt::platform::RegistryNode* key = &tree.roots[0];
    for (const char* part : {"Software", "KVR", "Veltrasco"}) {
        key->children.push_back(vt::platform::RegistryNode{part, {}, {}});
        key = &key->children.back();
    }
    key->values.emplace_back("__MinimumVersion", "1.00");
    for (int i = 0; i < count; ++i) {
        if (subkeys) {
            key->children.push_back(vt::platform::RegistryNode{"k" + std::to_string(i), {{"w", std::to_string(i)}}, {}});
        } else {
            key->values.emplace_back("w" + std::to_string(i), std::to_string(i));
        }
    }
    return vt::platform::formatRegistryText(tree);
}

void BM_OpenSettingsStore(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool subkeys = state.range(1) != 0;
    char pattern[] = "/tmp/veltrasco_bench_settings_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    const std::string folder = pattern;
    const std::string file = folder + "/registry";
    if (!vt::platform::writeFileAtomically(file, settingsText(count, subkeys))) std::abort();
    int32_t loaded = 0;
    for (auto _ : state) {
        // A new path forgets the parsed file, so each store reads it from disk.
        vt::platform::setRegistryFilePath(file);
        loaded = vt::MakeRef<vt::SettingsStore>(vt::kSettingsKeyPath, vt::kSettingsVersion)->valueCount();
        benchmark::DoNotOptimize(loaded);
    }
    vt::platform::setRegistryFilePath("");
    vt::platform::removeFile(file);
    vt::platform::removeFolder(folder);
    if (loaded != count + 1) state.SkipWithError("not every value was loaded");
    state.counters["values"] = loaded;
}
BENCHMARK(BM_OpenSettingsStore)
    ->ArgNames({"siblings", "subkeys"})
    ->ArgsProduct({{2000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

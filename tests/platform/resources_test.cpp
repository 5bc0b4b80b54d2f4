/*
 * Checks embedded resource tables from three sides: lookup by name and type, completeness against
 * the source tree, and byte equality with the files they came from. The program's own table is
 * held against the resources folder, while a second table built from a fixture folder brings in
 * awkward cases such as dotted names. Table contents are reduced to sets of TYPE/name strings, so
 * the order of entries does not matter. The source tree is read at run time through
 * VELTRASCO_SOURCE_DIR and must still be present when the tests run.
 */
#include "platform/resources.h"

#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace vt::platform {

// The table made from tests/platform/resource_fixture by the same build step as the program's.
ResourceTable fixtureResourceTable();

namespace {

std::string bytesOf(const ResourceEntry* entry) {
    return entry ? std::string(reinterpret_cast<const char*>(entry->data), entry->size) : std::string("<none>");
}

TEST(ResourcesTest, ProgramResourcesAreFoundWithoutRegardToCase) {
    const struct {
        const char* name;
        std::string_view type;
        const char* expected;
    } cases[] = {
        {"VERSION", kResourceData, "1.4"},
        {"version", "rcdata", "1.4"},
        {"Version", "RcData", "1.4"},
        {"VERSION", kResourceBitmap, "<none>"},
        {"VERSION.txt", kResourceData, "<none>"},
        {"VERSIO", kResourceData, "<none>"},
        {"", kResourceData, "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(bytesOf(findResource(c.name, c.type)), c.expected) << c.name << " " << c.type;
    const ResourceEntry* version = findResource("VERSION", kResourceData);
    ASSERT_NE(version, nullptr);
    // Reads one byte past size on purpose: the table must hold a zero there that size does not
    // count.
    EXPECT_EQ(version->data[version->size], 0);  // text resources read as C strings
}

TEST(ResourcesTest, EveryFileUnderResourcesIsInTheTable) {
    // Each file resources/<type>/<name>.<ext> of the source tree, and nothing else.
    std::set<std::string> onDisk;
    const std::filesystem::path root = std::filesystem::path(VELTRASCO_SOURCE_DIR) / "resources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto rel = std::filesystem::relative(entry.path(), root);
        const std::string leaf = entry.path().filename().string();
        // A file directly under the root has a relative path of one component, so its first
        // element is also its last and there is no type folder to name.
        if (rel.begin() == std::prev(rel.end()) || leaf[0] == '.' || leaf.back() == '~') continue;
        std::string type = rel.begin()->string();
        // The table spells types in upper case, so rcdata/VERSION.txt has to become
        // RCDATA/VERSION. The cast to unsigned char is needed because toupper is undefined for
        // negative values.
        for (char& ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        onDisk.insert(type + "/" + entry.path().stem().string());
    }
    std::set<std::string> inTable;
    const ResourceTable table = embeddedResourceTable();
    for (std::size_t i = 0; i < table.count; ++i)
        inTable.insert(std::string(table.entries[i].type) + "/" + table.entries[i].name);
    // Comparing whole sets catches both a file that was not embedded and an entry whose file is
    // gone.
    EXPECT_EQ(inTable, onDisk);
    // Two empty sets would also be equal; a known entry rules that out.
    EXPECT_TRUE(inTable.count("RCDATA/VERSION"));
}

TEST(ResourcesTest, BinaryFilesAreEmbeddedByteForByte) {
    const ResourceTable table = fixtureResourceTable();
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.count; ++i)
        names.insert(std::string(table.entries[i].type) + "/" + table.entries[i].name);
    // Hidden files, editor backups and files outside a type folder are left out; a name keeps
    // every dot but the last.
    EXPECT_EQ(names, (std::set<std::string>{"BITMAP/Mixed.Case.Name", "DIALOG/Small", "RCDATA/AllBytes",
                                             "RCDATA/Empty"}));
    const std::string fixture = std::string(VELTRASCO_SOURCE_DIR) + "/tests/platform/resource_fixture/";
    for (std::size_t i = 0; i < table.count; ++i) {
        const ResourceEntry& entry = table.entries[i];
        std::string folder = entry.type;
        for (char& ch : folder) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::filesystem::path file;
        // Entries carry no extension, so the source file is found by its stem, which drops only
        // the last dot and what follows.
        for (const auto& e : std::filesystem::directory_iterator(fixture + folder))
            if (e.path().stem() == entry.name && e.path().filename().string()[0] != '.') file = e.path();
        std::ifstream in(file, std::ios::binary);
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data), entry.size), expected) << entry.name;
        // For RCDATA/Empty this reads data[0], so even a resource of size zero needs one readable
        // byte behind its pointer.
        EXPECT_EQ(entry.data[entry.size], 0);
    }
}

}  // namespace
}  // namespace vt::platform

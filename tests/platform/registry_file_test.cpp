/*
 * Checks the text form of the registry tree: writing it, strict reading, and salvage of damaged
 * files. Trees are built by hand or from generated lines, turned into text and parsed back, then
 * compared node by node with sameNode. Strict parsing must accept a text whole or refuse it and
 * leave nothing in the tree, while salvage reports failure yet keeps the lines it could read. The
 * random tests use fixed seeds, so a failure repeats on the next run.
 */
#include "platform/registry_file.h"

#include <gtest/gtest.h>

#include <random>

namespace vt::platform {
namespace {

// Stricter than the registry's own name matching: letter case counts, and values and children must
// stand in the same order. So a parser that merged keys correctly but kept the wrong spelling or
// shuffled siblings would still fail.
bool sameNode(const RegistryNode& a, const RegistryNode& b) {
    // The size check has to come before the loop, which indexes both child lists with the same i.
    if (a.name != b.name || a.values != b.values || a.children.size() != b.children.size()) return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!sameNode(a.children[i], b.children[i])) return false;
    return true;
}

std::string allBytes() {
    std::string s;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

RegistryNode key(std::string name, std::vector<std::pair<std::string, std::string>> values,
                 std::vector<RegistryNode> children = {}) {
    return RegistryNode{std::move(name), std::move(values), std::move(children)};
}

// A tree with every awkward byte in names and data.
RegistryTree oddTree() {
    RegistryTree tree;
    tree.roots[0].name = "HKEY_CURRENT_USER";
    tree.roots[1].name = "HKEY_CLASSES_ROOT";
    // The empty name is the key's default value. A value named "=" must be escaped when written,
    // or the reader would split the line at the wrong place.
    tree.roots[0].values = {{"", "default at the root"}, {"=", "["}};
    // The strings holding a NUL are given an explicit length, since the plain literal constructor
    // would stop at the first NUL and the case would test nothing.
    tree.roots[0].children.push_back(key(
        "Software",
        {},
        {key("KVR", {}, {key("Veltrasco", {{"Databasefolder", "C:\\Data\\KVR\\Stock Data"},
                                          {"line\nbreak", "a\nb\r\nc"},
                                          {"[looks like a key]", "]"},
                                          {"#comment?", "# end"},
                                          {"x=y", "a=b=c"},
                                          {"per%cent", "100%41"},
                                          {" blanks ", "  "},
                                          {std::string("nul\0in", 6), std::string("\0", 1)},
                                          {"empty", ""},
                                          {"long", std::string(5000, 'L') + "\xe9\xff"},
                                          {"bytes", allBytes()}})})}));
    // Brackets, a percent sign, an equals sign and a trailing blank now sit in a key name rather
    // than a value. The empty child has neither values nor children, so it survives only if the
    // writer gives such keys a line of their own.
    tree.roots[0].children.push_back(key("[odd] key % = \xc3\xa9 ", {{"a", "b"}}, {key("empty child", {})}));
    tree.roots[1].children.push_back(key(".pdf", {{"", "AcroExch.Document"}}));
    return tree;
}

TEST(RegistryFileTest, OddTextsRoundTripExactly) {
    const RegistryTree tree = oddTree();
    const std::string text = formatRegistryText(tree);
    for (char c : text) {
        // Without the cast, a high byte such as 0xe9 could be a negative char and be reported as
        // -23 instead of 233.
        const unsigned char u = static_cast<unsigned char>(c);
        ASSERT_TRUE(u == '\n' || (u >= 0x20 && u < 0x7f)) << "unescaped byte " << int(u);
    }
    RegistryTree back;
    ASSERT_TRUE(parseRegistryText(text, back)) << text;
    for (int r = 0; r < 2; ++r) EXPECT_TRUE(sameNode(tree.roots[r], back.roots[r])) << r;
    // Writing the parsed tree again must give identical text, so loading and saving without
    // changes leaves the file as it was.
    EXPECT_EQ(formatRegistryText(back), text);
}

TEST(RegistryFileTest, EmptyTreeIsAWholeFile) {
    RegistryTree tree;
    const std::string text = formatRegistryText(tree);
    EXPECT_EQ(text, "# Veltrasco registry 1\n# end\n");
    EXPECT_TRUE(parseRegistryText(text, tree));
}

TEST(RegistryFileTest, RejectsDamagedText) {
    const std::string head = "# Veltrasco registry 1\n";
    const std::string tail = "# end\n";
    // The undamaged counterpart of the cases below. It is parsed at the end to show that they fail
    // because of their damage and not because of the shared header, key or trailer.
    const std::string good = head + "[HKEY_CURRENT_USER\\A]\nv=1\n" + tail;
    std::string tooDeep = "[HKEY_CURRENT_USER";
    // The loop runs kMaxRegistryDepth + 1 times, which puts the last key one level below the
    // deepest allowed.
    for (std::size_t i = 0; i <= kMaxRegistryDepth; ++i) tooDeep += "\\k";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no header", "[HKEY_CURRENT_USER\\A]\nv=1\n" + tail},
        {"other version", "# Veltrasco registry 2\n" + tail},
        {"no trailer", head + "[HKEY_CURRENT_USER\\A]\nv=1\n"},
        {"no final line break", good.substr(0, good.size() - 1)},
        {"value before any key", head + "v=1\n" + tail},
        {"value without =", head + "[HKEY_CURRENT_USER]\nv\n" + tail},
        {"bad escape", head + "[HKEY_CURRENT_USER]\nv=%G1\n" + tail},
        {"short escape", head + "[HKEY_CURRENT_USER]\nv=%4\n" + tail},
        {"escape at the end", head + "[HKEY_CURRENT_USER]\nv=%\n" + tail},
        {"raw control byte", head + "[HKEY_CURRENT_USER]\nv=a\tb\n" + tail},
        {"unknown root", head + "[HKEY_LOCAL_MACHINE\\A]\n" + tail},
        {"empty key name", head + "[HKEY_CURRENT_USER\\A\\\\B]\n" + tail},
        {"trailing separator", head + "[HKEY_CURRENT_USER\\A\\]\n" + tail},
        {"unclosed key line", head + "[HKEY_CURRENT_USER\\A\n" + tail},
        {"bare bracket", head + "[\n" + tail},
        {"binary junk", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)},
        {"too deep", head + tooDeep + "]\n" + tail},
    };
    for (const auto& c : cases) {
        RegistryTree tree;
        EXPECT_FALSE(parseRegistryText(c.text, tree)) << c.what;
        // Some cases, such as the missing trailer, hold a valid key and value before the fault is
        // met. Those must not show up in the tree after a refusal.
        EXPECT_TRUE(tree.roots[0].children.empty() && tree.roots[0].values.empty()) << c.what;
        EXPECT_EQ(tree.roots[0].name, "HKEY_CURRENT_USER");
    }
    RegistryTree tree;
    EXPECT_TRUE(parseRegistryText(good, tree));
}

// The value v of HKEY_CURRENT_USER\A; "<none>" when absent.
std::string valueOfA(const RegistryTree& tree, const std::string& name = "v") {
    const RegistryNode* a = findRegistryChild(tree.roots[0], "A");
    if (!a) return "<none>";
    for (const auto& [n, data] : a->values)
        if (n == name) return data;
    return "<none>";
}

// Input may be looser than what the writer produces: the CR before a line feed is dropped, so the
// value is "1" and not "1\r", and high bytes may stand unescaped.
TEST(RegistryFileTest, HandEditedTextReadsAsWritten) {
    const struct {
        const char* what;
        std::string text;
        std::string value;
    } cases[] = {
        {"CR LF line ends", "# Veltrasco registry 1\r\n[HKEY_CURRENT_USER\\A]\r\nv=1\r\n# end\r\n", "1"},
        {"a raw high byte", "# Veltrasco registry 1\n[HKEY_CURRENT_USER\\A]\nv=\xff\n# end\n", "\xff"},
        {"typed UTF-8", "# Veltrasco registry 1\n[HKEY_CURRENT_USER\\A]\nv=http://caf\xc3\xa9/\n# end\n",
         "http://caf\xc3\xa9/"},
    };
    for (const auto& c : cases) {
        RegistryTree tree;
        ASSERT_TRUE(parseRegistryText(c.text, tree)) << c.what;
        EXPECT_EQ(valueOfA(tree), c.value) << c.what;
        // Written back, the bytes survive in the escaped form.
        RegistryTree back;
        ASSERT_TRUE(parseRegistryText(formatRegistryText(tree), back)) << c.what;
        EXPECT_EQ(valueOfA(back), c.value) << c.what;
    }
}

TEST(RegistryFileTest, SalvageSkipsOnlyTheLinesItCannotRead) {
    const std::string head = "# Veltrasco registry 1\n[HKEY_CURRENT_USER\\A]\nkeep=1\n";
    const std::string tail = "after=2\n# end\n";
    const struct {
        const char* what;
        std::string text;
        bool afterKept;
    } cases[] = {
        {"a NUL", head + std::string("v=a\0b\n", 6) + tail, true},
        {"a bad escape", head + "v=%G1\n" + tail, true},
        {"an escape cut short", head + "v=%4\n" + tail, true},
        {"a tab", head + "v=a\tb\n" + tail, true},
        {"no equals sign", head + "v\n" + tail, true},
        {"no trailer", head + "v=%ZZ\nafter=2\n", true},
        {"a cut last line", head + "after=2\nv=http://examp", true},
        {"no header", "[HKEY_CURRENT_USER\\A]\nkeep=1\nv=%\n" + tail, true},
        // Values under a key line that cannot be read belong to no key we know.
        {"a bad key line", head + "[HKEY_CURRENT_USER\\A\\\\B]\nv=1\n" + tail, false},
    };
    for (const auto& c : cases) {
        RegistryTree tree;
        EXPECT_FALSE(salvageRegistryText(c.text, tree)) << c.what;
        EXPECT_EQ(valueOfA(tree, "keep"), "1") << c.what;
        // For the bad key line this also shows that v=1 was not credited to A, the last key that
        // could be read.
        EXPECT_EQ(valueOfA(tree), "<none>") << c.what;
        EXPECT_EQ(valueOfA(tree, "after"), c.afterKept ? "2" : "<none>") << c.what;
        const RegistryNode* a = findRegistryChild(tree.roots[0], "A");
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_TRUE(a->children.empty()) << c.what << ": a bad key line left a key behind";
        // The strict parser must refuse the same text, so salvage never reports damage in a file
        // that would have loaded normally.
        RegistryTree strict;
        EXPECT_FALSE(parseRegistryText(c.text, strict)) << c.what;
    }
}

TEST(RegistryFileTest, EveryCutOfAFileIsDamaged) {
    const std::string text = formatRegistryText(oddTree());
    // Stops one short of the full size, so the longest cut lacks just the final line break.
    for (std::size_t length = 0; length < text.size(); ++length) {
        RegistryTree tree;
        ASSERT_FALSE(parseRegistryText(std::string_view(text).substr(0, length), tree)) << length;
    }
}

TEST(RegistryFileTest, FlippedBytesNeverBreakTheParser) {
    const std::string text = formatRegistryText(oddTree());
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        // Starts from the intact text in each round, so damage does not pile up beyond three
        // flips.
        std::string damaged = text;
        for (int flips = 0; flips < 3; ++flips)
            damaged[random() % damaged.size()] ^= static_cast<char>(1u << (random() % 8));
        RegistryTree tree;
        // Either answer is fine. Turning an "a" into a "c" inside some data is a single flipped
        // bit and leaves a well-formed file.
        if (parseRegistryText(damaged, tree)) {
            // Whatever was accepted must write out and read back the same.
            RegistryTree again;
            ASSERT_TRUE(parseRegistryText(formatRegistryText(tree), again));
        }
    }
}

TEST(RegistryFileTest, KeyLinesMeetWithoutRegardToCase) {
    // The three spellings of Software name one key. The last key line returns to it after Sub, and
    // NAME replaces the data of Name without adding a second value.
    const std::string text =
        "# Veltrasco registry 1\n"
        "[HKEY_CURRENT_USER\\Software]\n"
        "Name=first\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Sub]\n"
        "[HKEY_CURRENT_USER\\software]\n"
        "NAME=second\n"
        "# a note\n"
        "\n"
        "# end\n";
    RegistryTree tree;
    ASSERT_TRUE(parseRegistryText(text, tree));
    ASSERT_EQ(tree.roots[0].children.size(), 1u);
    const RegistryNode& software = tree.roots[0].children[0];
    EXPECT_EQ(software.name, "Software");
    ASSERT_EQ(software.values.size(), 1u);
    EXPECT_EQ(software.values[0].first, "Name");
    EXPECT_EQ(software.values[0].second, "second");
    ASSERT_EQ(software.children.size(), 1u);
    EXPECT_EQ(software.children[0].name, "Sub");
    EXPECT_TRUE(registryNamesEqual("Software\\KVR", "SOFTWARE\\kvr"));
    EXPECT_FALSE(registryNamesEqual("\xe9", "\xc9"));  // only ASCII letters fold
}

// Keys and values named again, in any letter case, meet the first spelling and take the last
// data, however many siblings they have: generated files against a tree built line by line
// with obtainRegistryChild and setRegistryValue.
TEST(RegistryFileTest, NamesMeetTheirFirstSpellingAmongManySiblings) {
    // Eleven spellings but six names: a, b, ab and k7 fold together, while the two high bytes stay
    // apart. With so few, repeats are frequent.
    const char* const names[] = {"a", "A", "b", "B", "ab", "aB", "Ab", "\xe9", "\xc9", "k7", "K7"};
    std::mt19937 random(4012027);
    auto pick = [&] { return std::string(names[random() % std::size(names)]); };
    for (int file = 0; file < 50; ++file) {
        RegistryTree expected = emptyRegistryTree();
        std::string text = "# Veltrasco registry 1\n";
        // Points into expected, whose child lists may move as they grow. It stays valid because
        // each key line starts again from the root, and adding a child changes only the list below
        // the node it points to.
        RegistryNode* current = nullptr;
        for (int line = 0; line < 400; ++line) {
            // The first line has to be a key line, as a value before any key is refused. After
            // that about one line in four opens a key, one to three levels deep.
            if (!current || random() % 4 == 0) {
                const int root = static_cast<int>(random() % 2);
                current = &expected.roots[root];
                text += std::string("[") + (root ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER");
                for (int depth = 1 + static_cast<int>(random() % 3); depth > 0; --depth) {
                    const std::string name = pick();
                    bool added = false;
                    current = &obtainRegistryChild(*current, name, added);
                    text += "\\" + name;
                }
                text += "]\n";
            } else {
                const std::string name = pick();
                // The line number is unique within the file, so data kept from an earlier line
                // instead of the last one is noticed.
                const std::string data = std::to_string(line);
                setRegistryValue(*current, name, data);
                text += name + "=" + data + "\n";
            }
        }
        text += "# end\n";
        RegistryTree parsed;
        ASSERT_TRUE(parseRegistryText(text, parsed));
        for (int r = 0; r < 2; ++r) EXPECT_TRUE(sameNode(parsed.roots[r], expected.roots[r])) << text;
    }
}

}  // namespace
}  // namespace vt::platform

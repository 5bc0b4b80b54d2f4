/*
 * Checks how a FileLocation splits a text into path, leaf name, scheme and host, and what can then
 * be done with the result. Parsing happens on construction, and the later calls for comparing,
 * writing, opening streams and making folders work from those normalised parts. Objects returned
 * as raw pointers, such as readers, writers and native paths, belong to the caller and are adopted
 * at once. Tests that touch the disk work in a scratch folder of their own, and the resource tests
 * read from memory instead.
 */
#include "core/ref_ptr.h"
#include "io/file_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "io/input_stream.h"
#include "io/output_stream.h"
#include "platform/files.h"
#include "tests/io/io_test_support.h"

namespace vt {
namespace {

using iotest::ScratchFolder;
using iotest::text;

// One input text with the parts expected from it. A part that is absent is written "<null>", which
// keeps it apart from one that is present but empty.
struct ParseCase {
    const char* input;
    const char* path;
    const char* leaf;
    const char* host;       // "<null>" when absent
    const char* scheme;
    const char* userAgent;
};

// The suite has no state of its own; each ParseCase below becomes a separately reported test.
class FileLocationParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FileLocationParse, SplitsAndNormalises) {
    const ParseCase& c = GetParam();
    RefPtr<FileLocation> location = AdoptRef(new FileLocation(c.input));
    EXPECT_EQ(location->Kind(), kKindFileLocation);
    EXPECT_EQ(text(&location->path()), c.path);
    EXPECT_STREQ(location->leafName(), c.leaf);
    EXPECT_EQ(text(location->host()), c.host);
    EXPECT_EQ(text(location->scheme()), c.scheme);
    EXPECT_EQ(text(location->userAgent()), c.userAgent);
}

// A drive may be written "C|" and comes out as "C:", and the slashes before a drive in a file
// address are dropped. The scheme keeps its letter case. An http path loses its leading slash, and
// with no path at all the leaf is the host and port. A slash in first place does not split off a
// leaf, so "/History.bin" stays whole. Tabs before a name are skipped in the leaf but kept in the
// path. "://" with nothing before it is not taken as a scheme.
INSTANTIATE_TEST_SUITE_P(
    Texts, FileLocationParse,
    ::testing::Values(
        ParseCase{"C:\\Data\\History.bin", "C:/Data/History.bin", "History.bin", "<null>", "<null>", "<null>"},
        ParseCase{"C|\\Data\\x.txt", "C:/Data/x.txt", "x.txt", "<null>", "<null>", "<null>"},
        ParseCase{"file:///C:/Data/History.bin", "C:/Data/History.bin", "History.bin", "<null>", "file", "<null>"},
        // A path of this system is rooted: one slash stays.
        ParseCase{"FILE:///home/ann/data.csv", "/home/ann/data.csv", "data.csv", "<null>", "FILE", "<null>"},
        ParseCase{"http://data.example.com/Tarnwell/Info.txt", "Tarnwell/Info.txt", "Info.txt",
                  "data.example.com", "http", "Tessira/1.0"},
        ParseCase{"http://127.0.0.1:8080", "", "127.0.0.1:8080", "127.0.0.1:8080", "http", "Tessira/1.0"},
        ParseCase{"History.bin", "History.bin", "History.bin", "<null>", "<null>", "<null>"},
        ParseCase{"/History.bin", "/History.bin", "/History.bin", "<null>", "<null>", "<null>"},
        ParseCase{"KVR/Stock Data/", "KVR/Stock Data/", "", "<null>", "<null>", "<null>"},
        ParseCase{"dir/\t\tname", "dir/\t\tname", "name", "<null>", "<null>", "<null>"},
        ParseCase{"://not-a-url", "://not-a-url", "not-a-url", "<null>", "<null>", "<null>"},
        ParseCase{"", "", "", "<null>", "<null>", "<null>"}));

// The limit applies to the leaf alone, with or without a folder in front. The path length checked
// below is 4 for "dir/" plus 200 for the name.
TEST(FileLocationTest, LeafIsCutTo127Characters) {
    const std::string longName(200, 'n');
    RefPtr<FileLocation> location = AdoptRef(new FileLocation(("dir/" + longName).c_str()));
    EXPECT_EQ(std::string(location->leafName()), longName.substr(0, 127));
    EXPECT_EQ(location->path().length(), 204);  // the path itself is kept whole
    RefPtr<FileLocation> bare = AdoptRef(new FileLocation(longName.c_str()));
    EXPECT_EQ(std::string(bare->leafName()), longName.substr(0, 127));
}

TEST(FileLocationTest, NativePathAddsTheHostOnlyWhenAsked) {
    RefPtr<FileLocation> web = AdoptRef(new FileLocation("http://h.example/a/b.txt"));
    // The second argument decides whether scheme and host are put in front of the path. A location
    // without a host has nothing to add, so the drive path further down comes back unchanged even
    // when it is asked for.
    RefPtr<TextString> plain = AdoptRef(web->nativePath(true, false));
    RefPtr<TextString> full = AdoptRef(web->nativePath(false, true));
    EXPECT_EQ(text(plain.get()), "a/b.txt");
    EXPECT_EQ(text(full.get()), "http://h.example/a/b.txt");

    RefPtr<FileLocation> file = AdoptRef(new FileLocation("C:\\Data\\History.bin"));
    RefPtr<TextString> native = AdoptRef(file->nativePath(true, true));
    EXPECT_EQ(text(native.get()), "C:/Data/History.bin");
}

TEST(FileLocationTest, EqualityIgnoresCaseAndSeparatorsButNotHosts) {
    RefPtr<FileLocation> a = AdoptRef(new FileLocation("C:\\Data\\History.bin"));
    RefPtr<FileLocation> b = AdoptRef(new FileLocation("c:/data/HISTORY.BIN"));
    RefPtr<FileLocation> other = AdoptRef(new FileLocation("C:/Data/History.bak"));
    // Both web locations have the same path, so the host is the one thing that can tell them
    // apart.
    RefPtr<FileLocation> web1 = AdoptRef(new FileLocation("http://one.example/x"));
    RefPtr<FileLocation> web2 = AdoptRef(new FileLocation("http://two.example/x"));
    // Carries the same text as the first location but is another kind of object, so IsEqual has to
    // look at the kind before it compares text. A null argument is simply unequal.
    RefPtr<TextString> notALocation = AdoptRef(new TextString("C:/Data/History.bin"));
    EXPECT_TRUE(a->IsEqual(b.get()));
    EXPECT_TRUE(b->IsEqual(a.get()));
    EXPECT_FALSE(a->IsEqual(other.get()));
    EXPECT_FALSE(web1->IsEqual(web2.get()));
    EXPECT_FALSE(a->IsEqual(notALocation.get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST(FileLocationTest, UserAgentCanBeReplaced) {
    RefPtr<FileLocation> web = AdoptRef(new FileLocation("http://h.example/x"));
    // An http location starts out with a default agent text, so this replaces a value instead of
    // setting the first one.
    web->setUserAgent("Probe/2.0");
    EXPECT_EQ(text(web->userAgent()), "Probe/2.0");
}

// Folder names here are relative to the scratch folder. The result is expected from both calls of
// createFolders, the one that makes the folders and the one that finds them there.
struct FolderCase {
    const char* relative;
    std::vector<const char*> folders;     // must exist afterwards
    std::vector<const char*> notFolders;  // must not exist as folders
    bool result;
};

TEST(FileLocationTest, CreateFoldersMakesEveryFolderOfThePath) {
    // What follows the last slash counts as a file name, so "d/e/file.txt" makes d and d/e and
    // leaves the file alone. The doubled slash in "f//g/" is an empty part that is passed over
    // without failing.
    const FolderCase cases[] = {
        {"a/b/c/", {"a", "a/b", "a/b/c"}, {}, true},
        {"d/e/file.txt", {"d", "d/e"}, {"d/e/file.txt"}, true},
        {"f//g/", {"f", "f/g"}, {}, true},
    };
    for (const FolderCase& c : cases) {
        ScratchFolder dir;
        // Putting the scratch path in front makes the location absolute; relative paths have their
        // own test further down.
        RefPtr<FileLocation> location = AdoptRef(new FileLocation((dir.path() + "/" + c.relative).c_str()));
        EXPECT_EQ(location->createFolders(), c.result) << c.relative;
        for (const char* f : c.folders) EXPECT_TRUE(platform::folderExists(dir / f)) << c.relative << ": " << f;
        for (const char* f : c.notFolders) EXPECT_FALSE(platform::folderExists(dir / f)) << c.relative << ": " << f;
        // Folders that exist already are no failure.
        EXPECT_EQ(location->createFolders(), c.result) << c.relative;
    }
}

// Makes the folder the working folder for a scope; relative paths then resolve into it.
class ScopedWorkingFolder {
public:
    // The old folder is saved in the initialiser list, which runs before the body changes it. If
    // the new folder cannot be entered, current_path throws and the test fails there.
    explicit ScopedWorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() {
        // The overload with an error code does not throw on a failed change. An exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    // A copy would restore the saved folder a second time, possibly in the middle of another
    // scope.
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path saved_;
};

TEST(FileLocationTest, CreateFoldersOnARelativePathMakesItsFirstFolderToo) {
    // Only "/" or a drive is a starting point; the first folder of a relative path is not.
    const FolderCase cases[] = {
        {"KVR/Stock Data/", {"KVR", "KVR/Stock Data"}, {}, true},
        {"KVR\\Stock Data\\", {"KVR", "KVR/Stock Data"}, {}, true},
        {"KVR/Stock Data/History.bin", {"KVR", "KVR/Stock Data"}, {"KVR/Stock Data/History.bin"}, true},
        {"KVR/", {"KVR"}, {}, true},
        {"./KVR/Stock Data/", {"KVR", "KVR/Stock Data"}, {}, true},
        {"KVR", {}, {"KVR"}, false},
    };
    for (const FolderCase& c : cases) {
        ScratchFolder dir;
        // Declared after dir, so it is destroyed first: the process leaves the scratch folder
        // before the object that owns the folder goes away.
        ScopedWorkingFolder inside(dir.path());
        // "KVR" without a slash is a bare file name, so no folder is made and the result is false;
        // "KVR/" makes one and gives true. Backslashes and a leading "./" lead to the same folders
        // as the plain form.
        RefPtr<FileLocation> location = AdoptRef(new FileLocation(c.relative));
        EXPECT_EQ(location->createFolders(), c.result) << c.relative;
        for (const char* f : c.folders) EXPECT_TRUE(platform::folderExists(dir / f)) << c.relative << ": " << f;
        for (const char* f : c.notFolders) EXPECT_FALSE(platform::folderExists(dir / f)) << c.relative << ": " << f;
        EXPECT_EQ(location->createFolders(), c.result) << c.relative;
    }
}

// The result tells whether the last folder exists in the end. A step that fails on the way does
// not stop the work, but here it makes the last folder impossible.
TEST(FileLocationTest, CreateFoldersReportsTheLastFolderAndIgnoresEarlierFailures) {
    ScratchFolder dir;
    // A plain file holds the name that the path needs as a folder, so nothing can be made beneath
    // it.
    dir.write("blocker", "a file where a folder should go");
    RefPtr<FileLocation> blocked = AdoptRef(new FileLocation((dir.path() + "/blocker/sub/").c_str()));
    EXPECT_FALSE(blocked->createFolders());
    // With no slash there is no folder part to make, and that also counts as false.
    RefPtr<FileLocation> noSlash = AdoptRef(new FileLocation("plainname"));
    EXPECT_FALSE(noSlash->createFolders());
}

TEST(FileLocationTest, MissingFileGivesAReaderWithError770) {
    ScratchFolder dir;
    RefPtr<FileLocation> location = AdoptRef(new FileLocation((dir.path() + "/missing.bin").c_str()));
    // openReader gives a usable object even when the file is absent, so callers must look at
    // error() and not test for null. The argument is remembered by the location as its reader
    // mode.
    RefPtr<InputStream> reader = AdoptRef(location->openReader(1));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->error(), kStreamCannotOpen);
    EXPECT_EQ(reader->size(), 0);
    EXPECT_EQ(reader->location(), location.get());
    EXPECT_EQ(location->readerMode(), 1);
    char byte;
    // Starts at -1 to prove that read sets the count to 0 even when it fails.
    int32_t got = -1;
    EXPECT_EQ(reader->read(&byte, 1, &got), kStreamPastEnd);
    EXPECT_EQ(got, 0);
}

TEST(FileLocationTest, WriterIsRefusedWhereTheFileCannotBeCreated) {
    ScratchFolder dir;
    RefPtr<FileLocation> location = AdoptRef(new FileLocation((dir.path() + "/no/such/folder/out.csv").c_str()));
    // Unlike openReader, openWriter gives null on failure, so here the pointer itself must be
    // tested. It also does not make the absent folders of the path.
    EXPECT_EQ(AdoptRef(location->openWriter(true, false)), nullptr);
}

TEST(FileLocationTest, ResourceLocationIsReadFromMemory) {
    // Name and type are given in lower case here and with capitals in the seek test of the input
    // stream, and both find the content, so the lookup ignores case. The path keeps the spelling
    // it was given.
    RefPtr<FileLocation> location = AdoptRef(FileLocation::fromResource("greeting", "rcdata"));
    ASSERT_TRUE(location->hasContent());
    EXPECT_EQ(text(&location->path()), "greeting");
    EXPECT_STREQ(location->leafName(), "greeting");
    RefPtr<InputStream> reader = AdoptRef(location->openReader(0));
    EXPECT_EQ(reader->error(), 0);
    EXPECT_TRUE(reader->fromMemory());
    EXPECT_FALSE(reader->hasFile());
    const std::string expected = iotest::kGreetingText;
    ASSERT_EQ(reader->size(), static_cast<int32_t>(expected.size()));
    std::string bytes(expected.size(), '\0');
    int32_t got = 0;
    // Asks for exactly the size of the resource, so the read succeeds in full and leaves hasMore()
    // false.
    EXPECT_EQ(reader->read(bytes.data(), static_cast<int32_t>(bytes.size()), &got), 0);
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(reader->hasMore());
}

TEST(FileLocationTest, MissingOrEmptyResources) {
    // A failed lookup still gives a location with its path set; the failure shows in hasContent()
    // and later in the error of the reader.
    RefPtr<FileLocation> missing = AdoptRef(FileLocation::fromResource("NoSuchThing", "RCDATA"));
    EXPECT_FALSE(missing->hasContent());
    EXPECT_EQ(text(&missing->path()), "NoSuchThing");
    RefPtr<InputStream> reader = AdoptRef(missing->openReader(0));
    EXPECT_EQ(reader->error(), kStreamCannotOpen);

    RefPtr<FileLocation> unnamed = AdoptRef(FileLocation::fromResource(nullptr, "RCDATA"));
    EXPECT_EQ(text(&unnamed->path()), "");

    // A resource of zero bytes is a different case from an absent one: it has content and its
    // reader opens without error. atEnd() is checked after readByte because it takes an attempt to
    // read past the data to set it.
    RefPtr<FileLocation> empty = AdoptRef(FileLocation::fromResource("Nothing", "RCDATA"));
    ASSERT_TRUE(empty->hasContent());
    RefPtr<InputStream> emptyReader = AdoptRef(empty->openReader(0));
    EXPECT_EQ(emptyReader->error(), 0);
    EXPECT_EQ(emptyReader->size(), 0);
    EXPECT_EQ(emptyReader->readByte(), 0);
    EXPECT_TRUE(emptyReader->atEnd());
}

// Collects what Write sends.
class ByteCollector : public ByteSink {
public:
    // Integers are collected as their raw bytes in memory order. The expected text is built the
    // same way, so the comparison does not depend on the byte order of the machine.
    int16_t putInt16(int16_t v) override { return putBytes(&v, 2); }
    int16_t putInt32(int32_t v) override { return putBytes(&v, 4); }
    int16_t putBytes(const void* b, int32_t n) override {
        bytes.append(static_cast<const char*>(b), static_cast<size_t>(n));
        // 0 means success to the caller, and Write passes it on as its own result.
        return 0;
    }
    std::string bytes;
};

TEST(FileLocationTest, WritesItsFullTextLikeAString) {
    RefPtr<FileLocation> location = AdoptRef(new FileLocation("http://h.example/a\\b"));
    ByteCollector out;
    EXPECT_EQ(location->Write(out), 0);
    const std::string full = "http://h.example/a/b";
    const int32_t n = static_cast<int32_t>(full.size());
    // The output is a four-byte length followed by the characters, with no closing zero. The full
    // text has 20 characters, so 24 bytes are expected, with the backslash already turned into a
    // slash.
    EXPECT_EQ(out.bytes, std::string(reinterpret_cast<const char*>(&n), 4) + full);
}

}  // namespace
}  // namespace vt

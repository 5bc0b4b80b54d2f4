/*
 * Tests how a file or address is opened with the program registered for its type. The opener looks
 * up the type's class and that class's open command, ProgramPathOf cuts the program path out of
 * the command, argumentVector puts the target behind it, and Open starts the result. When no path
 * is found the argument vector is empty and Open turns to the desktop's opener. The association
 * tests write their registry entries first and make the opener afterwards.
 */
#include "app/shell_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/app/app_sandbox.h"

namespace vt {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;

// The path comes back in lower case, without its opening quote and without the arguments. It ends
// right after ".exe" if the command has one, so blanks inside a quoted path survive; an unclosed
// quote runs to the end of the text.
TEST(ShellOpenerTest, TheProgramPathComesFromTheRegisteredCommandLine) {
    const struct {
        const char* command;
        const char* path;
    } cases[] = {
        {"\"C:\\Program Files\\Adobe\\Reader 8.0\\Reader\\AcroRd32.exe\" /s /o /h \"%1\"",
         "c:\\program files\\adobe\\reader 8.0\\reader\\acrord32.exe"},
        {"\"C:\\PROGRA~1\\MOZILL~1\\FIREFOX.EXE\" -requestPending -osint -url \"%1\"",
         "c:\\progra~1\\mozill~1\\firefox.exe"},
        {"C:\\WINDOWS\\NOTEPAD.EXE %1", "c:\\windows\\notepad.exe"},
        // Only the first ".exe" counts.
        {"C:\\A.EXE\\B.EXE \"%1\"", "c:\\a.exe"},
        // Programs without ".exe" end at their closing quote or first blank.
        {"\"/usr/bin/Evince Viewer\" \"%1\"", "/usr/bin/evince viewer"},
        {"/usr/bin/firefox --new-window %1", "/usr/bin/firefox"},
        {"\"/opt/unclosed quote", "/opt/unclosed quote"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellOpener::ProgramPathOf(c.command), c.path) << c.command;
}

class ShellOpenerAssociationTest : public apptest::AppSandbox {
protected:
    // Writes both halves of an association: the type names a class, and the class holds the
    // command. For ".htm" with class "htmlfile" the command goes under
    // "htmlfile\shell\open\command".
    void associate(const char* type, const char* className, const char* command) {
        RegistryKey key;
        ASSERT_EQ(RegistryKey::create(RegistryRoot::ClassesRoot, type, key), RegistryStatus::Ok);
        ASSERT_EQ(key.setValue("", className), RegistryStatus::Ok);
        // Reuses the key object, so the class name has to be set before this call and the command
        // after it.
        ASSERT_EQ(RegistryKey::create(RegistryRoot::ClassesRoot, std::string(className) + "\\shell\\open\\command", key),
                  RegistryStatus::Ok);
        ASSERT_EQ(key.setValue("", command), RegistryStatus::Ok);
    }
};

TEST_F(ShellOpenerAssociationTest, AnAssociationStartsItsProgramWithTheTargetAsOneArgument) {
    associate(".pdf", "AcroExch.Document", "\"C:\\PROGRAM FILES\\ADOBE\\ACROBAT.EXE\" /s /o \"%1\"");
    RefPtr<ShellOpener> opener = AdoptRef(new ShellOpener(".pdf"));
    EXPECT_STREQ(opener->programPath().data(), "c:\\program files\\adobe\\acrobat.exe");
    // A target with blanks, quotes and shell characters stays one argument.
    const char* target = "/data/My \"Guide\"; rm -rf ~.pdf";
    // Just the program path is taken from the registered command; its switches and the "%1" are
    // dropped.
    EXPECT_EQ(opener->argumentVector(target, nullptr),
              (std::vector<std::string>{"c:\\program files\\adobe\\acrobat.exe", target}));
    // Extra parameters are added as one element, not split at the blank.
    EXPECT_EQ(opener->argumentVector(target, "-page 2"),
              (std::vector<std::string>{"c:\\program files\\adobe\\acrobat.exe", target, "-page 2"}));
    // Mail addresses go to the desktop's handler.
    EXPECT_TRUE(opener->argumentVector("MAILTO:support@kvr-software.example", nullptr).empty());
    // That program does not exist here.
    const Status failed = opener->Open(target);
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.reason().find("c:\\program files\\adobe\\acrobat.exe"), std::string::npos) << failed.reason();
    opener = nullptr;

    // This program exits at once with success, and its path is already in lower case, so lowering
    // it still names the real file.
    associate(".htm", "htmlfile", "/bin/true %1");
    opener = AdoptRef(new ShellOpener(".htm"));
    EXPECT_STREQ(opener->programPath().data(), "/bin/true");
    EXPECT_TRUE(opener->Open("http://www.kvr-software.example/").ok());
}

TEST_F(ShellOpenerAssociationTest, WithoutAnAssociationTheDesktopOpens) {
    RefPtr<ShellOpener> opener = AdoptRef(new ShellOpener(".pdf"));
    EXPECT_EQ(opener->programPath().length(), 0);
    EXPECT_TRUE(opener->argumentVector("/tmp/x.pdf", nullptr).empty());
    EXPECT_TRUE(opener->Open("/tmp/x.pdf").ok());  // VELTRASCO_OPENER is /bin/true
    // The same opener object succeeded just before, so the variable must be read at each Open and
    // not kept from construction.
    env_.set("VELTRASCO_OPENER", dir_ / "no-such-opener");
    const Status failed = opener->Open("/tmp/x.pdf");
    EXPECT_FALSE(failed.ok());
    // With no program path to report, the reason names the target instead.
    EXPECT_NE(failed.reason().find("/tmp/x.pdf"), std::string::npos) << failed.reason();
    opener = nullptr;

    // A class without an open command, and a missing class, leave the path empty.
    RegistryKey key;
    // Registers the type and its class name, but no command under that class.
    ASSERT_EQ(RegistryKey::create(RegistryRoot::ClassesRoot, ".txt", key), RegistryStatus::Ok);
    key.setValue("", "txtfile");
    opener = AdoptRef(new ShellOpener(".txt"));
    EXPECT_EQ(opener->programPath().length(), 0);
    opener = nullptr;
    opener = AdoptRef(new ShellOpener(nullptr));
    EXPECT_EQ(opener->programPath().length(), 0);
}

// The command is 305 characters long. A text over the limit is dropped whole rather than cut,
// since a shortened path would name a different program.
TEST_F(ShellOpenerAssociationTest, OverlongRegistryTextsAreNotTaken) {
    associate(".pdf", "Long.Document", (std::string("/bin/") + std::string(300, 'x')).c_str());
    RefPtr<ShellOpener> opener = AdoptRef(new ShellOpener(".pdf"));
    EXPECT_EQ(opener->programPath().length(), 0);
}

}  // namespace
}  // namespace vt

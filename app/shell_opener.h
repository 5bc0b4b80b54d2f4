#pragma once
// Opening documents and web pages with the program the user's file-type associations name.
//
// The association is looked up in the registry store under HKEY_CLASSES_ROOT: the file type's
// key names a class, and the class's "shell\open\command" holds the command line of the program.
// Only the program path is taken from that command line; the program is then started with an
// argument vector (program, target, arguments), so a target can never be read as more than one
// argument and no shell ever sees it. Without an association (the usual case on a Linux desktop)
// the desktop's own handler opens the target.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_object.h"
#include "core/status.h"
#include "core/text_string.h"

namespace vt {

class ShellOpener : public BaseObject {
public:
    // Registry texts are read through buffers of this size.
    static constexpr uint32_t kValueBufferSize = 260;

    // fileType: an extension with its leading dot (".pdf", ".htm").
    explicit ShellOpener(const char* fileType);

    // Empty when no program is associated with the file type.
    const TextString& programPath() const { return programPath_; }

    // Ok when the program (or the desktop's handler) was started; else why it could not be.
    // arguments, when given, travel as one further argument.
    Status Open(const char* target, const char* arguments = nullptr);

    // What Open starts: the program path, the target, then the arguments when given. Empty when
    // the target goes to the desktop's handler (a "mailto:" address, or no association).
    std::vector<std::string> argumentVector(const char* target, const char* arguments) const;

    // The program path in a registered command line: letters A to Z in lower case, cut after the
    // first ".exe", a leading double quote dropped. A command line without ".exe" (a Linux
    // program) ends its path at the closing quote of a quoted path, else at the first blank.
    static std::string ProgramPathOf(std::string_view commandLine);

private:
    TextString programPath_;
};

// Where the program opens documents and pages: the file type and the target. Tests and
// automation replace it; by default a ShellOpener of that type opens the target.
using DocumentOpener = std::function<Status(const char* fileType, const char* target)>;
void SetDocumentOpener(DocumentOpener opener);
Status openDocument(const char* fileType, const char* target);

// A web address, through the association of ".htm".
Status openWebPage(const char* address);

}  // namespace vt

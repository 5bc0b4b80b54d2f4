#pragma once
// The files' portable half, shared by the POSIX and the Windows twins: the disk-step hook, the
// temporary files' names and the whole-file read's growth. The system calls stay in the twins.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

namespace vt::platform {

// Tells the hook setDiskStepHook set, if any, that a step of a save was taken.
void noteDiskStep(const char* step, const std::string& path);

// The start of a save's temporary file beside a file of this leaf name: hidden, short.
std::string temporaryFilePrefix(const std::string& leaf);

// The process id a temporary file's name carries after the prefix (digits, "-", a counter);
// 0 when the name is not one of those.
long temporaryFileWriter(const std::string& name, const std::string& prefix);

// Reads an open file whole, at most limit bytes (one more tells the caller it is longer):
// readNext moves n bytes into the buffer, fewer only at the end, and answers how many (-1 on error).
bool readAllOfFile(const File& file, std::string& content, std::size_t limit,
                   const std::function<std::int64_t(char* into, std::size_t n)>& readNext);

}  // namespace vt::platform

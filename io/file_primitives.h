#pragma once
// The file operations the streams and file locations are built on. A handle is an open
// platform file owned by whoever holds it until closeFile.
#include <cstdint>

#include "platform/files.h"

namespace vt {

class FileLocation;

using FileHandle = platform::File*;

// Opens nativePath(native, no host). Reading: an existing file. Writing: created, or
// truncated unless append (then kept, position at its end). Null when that fails.
FileHandle openFile(const FileLocation& location, bool forReading, bool append);
void closeFile(FileHandle file); // null is ignored

// Reads up to count bytes at *offset and advances it by the bytes read, which it returns
// (0 on failure).
int32_t readFileAt(FileHandle file, void* buffer, int32_t* offset, int32_t count);
// Writes at *offset (advancing it), or at the file pointer when offset is null. Returns
// the bytes written (0 on failure).
int32_t writeFileAt(FileHandle file, const void* bytes, int32_t* offset, int32_t count);
// 0 when it cannot be found; sizes beyond 32 bits are cut to the largest 32-bit value.
int32_t fileSize(FileHandle file);
bool filePosition(FileHandle file, int32_t* position);
bool seekFile(FileHandle file, int32_t offset);

// The system's code for the last failure, never 0.
int16_t lastSystemError();

} // namespace vt

#pragma once
// FolderConnection's portable half: the path rule and the refusal of a path that leaves the
// folder. Reading the file is the system's part, in folder_connection.cpp and its win32 twin.
#include <string>
#include <string_view>

#include "platform/http.h"

namespace vt::platform {

// The path's steps joined below root with "/"; empty when a step would climb out of it,
// when the path holds a NUL or a backslash, or when no step is left.
std::string folderFilePath(const std::string& root, std::string_view path);

// The file's bytes as a 200 body in kHttpPieceSize pieces, or a 404 naming the file.
HttpResult readFolderFile(const std::string& file, const HttpBodySink& onBody);

}  // namespace vt::platform

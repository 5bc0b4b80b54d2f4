#pragma once
// A local folder read as if it were a data server: get(path) hands over the file below the
// folder exactly as HttpConnection hands over a 200 response's body, in pieces of
// kHttpPieceSize bytes, in order. A file that is missing or cannot be read answers 404, so
// the callers treat both transports alike; the reason names the file.
#include <string>
#include <string_view>

#include "platform/http.h"

namespace vt::platform {

class FolderConnection {
public:
    // root: the folder the paths are relative to.
    explicit FolderConnection(std::string root);

    // Paths never lead out of the folder: "..", a NUL or a backslash step is a BadRequest.
    HttpResult get(std::string_view path, const HttpBodySink& onBody);

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

}  // namespace vt::platform

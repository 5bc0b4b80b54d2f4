#pragma once
// The one result of engine calls that can fail: ok, or a reason a person can read. The class
// is [[nodiscard]], so a caller that drops a result does not compile.
#include <string>
#include <utility>

namespace vt {

class [[nodiscard]] Status {
public:
    Status() = default;  // ok
    static Status Ok() { return Status(); }
    // An empty reason still fails; it reads "failed" so the user never sees an empty message.
    static Status Error(std::string reason) {
        Status s;
        s.failed_ = true;
        s.reason_ = reason.empty() ? std::string("failed") : std::move(reason);
        return s;
    }

    bool ok() const { return !failed_; }
    // Empty when ok.
    const std::string& reason() const { return reason_; }

    // "CONTEXT: REASON", for a caller that knows what was being done when the callee failed;
    // ok stays ok.
    Status withContext(const std::string& context) const {
        if (ok() || context.empty()) return *this;
        return Error(context + ": " + reason_);
    }

private:
    bool failed_ = false;
    std::string reason_;
};

} // namespace vt

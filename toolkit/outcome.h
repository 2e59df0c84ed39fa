// How a function of the toolkit says that it could not do its work, and
// why: it returns an Outcome, done or failed with a reason in words that a
// message shows after a colon ("the disk may be full"). An Outcome must be
// looked at; the reason is never empty on a failure.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace q4v {

class [[nodiscard]] Outcome {
public:
    // Done.
    Outcome() = default;
    // Failed, with the reason; an empty reason still reads as a failure.
    static Outcome failed(std::string reason) {
        Outcome s;
        s.reason_ = reason.empty() ? std::string("failed") : std::move(reason);
        return s;
    }
    bool ok() const { return !reason_; }
    explicit operator bool() const { return ok(); }
    // The reason of a failure; empty when done.
    const std::string &reason() const {
        static const std::string none;
        return reason_ ? *reason_ : none;
    }

private:
    std::optional<std::string> reason_;
};

}  // namespace q4v

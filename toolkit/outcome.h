// How a function of the toolkit says that it could not do its work, and
// why: it returns an Outcome, done or failed with a reason in words that a
// message shows after a colon ("the disk may be full"); a function that
// makes a value returns a Result<T>, the value or the failure with its
// reason. Either must be looked at; the reason is never empty on a failure.
// This is the toolkit's one way of returning a failure: not a bool with a
// reason beside it, an errno, nor an empty string.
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

template <typename T>
class [[nodiscard]] Result {
public:
    // Done, with its value.
    Result(T value) : value_(std::move(value)) {}
    // Failed: the outcome's reason (an outcome that is done still reads as
    // a failure here, "failed").
    Result(Outcome failure)
        : outcome_(failure.ok() ? Outcome::failed("failed") : std::move(failure)) {}
    static Result failed(std::string reason) { return Result(Outcome::failed(std::move(reason))); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Outcome &outcome() const { return outcome_; }
    const std::string &reason() const { return outcome_.reason(); }
    // The value; only when done.
    const T &value() const { return *value_; }
    T &value() { return *value_; }
    const T &operator*() const { return *value_; }
    T &operator*() { return *value_; }
    const T *operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Outcome outcome_;
};

}  // namespace q4v

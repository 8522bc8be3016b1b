#pragma once
#include <optional>
#include <string>
#include <utility>

namespace Engine {

// What an operation that crosses a layer gives back when it can fail in an expected way (a full
// disk, a file that does not read, a server that refuses): its value, or the reason it could
// not be had, in words a person can read ("the disk is full"). Failures that are the caller's
// business travel this way, not as exceptions; exceptions stay where a library throws.
//
//     Engine::Result<fs::path> file = ChartPrint::Write(chart);
//     if (!file) Warn(file.reason());
template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor): a value is a success
    static Result Failure(std::string reason) { return Result(Failed{std::move(reason)}); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    const T& operator*() const { return *value_; }
    // Why it failed (empty when ok()).
    const std::string& reason() const { return reason_; }

private:
    struct Failed {
        std::string reason;
    };
    explicit Result(Failed failed) : reason_(std::move(failed.reason)) {}
    std::optional<T> value_;
    std::string reason_;
};

// The same for an operation with nothing to give back but whether it was done.
template <>
class Result<void> {
public:
    static Result Done() { return Result(true, {}); }
    static Result Failure(std::string reason) { return Result(false, std::move(reason)); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& reason() const { return reason_; }

private:
    Result(bool ok, std::string reason) : ok_(ok), reason_(std::move(reason)) {}
    bool ok_;
    std::string reason_;
};

}  // namespace Engine

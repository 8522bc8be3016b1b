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
    // `error` is the system's error number where a system call refused (ENOSPC, EROFS, ...).
    static Result Failure(std::string reason, int error = 0) { return Result(Failed{std::move(reason), error}); }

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
    // The system's error number behind the failure; 0 when none was given.
    int error() const { return error_; }

private:
    struct Failed {
        std::string reason;
        int error;
    };
    explicit Result(Failed failed) : reason_(std::move(failed.reason)), error_(failed.error) {}
    std::optional<T> value_;
    std::string reason_;
    int error_ = 0;
};

// The same for an operation with nothing to give back but whether it was done.
template <>
class Result<void> {
public:
    static Result Done() { return Result(true, {}, 0); }
    static Result Failure(std::string reason, int error = 0) { return Result(false, std::move(reason), error); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& reason() const { return reason_; }
    int error() const { return error_; }

private:
    Result(bool ok, std::string reason, int error) : ok_(ok), reason_(std::move(reason)), error_(error) {}
    bool ok_;
    std::string reason_;
    int error_;
};

}  // namespace Engine

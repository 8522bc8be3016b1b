#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// A reference to a Java object or class as a bridge hands it out: a plain id, 0 being Java's null.
// It does not own anything; JavaObject is the owning handle.
struct JavaRef {
    std::int64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(JavaRef, JavaRef) = default;
};

// An argument to, or a result of, a Java call. Java's types map one to one: boolean, int,
// long, String, int[], long[], an object reference; monostate is void.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string, std::vector<std::int32_t>,
                               std::vector<std::int64_t>, JavaRef>;
using JavaArgs = std::vector<JavaValue>;

// A Java exception (or a bridge failure) crossing into C++. what() is the Java message, such as
// "java.lang.IllegalArgumentException: amplitude must be between 1 and 255".
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Java's name of the value's type, for messages.
const char* JavaTypeName(const JavaValue& value);

// The value as T, or a JavaException naming what was asked of whom.
template <typename T>
T JavaAs(const JavaValue& value, std::string_view what) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    throw JavaException(std::string(what) + " gave " + JavaTypeName(value) + ", not " + JavaTypeName(JavaValue(T{})));
}

}  // namespace Engine

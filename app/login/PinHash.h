#pragma once
#include <cstddef>
#include <string>

namespace Larkspur::Login {

// The parent PIN is never kept in the clear: the record holds a salted, deliberately slow hash
// (Argon2id through libsodium's password-hash string, which carries its own salt and limits).
// A PIN written in the clear by an older version still matches, and is hashed at its next save.
class PinHash {
public:
    // The hash string of the PIN. Throws std::runtime_error when hashing fails (out of memory).
    static std::string Hash(const std::string& pin);
    // Whether the entry is the PIN the stored value stands for: verified against a hash, or
    // compared exactly with a PIN stored in the clear. An empty stored value matches nothing.
    static bool Matches(const std::string& stored, const std::string& entry);
    // Whether the stored value is a hash made by Hash (and not a PIN in the clear).
    static bool IsHashed(const std::string& stored);

    // The work a hash takes: 19 MiB and two passes (suited to a phone), or the smallest ones, which
    // only tests use to stay fast. Class-wide.
    static void UseFastLimits(bool fast);

    static constexpr unsigned long long kOpsLimit = 2;
    static constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;

private:
    // libsodium's password-hash string and its check: the library itself on the desktop
    // (PinHashSodium.cpp), its JavaScript build in the browser (web/PinHashBrowser.cpp). Both
    // write and read the same strings, so a family's files move between the two.
    static std::string HashString(const std::string& pin, bool fast);
    static bool VerifyString(const std::string& hash, const std::string& entry);
};

}  // namespace Larkspur::Login

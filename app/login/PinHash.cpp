/*
 * Decides how a stored PIN value is checked: one with the Argon2id prefix goes to VerifyString,
 * any other is compared as plain text.
 */
#include "app/login/PinHash.h"

#include <atomic>

namespace Larkspur::Login {

namespace {
std::atomic<bool> fastLimits{false};

// Compares in time that does not depend on where the texts differ.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // Volatile keeps the compiler from ending the loop early; a bit set by one differing byte
    // stays set.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

void PinHash::UseFastLimits(bool fast) { fastLimits = fast; }

bool PinHash::IsHashed(const std::string& stored) {
    static const std::string prefix = "$argon2id$";
    return stored.rfind(prefix, 0) == 0;
}

std::string PinHash::Hash(const std::string& pin) { return HashString(pin, fastLimits); }

bool PinHash::Matches(const std::string& stored, const std::string& entry) {
    // Without this, an empty entry would equal an empty stored value in SameText.
    if (stored.empty()) return false;
    if (!IsHashed(stored)) return SameText(stored, entry);
    return VerifyString(stored, entry);
}

}  // namespace Larkspur::Login

#include "app/shell/PinHash.h"

#include <atomic>
#include <stdexcept>

#include <sodium.h>

namespace Larkspur::Login {

namespace {
std::atomic<bool> fastLimits{false};

void InitSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

void PinHash::UseFastLimits(bool fast) { fastLimits = fast; }

bool PinHash::IsHashed(const std::string& stored) {
    static const std::string prefix = crypto_pwhash_STRPREFIX;  // "$argon2id$"
    return stored.rfind(prefix, 0) == 0;
}

std::string PinHash::Hash(const std::string& pin) {
    InitSodium();
    const bool fast = fastLimits;
    // Argon2id with 19 MiB and two passes, the usual minimum for a password hash: libsodium's
    // "interactive" 64 MiB would double a phone app's memory while the PIN is checked. The
    // parameters are written into the hash, so PINs hashed with other limits still verify.
    const unsigned long long ops = fast ? crypto_pwhash_OPSLIMIT_MIN : kOpsLimit;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : kMemLimit;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pin.data(), pin.size(), ops, mem) != 0)
        throw std::runtime_error("the PIN could not be hashed");
    return out;
}

bool PinHash::Matches(const std::string& stored, const std::string& entry) {
    if (stored.empty()) return false;
    if (!IsHashed(stored))
        return stored.size() == entry.size() && sodium_memcmp(stored.data(), entry.data(), stored.size()) == 0;
    InitSodium();
    return crypto_pwhash_str_verify(stored.c_str(), entry.data(), entry.size()) == 0;
}

}  // namespace Larkspur::Login

#include <stdexcept>

#include <sodium.h>

#include "app/login/PinHash.h"

namespace Larkspur::Login {

namespace {
void InitSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

std::string PinHash::HashString(const std::string& pin, bool fast) {
    InitSodium();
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

bool PinHash::VerifyString(const std::string& hash, const std::string& entry) {
    InitSodium();
    return crypto_pwhash_str_verify(hash.c_str(), entry.data(), entry.size()) == 0;
}

}  // namespace Larkspur::Login

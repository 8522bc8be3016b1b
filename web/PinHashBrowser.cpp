/*
 * Turns a PIN into a password-hash string and checks an entry against one, with the work done in
 * JavaScript by the page's Module.sodium object. The PIN crosses as a pointer and a byte length;
 * the hash comes back as a C string on the heap that HashString copies and frees. A JavaScript
 * exception never reaches C++: hashing returns null, which HashString turns into a throw, and
 * verifying returns 0, the same as a wrong entry.
 */
#include <emscripten.h>

#include <stdexcept>

#include "app/login/PinHash.h"

// libsodium's JavaScript build (libsodium-wrappers-sumo), made ready by the page before the app
// starts: the same Argon2id password-hash strings as the desktop's libsodium.
// clang-format off
EM_JS(char*, larkspur_pwhash_str, (const char* pin, int length, double ops, double mem), {
  try {
    const sodium = Module.sodium;
    const text = UTF8ToString(pin, length);
    const hash = sodium.crypto_pwhash_str(text, ops < 0 ? sodium.crypto_pwhash_OPSLIMIT_MIN : ops,
                                          mem < 0 ? sodium.crypto_pwhash_MEMLIMIT_MIN : mem);
    // lengthBytesUTF8 leaves out the terminating zero that stringToUTF8 writes, hence the extra
    // byte.
    const size = lengthBytesUTF8(hash) + 1;
    const out = _malloc(size);
    stringToUTF8(hash, out, size);
    return out;
  } catch (e) {
    console.error("PIN hash: " + e);
    return 0;
  }
});
EM_JS(int, larkspur_pwhash_str_verify, (const char* hash, const char* entry, int length), {
  try {
    return Module.sodium.crypto_pwhash_str_verify(UTF8ToString(hash), UTF8ToString(entry, length)) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace Larkspur::Login {

std::string PinHash::HashString(const std::string& pin, bool fast) {
    // With fast, -1 tells the script to use the library's minimum limits.
    char* out = larkspur_pwhash_str(pin.data(), static_cast<int>(pin.size()),
                                    fast ? -1.0 : static_cast<double>(kOpsLimit),
                                    fast ? -1.0 : static_cast<double>(kMemLimit));
    if (!out) throw std::runtime_error("the PIN could not be hashed");
    std::string hash(out);
    free(out);
    return hash;
}

bool PinHash::VerifyString(const std::string& hash, const std::string& entry) {
    return larkspur_pwhash_str_verify(hash.c_str(), entry.data(), static_cast<int>(entry.size())) == 1;
}

}  // namespace Larkspur::Login

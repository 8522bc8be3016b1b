#pragma once
#include <optional>
#include <string>

namespace Larkspur::Sync {

// What the sync needs of a server's certificate to trust one a parent accepted: its SHA-256
// fingerprint as a person compares it ("AB:CD:…", what `openssl x509 -fingerprint -sha256`
// prints), and the pin of its public key for the transport (checked while the connection is set
// up, before a byte of a request is sent).
namespace Certificate {

// The SHA-256 digest of the bytes (32 bytes).
std::string Sha256(const std::string& bytes);
std::string Base64(const std::string& bytes);
// Nothing when the text is not base64 (spaces and line breaks are passed over).
std::optional<std::string> FromBase64(const std::string& text);
// The DER bytes of the first certificate in a PEM text.
std::optional<std::string> DerOfPem(const std::string& pem);
// The fingerprint of a certificate (its DER bytes): the digest's bytes in upper-case hex
// joined by ':'.
std::string Fingerprint(const std::string& der);
// "sha256//<base64 of the digest of the subjectPublicKeyInfo>"; nothing when the bytes are not
// a certificate.
std::optional<std::string> PublicKeyPin(const std::string& der);

}  // namespace Certificate
}  // namespace Larkspur::Sync

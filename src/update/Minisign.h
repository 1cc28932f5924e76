#pragma once
// Signatures in the format of the minisign tool (Ed25519, checked with
// libsodium): its public key files and its .minisig files, legacy ("Ed",
// the file signed as it is) and prehashed ("ED", its BLAKE2b-512 signed), the
// latter being what minisign 0.11 writes by default. The global signature,
// over the signature and the trusted comment, is checked too, so nobody can
// change the trusted comment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dp {

// A trusted public key: its id (as the files carry it, little-endian) and
// its 32 Ed25519 bytes.
struct MinisignKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> key{};
};

// The larger of a key file and a signature file the reader takes.
constexpr size_t kMaxMinisignFileBytes = 4096;

// A public key file ("untrusted comment: ..." then the base64 line), or the
// base64 line alone, as `minisign -P` takes it. nullopt when malformed.
std::optional<MinisignKey> ParseMinisignKey(std::string_view text);

// The key id as minisign names it: 16 uppercase hex digits.
std::string MinisignKeyIdText(const std::array<unsigned char, 8>& id);

// Whether `signatureFile` (a .minisig) signs `message` with `key`, and why
// not when it does not.
enum class MinisignFault {
    None,
    Malformed,           // not a signature file of the format, or too large
    OtherKey,            // made with a key of another id
    BadSignature,        // the signature does not match the message
    BadGlobalSignature,  // the trusted comment was changed
    NoLibrary,           // libsodium could not start
};
struct MinisignCheck {
    bool ok = false;
    MinisignFault fault = MinisignFault::Malformed;
    std::string keyId;           // the signature's key id (OtherKey, ok)
    std::string trustedComment;  // when ok
};
MinisignCheck VerifyMinisign(std::string_view message, std::string_view signatureFile,
                             const MinisignKey& key);

}  // namespace dp

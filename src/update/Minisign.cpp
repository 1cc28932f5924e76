/*
 * Reads minisign key and signature files with libsodium. Both readers split the file into lines,
 * decode a base64 line to an exact length, and read its two-byte algorithm and eight-byte key id.
 * VerifyMinisign then checks, in this order, the key id, the Ed25519 signature over the message or
 * over its BLAKE2b-512 hash, and the global signature over the signature bytes plus the trusted
 * comment. Each step returns its own fault. libsodium is started once, on first use, before any of
 * its calls.
 */
#include "update/Minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dp {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr size_t kSignatureBytes = crypto_sign_BYTES;  // 64

bool SodiumReady() {
    // The static is initialised once, even across threads. sodium_init returns 0, or 1 when
    // libsodium was already started, and -1 on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The lines of a small file, their CR LF or LF ends dropped.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A last piece without '\n' is kept. A trailing '\n' adds no empty line, because the loop
        // ends once the rest is empty.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The bytes of a base64 line when it decodes to exactly `size` bytes.
std::optional<std::string> Base64Bytes(std::string_view line, size_t size) {
    // The three spare bytes let a line that decodes slightly too long still decode, so the length
    // check below refuses it.
    std::string bytes(size + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, so any trailing text, spaces included, leaves `end` short of the
    // line's end and the line is refused.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), line.data(),
                          line.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != line.data() + line.size() || length != size)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

bool VerifyDetached(std::string_view signature, std::string_view message, const MinisignKey& key) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.key.data()) == 0;
}

MinisignCheck Refused(MinisignFault fault) {
    MinisignCheck check;
    check.fault = fault;
    return check;
}

}  // namespace

std::optional<MinisignKey> ParseMinisignKey(std::string_view text) {
    // A key file over kMaxMinisignFileBytes is refused before it is split.
    if (text.size() > kMaxMinisignFileBytes)
        return std::nullopt;
    std::string_view line;
    // Takes the first non-empty line that is not an untrusted comment, so a bare base64 line works
    // too. If there is none, `line` stays empty and fails to decode.
    for (std::string_view candidate : Lines(text)) {
        if (candidate.empty() || candidate.substr(0, kUntrusted.size()) == kUntrusted)
            continue;
        line = candidate;
        break;
    }
    if (!SodiumReady())
        return std::nullopt;
    // 2 algorithm bytes, 8 id bytes and 32 key bytes make 42 in all; only the "Ed" tag is accepted
    // for a key.
    const std::optional<std::string> bytes = Base64Bytes(line, 2 + 8 + 32);
    if (!bytes || bytes->substr(0, 2) != "Ed")
        return std::nullopt;
    MinisignKey key;
    std::copy(bytes->begin() + 2, bytes->begin() + 10, key.id.begin());
    std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
    return key;
}

std::string MinisignKeyIdText(const std::array<unsigned char, 8>& id) {
    std::string text;
    // The id is printed from its last byte to its first, so bytes 01 02 … 08 read
    // "0807060504030201".
    for (size_t i = id.size(); i-- > 0;) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", id[i]);
        text += digits;
    }
    return text;
}

MinisignCheck VerifyMinisign(std::string_view message, std::string_view signatureFile,
                             const MinisignKey& key) {
    if (signatureFile.size() > kMaxMinisignFileBytes)
        return Refused(MinisignFault::Malformed);
    if (!SodiumReady())
        return Refused(MinisignFault::NoLibrary);
    const std::vector<std::string_view> lines = Lines(signatureFile);
    // Index 0 is the untrusted comment, 1 the signature, 2 the trusted comment and 3 the global
    // signature; lines after these are not read.
    if (lines.size() < 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
        lines[2].substr(0, kTrusted.size()) != kTrusted)
        return Refused(MinisignFault::Malformed);
    // The signature line decodes to 74 bytes (algorithm, key id, 64-byte signature); the global
    // signature is the 64 bytes alone.
    const std::optional<std::string> signature = Base64Bytes(lines[1], 2 + 8 + kSignatureBytes);
    const std::optional<std::string> global = Base64Bytes(lines[3], kSignatureBytes);
    if (!signature || !global)
        return Refused(MinisignFault::Malformed);
    const std::string_view algorithm = std::string_view(*signature).substr(0, 2);
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        return Refused(MinisignFault::Malformed);
    const std::array<unsigned char, 8> id = [&] {
        std::array<unsigned char, 8> bytes{};
        std::copy(signature->begin() + 2, signature->begin() + 10, bytes.begin());
        return bytes;
    }();
    // A foreign key id is refused before any signature check, and the id is reported so the caller
    // can show which key signed.
    if (id != key.id) {
        MinisignCheck check = Refused(MinisignFault::OtherKey);
        check.keyId = MinisignKeyIdText(id);
        return check;
    }
    // The 64 signature bytes, past the algorithm and the id.
    const std::string_view sig = std::string_view(*signature).substr(10);

    std::string hash;
    if (prehashed) {
        // BLAKE2b's largest output, 64 bytes, with no key.
        hash.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           nullptr, 0);
    }
    if (!VerifyDetached(sig, prehashed ? std::string_view(hash) : message, key))
        return Refused(MinisignFault::BadSignature);
    // The global signature covers the 64 signature bytes followed by the comment without its
    // "trusted comment: " prefix, so neither can be swapped on its own.
    const std::string_view comment = lines[2].substr(kTrusted.size());
    std::string signedComment(sig);
    signedComment += comment;
    if (!VerifyDetached(*global, signedComment, key))
        return Refused(MinisignFault::BadGlobalSignature);
    MinisignCheck check;
    check.ok = true;
    check.fault = MinisignFault::None;
    check.keyId = MinisignKeyIdText(id);
    check.trustedComment = std::string(comment);
    return check;
}

}  // namespace dp

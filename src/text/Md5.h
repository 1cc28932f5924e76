#pragma once
// MD5 (RFC 1321), only for the marketplace's request signature, which is
// defined on it; never for anything that needs to be secret or unforgeable.
#include <string>
#include <string_view>

namespace dp {

// The 32 lower-case hex digits of the MD5 digest of the bytes.
std::string Md5Hex(std::string_view bytes);

}  // namespace dp

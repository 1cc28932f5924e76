#pragma once
// The host part of an endpoint as the command line takes it.
#include <optional>
#include <string>

namespace dp {

// "scheme://host[:port]" for an http or https URL with a host, an optional
// port (1 .. 65535) and no path beyond "/", no query, fragment or user; the
// scheme and an ASCII host in lower case. Else nothing.
std::optional<std::string> NormalizeHostUrl(const std::string& text);

}  // namespace dp

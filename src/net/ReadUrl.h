#pragma once
// The simple URL reader: a plain HTTP/1.0 GET that returns the body bytes it
// could read, whatever the status; "" for an empty address or when nothing
// could be read. An address beginning with "//" is fetched as http:.
#include <string>

namespace dp {

std::string ReadUrl(const std::string& address);

}  // namespace dp

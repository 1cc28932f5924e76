#pragma once
#include <string>

namespace dp {

// Merges the cookies a response set into the caller's cookie text; both
// texts are rewritten in place (oldCookies: the merge; newCookies: without
// spaces). Returns a copy of the merge.
std::string MergeCookies(std::string& oldCookies, std::string& newCookies);

}  // namespace dp

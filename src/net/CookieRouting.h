#pragma once
// Where the seller's login cookie may go. It belongs to the marketplace the
// seller logged into, so it goes only to the search host and to pages on the
// search host's registrable domain (a sibling host such as the item pages'
// host); for a loopback or numeric host only to the same host and port. Any
// other address (a lookup service, the version page, a foreign host, an
// address that cannot be read) never gets it.
#include <string>

namespace dp {

// searchHost: "scheme://host[:port]" as the endpoints hold it; url: the
// address of the request (an address beginning with "//" counts as
// http:, as the URL reader fetches it). A cookie for an https search host
// never travels over plain http.
bool LoginCookieMayGo(const std::string& searchHost, const std::string& url);

}  // namespace dp

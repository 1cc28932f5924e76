#pragma once
// The web endpoints: scheme, host and optional port, without a path.
#include <string>

namespace dp {

struct Endpoints {
    std::string searchHost = "http://s.taobao.com";
    std::string serviceAHost;  // empty: the service counts as failing
    std::string serviceBHost;
    std::string versionHost;  // empty: no update check
    // The marketplace's JSON search API; empty: the page rule's own host, or
    // the search host when one was chosen.
    std::string apiHost;
    // The page rule chosen for the run (--rules NAME); empty: the one in use.
    std::string pageRule;
};

}  // namespace dp

#pragma once
// The simple URL reader: a plain HTTP/1.0 GET that returns the body bytes it
// could read, whatever the status; "" for an empty address or when nothing
// could be read. An address beginning with "//" is fetched as http:.
#include <string>

#include "net/CancelToken.h"
#include "net/RequestFailure.h"

namespace dp {

struct ReadUrlOptions {
    // The work the read belongs to: once cancelled, the read ends at once
    // and returns "". Owned by the caller.
    const CancelToken* cancel = nullptr;
    // The value of a Cookie header, sent as it is; "" sends none. A
    // value with a line break or a NUL is never sent.
    std::string cookie;
    // out: the last response's status code and address, as
    // WebRequestOptions::responseStatus and ::finalUrl give them.
    int* responseStatus = nullptr;
    std::string* finalUrl = nullptr;
    // The cap of the body: past it the read is abandoned and gives "".
    size_t maxResponseBytes = 32u << 20;
    // out: why the read did not complete (None when it did).
    RequestFailure* failure = nullptr;
};

std::string ReadUrl(const std::string& address, const ReadUrlOptions& options = {});

}  // namespace dp

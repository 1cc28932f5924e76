#pragma once
// What the page job asks of the run when no rule of the book reads a search
// page: newer rules (the run fetches them from above this library), and a
// place to keep the page for the maker. The run implements it; the page job
// only calls it.
#include <string>

#include "net/CancelToken.h"
#include "rules/PageAnswer.h"

namespace dp {

class UnreadPageHook {
  public:
    virtual ~UnreadPageHook() = default;
    // Asks for newer rules; true when one was installed into the book, so the
    // page is worth reading again. Any page job's thread; the pages of a press
    // that come together are answered by one update.
    virtual bool UpdateRules(const CancelToken& cancel) = 0;
    // Keeps the answer (`requestHeaders` as sent, one "Name: value" a line);
    // the outcome line's text (UTF-8), "" when it could not be kept.
    virtual std::string KeepPage(const std::string& url, const std::string& requestHeaders,
                                 const PageAnswer& answer) = 0;
};

}  // namespace dp

#pragma once
// `delist-planner rules try --keyword K`: the first search page of the keyword
// fetched and read with each rule of the book, to see which reads the
// marketplace as it is now.
#include "batch/RulesOptions.h"
#include "rules/RuleBook.h"

namespace dp::batch {

// Prints one line a rule (its items, or the outcome it read) and which rule
// read the page. kExitDone when one did, else kExitRunError.
int RulesTry(RulesOptions options, const RuleBook& book);

}  // namespace dp::batch

#pragma once
// The keyword of the search address: PercentEncode lives with the page rules
// that write the address (rules/SearchAddressing.h).
#include "rules/SearchAddressing.h"

#pragma once
// The outcomes of a page live with the page rules that decide them.
#include "rules/PageOutcome.h"

#pragma once
// `delist-planner rules`: from the arguments after "rules" to the exit code.
#include "batch/RulesOptions.h"

namespace dp::batch {

// argv[0] is "rules". Speaks the locale's language.
int RulesMain(int argc, char** argv);

// Runs the parsed command in the run's language (cli::SetBatchLanguage), on
// the process's rule book.
int RunRulesCommand(const RulesOptions& options);

}  // namespace dp::batch

#pragma once
// The last plan's targets as one line of text, so a run keeps them for the
// next run's plan ("600000000001 5 22 30;…": id, weekday 1 = Sunday, hour,
// minute). Read back as if from a file: a bad entry is left out.
#include <string>
#include <string_view>

#include "plan/DelistPlan.h"

namespace dp {

std::string PlanTargetsText(const PlanTargets& targets);
PlanTargets PlanTargetsFromText(std::string_view text);

}  // namespace dp

#pragma once
// The texts of the rule files built into the program (rules/*.json of the
// source tree), as the build embedded them.
#include <string_view>
#include <vector>

namespace dp {

struct BuiltInRuleText {
    const char* name;
    std::string_view json;
};

const std::vector<BuiltInRuleText>& BuiltInRuleTexts();

}  // namespace dp

#include "MatchAll.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace dp::tests {

std::vector<Groups> MatchAll(const std::string& pattern, const std::string& subject) {
    std::vector<Groups> out;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_CASELESS | PCRE2_MULTILINE, &error, &errorOffset, nullptr);
    if (code == nullptr) {
        return out;
    }
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    PCRE2_SIZE start = 0;
    while (start <= subject.size()) {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), start, 0, data, nullptr);
        if (rc < 0) {
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        Groups groups;
        for (int g = 0; g < rc && g < 7; ++g) {
            if (ovector[2 * g] != PCRE2_UNSET) {
                groups[g] = subject.substr(ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]);
            }
        }
        out.push_back(groups);
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return out;
}

}  // namespace dp::tests

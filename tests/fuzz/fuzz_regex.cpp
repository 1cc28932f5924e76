#include "FuzzInput.h"
#include "regex/RegexObject.h"
#include "text/Cp936.h"

// The three patterns the system runs on pages it does not control.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string patterns[] = {
        dp::Gbk(
            R"pat(<div class="col end dealing" >(\d*)人付款[\S\s]*?<i>￥</i>(\S*)\s*</div>[\S\s]*?<a href="(.*item.htm\?id=\d*)[\S\s]*? target="_blank" title="(.*)" trace="auction"[\S\s]*?_id=\d*">(.*)</a>[\S\s]*?data-item="(\d*)")pat"),
        dp::Gbk(
            R"pat(<div class="col end dealing" >(\d*)人收货[\S|\s]*?<i>￥</i>(\S*)\s*</div>[\S\s]*?<a href="(.*item.htm\?id=\d*)[\S\s]*?target="_blank" title="(.*)" trace="auction"[\S\s]*?_id=\d*">(.*)</a>[\S\s]*?data-item="(\d*)")pat"),
        dp::Gbk(R"pat([\S|\s]*?&ends=(\d{13}))pat"),
    };
    const std::string subject(reinterpret_cast<const char*>(data), size);
    for (const std::string& pattern : patterns) {
        dp::RegexObject regex;
        DP_FUZZ_CHECK(regex.Search(pattern, subject));
        const int count = regex.MatchCount();
        for (int i = 1; i <= count; ++i) {
            for (int group = 1; group <= 6; ++group)
                (void)regex.SubMatchText(i, group);
        }
    }
    return 0;
}

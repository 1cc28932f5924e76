#include "collect/ItemPatterns.h"

#include "text/Cp936.h"

namespace dp {

const std::string& PaymentsPattern() {
    static const std::string pattern = Gbk(
        R"re(<div class="col end dealing" >(\d*)人付款[\S\s]*?<i>￥</i>(\S*)\s*</div>[\S\s]*?<a href="(.*item.htm\?id=\d*)[\S\s]*? target="_blank" title="(.*)" trace="auction"[\S\s]*?_id=\d*">(.*)</a>[\S\s]*?data-item="(\d*)")re");
    return pattern;
}

const std::string& ReceiptsPattern() {
    static const std::string pattern = Gbk(
        R"re(<div class="col end dealing" >(\d*)人收货[\S|\s]*?<i>￥</i>(\S*)\s*</div>[\S\s]*?<a href="(.*item.htm\?id=\d*)[\S\s]*?target="_blank" title="(.*)" trace="auction"[\S\s]*?_id=\d*">(.*)</a>[\S\s]*?data-item="(\d*)")re");
    return pattern;
}

const std::vector<std::string>& ItemListMarkup() {
    static const std::vector<std::string> pieces = {R"(<div class="col end dealing" >)",
                                                    R"(trace="auction")", R"(data-item=")"};
    return pieces;
}

const std::string& ItemPattern(int sort) {
    return sort == 1 ? PaymentsPattern() : ReceiptsPattern();
}

}  // namespace dp

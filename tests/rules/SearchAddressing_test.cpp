// The requests the rules write: classic's as the program has always written
// them, h5api's signed as the marketplace's web client signs them.
#include <gtest/gtest.h>

#include "rules/RuleBook.h"
#include "rules/SearchAddressing.h"
#include "text/Cp936.h"
#include "text/Md5.h"

namespace dp {
namespace {

TEST(SearchAddressing, ClassicWritesTheAddressesOfBefore) {
    const RuleDefinition& rule = BuiltInRule("classic")->Definition();
    const std::string host = "http://s.taobao.com";
    const std::string kw = "连衣裙 a";
    EXPECT_EQ(BuildSearchRequest(rule, host, {kw, 1, 1, 1}).url,
              "http://s.taobao.com/search?&promote=0&sort=renqi-desc&tab=all&q=%C1%AC%D2%C2%C8%B9"
              "%20%61&apassall=1&bcoffset=1&s=0");
    EXPECT_EQ(BuildSearchRequest(rule, host, {kw, 2, 2, 3}).url,
              "http://s.taobao.com/search?&promote=0&sort=sale-desc&tab=mall&q=%C1%AC%D2%C2%C8%B9"
              "%20%61&apassall=1&s=88");
    EXPECT_EQ(RuleSearchHost(rule, host, false, "http://api"), host);
}

TEST(SearchAddressing, H5apiSignsItsData) {
    const RuleDefinition& rule = BuiltInRule("h5api")->Definition();
    const RuleRequest r =
        BuildSearchRequest(rule, "http://h", {"连衣裙\"", 2, 2, 3}, "0123abcd", 1700000000123);
    EXPECT_EQ(r.data,
              "{\"appId\":\"34385\",\"params\":\"{\\\"q\\\":\\\"连衣裙\\\\\\\"\\\",\\\"page\\\":3,"
              "\\\"tab\\\":\\\"mall\\\",\\\"sort\\\":\\\"_sale\\\"}\"}");
    EXPECT_EQ(r.sign, Md5Hex("0123abcd&1700000000123&12574478&" + r.data));
    EXPECT_EQ(r.url,
              "http://h/h5/mtop.relationrecommend.wirelessrecommend.recommend/2.0/"
              "?jsv=2.7.2&appKey=12574478&t=1700000000123&sign=" +
                  r.sign +
                  "&api=mtop.relationrecommend.wirelessrecommend.recommend&v=2.0&type=jsonp"
                  "&dataType=jsonp&callback=mtopjsonp1&data=" +
                  PercentEncodeReserved(r.data));
    // The API host: given, else the search host once chosen, else the rule's.
    EXPECT_EQ(RuleSearchHost(rule, "http://s", true, "http://api"), "http://api");
    EXPECT_EQ(RuleSearchHost(rule, "http://s", true, ""), "http://s");
    EXPECT_EQ(RuleSearchHost(rule, "http://s", false, ""), "https://h5api.m.taobao.com");
}

}  // namespace
}  // namespace dp

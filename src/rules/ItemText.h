#pragma once
// The texts of an item as a JSON answer writes them, made into what the
// table shows. Pure functions; any thread may call them.
#include <string>
#include <string_view>

namespace dp {

// A count as the marketplace writes it, as a whole number: "5人付款" 5,
// "2000+人付款" 2000, "1万+人付款" 10000, "1.5万+人收货" 15000 (digits
// out). A text that starts with no number stays as it is.
std::string CountOfForm(std::string_view text);

// UTF-8 markup as plain text: tags ("<span class=H>") taken out, the
// entities (&amp; &lt; &gt; &quot; &apos; &#39; &nbsp; &#NNN; &#xHH;)
// written as their characters.
std::string PlainText(std::string_view utf8);

}  // namespace dp

// The program as the seller runs it, plus the hooks a test of the whole
// program needs; built for the tests only (delist-planner-hooks). Hook
// options come first and are taken off before the program reads the rest:
//   --hook-collect=KEYWORD         type KEYWORD and press collect once shown
//   --hook-close-after-ms=N        close the window N ms after it shows
//   --hook-close-on-message-ms=N   close it N ms after any message box opens
#include <QString>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/AppMain.h"
#include "app/QtTsanSuppressions.h"

namespace {

// The value of `arg` when it is `--name=value`.
bool Value(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.substr(0, name.size()) != name || arg.size() <= name.size() || arg[name.size()] != '=')
        return false;
    value = arg.substr(name.size() + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    dp::app::TestHooks hooks;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string_view value;
        if (Value(argv[i], "--hook-collect", value)) {
            hooks.collectKeyword = QString::fromLocal8Bit(value.data(), std::ssize(value));
        } else if (Value(argv[i], "--hook-close-after-ms", value)) {
            hooks.closeAfterMs = std::atoi(value.data());
        } else if (Value(argv[i], "--hook-close-on-message-ms", value)) {
            hooks.closeOnMessageMs = std::atoi(value.data());
        } else {
            rest.push_back(argv[i]);
        }
    }
    rest.push_back(nullptr);
    return dp::app::RunApp(static_cast<int>(rest.size()) - 1, rest.data(), hooks);
}

/*
 * Words a path failure through SystemErrorText, except ENAMETOOLONG. For that one, it counts the
 * characters a person sees in the path and, where LongestWritablePath gives a limit, states that
 * limit as well.
 */
#include "file/PathErrorText.h"

#include <cerrno>

#include "file/SafeFile.h"
#include "text/MessageLanguage.h"
#include "text/SystemErrorText.h"

namespace dp {

namespace {

// Characters, as a person counts them in the path shown: UTF-8 lead bytes
// here, UTF-16 units but for the second half of a pair on Windows.
size_t CharacterCount(const std::filesystem::path& path) {
    size_t count = 0;
    // In UTF-8, continuation bytes (10xxxxxx) are not counted: "é", as C3 A9, counts once. In
    // UTF-16, low surrogates DC00–DFFF are skipped, so a pair counts as one.
    for (const auto unit : path.native()) {
        const auto value = static_cast<unsigned long>(unit);
        const bool continues =
            sizeof(unit) == 1 ? (value & 0xC0) == 0x80 : value >= 0xDC00 && value <= 0xDFFF;
        if (!continues)
            ++count;
    }
    return count;
}

}  // namespace

std::string PathErrorText(int code, const std::filesystem::path& path) {
    if (code != ENAMETOOLONG)
        return SystemErrorText(code);
    const std::string length = std::to_string(CharacterCount(path));
    const size_t longest = LongestWritablePath();
    // A LongestWritablePath of 0 means the platform sets no limit, so the text gives only the
    // path's length.
    if (longest == 0) {
        const std::string chinese = "路径或其中的名字太长（路径共 " + length + " 个字符）";
        const std::string english =
            "the path or a name in it is too long (the path has " + length + " characters)";
        // The texts are built first, so the c_str pointers stay valid through the call.
        return InMessageLanguage(chinese.c_str(), english.c_str());
    }
    const std::string limit = std::to_string(longest);
    const std::string chinese = "路径太长：共 " + length + " 个字符，这里最多约 " + limit +
                                " 个；请换一个短些的文件夹或文件名";
    const std::string english = "the path is too long: " + length + " characters, where about " +
                                limit + " fit; choose a shorter folder or file name";
    return InMessageLanguage(chinese.c_str(), english.c_str());
}

}  // namespace dp

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "text/Utf8Arguments.h"

namespace dp {
namespace {

std::string Utf8FromWide(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminating NUL
    return utf8;
}

// An ANSI text (what main's argv holds) as UTF-8.
std::string Utf8FromAnsi(const char* ansi) {
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), size);
    return Utf8FromWide(wide.c_str());
}

}  // namespace

// Always the UTF-16 command line, split as Windows splits it; main's argv only
// when Windows cannot give it, and then converted from the ANSI code page, so
// that every text is UTF-8 either way.
Utf8Arguments::Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i)
            m_texts.push_back(Utf8FromWide(wide[i]));
        LocalFree(wide);
    } else {
        for (int i = 0; i < argc; ++i)
            m_texts.push_back(Utf8FromAnsi(argv[i]));
    }
    for (std::string& text : m_texts)
        m_pointers.push_back(text.data());
    m_pointers.push_back(nullptr);
}

}  // namespace dp

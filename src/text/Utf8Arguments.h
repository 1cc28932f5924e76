#pragma once
// The program's arguments as UTF-8 texts. Here they arrive so; on Windows
// main's argv is in the ANSI code page, which may lack characters of a
// keyword or a file name, so they are read again from the UTF-16 command line
// (Utf8Arguments_windows.cpp).
#include <string>
#include <vector>

namespace dp {

class Utf8Arguments {
  public:
    Utf8Arguments(int argc, char** argv);

    int Count() const { return static_cast<int>(m_pointers.size()) - 1; }
    // NUL-terminated texts and a final null pointer, as main's argv.
    char** Values() { return m_pointers.data(); }

  private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

}  // namespace dp

#pragma once
// The system's own decoder of code page 936, asked once for each one- and
// two-byte sequence while the conversion tables are filled: iconv's "CP936"
// (Cp936Source_posix.cpp) or Windows' MultiByteToWideChar with code page 936
// (Cp936Source_windows.cpp). Encoding needs no second converter: it is the
// tables read backwards.
#include <string_view>

namespace dp {

class Cp936Source {
  public:
    Cp936Source();
    ~Cp936Source();
    Cp936Source(const Cp936Source&) = delete;
    Cp936Source& operator=(const Cp936Source&) = delete;

    // The one BMP character `bytes` stand for; 0 when they are not exactly one
    // character of the code page, or when the system has no such decoder.
    char16_t Decode(std::string_view bytes);

  private:
    void* state_ = nullptr;  // iconv's descriptor; Windows keeps none
};

}  // namespace dp

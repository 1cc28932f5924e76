#pragma once
// Where a reader takes its bytes from, piece by piece: an input file opened
// through the file seam (BoundedInput), or a text held in memory.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace dp {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills up to `room` bytes: how many, 0 at the end, or minus an errno
    // value (EFBIG once a file passes its limit).
    virtual long long Read(char* buffer, size_t room) = 0;
    // Back to the first byte, for a second pass; false when that failed.
    virtual bool Rewind() = 0;
};

class TextSource final : public ByteSource {
  public:
    explicit TextSource(std::string_view text) : m_text(text) {}
    long long Read(char* buffer, size_t room) override {
        const size_t n = std::min(room, m_text.size() - m_at);
        m_text.copy(buffer, n, m_at);
        m_at += n;
        return static_cast<long long>(n);
    }
    bool Rewind() override {
        m_at = 0;
        return true;
    }

  private:
    std::string_view m_text;
    size_t m_at = 0;
};

}  // namespace dp

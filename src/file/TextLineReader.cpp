#include "file/TextLineReader.h"

#include <cerrno>

#include "text/Cp936.h"
#include "text/Utf8.h"

namespace dp {

namespace {

constexpr size_t kPiece = 64 * 1024;

// Whether the whole source is valid UTF-8, read piece by piece; a sequence
// cut by a piece's end is finished with the next piece.
bool AllUtf8(ByteSource& source, std::vector<char>& buffer, int& error) {
    std::string tail;
    for (;;) {
        const long long n = source.Read(buffer.data(), buffer.size());
        if (n < 0) {
            error = static_cast<int>(-n);
            return false;
        }
        if (n == 0)
            return tail.empty();
        tail.append(buffer.data(), static_cast<size_t>(n));
        const size_t valid = ValidUtf8Prefix(tail);
        // A well-formed sequence is at most 4 bytes: more left over is broken.
        if (tail.size() - valid >= 4)
            return false;
        tail.erase(0, valid);
    }
}

// Every byte above ASCII is part of a two-byte GBK character.
bool WholeGbk(std::string_view text) {
    for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
        if (static_cast<unsigned char>(text[i]) >= 0x80 && GbkCharLength(text, i) != 2)
            return false;
    }
    return true;
}

void AppendUtf16(std::string& out, char16_t unit, char16_t& high) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (high)
            AppendUtf8(out, 0xFFFD);
        high = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high) {
            AppendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
        } else {
            AppendUtf8(out, 0xFFFD);
        }
        return;
    }
    if (high) {
        AppendUtf8(out, 0xFFFD);
        high = 0;
    }
    AppendUtf8(out, unit);
}

}  // namespace

TextLineReader::TextLineReader(ByteSource& source) : m_source(source), m_buffer(kPiece) {}

void TextLineReader::DecideEncoding() {
    m_started = true;
    const long long n = m_source.Read(m_buffer.data(), m_buffer.size());
    if (n < 0) {
        m_error = static_cast<int>(-n);
        m_atEnd = true;
        return;
    }
    const std::string_view first(m_buffer.data(), static_cast<size_t>(n));
    if (first.starts_with("\xFF\xFE")) {
        m_encoding = TextEncoding::Utf16Le;
        DecodeUtf16(first.substr(2));
        return;
    }
    if (first.starts_with("\xFE\xFF")) {
        m_encoding = TextEncoding::Utf16Be;
        DecodeUtf16(first.substr(2));
        return;
    }
    if (first.starts_with("\xEF\xBB\xBF")) {
        m_encoding = TextEncoding::Utf8;
        m_pending.assign(first.substr(3));
        return;
    }
    // No mark: one pass decides between UTF-8 and GBK, then the lines are
    // read from the start again.
    if (!m_source.Rewind()) {
        m_error = EIO;
        m_atEnd = true;
        return;
    }
    const bool utf8 = AllUtf8(m_source, m_buffer, m_error);
    if (m_error != 0 || !m_source.Rewind()) {
        m_error = m_error != 0 ? m_error : EIO;
        m_atEnd = true;
        return;
    }
    m_encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Gbk;
}

bool TextLineReader::Fill() {
    if (m_atEnd)
        return false;
    const long long n = m_source.Read(m_buffer.data(), m_buffer.size());
    if (n <= 0) {
        if (n < 0)
            m_error = static_cast<int>(-n);
        m_atEnd = true;
        if (m_highSurrogate)
            AppendUtf8(m_pending, 0xFFFD);
        m_highSurrogate = 0;
        return false;
    }
    const std::string_view piece(m_buffer.data(), static_cast<size_t>(n));
    if (m_encoding != TextEncoding::Utf16Le && m_encoding != TextEncoding::Utf16Be) {
        m_pending.append(piece);
        return true;
    }
    DecodeUtf16(piece);
    return true;
}

void TextLineReader::DecodeUtf16(std::string_view piece) {
    m_carry.append(piece);
    const bool little = m_encoding == TextEncoding::Utf16Le;
    size_t i = 0;
    for (; i + 1 < m_carry.size(); i += 2) {
        const auto a = static_cast<unsigned char>(m_carry[i]);
        const auto b = static_cast<unsigned char>(m_carry[i + 1]);
        const auto unit = static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
        AppendUtf16(m_pending, unit, m_highSurrogate);
    }
    m_carry.erase(0, i);
}

bool TextLineReader::Next(std::string& gbkLine) {
    if (!NextDecoded(gbkLine))
        return false;
    if (m_encoding != TextEncoding::Gbk)
        gbkLine = Utf8ToGbkText(gbkLine);
    return true;
}

bool TextLineReader::NextUtf8(std::string& utf8Line) {
    if (!NextDecoded(utf8Line))
        return false;
    if (m_encoding == TextEncoding::Gbk && WholeGbk(utf8Line))
        utf8Line = GbkToUtf8(utf8Line);
    return true;
}

bool TextLineReader::NextDecoded(std::string& line) {
    if (!m_started)
        DecideEncoding();
    for (;;) {
        const size_t end = m_pending.find_first_of("\r\n", m_pendingAt);
        // A CR at the end of what is pending may be the first half of CR LF.
        const bool complete = end != std::string::npos &&
                              (m_pending[end] == '\n' || end + 1 < m_pending.size() || m_atEnd);
        if (complete || (m_atEnd && m_pendingAt < m_pending.size())) {
            const size_t stop = complete ? end : m_pending.size();
            line.assign(m_pending, m_pendingAt, stop - m_pendingAt);
            size_t next = stop;
            if (complete)
                next += m_pending.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
            m_pendingAt = next;
            // Keeps the pending bytes small: what was given out goes.
            if (m_pendingAt > kPiece) {
                m_pending.erase(0, m_pendingAt);
                m_pendingAt = 0;
            }
            ++m_line;
            return true;
        }
        if (m_atEnd)
            return false;
        if (!Fill() && m_pendingAt >= m_pending.size())
            return false;
    }
}

bool SplitCsvLine(std::string_view line, char separator, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(std::move(field));
    return !quoted;
}

bool NextCsvRecord(TextLineReader& lines, char separator, std::vector<std::string>& fields,
                   int& firstLine, ContentFault& fault) {
    std::string record;
    if (!lines.Next(record))
        return false;
    firstLine = lines.Line();
    std::string more;
    // A quoted field may hold line breaks: the record goes on over the next
    // lines until its quotes close.
    while (!SplitCsvLine(record, separator, fields)) {
        if (!lines.Next(more)) {
            fault = {ContentFault::Kind::UnbalancedQuote, firstLine, {}, 0};
            fields.clear();
            return false;
        }
        record += '\n';
        record += more;
    }
    return true;
}

}  // namespace dp

#include "file/TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <optional>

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

// UTF-16 without a byte-order mark, as some tools and scripts save it: the
// zero high bytes of the Latin letters, digits and line breaks fall on one
// side of each byte pair, odd positions for LE, even for BE, and the pairs
// read as text (no NUL, no control but tab and line breaks). A GBK or UTF-8
// file holds no zero bytes at all but by accident; `whole` says the piece is
// the whole file, which then must have an even length.
std::optional<TextEncoding> Utf16WithoutMark(std::string_view first, bool whole) {
    constexpr size_t kSample = 4096;
    if (whole && first.size() % 2 != 0)
        return std::nullopt;
    const std::string_view sample = first.substr(0, std::min(first.size(), kSample) & ~size_t(1));
    size_t zeros[2] = {0, 0};
    for (size_t i = 0; i < sample.size(); ++i)
        zeros[i % 2] += sample[i] == '\0' ? 1 : 0;
    const size_t pairs = sample.size() / 2;
    const bool little = zeros[1] > zeros[0];
    const size_t many = zeros[little ? 1 : 0];
    const size_t few = zeros[little ? 0 : 1];
    if (many < 2 || many < pairs / 16 || few * 8 > many)
        return std::nullopt;
    for (size_t i = 0; i < sample.size(); i += 2) {
        const auto a = static_cast<unsigned char>(sample[i]);
        const auto b = static_cast<unsigned char>(sample[i + 1]);
        const unsigned unit = little ? a | (b << 8) : (a << 8) | b;
        if (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r')
            return std::nullopt;
    }
    return little ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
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
    if (const auto utf16 = Utf16WithoutMark(first, static_cast<size_t>(n) < m_buffer.size())) {
        m_encoding = *utf16;
        DecodeUtf16(first);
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

bool TextLineReader::Next(std::string& line) {
    if (!NextDecoded(line))
        return false;
    line = m_encoding == TextEncoding::Gbk ? GbkToUtf8(line) : WellFormedUtf8(line);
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
    // Each byte is looked at once however long the line: the search goes on
    // from where the last piece ended.
    size_t searched = m_pendingAt;
    for (;;) {
        const size_t end = m_pending.find_first_of("\r\n", searched);
        // A CR at the end of what is pending may be the first half of CR LF.
        const bool complete = end != std::string::npos &&
                              (m_pending[end] == '\n' || end + 1 < m_pending.size() || m_atEnd);
        if (complete || (m_atEnd && m_pendingAt < m_pending.size())) {
            const size_t stop = complete ? end : m_pending.size();
            line.assign(m_pending, m_pendingAt, stop - m_pendingAt);
            m_lineEnd = !complete                                 ? ""
                        : m_pending.compare(stop, 2, "\r\n") == 0 ? "\r\n"
                        : m_pending[stop] == '\n'                 ? "\n"
                                                                  : "\r";
            m_pendingAt = stop + m_lineEnd.size();
            // Keeps the pending bytes small: what was given out goes.
            if (m_pendingAt > kPiece) {
                m_pending.erase(0, m_pendingAt);
                m_pendingAt = 0;
            }
            ++m_line;
            if (m_nulLine == 0 && line.find('\0') != std::string::npos)
                m_nulLine = m_line;
            if (m_brokenUtf8Line == 0 && m_encoding == TextEncoding::Utf8 &&
                ValidUtf8Prefix(line) != line.size())
                m_brokenUtf8Line = m_line;
            return true;
        }
        if (m_atEnd)
            return false;
        searched = end == std::string::npos ? m_pending.size() : end;
        if (!Fill() && m_pendingAt >= m_pending.size())
            return false;
    }
}

namespace {

// Splits a record as its lines come: a field whose quote is still open at a
// line's end goes on with that line's break and the next line.
class CsvSplitter {
  public:
    CsvSplitter(char separator, std::vector<std::string>& fields, StrayQuote* stray)
        : m_separator(separator), m_fields(fields), m_stray(stray) {
        fields.clear();
    }

    // False while a quote is left open at the line's end; true, with the
    // record cut short, at a stray quote or a field past kMaxCsvFields.
    bool Feed(std::string_view line) {
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (m_quoted) {
                if (c != '"') {
                    m_field += c;
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    m_field += '"';
                    ++i;
                } else {
                    m_quoted = false;
                    m_closed = true;
                }
            } else if (c == m_separator) {
                m_fields.push_back(std::move(m_field));
                m_field.clear();
                m_closed = false;
                if (m_fields.size() >= kMaxCsvFields) {
                    m_tooWide = true;
                    return true;
                }
            } else if (m_stray && (m_closed || (c == '"' && !m_field.empty()))) {
                *m_stray = {m_fields.size() + 1, m_closed};
                return true;
            } else if (c == '"') {
                m_quoted = true;
            } else {
                m_field += c;
            }
        }
        if (m_quoted)
            return false;
        m_fields.push_back(std::move(m_field));
        m_field.clear();
        return true;
    }

    void BreakLine(std::string_view lineBreak) { m_field += lineBreak; }
    bool TooWide() const { return m_tooWide; }

  private:
    char m_separator;
    std::vector<std::string>& m_fields;
    StrayQuote* m_stray;
    std::string m_field;
    bool m_quoted = false;
    bool m_closed = false;  // the field's closing quote has passed
    bool m_tooWide = false;
};

// A column's name as spreadsheets write it: 1 is "A", 1025 is "AMK".
std::string ColumnName(size_t column) {
    std::string name;
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

}  // namespace

bool SplitCsvLine(std::string_view line, char separator, std::vector<std::string>& fields) {
    CsvSplitter splitter(separator, fields, nullptr);
    return splitter.Feed(line) && !splitter.TooWide();
}

bool NextCsvRecord(TextLineReader& lines, char separator, std::vector<std::string>& fields,
                   int& firstLine, ContentFault& fault, StrayQuote* stray) {
    std::string line;
    if (!lines.Next(line))
        return false;
    firstLine = lines.Line();
    if (stray)
        *stray = {};
    // Each line is split once, as it comes, however many lines the record
    // spans.
    CsvSplitter splitter(separator, fields, stray);
    while (!splitter.Feed(line)) {
        splitter.BreakLine(stray ? lines.LineEnd() : "\n");
        if (!lines.Next(line)) {
            fault = {ContentFault::Kind::UnbalancedQuote, firstLine, {}, 0};
            fields.clear();
            return false;
        }
    }
    if (splitter.TooWide()) {
        fault = {ContentFault::Kind::ColumnBeyond, lines.Line(),
                 ColumnName(kMaxCsvFields + 1) + std::to_string(lines.Line()), kMaxCsvFields};
        fields.clear();
        return false;
    }
    return true;
}

}  // namespace dp

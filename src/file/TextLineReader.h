#pragma once
// A text file line by line, decoded to UTF-8 as it is read, holding only the
// line at hand: UTF-16 LE or BE with a byte-order mark (what Windows tools
// write as "Unicode" text) or without one (told by the zero bytes on one side
// of the pairs in its first kilobytes), UTF-8 with or without one, else GBK. A file that
// is valid UTF-8 throughout is read as UTF-8 (one pass over it decides,
// before the lines); LF, CR LF and a lone CR each end a line.
#include <string>
#include <string_view>
#include <vector>

#include "file/ByteSource.h"
#include "file/ContentFault.h"

namespace dp {

enum class TextEncoding { Gbk, Utf8, Utf16Le, Utf16Be };

class TextLineReader {
  public:
    explicit TextLineReader(ByteSource& source);

    // The next line without its line break, as well-formed UTF-8 (a byte
    // that is no character becomes "?"); false at the end or on a read error
    // (SystemError() then says which).
    bool Next(std::string& line);
    // The same line for a caller that must tell broken text (a keyword): a
    // GBK line that is no whole GBK text, or broken UTF-8, is given as its
    // bytes, so the caller finds them invalid rather than meet "?" in their
    // place.
    bool NextUtf8(std::string& utf8Line);
    // The 1-based number of the line Next gave last.
    int Line() const { return m_line; }
    // The line break that ended it: "\r\n", "\n", "\r", or "" at the end.
    std::string_view LineEnd() const { return m_lineEnd; }
    // The first line given that held a NUL byte, or (in a file marked as
    // UTF-8) bytes that are no UTF-8; 0 while there is none. Such a line is
    // given all the same, for a caller that reads any text.
    int FirstNulLine() const { return m_nulLine; }
    int FirstBrokenUtf8Line() const { return m_brokenUtf8Line; }
    TextEncoding Encoding() const { return m_encoding; }
    // The errno of a failed read (EFBIG: the file passed its limit); 0 else.
    int SystemError() const { return m_error; }

  private:
    // The line as decoded: UTF-8 for a UTF-8 or UTF-16 file, else GBK.
    bool NextDecoded(std::string& line);
    void DecideEncoding();
    // Appends the next piece of the source, decoded to the pending bytes;
    // false at the end.
    bool Fill();
    void DecodeUtf16(std::string_view piece);

    ByteSource& m_source;
    TextEncoding m_encoding = TextEncoding::Gbk;
    std::vector<char> m_buffer;
    std::string m_pending;  // decoded (UTF-8 or GBK) bytes not yet given out
    size_t m_pendingAt = 0;
    std::string m_carry;  // the undecoded end of the last piece (UTF-16)
    char16_t m_highSurrogate = 0;
    bool m_atEnd = false;
    bool m_started = false;
    int m_line = 0;
    std::string_view m_lineEnd;
    int m_nulLine = 0;
    int m_brokenUtf8Line = 0;
    int m_error = 0;
};

// The most fields a record holds, as a workbook's sheet its columns: a line
// of commas is refused there, never split into millions of empty fields.
constexpr size_t kMaxCsvFields = 1024;

// A quote where a spreadsheet writes none: inside a field that does not
// begin with one, or followed by more text after the field's closing quote.
struct StrayQuote {
    size_t field = 0;  // 1-based; 0 when there is none
    bool afterClosingQuote = false;
};

// One record of comma- (or tab-) separated fields, quoted as spreadsheets
// quote them, across as many lines as its quoted fields span. `firstLine` is
// the line it began on. False at the end; false with `fault` set when a
// quote never closes (its line named) or a field lies past kMaxCsvFields
// (ColumnBeyond, the cell named as a sheet names it). Without `stray` the record is read as
// a spreadsheet reads any table: a line break in a field becomes "\n", a
// stray quote is read as a quote. With it, as the tool reads its own export
// back: line breaks as the file has them, and a stray quote ends the record
// where it stands and is told in `stray`.
bool NextCsvRecord(TextLineReader& lines, char separator, std::vector<std::string>& fields,
                   int& firstLine, ContentFault& fault, StrayQuote* stray = nullptr);

// Splits one line as NextCsvRecord does; false when a quote is left open or
// a field lies past kMaxCsvFields.
bool SplitCsvLine(std::string_view line, char separator, std::vector<std::string>& fields);

}  // namespace dp

#include "file/TextLineReader.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"
#include "text/Utf8.h"

namespace dp::tests {
namespace {

std::string Utf16(std::string_view utf8, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    auto put = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        out += little ? low : high;
        out += little ? high : low;
    };
    const std::u32string points = DecodeUtf8(utf8).value();
    for (const char32_t c : points) {
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::vector<std::string> Lines(std::string_view bytes, TextEncoding* encoding = nullptr) {
    TextSource source(bytes);
    TextLineReader reader(source);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line)) {
        lines.push_back(line);
        EXPECT_EQ(reader.Line(), static_cast<int>(lines.size()));
    }
    if (encoding)
        *encoding = reader.Encoding();
    return lines;
}

// The same table as each Windows tool writes it reads as the same lines.
TEST(TextLineReader, EveryEncodingAWindowsToolWritesReadsAlike) {
    const std::string text =
        "宝贝ID\t宝贝名称\r\n600000000001\t夏季连衣裙\r\n600000000002\t半身裙\r\n";
    const std::vector<std::string> expected = {"宝贝ID\t宝贝名称", "600000000001\t夏季连衣裙",
                                               "600000000002\t半身裙"};
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"UTF-8", text, TextEncoding::Utf8},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text, TextEncoding::Utf8},
        {"UTF-16 LE (Unicode text)", Utf16(text, true), TextEncoding::Utf16Le},
        {"UTF-16 BE", Utf16(text, false), TextEncoding::Utf16Be},
        {"GBK", Utf8ToGbkText(text), TextEncoding::Gbk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextEncoding encoding{};
        EXPECT_EQ(Lines(c.bytes, &encoding), expected);
        EXPECT_EQ(encoding, c.encoding);
    }
}

// Some tools and scripts save UTF-16 without a byte-order mark: the zero
// bytes on one side of the pairs tell it, for a table of item ids as for a
// keywords file of Chinese words; a GBK or UTF-8 file with a stray NUL stays
// what it is.
TEST(TextLineReader, Utf16WithoutAMarkIsToldByItsZeroBytes) {
    const std::string table =
        "宝贝ID\t宝贝名称\r\n600000000001\t夏季连衣裙\r\n600000000002\t半身裙\r\n";
    const std::string words = "女士夏季连衣裙新款\r\n雪纺半身裙\r\n";
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::vector<std::string> lines;
    } cases[] = {
        {"a table, LE",
         Utf16(table, true).substr(2),
         TextEncoding::Utf16Le,
         {"宝贝ID\t宝贝名称", "600000000001\t夏季连衣裙", "600000000002\t半身裙"}},
        {"a table, BE",
         Utf16(table, false).substr(2),
         TextEncoding::Utf16Be,
         {"宝贝ID\t宝贝名称", "600000000001\t夏季连衣裙", "600000000002\t半身裙"}},
        {"keywords, LE",
         Utf16(words, true).substr(2),
         TextEncoding::Utf16Le,
         {"女士夏季连衣裙新款", "雪纺半身裙"}},
        {"keywords, BE",
         Utf16(words, false).substr(2),
         TextEncoding::Utf16Be,
         {"女士夏季连衣裙新款", "雪纺半身裙"}},
        {"ids without a break, LE",
         Utf16("600000000001", true).substr(2),
         TextEncoding::Utf16Le,
         {"600000000001"}},
        {"GBK with one NUL",
         Utf8ToGbkText("连衣裙") + std::string("\0a\r\n", 4),
         TextEncoding::Gbk,
         {std::string("连衣裙\0a", 11)}},
        {"UTF-8 with NULs",
         std::string("a\nb\0\nc\0\n", 8),
         TextEncoding::Utf8,
         {"a", std::string("b\0", 2), std::string("c\0", 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextEncoding encoding{};
        EXPECT_EQ(Lines(c.bytes, &encoding), c.lines);
        EXPECT_EQ(encoding, c.encoding);
    }
}

TEST(TextLineReader, LineBreaksOfEveryKindAndAcrossPieces) {
    EXPECT_EQ(Lines("a\nb\r\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines("a\r\n\r\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Lines(""), std::vector<std::string>{});
    // A CR LF cut by the end of a 64 KiB piece is one line break.
    const std::string longLine(64 * 1024 - 1, 'x');
    EXPECT_EQ(Lines(longLine + "\r\ny"), (std::vector<std::string>{longLine, "y"}));
    // A character cut by a piece's end, in UTF-8 and in UTF-16.
    const std::string padded = std::string(64 * 1024 - 1, 'x') + "连衣裙\n";
    EXPECT_EQ(Lines(padded), std::vector<std::string>{padded.substr(0, padded.size() - 1)});
    EXPECT_EQ(Lines(Utf16("y" + padded, true)),
              std::vector<std::string>{"y" + padded.substr(0, padded.size() - 1)});
}

TEST(TextLineReader, RecordsSpanTheirQuotedLinesAndKnowTheirFirstLine) {
    const std::string text = "id,title\n1,\"two\nlines\"\n2,\"say \"\"hi\"\"\"\n3,\"open\n4,x\n";
    TextSource source(text);
    TextLineReader lines(source);
    std::vector<std::string> fields;
    int line = 0;
    ContentFault fault;
    ASSERT_TRUE(NextCsvRecord(lines, ',', fields, line, fault));
    EXPECT_EQ(line, 1);
    ASSERT_TRUE(NextCsvRecord(lines, ',', fields, line, fault));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "two\nlines"}));
    ASSERT_TRUE(NextCsvRecord(lines, ',', fields, line, fault));
    EXPECT_EQ(line, 4);
    EXPECT_EQ(fields, (std::vector<std::string>{"2", "say \"hi\""}));
    EXPECT_FALSE(NextCsvRecord(lines, ',', fields, line, fault));
    EXPECT_EQ(fault.kind, ContentFault::Kind::UnbalancedQuote);
    EXPECT_EQ(fault.line, 5);
}

// Read as the tool's own export: a field's line breaks as the file has them,
// and a quote where a spreadsheet writes none is told with its field.
TEST(TextLineReader, AnExportsRecordKeepsItsLineBreaksAndTellsAStrayQuote) {
    const struct {
        const char* text;
        std::vector<std::string> fields;  // when no stray quote
        size_t strayField;
        bool afterClosingQuote;
    } cases[] = {
        {"a,\"b\r\nc\rd\ne\",f\r\n", {"a", "b\r\nc\rd\ne", "f"}, 0, false},
        {"\"say \"\"hi\"\"\",\"\"\n", {"say \"hi\"", ""}, 0, false},
        {"a,b\"c,d\n", {}, 2, false},
        {"a,\"b\"c,d\n", {}, 2, true},
        {"\"a\" ,b\n", {}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextSource source(c.text);
        TextLineReader lines(source);
        std::vector<std::string> fields;
        int line = 0;
        ContentFault fault;
        StrayQuote stray;
        ASSERT_TRUE(NextCsvRecord(lines, ',', fields, line, fault, &stray));
        EXPECT_EQ(line, 1);
        EXPECT_EQ(stray.field, c.strayField);
        EXPECT_EQ(stray.afterClosingQuote, c.afterClosingQuote);
        if (c.strayField == 0) {
            EXPECT_EQ(fields, c.fields);
        }
    }
}

// A record holds as many fields as a sheet has columns; one more is refused
// by the cell's name, before a line of commas becomes millions of fields.
TEST(TextLineReader, ARecordPastTheLastColumnIsRefusedByItsCell) {
    const std::string full(kMaxCsvFields - 1, ',');
    const std::string text = "id\n" + full + "\n\"a\nb\"" + full + ",\n";
    TextSource source(text);
    TextLineReader lines(source);
    std::vector<std::string> fields;
    int line = 0;
    ContentFault fault;
    ASSERT_TRUE(NextCsvRecord(lines, ',', fields, line, fault));
    ASSERT_TRUE(NextCsvRecord(lines, ',', fields, line, fault));
    EXPECT_EQ(fields.size(), kMaxCsvFields);
    EXPECT_FALSE(NextCsvRecord(lines, ',', fields, line, fault));
    EXPECT_EQ(fault.kind, ContentFault::Kind::ColumnBeyond);
    EXPECT_EQ(fault.cell, "AMK4");
    EXPECT_EQ(fault.limit, kMaxCsvFields);
    EXPECT_TRUE(fields.empty());
    EXPECT_TRUE(SplitCsvLine(full, ',', fields));
    EXPECT_FALSE(SplitCsvLine(full + ",", ',', fields));
}

// NUL bytes, and bytes that are no UTF-8 in a file marked as UTF-8, are
// told by their first line; the lines are given all the same.
TEST(TextLineReader, TellsTheFirstLineOfANulAndOfBrokenUtf8) {
    const std::string text = std::string("a\nb\0\n\xE4\xB8\nc\0\n", 11);
    TextSource plain(text);
    TextLineReader gbk(plain);
    std::string line;
    while (gbk.Next(line)) {
    }
    EXPECT_EQ(gbk.Line(), 4);
    EXPECT_EQ(gbk.FirstNulLine(), 2);
    EXPECT_EQ(gbk.FirstBrokenUtf8Line(), 0);
    const std::string marked = "\xEF\xBB\xBF" + text;
    TextSource source(marked);
    TextLineReader utf8(source);
    while (utf8.Next(line)) {
    }
    EXPECT_EQ(utf8.FirstNulLine(), 2);
    EXPECT_EQ(utf8.FirstBrokenUtf8Line(), 3);
}

}  // namespace
}  // namespace dp::tests

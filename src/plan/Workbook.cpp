/*
 * Reads the first worksheet of an .xlsx package as rows of UTF-8 texts by streaming two zip parts
 * through expat. The shared-string table is read first into SharedStrings, then sheet1.xml into
 * SheetReader, whose cells of type "s" index that table. The handlers check WorkbookLimits as data
 * arrives; on a breach they record a ContentFault and halt the parser, and StreamPart then reports
 * Refused rather than Damaged. A missing shared-string part is tolerated, but a missing sheet is
 * not. ReadFirstSheet turns each outcome into a WorkbookSheet holding either rows or a message.
 */
#include "plan/Workbook.h"

#include <expat.h>
#include <unzip.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "file/BoundedFile.h"
#include "plan/ZipPackage.h"

namespace dp {

namespace {

// What a handler found wrong; the parse stops at once.
struct Refusal {
    // StreamPart tests this after a parse error to tell a limit breach from malformed XML.
    ContentFault fault;
    bool damaged = false;
};

using Parser = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

// Expat calls back into one of these through its user data.
struct SharedStrings {
    // The handlers need this to stop the parse; it is set only after the parser is made.
    XML_Parser parser = nullptr;
    const WorkbookLimits* limits = nullptr;
    Refusal refusal;
    std::vector<std::string> strings;
    std::string text;  // UTF-8, of the string being read
    bool inString = false;
    bool inText = false;
};

// XML_FALSE aborts rather than suspends, so the pending XML_Parse returns an error that this fault
// explains.
void Stop(XML_Parser parser, Refusal& refusal, ContentFault fault) {
    refusal.fault = std::move(fault);
    XML_StopParser(parser, XML_FALSE);
}

void SharedStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* s = static_cast<SharedStrings*>(data);
    if (std::strcmp(name, "si") == 0) {
        // The count is checked before an entry is started, so at most limits->cells strings are
        // ever held.
        if (s->strings.size() >= s->limits->cells) {
            Stop(s->parser, s->refusal,
                 {ContentFault::Kind::TooManyCells, 0, {}, s->limits->cells});
            return;
        }
        s->inString = true;
        s->text.clear();
    } else if (std::strcmp(name, "t") == 0) {
        // An si may hold several t runs; their texts join into one string.
        s->inText = true;
    }
}

void SharedEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<SharedStrings*>(data);
    if (std::strcmp(name, "t") == 0) {
        s->inText = false;
    } else if (std::strcmp(name, "si") == 0 && s->inString) {
        s->inString = false;
        s->strings.push_back(s->text);
    }
}

void SharedText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<SharedStrings*>(data);
    // Character data outside a t inside an si, such as whitespace between elements, is ignored.
    if (!s->inString || !s->inText)
        return;
    // The check comes before appending, so a string never exceeds cellBytes. The fault names the
    // entry by its 1-based index, e.g. "#3" for the third.
    if (s->text.size() + static_cast<size_t>(length) > s->limits->cellBytes) {
        Stop(s->parser, s->refusal,
             {ContentFault::Kind::CellTooLong, 0, "#" + std::to_string(s->strings.size() + 1),
              s->limits->cellBytes});
        return;
    }
    s->text.append(text, static_cast<size_t>(length));
}

struct SheetReader {
    XML_Parser parser = nullptr;
    const WorkbookLimits* limits = nullptr;
    const std::vector<std::string>* shared = nullptr;
    Refusal refusal;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> rowNumbers;  // the rows' "r", else one past the last
    // This counts the cells held so far, including the empty ones that padding adds.
    size_t cells = 0;
    std::string type;
    std::string value;  // UTF-8
    std::string reference;
    // The cell's 0-based column comes from its r attribute, or else from its position in the row.
    size_t column = 0;
    bool inCell = false;
    bool inValue = false;
};

// The 0-based column of a reference ("C12" gives 2), or `fallback` when it
// names none. Four letters or more lie beyond any limit and give SIZE_MAX.
size_t ColumnOf(const char* reference, size_t fallback) {
    size_t column = 0;
    size_t letters = 0;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
        if (++letters > 3)
            return SIZE_MAX;
        // Letters are read in bijective base 26: "AB" gives 1*26+2 = 28, so the column returned is
        // 27. A lowercase letter or a digit first ends the loop at once and gives the fallback.
        column = column * 26 + static_cast<size_t>(*reference - 'A' + 1);
    }
    return letters > 0 ? column - 1 : fallback;
}

void SheetStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* s = static_cast<SheetReader*>(data);
    if (std::strcmp(name, "row") == 0) {
        if (s->rows.size() >= s->limits->rows) {
            Stop(s->parser, s->refusal, {ContentFault::Kind::TooManyRows, 0, {}, s->limits->rows});
            return;
        }
        s->rows.emplace_back();
        // A row without r takes the previous row's number plus one, so a first row without r is 1.
        // An r outside 1 to 1048576 is ignored the same way.
        int number = s->rowNumbers.empty() ? 1 : s->rowNumbers.back() + 1;
        for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
            if (std::strcmp(a[0], "r") == 0) {
                const long r = std::strtol(a[1], nullptr, 10);
                if (r > 0 && r <= 1048576)
                    number = static_cast<int>(r);
            }
        }
        s->rowNumbers.push_back(number);
    } else if (std::strcmp(name, "c") == 0 && !s->rows.empty()) {
        s->inCell = true;
        s->type.clear();
        s->value.clear();
        s->reference.clear();
        // By default the column is the one right after the last cell held in the row.
        s->column = s->rows.back().size();
        for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
            if (std::strcmp(a[0], "t") == 0) {
                s->type = a[1];
            } else if (std::strcmp(a[0], "r") == 0) {
                // At most 16 bytes of r are kept; they serve only to name the cell in faults.
                s->reference.assign(a[1], strnlen(a[1], 16));
                s->column = ColumnOf(a[1], s->column);
            }
        }
        // The column is checked before the cell's value is read. Without r, the fault names the
        // first column past the limit, e.g. "AMK" for 1024 columns.
        if (s->column >= s->limits->columns) {
            const std::string cell = s->reference.empty()
                                         ? CellReference(s->limits->columns, s->rows.size())
                                         : s->reference;
            Stop(s->parser, s->refusal,
                 {ContentFault::Kind::ColumnBeyond, 0, cell, s->limits->columns});
        }
    } else if (s->inCell && (std::strcmp(name, "v") == 0 || std::strcmp(name, "t") == 0)) {
        s->inValue = true;
    }
}

void SheetEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<SheetReader*>(data);
    if (std::strcmp(name, "v") == 0 || std::strcmp(name, "t") == 0) {
        s->inValue = false;
    } else if (std::strcmp(name, "c") == 0 && s->inCell) {
        s->inCell = false;
        std::string text;
        if (s->type == "s") {
            const size_t index = std::strtoul(s->value.c_str(), nullptr, 10);
            // An index past the table gives an empty text, which the check below drops.
            text = index < s->shared->size() ? (*s->shared)[index] : std::string();
        } else {
            text = s->value;
        }
        // An empty cell adds nothing a reader of the row could miss, so it
        // takes no room.
        if (text.empty())
            return;
        auto& row = s->rows.back();
        if (row.size() <= s->column) {
            // The padding cells count against the limit. For example, a row holding only A1 that
            // gets a cell in column E (4) adds 4+1-1 = 4 cells.
            s->cells += s->column + 1 - row.size();
            if (s->cells > s->limits->cells) {
                Stop(s->parser, s->refusal,
                     {ContentFault::Kind::TooManyCells, 0, {}, s->limits->cells});
                return;
            }
            row.resize(s->column + 1);
        }
        // A later cell in the same column overwrites the earlier one.
        row[s->column] = std::move(text);
    }
}

void SheetText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<SheetReader*>(data);
    if (!s->inValue)
        return;
    // This is the same bound as for shared strings. The fault names the cell by its r, or else by
    // its column and the row's position.
    if (s->value.size() + static_cast<size_t>(length) > s->limits->cellBytes) {
        const std::string cell =
            s->reference.empty() ? CellReference(s->column, s->rows.size()) : s->reference;
        Stop(s->parser, s->refusal,
             {ContentFault::Kind::CellTooLong, 0, cell, s->limits->cellBytes});
        return;
    }
    s->value.append(text, static_cast<size_t>(length));
}

enum class PartRead { Done, Missing, Damaged, Refused };

// Unpacks a part of the package into the parser piece by piece; no more
// than `maxBytes` are unpacked.
PartRead StreamPart(unzFile zip, const char* name, XML_Parser parser, Refusal& refusal,
                    uintmax_t maxBytes) {
    if (unzLocateFile(zip, name, 1) != UNZ_OK)
        return PartRead::Missing;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return PartRead::Damaged;
    // Reading 64 KiB at a time keeps memory flat whatever the part's size.
    char buffer[1 << 16];
    uintmax_t total = 0;
    PartRead result = PartRead::Done;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            result = PartRead::Damaged;
            break;
        }
        total += static_cast<uintmax_t>(n);
        // The total is checked before the chunk is parsed, so no more than maxBytes ever reach the
        // parser.
        if (total > maxBytes) {
            refusal.fault = {ContentFault::Kind::TooLarge, 0, {}, maxBytes};
            result = PartRead::Refused;
            break;
        }
        // n == 0 marks the final call, so expat can report a document that ends unfinished.
        if (XML_Parse(parser, buffer, n, n == 0) != XML_STATUS_OK) {
            // A handler's Stop leaves a fault behind; any other parse error means malformed XML.
            result = refusal.fault ? PartRead::Refused : PartRead::Damaged;
            break;
        }
        if (n == 0)
            break;
    }
    const int closed = unzCloseCurrentFile(zip);
    // The close result only matters when reading otherwise succeeded, e.g. when a CRC check fails
    // at the end.
    if (result == PartRead::Done && closed != UNZ_OK)
        result = PartRead::Damaged;
    return result;
}

Parser NewParser(void* data, XML_StartElementHandler start, XML_EndElementHandler end,
                 XML_CharacterDataHandler text) {
    // An empty pointer comes back when expat cannot allocate, and each caller checks for it.
    Parser parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (parser) {
        XML_SetUserData(parser.get(), data);
        XML_SetElementHandler(parser.get(), start, end);
        XML_SetCharacterDataHandler(parser.get(), text);
    }
    return parser;
}

WorkbookSheet Failed(const std::string& utf8) {
    WorkbookSheet sheet;
    sheet.message = utf8;
    return sheet;
}

WorkbookSheet Refused(const ContentFault& fault) {
    WorkbookSheet sheet;
    sheet.fault = fault;
    sheet.message = ContentFaultText(fault);
    return sheet;
}

}  // namespace

std::string CellReference(size_t column, size_t row) {
    std::string letters;
    // Bijective base 26: column 27 gives n=28, which yields 'B'; then n=1 yields 'A', so the
    // result is "AB".
    for (size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

WorkbookSheet ReadFirstSheet(const std::filesystem::path& path, const WorkbookLimits& limits) {
    // The package is opened by name: a FIFO or a device would block it.
    if (const FileBytes check = CheckInputFile(path, kMaxWorkbookFileBytes); !check.ok) {
        WorkbookSheet sheet;
        sheet.message = ReadRefusalText(check, kMaxWorkbookFileBytes);
        return sheet;
    }
    // unzClose runs on every return below, refusals included.
    const std::unique_ptr<void, decltype(&unzClose)> zip(OpenZipPackage(path), &unzClose);
    if (!zip)
        return Failed("无法打开这个文件，它不是Excel工作簿（.xlsx）。");
    SharedStrings shared;
    shared.limits = &limits;
    const Parser sharedParser = NewParser(&shared, SharedStart, SharedEnd, SharedText);
    if (!sharedParser)
        return Failed("内存不足，工作簿没有读取。");
    shared.parser = sharedParser.get();
    // Shared strings go first because sheet cells refer to them by index. Without this part the
    // sheet still reads, and its "s" cells come out empty.
    switch (StreamPart(zip.get(), "xl/sharedStrings.xml", sharedParser.get(), shared.refusal,
                       limits.sharedBytes)) {
        case PartRead::Refused:
            return Refused(shared.refusal.fault);
        case PartRead::Damaged:
            return Failed("工作簿已损坏（共享文字表读不出来）。");
        case PartRead::Missing:
        case PartRead::Done:
            break;
    }
    SheetReader reader;
    reader.limits = &limits;
    // This points into shared, which lives until the function returns and so outlasts the sheet
    // parse.
    reader.shared = &shared.strings;
    const Parser sheetParser = NewParser(&reader, SheetStart, SheetEnd, SheetText);
    if (!sheetParser)
        return Failed("内存不足，工作簿没有读取。");
    reader.parser = sheetParser.get();
    switch (StreamPart(zip.get(), "xl/worksheets/sheet1.xml", sheetParser.get(), reader.refusal,
                       limits.sheetBytes)) {
        case PartRead::Refused:
            return Refused(reader.refusal.fault);
        case PartRead::Damaged:
            return Failed("工作簿已损坏（第一张工作表读不出来）。");
        case PartRead::Missing:
            return Failed("工作簿里没有第一张工作表，或者它已损坏。");
        case PartRead::Done:
            break;
    }
    WorkbookSheet sheet;
    sheet.ok = true;
    sheet.rows = std::move(reader.rows);
    // rows and rowNumbers always have equal length, since each row start pushes one entry to each.
    sheet.rowNumbers = std::move(reader.rowNumbers);
    return sheet;
}

}  // namespace dp

#include "plan/Workbook.h"

#include <expat.h>
#include <unzip.h>

#include <cstring>
#include <memory>
#include <optional>

#include "text/Cp936.h"

namespace dp {

namespace {

// A part of the package, or nullopt when it is missing or damaged. Parts
// are capped: a real export's sheet is a few MiB.
std::optional<std::string> ReadPart(unzFile zip, const char* name) {
    constexpr size_t kMaxPart = size_t{256} << 20;
    if (unzLocateFile(zip, name, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0 && bytes.size() < kMaxPart)
        bytes.append(buffer, static_cast<size_t>(n));
    const int closed = unzCloseCurrentFile(zip);
    if (n < 0 || closed != UNZ_OK || bytes.size() >= kMaxPart)
        return std::nullopt;
    return bytes;
}

// Expat calls back into one of these through its user data.
struct SharedStrings {
    std::vector<std::string> strings;  // UTF-8
    bool inText = false;
};

void SharedStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* s = static_cast<SharedStrings*>(data);
    if (std::strcmp(name, "si") == 0)
        s->strings.emplace_back();
    else if (std::strcmp(name, "t") == 0)
        s->inText = true;
}

void SharedEnd(void* data, const XML_Char* name) {
    if (std::strcmp(name, "t") == 0)
        static_cast<SharedStrings*>(data)->inText = false;
}

void SharedText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<SharedStrings*>(data);
    if (s->inText && !s->strings.empty())
        s->strings.back().append(text, static_cast<size_t>(length));
}

struct SheetReader {
    const std::vector<std::string>* shared = nullptr;
    std::vector<std::vector<std::string>> rows;  // UTF-8
    std::string type;
    std::string value;
    size_t column = 0;
    bool inCell = false;
    bool inValue = false;
};

// "C12" gives 2 (0-based); none gives `fallback`.
size_t ColumnOf(const char* reference, size_t fallback) {
    size_t column = 0;
    bool any = false;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
        column = column * 26 + static_cast<size_t>(*reference - 'A' + 1);
        any = true;
    }
    return any && column <= 16384 ? column - 1 : fallback;
}

void SheetStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* s = static_cast<SheetReader*>(data);
    if (std::strcmp(name, "row") == 0) {
        s->rows.emplace_back();
    } else if (std::strcmp(name, "c") == 0 && !s->rows.empty()) {
        s->inCell = true;
        s->type.clear();
        s->value.clear();
        s->column = s->rows.back().size();
        for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
            if (std::strcmp(a[0], "t") == 0)
                s->type = a[1];
            else if (std::strcmp(a[0], "r") == 0)
                s->column = ColumnOf(a[1], s->column);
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
        std::string text = s->value;
        if (s->type == "s") {
            const size_t index = std::strtoul(s->value.c_str(), nullptr, 10);
            text = index < s->shared->size() ? (*s->shared)[index] : std::string();
        }
        auto& row = s->rows.back();
        if (row.size() <= s->column)
            row.resize(s->column + 1);
        row[s->column] = std::move(text);
    }
}

void SheetText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<SheetReader*>(data);
    if (s->inValue)
        s->value.append(text, static_cast<size_t>(length));
}

bool Parse(const std::string& xml, void* data, XML_StartElementHandler start,
           XML_EndElementHandler end, XML_CharacterDataHandler text) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser)
        return false;
    XML_SetUserData(parser.get(), data);
    XML_SetElementHandler(parser.get(), start, end);
    XML_SetCharacterDataHandler(parser.get(), text);
    return XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
}

WorkbookSheet Failed(const std::string& utf8) {
    WorkbookSheet sheet;
    sheet.message = Gbk(utf8);
    return sheet;
}

}  // namespace

WorkbookSheet ReadFirstSheet(const std::filesystem::path& path) {
    const std::unique_ptr<void, decltype(&unzClose)> zip(unzOpen64(path.c_str()), &unzClose);
    if (!zip)
        return Failed("无法打开这个文件，它不是Excel工作簿（.xlsx）。");
    SharedStrings shared;
    if (const auto part = ReadPart(zip.get(), "xl/sharedStrings.xml")) {
        if (!Parse(*part, &shared, SharedStart, SharedEnd, SharedText))
            return Failed("工作簿已损坏（共享文字表读不出来）。");
    }
    const auto sheetXml = ReadPart(zip.get(), "xl/worksheets/sheet1.xml");
    if (!sheetXml)
        return Failed("工作簿里没有第一张工作表，或者它已损坏。");
    SheetReader reader;
    reader.shared = &shared.strings;
    if (!Parse(*sheetXml, &reader, SheetStart, SheetEnd, SheetText))
        return Failed("工作簿已损坏（第一张工作表读不出来）。");
    WorkbookSheet sheet;
    sheet.ok = true;
    for (auto& row : reader.rows) {
        std::vector<std::string> gbk;
        gbk.reserve(row.size());
        for (const std::string& cell : row)
            gbk.push_back(Utf8ToGbkText(cell));
        sheet.rows.push_back(std::move(gbk));
    }
    return sheet;
}

}  // namespace dp

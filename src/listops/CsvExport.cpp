#include "listops/CsvExport.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "text/Cp936.h"

namespace dp {

namespace {

bool NeedsQuotes(const std::string& cell) {
    return cell.find_first_of(",\"\r\n") != std::string::npos;
}

void AppendField(std::string& line, const std::string& cell) {
    if (!NeedsQuotes(cell)) {
        line += cell;
        return;
    }
    // A double quote (0x22) never occurs as the second byte of a GBK
    // character, so doubling byte by byte is safe.
    line += '"';
    for (char c : cell) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::string CsvHeader() {
    static const std::string header =
        Gbk("序号,页数,标题,促销价,付款数/收货数,卖家账号,下架时间,商品网址,商品ID");
    return header;
}

std::string CsvLine(const ItemRow& row) {
    std::string line;
    for (size_t k = 0; k < row.size(); ++k) {
        if (k > 0)
            line += ',';
        AppendField(line, row[k]);
    }
    return line;
}

std::string CsvContent(const std::vector<ItemRow>& rows) {
    std::string content = CsvHeader();
    if (!rows.empty())
        content += "\r\n";
    for (const ItemRow& row : rows) {
        content += CsvLine(row);
        content += "\r\n";
    }
    return content;
}

ExportResult ExportCsv(const ItemTable& table, const std::filesystem::path& path) {
    return WriteWholeFile(path, CsvContent(table.Snapshot()));
}

ExportResult WriteWholeFile(const std::filesystem::path& path, const std::string& content) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {false, ErrorText(errno)};
    const size_t written = std::fwrite(content.data(), 1, content.size(), file);
    int error = written == content.size() ? 0 : errno;
    if (std::fflush(file) != 0 && error == 0)
        error = errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (written != content.size() || error != 0)
        return {false, ErrorText(error ? error : EIO)};
    return {true, {}};
}

}  // namespace dp

#pragma once
// Reads a workbook back by a reader of its own: Python's zipfile and the
// sheets' XML, so a test sees what a spreadsheet program would open.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace dp::tests {

// Prints one line per cell of the sheet (the first unless a number is given): "CELL <ref> <kind>
// <value>", kind n (number), s (text) or d (number with a date format), the value with its control
// characters as \xNN; for a number of a format other than General "SHOWN <ref> <format>"; then
// "PANE <ySplit> <state>", "COL <index> <width>", and "FORMULAS <n>": the formula elements of every
// sheet of the workbook.
inline constexpr const char* kWorkbookReader = R"py(
import re, sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
def shown(s):
    # Control characters travel as _xHHHH_, as a spreadsheet program reads them.
    s = re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s)
    return ''.join('\\x%02X' % ord(c) if ord(c) < 0x20 or c == '\\' else c for c in s)
strings = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        strings.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
styles = ET.fromstring(z.read('xl/styles.xml'))
formats = {1: '0', 2: '0.00'}
formats.update({int(f.get('numFmtId')): f.get('formatCode') for f in styles.iter('{%s}numFmt' % ns['m'])})
xfs = [int(x.get('numFmtId', '0')) for x in styles.find('m:cellXfs', ns)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet%s.xml' % (sys.argv[2] if len(sys.argv) > 2 else '1')))
out = []
for c in sheet.iter('{%s}c' % ns['m']):
    v = c.find('m:v', ns)
    t = c.get('t', 'n')
    if t == 's':
        out.append('CELL %s s %s' % (c.get('r'), shown(strings[int(v.text)])))
    elif v is None:
        out.append('CELL %s %s ' % (c.get('r'), t))
    else:
        fmt = formats.get(xfs[int(c.get('s', '0'))], '')
        out.append('CELL %s %s %s' % (c.get('r'), 'd' if 'yy' in fmt else 'n', v.text))
        if fmt:
            out.append('SHOWN %s %s' % (c.get('r'), fmt))
for p in sheet.iter('{%s}pane' % ns['m']):
    out.append('PANE %s %s' % (p.get('ySplit'), p.get('state')))
for col in sheet.iter('{%s}col' % ns['m']):
    out.append('COL %s %s' % (col.get('min'), col.get('width')))
formulas = 0
for name in z.namelist():
    if name.startswith('xl/worksheets/') and name.endswith('.xml'):
        formulas += sum(1 for _ in ET.fromstring(z.read(name)).iter('{%s}f' % ns['m']))
out.append('FORMULAS %d' % formulas)
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)py";

struct WorkbookReadBack {
    bool read = false;  // false: python3 could not read the workbook
    std::map<std::string, std::pair<char, std::string>> cells;  // ref -> kind, value
    std::map<std::string, std::string> shown;  // ref -> number format, for a number not General
    std::string pane;
    std::map<int, double> widths;
    int formulas = -1;

    // The cell's kind and value, or {'-', ""} when the sheet has no such cell.
    std::pair<char, std::string> Cell(const std::string& ref) const {
        const auto it = cells.find(ref);
        return it == cells.end() ? std::pair<char, std::string>{'-', ""} : it->second;
    }
};

// Control characters of a text as the reader prints them ("\x0D").
inline std::string ShownControls(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\') {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// `dir` holds the reader's script; `sheet` counts from 1. A sheet the
// workbook lacks reads as not read.
inline WorkbookReadBack ReadWorkbook(const std::filesystem::path& xlsx,
                                     const std::filesystem::path& dir, int sheet = 1) {
    const std::filesystem::path script = dir / "read-workbook.py";
    std::ofstream(script) << kWorkbookReader;
    const std::string command = "python3 '" + script.string() + "' '" + xlsx.string() + "' " +
                                std::to_string(sheet) + " 2>/dev/null";
    WorkbookReadBack result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    ::pclose(pipe);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "CELL") {
            std::string ref;
            char kind = 0;
            in >> ref >> kind;
            in.get();
            std::string value;
            std::getline(in, value);
            result.cells[ref] = {kind, value};
        } else if (tag == "SHOWN") {
            std::string ref;
            std::string format;
            in >> ref;
            in.get();
            std::getline(in, format);
            result.shown[ref] = format;
        } else if (tag == "PANE") {
            std::getline(in, result.pane);
        } else if (tag == "COL") {
            int index = 0;
            double width = 0;
            in >> index >> width;
            result.widths[index] = width;
        } else if (tag == "FORMULAS") {
            in >> result.formulas;
            result.read = true;
        }
    }
    return result;
}

}  // namespace dp::tests

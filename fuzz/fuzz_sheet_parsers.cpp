// Fuzzes the two sheet parsers of the configuration sheet printer with any
// file content: the bytes split into lines as the file layer reads them, then
// the configuration sheet's and the logic I/O sheet's parse.
//
// Invariants: neither parse ends the program or fails; a calibration block
// shows 0 to 12 rows; every shown input-action row has its three cells, and
// a cell is empty, "?" or a bit string of its group's width over "1", "0"
// and "-".
#include "fuzz/fuzz_lines.h"
#include "printsheet/config_sheet.h"
#include "printsheet/io_sheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.toLatin1().toHex().constData());
    std::abort();
}

void check_cell(const QString& cell, int width) {
    if (cell.isEmpty() || cell == QLatin1String("?")) return;
    if (cell.size() != width) fail("cell width", cell);
    for (QChar c : cell)
        if (c != u'1' && c != u'0' && c != u'-') fail("cell character", cell);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::lines_of(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const printsheet::ConfigSheet sheet = printsheet::parse_configuration(lines);
    for (int n : sheet.cal_count)
        if (n < 0 || n > 12) fail("calibration rows", QString::number(n));
    const printsheet::IoSheet io = printsheet::parse_io_sheet(lines, sheet.names_model ? 8 : 0);
    for (size_t i = 0; i < io.ia_value.size(); ++i)
        check_cell(io.ia_value[i], i % 3 == 0 ? 4 : 6);
    for (const QString& cell : io.oe_value)
        check_cell(cell, 6);
    for (size_t i = 0; i < io.sp_value.size(); ++i)
        check_cell(io.sp_value[i], i % 3 == 0 ? 4 : 6);
    for (const QString& cell : io.spo_value)
        check_cell(cell, 6);
    return 0;
}

#pragma once
// Configuration files (".zorp") as the instrument's state: loading one sets
// the instrument's values, channel types and identity; dumping writes the
// file the configuration writer would make of the instrument, line for line,
// so that round trips through the programs can be compared byte for byte.
#include "sim/instrument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sim::config {

struct DumpOptions {
    QString version_text = QStringLiteral("1.0.0");      // header line 1
    QDateTime when;                                      // header line 2; invalid: now
    QString program_folder = QStringLiteral("/usr/bin"); // header line 3
    QString program_name = QStringLiteral("zorsim");     // header line 3, ".exe" appended
    int port = 1;                                        // header line 4
    QString baud = QStringLiteral("9600");
    QString parity_bits = QStringLiteral("n,8");
    bool with_trims = false; // add the analog output trims "AT1A".."AT2F"
};

// The file's bytes (Latin-1, CR LF).
QByteArray dump(const Instrument& instrument, const DumpOptions& options = {});
bool dump_to_file(const Instrument& instrument, const QString& path,
                  const DumpOptions& options = {}, QString* error = nullptr);

struct LoadResult {
    int values = 0;     // data lines applied
    QStringList errors; // lines that were not applied, with their line numbers
    bool ok() const { return errors.isEmpty(); }
};

// Applies a file's content: the ";; ID:" header line gives the channel types
// (its last 14 characters) and the identity reply; data lines "command TAB
// reply [TAB TAB ;; description]" give the values, trailing TABs and blanks
// removed; ";;" comments, "#" lines and ";;REG" lines are skipped. The types
// are applied before the values wherever the header stands. The
// instrument's ID letter is not taken from the file.
LoadResult load(Instrument& instrument, const QByteArray& content);
LoadResult load_file(Instrument& instrument, const QString& path);

} // namespace sim::config

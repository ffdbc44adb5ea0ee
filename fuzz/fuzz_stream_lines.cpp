// Fuzzes the data logger's conversion of its capture file: one line of the
// stream converted on its own, and the whole conversion of a capture file
// made of the input's bytes. The selector byte picks the choices (time stamp,
// channel 1, channel 2), the full scales and whether a file is converted.
//
// Invariants: nothing ends the program or fails; a good line is exactly the
// chosen number of hex fields of at most 32 bits and converts to as many
// fields and a CR LF, its time the ticks / 7812.5 to four decimals and each
// value the standard text form of the Single; a bad line leaves the output
// as it was; the whole file's conversion is the conversion of its lines
// (CR, LF and CR LF ending a line), one good or bad count for each.
#include "common/tolz_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_lines.h"
#include "link/hexstr.h"
#include "utilities/savedata/convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

namespace {

// The standard text form of a Single with "." whatever the user's format.
QString dot_single(Single v) {
    QString t = tolz::single_text(v);
    return t.replace(tolz::number_separators().decimal, QStringLiteral("."));
}

void one_line(const savedata::StreamChoices& c, Single s1, Single s2, const QByteArray& line) {
    QByteArray out("kept");
    const bool ok =
        savedata::convert_line(line.constData(), line.constData() + line.size(), c, s1, s2, out);
    // A line end inside is no line of a file; it must only not break anything.
    if (line.contains('\r') || line.contains('\n')) return;
    const QList<QByteArray> fields = line.split(',');
    bool good = c.field_count() > 0 && fields.size() == c.field_count();
    QList<Long> raw;
    for (const QByteArray& f : fields) {
        const auto v = hexstr::parse_hex_long(QString::fromLatin1(f));
        good = good && v.has_value();
        raw << v.value_or(0);
    }
    if (ok != good)
        fuzz::fail(ok ? "bad line taken" : "good line refused", QString::fromLatin1(line));
    if (!ok) {
        if (out != "kept") fuzz::fail("bad line wrote", QString::fromLatin1(line));
        return;
    }
    QStringList expected;
    int next = 0;
    if (c.time_stamp) expected << QString::number(double(raw[next++]) / 7812.5, 'f', 4);
    if (c.channel1) expected << dot_single(static_cast<Single>(double(raw[next++]) * double(s1)));
    if (c.channel2) expected << dot_single(static_cast<Single>(double(raw[next++]) * double(s2)));
    const QByteArray want = "kept" + expected.join(u',').toLatin1() + "\r\n";
    if (out != want)
        fuzz::fail("converted line", QString::fromLatin1(line + " -> " + out + " not " + want));
}

void whole_file(const savedata::StreamChoices& c, Single s1, Single s2, const QByteArray& bytes) {
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/fuzz_stream_XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_stream_XXXXXX"));
    const QString capture = dir.filePath(QStringLiteral("sda0000.dat"));
    {
        QFile f(capture);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return;
    }
    const savedata::ConversionResult r = savedata::convert_stream_file(capture, c, s1, s2);
    if (!r.error.isEmpty()) fuzz::fail("conversion failed", r.error);
    QByteArray expected;
    Long good = 0;
    Long bad = 0;
    for (const QString& l : fuzz::lines_of(bytes)) {
        const QByteArray line = l.toLatin1();
        if (savedata::convert_line(line.constData(), line.constData() + line.size(), c, s1, s2,
                                   expected))
            ++good;
        else
            ++bad;
    }
    QFile out(r.converted_path);
    if (!out.open(QIODevice::ReadOnly)) fuzz::fail("no converted file", r.converted_path);
    if (out.readAll() != expected || r.samples != good || r.bad_lines != bad)
        fuzz::fail("converted file", QString::fromLatin1(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::input_of(data, size);
    static const double full_scales[] = {10000, 5000, 0, -1, 1e30, 1e-30, 3.4e38, 65536};
    savedata::StreamChoices c;
    c.time_stamp = in.selector & 1;
    c.channel1 = in.selector & 2;
    c.channel2 = in.selector & 4;
    const Single s1 = savedata::channel_scale(full_scales[(in.selector >> 3) & 7]);
    const Single s2 = savedata::channel_scale(full_scales[((in.selector >> 3) + 3) & 7]);
    // A file costs far more than a line: one input in four.
    if ((in.selector & 0xC0) == 0xC0)
        whole_file(c, s1, s2, in.bytes);
    else
        one_line(c, s1, s2, in.bytes);
    return 0;
}

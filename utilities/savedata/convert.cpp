/*
 * Turns a captured hex stream into lines of decimal text. convert_stream_file reads the capture in
 * blocks, cuts it into lines and hands them to convert_line, which parses the fields with
 * parse_hex32 and writes them with append_seconds and append_value into a buffer that goes to the
 * output file in large pieces. A line split over two blocks waits in pending until its end
 * arrives. The choices passed in must be those the capture was made with, as fields are told apart
 * by position alone.
 */
#include "utilities/savedata/convert.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_text.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace savedata {
namespace {

// Read and write in blocks of this size: a capture runs to many megabytes.
constexpr qint64 kBlock = 1 << 20;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A field as the instrument's hex reader takes it: hex digits only, at
// least one, a value of at most 32 bits (leading zeros do not count).
bool parse_hex32(const char* p, const char* end, Long& out) {
    if (p == end) return false;
    uint32_t v = 0;
    int significant = 0;
    for (; p < end; ++p) {
        const int d = hex_digit(*p);
        if (d < 0) return false;
        if (significant > 0 || d != 0) ++significant;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Counting significant digits catches what the 32-bit shift silently drops: "0000000012" has
    // ten digits but counts two and gives 18, while "123456789" counts nine and is refused.
    // "FFFFFFFF" passes and becomes -1 in the cast to Long.
    if (significant > 8) return false;
    out = static_cast<Long>(v);
    return true;
}

void append_seconds(QByteArray& out, Long ticks) {
    // ticks / 7812.5 to four decimals is ticks x 32 / 25 ten-thousandths;
    // a remainder of 12.5 twenty-fifths cannot occur, so there is no tie.
    const int64_t q = int64_t(ticks) * 32;
    // Rounds to the nearest ten-thousandth, the negative side mirrored because C++ division cuts
    // toward zero. 7813 ticks give q = 250016, n = 250028 / 25 = 10001 and so "1.0001"; -1 tick
    // gives q = -32, n = -(44 / 25) = -1 and so "-0.0001".
    const int64_t n = q >= 0 ? (q + 12) / 25 : -((-q + 12) / 25);
    const int64_t a = n < 0 ? -n : n;
    char buf[32];
    char* p = buf;
    // The sign is written by hand: for times under one second a / 10000 is 0 and could not carry
    // it.
    if (n < 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, a / 10000).ptr;
    *p++ = '.';
    const int frac = int(a % 10000);
    *p++ = char('0' + frac / 1000);
    *p++ = char('0' + frac / 100 % 10);
    *p++ = char('0' + frac / 10 % 10);
    *p++ = char('0' + frac % 10);
    out.append(buf, p - buf);
}

// The standard text form of a Single with "." as the decimal separator.
void append_value(QByteArray& out, Single value) {
    const double v = static_cast<double>(value);
    // Negative zero compares equal to 0 too, so it comes out as "0" without a sign.
    if (v == 0) {
        out += '0';
        return;
    }
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // Seven significant digits as d.dddddde+XX.
    char sci[32];
    const auto r =
        std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 6);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', size_t(r.ptr - sci)));
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so the "+" of "e+06" is stepped over.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, exponent);
    char digits[8];
    int n = 0;
    for (const char* p = sci; p < e; ++p)
        if (*p != '.') digits[n++] = *p;
    // Trailing zeros go, but one digit stays. 1500 arrives as "1.500000e+03" and leaves the digits
    // "15" with n = 2 and exponent 3, which the int_len branch pads back to "1500".
    while (n > 1 && digits[n - 1] == '0')
        --n;
    if (v < 0) out += '-';
    // Exponents from -4 to 6 are written out in full: 0.0001 stays "0.0001" while 0.00001 becomes
    // "1E-05", and 9999999 stays whole while 10000000 becomes "1E+07".
    if (exponent >= 7 || exponent < -4) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits + 1, n - 1);
        }
        char eb[8];
        const int ae = exponent < 0 ? -exponent : exponent;
        eb[0] = 'E';
        eb[1] = exponent < 0 ? '-' : '+';
        int k = 2;
        if (ae >= 100) eb[k++] = char('0' + ae / 100);
        eb[k++] = char('0' + ae / 10 % 10);
        eb[k++] = char('0' + ae % 10);
        out.append(eb, k);
        return;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(-exponent - 1, '0');
        out.append(digits, n);
        return;
    }
    const int int_len = exponent + 1;
    if (n <= int_len) {
        out.append(digits, n);
        out.append(int_len - n, '0');
        return;
    }
    out.append(digits, int_len);
    out += '.';
    out.append(digits + int_len, n - int_len);
}

} // namespace

bool convert_line(const char* begin, const char* end, const StreamChoices& c, Single scale1,
                  Single scale2, QByteArray& out) {
    // The fields are located, counted and parsed before the first write to `out`, which already
    // holds earlier good lines; that is how a bad line leaves it untouched.
    const int expected = c.field_count();
    const char* starts[3];
    const char* ends[3];
    int fields = 0;
    const char* p = begin;
    for (;;) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        // Tested before the store, so no more than `expected` entries go into the arrays. A blank
        // line still has one field, an empty one, which parse_hex32 refuses.
        if (fields == expected) return false; // more fields than chosen
        starts[fields] = p;
        ends[fields] = comma ? comma : end;
        ++fields;
        if (!comma) break;
        p = comma + 1;
    }
    if (fields != expected) return false;
    Long raw[3];
    for (int i = 0; i < fields; ++i)
        if (!parse_hex32(starts[i], ends[i], raw[i])) return false;
    const qsizetype mark = out.size();
    int next = 0;
    // Compares with mark and not with an empty buffer, since `out` usually holds earlier lines
    // already.
    const auto separate = [&] {
        if (out.size() != mark) out += ',';
    };
    if (c.time_stamp) append_seconds(out, raw[next++]);
    const auto value = [&](Single scale) {
        separate();
        // The product is formed in double and rounded once, as a Single cannot hold all 32 bits of
        // a raw count. With a full scale of 10, the field "13880000" is 327,680,000, half of
        // kFullScaleCount, and is written as "5".
        append_value(out, static_cast<Single>(double(raw[next++]) * double(scale)));
    };
    if (c.channel1) value(scale1);
    if (c.channel2) value(scale2);
    out += "\r\n";
    return true;
}

namespace {

QString file_error(const QString& what, const QString& path, const QString& reason) {
    return what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + reason;
}

} // namespace

Single channel_scale(double full_scale) {
    return static_cast<Single>(full_scale / kFullScaleCount);
}

QString converted_path_for(const QString& capture_path) {
    // "run.dat" becomes "run.txt"; a path shorter than three characters becomes just "txt". A path
    // that already ends in "txt" maps to itself, so the capture needs another ending.
    return capture_path.left(std::max<qsizetype>(0, capture_path.size() - 3)) +
           QStringLiteral("txt");
}

ConversionResult convert_stream_file(const QString& capture_path, const StreamChoices& choices,
                                     Single scale1, Single scale2) {
    ConversionResult r;
    r.converted_path = converted_path_for(capture_path);
    QFile in(capture_path);
    // The capture is opened first, so that a missing one does not empty an earlier converted file.
    if (!in.open(QIODevice::ReadOnly)) {
        r.error = file_error(QStringLiteral("Unable to open"), capture_path, in.errorString());
        return r;
    }
    Integer out = 0;
    try {
        out = tolz::open_file(r.converted_path, tolz::kOutput);
    } catch (const tolz::FileError& e) {
        r.error = file_error(QStringLiteral("Unable to write"), r.converted_path, e.description);
        return r;
    }
    QByteArray pending; // the start of a line that the next block ends
    QByteArray written;
    written.reserve(kBlock + 4096);
    bool skip_lf = false; // a CR ended the last block's last line
    const auto line = [&](const char* b, const char* e) {
        if (convert_line(b, e, choices, scale1, scale2, written))
            ++r.samples;
        else
            ++r.bad_lines;
    };
    // Whole lines only, through the data-file writer: a full disk asks
    // Retry/Cancel, and Cancel leaves the file ending with a whole line.
    const auto flush = [&] {
        tolz::write_data(out, QString::fromLatin1(written), false);
        written.clear();
    };
    for (;;) {
        QByteArray block = in.read(kBlock);
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                r.error =
                    file_error(QStringLiteral("Unable to read"), capture_path, in.errorString());
                // Half a conversion is of no use: it goes.
                tolz::discard_file(out);
                QFile::remove(r.converted_path);
                return r;
            }
            break;
        }
        const char* p = block.constData();
        const char* end = p + block.size();
        // When a block ends in "1A" CR and the next one starts with LF, both belong to one line
        // end. Without this the LF would end an empty line, and that would be counted as bad.
        if (skip_lf && *p == '\n') ++p;
        skip_lf = false;
        while (p < end) {
            const char* t = p;
            while (t < end && *t != '\r' && *t != '\n')
                ++t;
            if (t == end) {
                // No line end in the rest of this block, so it is kept. A line longer than a block
                // gathers here over several reads.
                pending.append(p, end - p);
                break;
            }
            if (pending.isEmpty()) {
                line(p, t);
            } else {
                pending.append(p, t - p);
                line(pending.constData(), pending.constData() + pending.size());
                pending.clear();
            }
            p = t + 1;
            if (*t == '\r') {
                if (p < end && *p == '\n')
                    ++p;
                else if (p == end)
                    skip_lf = true;
            }
        }
        // Tested once a block, so `written` may grow past kBlock. It holds finished lines only; an
        // unfinished one is still in pending.
        if (written.size() >= kBlock) flush();
    }
    // A last line without a line end.
    if (!pending.isEmpty()) line(pending.constData(), pending.constData() + pending.size());
    flush();
    try {
        tolz::close_file(out);
    } catch (const tolz::FileError& e) {
        r.error = file_error(QStringLiteral("Unable to write"), r.converted_path, e.description);
    }
    return r;
}

QString seconds_text(Long ticks) {
    QByteArray b;
    append_seconds(b, ticks);
    return QString::fromLatin1(b);
}

QString value_text(Single value) {
    QByteArray b;
    append_value(b, value);
    return QString::fromLatin1(b);
}

QString bad_lines_text(Long bad_lines) {
    return QString::number(bad_lines) + QStringLiteral(" Bad lines in output file");
}

QString data_location_text(const QString& converted_path, Long samples) {
    return QStringLiteral("Your data is in the file") + names::kCrLf + QStringLiteral("   ") +
           tolz::replace_all(converted_path, QStringLiteral("\\"), QStringLiteral("/")) +
           names::kCrLf + QString::number(samples) + QStringLiteral(" samples");
}

} // namespace savedata

// Configuration files as the simulator's state: load, dump, and a round trip
// through the line as the uploader sends it.
#include "tests/support/registry.h"

#include "sim/config_file.h"
#include "sim/simulator.h"
#include "tests/sim/pty_client.h"

#include <QFile>

using simtest::PtyClient;

namespace {

// Splits at LF only, so each line keeps its CR and the tests can check for it. "a\r\nb\r\n" splits
// into "a\r", "b\r" and an empty piece, which is dropped; just one is, so a blank line at the end
// of a file would still be counted.
QList<QByteArray> lines_of(const QByteArray& file) {
    QList<QByteArray> l = file.split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Pins what would otherwise differ from run to run, above all the time, so that two dumps can be
// compared byte for byte. Port 3, the baud rate and "e,7" come out in the header as
// "COM3:115200,e,7,1". Trims stay at their default; a test that wants them sets with_trims itself.
sim::config::DumpOptions fixed_options() {
    sim::config::DumpOptions o;
    o.when = QDateTime(QDate(2024, 5, 17), QTime(13, 45, 9));
    o.program_folder = "C:\\Program Files\\VRK";
    o.program_name = "vrk-fromzorplus";
    o.port = 3;
    o.baud = "115200";
    o.parity_bits = "e,7";
    return o;
}

// What the uploader sends for a data line: the text before ";;" without its
// blanks, the first TAB taken out.
QByteArray upload_command(const QByteArray& line) {
    // The CR goes first, because lines such as "LC1\t00\r" have no ";;" that would cut it off.
    QByteArray text = line;
    if (text.endsWith('\r')) text.chop(1);
    const qsizetype c = text.indexOf(";;");
    // A comment line starts with ";;", so nothing is left of it and the caller skips it.
    if (c >= 0) text = text.left(c);
    while (text.startsWith(' '))
        text.remove(0, 1);
    while (text.endsWith(' '))
        text.chop(1);
    // Only the TAB between name and value goes: "SS\t1400\t\t;; System Settings" becomes "SS1400"
    // with two TABs still behind it, since the loops above strip blanks and no TABs.
    const qsizetype tab = text.indexOf('\t');
    return tab < 0 ? text : text.left(tab) + text.mid(tab + 1);
}

} // namespace

// Checks the configuration file from both sides: dump() against fixed lines, load() against a file
// with deliberate mistakes. The two are then joined, first through a file on disk and then by
// sending each data line to a simulator as a command. Both round trips end by dumping the
// receiving instrument and comparing with the first dump, which works only because the two dumps
// share the same fixed options.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void dump_follows_the_writer() {
        sim::Instrument in('C');
        in.set_channel_type(2, "NONE");
        in.set_channel_type(3, "UDCA");
        in.set_version_reply("Model 1200+ v1.32");
        in.set_value("FS1", "2500.5");
        in.set_value("IA3K", "0C00");
        const QByteArray file = sim::config::dump(in, fixed_options());
        QVERIFY(!file.contains("\n\n"));
        const QList<QByteArray> l = lines_of(file);
        for (const auto& line : l)
            QVERIFY2(line.endsWith('\r'), line.constData());
        // Seven header lines, 44 system lines (7 to 50), 47 for channel 1 (51 to 97) and 44 for
        // channel 3 (98 to 141). Channel 2 is "NONE" and gets no block. The indexes below rest on
        // these sums, so a line added to the dump shifts every one after it.
        QCOMPARE(l.size(), 7 + 44 + 47 + 44);
        QCOMPARE(l[0], QByteArray(";; Zor Series configuration file Version 1.0.0\r"));
        QCOMPARE(l[1], QByteArray(";; This file was written at 2024-05-17T13:45:09\r"));
        QCOMPARE(l[2], QByteArray(";; by C:\\Program Files\\VRK\\vrk-fromzorplus.exe\r"));
        QCOMPARE(l[3], QByteArray(";; ID:\"C\"  COM3:115200,e,7,1  Model 1200+ v1.32  "
                                  "DCSB,NONE,UDCA\r"));
        QCOMPARE(l[4], QByteArray(";;\r"));
        QCOMPARE(l[5], QByteArray(";; System Settings\r"));
        QCOMPARE(l[6], QByteArray(";;\r"));
        QCOMPARE(l[7], QByteArray("SS\t0400\t\t;; System Settings\r"));
        QCOMPARE(l[8], QByteArray("CT\t32\t\t;; Contrast\r"));
        QCOMPARE(l[9], QByteArray("A1\t00\t\t;; Driving Channel for Analog output\r"));
        QCOMPARE(l[13], QByteArray("AU1D\t20\t\t;; mA at Full Scale\r"));
        QCOMPARE(l[19], QByteArray("SPA\t0000\t\t;; System Patterns\r"));
        QCOMPARE(l[45], QByteArray("SP[\t0000\t\t;; System Patterns\r"));
        QCOMPARE(l[46], QByteArray("SP\\\t0000\t\t;; System Patterns\r"));
        QCOMPARE(l[50], QByteArray("SP`\t0000\t\t;; System Patterns\r"));
        QCOMPARE(l[51], QByteArray(";;\r"));
        QCOMPARE(l[52], QByteArray(";; Channel #1 Settings\r"));
        QCOMPARE(l[54], QByteArray("FS1\t2500.5\t\t;; Full scale\r"));
        QCOMPARE(l[60], QByteArray("FL1\t04\t\t;; Filter shift\r"));
        QCOMPARE(l[61], QByteArray("IA1A\t0000\t\t;; Input Actions\r"));
        QCOMPARE(l[80], QByteArray("OE1J\t0000\t\t;; Output Events\r"));
        QCOMPARE(l[81], QByteArray("LC1\t00\r"));
        QCOMPARE(l[82], QByteArray("CK1\t00\r"));
        QCOMPARE(l[83], QByteArray("CF1\t00000000\t\t;; Calibration Flags\r"));
        QCOMPARE(l[86],
                 QByteArray("CC1C\t0.5\t\t;; + Load/Shunt value (fraction of Full Scale)\r"));
        QCOMPARE(l[97], QByteArray("@B1\t" + QByteArray(40, '0') + "\r"));
        QCOMPARE(l[99], QByteArray(";; Channel #3 Settings\r"));
        QCOMPARE(l[106], QByteArray("UN3\tcnt\t\t;; Unit Name\r"));
        QCOMPARE(l[107], QByteArray("IA3A\t0000\t\t;; Input Actions\r"));
        QCOMPARE(l[132],
                 QByteArray("CC3C\t0.5\t\t;; + Load/Shunt value (fraction of Full Scale)\r"));
        QCOMPARE(l[133], QByteArray("GN3A\t2048\t\t;; Gain\r"));
        QCOMPARE(l[140], QByteArray("@B3\t" + QByteArray(40, '0') + "\r"));
        // IA3K was given a value above and closes the channel's block, after "@B3" and without a
        // comment. IA1K was not set, and the loop below wants it absent.
        QCOMPARE(l[141], QByteArray("IA3K\t0C00\r"));
        for (const char* absent :
             {"FS2", "FL3\t", "CC3D", "CC3E", "CC3F", "IA1K", "AT1A", "VR\t", "TY1"})
            QVERIFY2(!file.contains("\n" + QByteArray(absent)), absent);

        // Trims on request, after the system settings.
        auto o = fixed_options();
        o.with_trims = true;
        const QList<QByteArray> t = lines_of(sim::config::dump(in, o));
        QCOMPARE(t.size(), l.size() + 12);
        QCOMPARE(t[51], QByteArray("AT1A\t11673.5\t\t;; DAC@-10V\r"));
        QCOMPARE(t[56], QByteArray("AT1F\t55224.4\t\t;; DAC@20mA\r"));
        QCOMPARE(t[62], QByteArray("AT2F\t55224.4\t\t;; DAC@20mA\r"));
        QCOMPARE(t[63], QByteArray(";;\r"));
    }

    void load_reads_header_values_and_reports_bad_lines() {
        const QByteArray file = "\r\n"
                                ";; Zor Series configuration file Version 1.0.0\r\n"
                                ";; ID:\"B\"  COM1:9600,n,8,1  Model 77+ v0.80  DCVA,CTUA,NONE\r\n"
                                "# a comment of the uploader's kind\n"
                                "SS\t4400\t\t;; System Settings\r\n"
                                "FS1\t  250\t\t;; Full scale\r\n"
                                "UN2\tkHz \t\t;; Unit Name\n"
                                "cf1\t1\n"
                                "CF2\t0100abcd\r"
                                "  SPB\t0001\r\n"
                                "FS1\tabc\t\t;; Full scale\r\n"
                                "XX1\t5\r\n"
                                "HL1 20\r\n"
                                "VR\tModel 3+ v2.00\r\n"
                                ";;REG\tGraphing Settings\tScale\t1,2\r\n"
                                "\r\n";
        sim::Instrument in;
        const auto r = sim::config::load(in, file);
        QCOMPARE(in.channel_type(1), QByteArray("DCVA"));
        QCOMPARE(in.channel_type(2), QByteArray("CTUA"));
        QCOMPARE(in.channel_type(3), QByteArray("NONE"));
        QCOMPARE(in.value("SS"), QByteArray("4400"));
        QCOMPARE(in.value("UN2"), QByteArray("kHz"));
        // Hex digits are stored in upper case, whatever the file has.
        QCOMPARE(in.value("CF2"), QByteArray("0100ABCD"));
        QCOMPARE(in.value("SPB"), QByteArray("0001"));
        QCOMPARE(in.value("FS1"), QByteArray("10000")); // "  250" and "abc" are not numbers
        QCOMPARE(in.version_reply(), QByteArray("Model 3+ v2.00")); // a data line wins
        QCOMPARE(in.id(), 'A');                                     // the file's ID is the host's
        // SS, UN2, CF2, SPB and VR. The channel types taken from the header are not counted as
        // values.
        QCOMPARE(r.values, 5);
        QCOMPARE(r.errors.size(), 5);
        QVERIFY2(r.errors[0].startsWith("line 6:"), qPrintable(r.errors[0]));
        QVERIFY2(r.errors[1].startsWith("line 8:"), qPrintable(r.errors[1]));
        QVERIFY2(r.errors[2].startsWith("line 11:"), qPrintable(r.errors[2]));
        QVERIFY2(r.errors[3].startsWith("line 12:"), qPrintable(r.errors[3]));
        QVERIFY2(r.errors[4].startsWith("line 13: no TAB"), qPrintable(r.errors[4]));

        // The identity comes from the header when no data line names it.
        sim::Instrument other;
        // The version has single blanks of its own, as in "v 1.01"; it ends at the double blank
        // before the channel types.
        QVERIFY(sim::config::load(other, ";; ID:\"A\"  COM2:9600,n,8,1  Model 1200+ v 1.01  "
                                         "ACUA,ACUA,ACUA\r\n")
                    .ok());
        QCOMPARE(other.version_reply(), QByteArray("Model 1200+ v 1.01"));
        QCOMPARE(other.channel_type(3), QByteArray("ACUA"));

        // A file that cannot be read is reported as one error in the same result, not in some
        // other way.
        const auto missing = sim::config::load_file(other, "no/such/file.zorp");
        QCOMPARE(missing.errors.size(), 1);
    }

    void round_trip_through_a_file() {
        sim::Instrument a('D');
        a.set_channel_type(1, "CTUA");
        a.set_channel_type(3, "UDCA");
        a.set_version_reply("Model 1200+ v0.66");
        // store() takes name and value as one text with nothing between them: "SP_7FFF" puts 7FFF
        // into SP_, and "AT2C54000.25" puts 54000.25 into AT2C.
        QVERIFY(a.store("UN1rpm"));
        QVERIFY(a.store("CC2A-0.001"));
        QVERIFY(a.store("SP_7FFF"));
        QVERIFY(a.store("IA3K0001"));
        QVERIFY(a.store("AT2C54000.25"));
        auto o = fixed_options();
        o.with_trims = true;
        const QByteArray first = sim::config::dump(a, o);
        const QString path = vrk::test::work_dir() + "/round.zorp";
        QVERIFY(sim::config::dump_to_file(a, path, o));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first);

        // Needs the same ID as the first instrument. Loading leaves the ID alone, but dump()
        // writes it into the header, so with another letter the files would differ. Channel types
        // and version are left at their defaults here and have to come from the file.
        sim::Instrument b('D');
        const auto r = sim::config::load_file(b, path);
        QVERIFY2(r.ok(), qPrintable(r.errors.join('\n')));
        QCOMPARE(sim::config::dump(b, o), first);
        QCOMPARE(b.value("UN1"), QByteArray("rpm"));
        QCOMPARE(b.channel_type(1), QByteArray("CTUA"));
    }

    void upload_over_the_line_reproduces_the_file() {
        sim::Instrument a;
        a.set_channel_type(2, "DCIA");
        QVERIFY(a.store("FS2100"));
        QVERIFY(a.store("UN2mA"));
        // Six digits and 34 zeros make up the 40 digits this value has in a dump.
        QVERIFY(a.store("@B2313233" + QByteArray(34, '0')));
        QVERIFY(a.store("SS1400"));
        QVERIFY(a.store("AT1A11000"));
        auto o = fixed_options();
        o.with_trims = true;
        const QByteArray file = sim::config::dump(a, o);

        sim::Simulator s;
        // The channel types stand only in a comment line of the file, and comment lines are not
        // sent. Without this the simulator would keep another module on channel 2 and the final
        // dump could not match.
        s.instrument().set_channel_type(2, "DCIA");
        QVERIFY(s.open());
        PtyClient host;
        QVERIFY(host.open(s.slave_path()));
        int sent = 0;
        for (const QByteArray& line : lines_of(file)) {
            const QByteArray cmd = upload_command(line);
            if (cmd.isEmpty()) continue;
            if (cmd.startsWith("SS"))
                QCOMPARE(cmd, QByteArray("SS1400\t\t")); // the TABs before the comment stay
            // Waits for the "OK" of each line before the next is sent, so a refused line fails
            // here by itself.
            QCOMPARE(host.exchange("A" + cmd + "\n"), QByteArray("OK\r"));
            ++sent;
        }
        // Data lines only: system settings, trims, then the three channels. Channel 1 has 47 lines
        // in a dump, of which the 3 heading lines are not sent, leaving 44.
        QCOMPARE(sent, 44 + 12 + 44 + 44 + 40);
        QCOMPARE(sim::config::dump(s.instrument(), o), file);
    }
};

VRK_TEST_CLASS(TestConfig)
#include "tst_config.moc"

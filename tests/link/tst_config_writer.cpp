// The configuration file writer: template expansion, and the file it writes
// for a simulated instrument, byte for byte.
#include "tests/support/registry.h"

#include "common/tolz_text.h"
#include "link/zorp_config.h"
#include "platform/env.h"
#include "sim/config_file.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using vrk::test::file_bytes;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;

namespace {

// Descriptions are dropped here, so the expansion tests compare only the commands and their order.
QStringList commands_of(const QString& tmpl) {
    QStringList out;
    for (const auto& t : modelzorp::expand_template(tmpl))
        out << t.command;
    return out;
}

// The file with the time stamp of header line 2 replaced by a fixed text.
QByteArray without_stamp(QByteArray file) {
    // Splitting at LF leaves the CR on each line, so both the pattern and the replacement carry
    // it. The pattern is anchored and tried on the second line alone; a malformed or misplaced
    // stamp therefore stays in the file and makes the comparison fail.
    static const QRegularExpression stamp(QStringLiteral(
        "^;; This file was written at \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\r$"));
    QList<QByteArray> lines = file.split('\n');
    if (lines.size() > 1 && stamp.match(QString::fromLatin1(lines[1])).hasMatch())
        lines[1] = ";; This file was written at STAMP\r";
    return lines.join('\n');
}

// The state of the golden file: a counter, an empty slot and a strain gage
// amplifier, with values that tell their lines apart and a Latin-1 unit.
void golden_state(sim::Instrument& in) {
    // The three types take different paths through the writer: UDCA gets the full set of channel
    // lines, NONE gets no section, and DCSB gets a shorter set.
    in.set_channel_type(1, "UDCA");
    in.set_channel_type(2, "NONE");
    in.set_channel_type(3, "DCSB");
    in.set_value("CT", "2A");
    in.set_value("AU2B", "9.5");
    in.set_value("SPA", "0001");
    in.set_value("SP`", "ABCD");
    in.set_value("FS1", "5000");
    in.set_value("IA1K", "0C00");
    in.set_value("OE1J", "8001");
    in.set_value("HL3", "123.5");
    in.set_value("UN3", "\xB5m");
    in.set_value("CC3C", "0.25");
    in.set_value("GN3D", "1999");
    // This value is shorter than the default of 40 zeros and must be written as it stands, without
    // padding.
    in.set_value("@B3", "41422B");
}

// The writer's file for the golden state, the program line and the port
// line filled in at run time.
QByteArray golden_file(const QString& program_line, bool with_trims) {
    // The list holds lines without their ends; the join at the bottom adds CR LF. Values set in
    // golden_state appear with their new contents and the rest with the simulator's defaults, so a
    // change to either has to be repeated here.
    QByteArrayList l;
    l << ";; Zor Series configuration file Version " + tolz::version_text().toLatin1()
      << ";; This file was written at STAMP" << program_line.toLatin1()
      << ";; ID:\"A\"  COM1:115200,n,8,1  Model 1200+ v1.32  UDCA,NONE,DCSB"
      << ";;"
      << ";; System Settings"
      << ";;"
      << "SS\t0400\t\t;; System Settings"
      << "CT\t2A\t\t;; Contrast"
      << "A1\t00\t\t;; Driving Channel for Analog output"
      << "AU1A\t0\t\t;; Volts at 0"
      << "AU1B\t10\t\t;; Volts at Full Scale"
      << "AU1C\t4\t\t;; mA at 0"
      << "AU1D\t20\t\t;; mA at Full Scale"
      << "A2\t01\t\t;; Driving Channel for Analog output"
      << "AU2A\t0\t\t;; Volts at 0"
      << "AU2B\t9.5\t\t;; Volts at Full Scale"
      << "AU2C\t4\t\t;; mA at 0"
      << "AU2D\t20\t\t;; mA at Full Scale"
      << "SPA\t0001\t\t;; System Patterns";
    // B to Z gives 25 lines. With SPA before them and the six from SP[ to SP` after them, that
    // makes the 32 commands of the template SP[A-`].
    for (char c = 'B'; c <= 'Z'; ++c)
        l << "SP" + QByteArray(1, c) + "\t0000\t\t;; System Patterns";
    // These characters follow Z in ASCII order up to the backquote, whose line carries the value
    // ABCD set above.
    l << "SP[\t0000\t\t;; System Patterns"
      << "SP\\\t0000\t\t;; System Patterns"
      << "SP]\t0000\t\t;; System Patterns"
      << "SP^\t0000\t\t;; System Patterns"
      << "SP_\t0000\t\t;; System Patterns"
      << "SP`\tABCD\t\t;; System Patterns";
    // The trims belong between the system settings and the first channel section, six for each of
    // the two analog outputs.
    if (with_trims)
        l << "AT1A\t11673.5\t\t;; DAC@-10V"
          << "AT1B\t32971.6\t\t;; DAC@0V"
          << "AT1C\t54269.8\t\t;; DAC@10V"
          << "AT1D\t19462.1\t\t;; DAC@4mA"
          << "AT1E\t37343.2\t\t;; DAC@12mA"
          << "AT1F\t55224.4\t\t;; DAC@20mA"
          << "AT2A\t11673.5\t\t;; DAC@-10V"
          << "AT2B\t32971.6\t\t;; DAC@0V"
          << "AT2C\t54269.8\t\t;; DAC@10V"
          << "AT2D\t19462.1\t\t;; DAC@4mA"
          << "AT2E\t37343.2\t\t;; DAC@12mA"
          << "AT2F\t55224.4\t\t;; DAC@20mA";
    l << ";;"
      << ";; Channel #1 Settings"
      << ";;"
      << "FS1\t5000\t\t;; Full scale"
      << "HL1\t10000\t\t;; Hi Limit"
      << "HH1\t0\t\t;; Hi Hysteresis"
      << "LL1\t-10000\t\t;; Lo Limit"
      << "LH1\t0\t\t;; Lo Hysteresis"
      << "UN1\tcnt\t\t;; Unit Name"
      << "FL1\t04\t\t;; Filter shift";
    // The loop stops at J on purpose: IA1K is not part of this range and comes after the @B1 line.
    for (char c = 'A'; c <= 'J'; ++c)
        l << "IA1" + QByteArray(1, c) + "\t0000\t\t;; Input Actions";
    for (char c = 'A'; c <= 'I'; ++c)
        l << "OE1" + QByteArray(1, c) + "\t0000\t\t;; Output Events";
    // LC1 and CK1 have templates without a description, so their lines end right after the value.
    l << "OE1J\t8001\t\t;; Output Events"
      << "LC1\t00"
      << "CK1\t00"
      << "CF1\t00000000\t\t;; Calibration Flags"
      << "CC1A\t0\t\t;; LEAVE AT 0"
      << "CC1B\t0\t\t;; LEAVE AT 0"
      << "CC1C\t0.5\t\t;; + Load/Shunt value (fraction of Full Scale)"
      << "CC1D\t16384\t\t;; + Load/Shunt A/D reading"
      << "CC1E\t-0.5\t\t;; - Load/Shunt value (fraction of Full Scale)"
      << "CC1F\t-16384\t\t;; - Load/Shunt A/D reading"
      << "GN1A\t2048\t\t;; Gain"
      << "GN1B\t2048\t\t;; Null-C"
      << "GN1C\t2048\t\t;; Gain During 0 Adjustment"
      << "GN1D\t2048\t\t;; Previous Gain"
      << "GM1A\t1\t\t;; Delta A/D / Gain"
      << "GM1B\t0\t\t;; A/D @ Min Gain"
      << "GM1C\t0\t\t;; Previous 0-offset"
      << "@B1\t" + QByteArray(40, '0') << "IA1K\t0C00";
    // Channel 2 is of type NONE, so section 3 follows section 1 directly. Channel 3 has no FL
    // line, its CC lines end at C, and nothing comes after @B3.
    l << ";;"
      << ";; Channel #3 Settings"
      << ";;"
      << "FS3\t10000\t\t;; Full scale"
      << "HL3\t123.5\t\t;; Hi Limit"
      << "HH3\t0\t\t;; Hi Hysteresis"
      << "LL3\t-10000\t\t;; Lo Limit"
      << "LH3\t0\t\t;; Lo Hysteresis"
      << "UN3\t\xB5m\t\t;; Unit Name";
    for (char c = 'A'; c <= 'J'; ++c)
        l << "IA3" + QByteArray(1, c) + "\t0000\t\t;; Input Actions";
    for (char c = 'A'; c <= 'J'; ++c)
        l << "OE3" + QByteArray(1, c) + "\t0000\t\t;; Output Events";
    l << "LC3\t00"
      << "CK3\t00"
      << "CF3\t00000000\t\t;; Calibration Flags"
      << "CC3A\t0\t\t;; LEAVE AT 0"
      << "CC3B\t0\t\t;; LEAVE AT 0"
      << "CC3C\t0.25\t\t;; + Load/Shunt value (fraction of Full Scale)"
      << "GN3A\t2048\t\t;; Gain"
      << "GN3B\t2048\t\t;; Null-C"
      << "GN3C\t2048\t\t;; Gain During 0 Adjustment"
      << "GN3D\t1999\t\t;; Previous Gain"
      << "GM3A\t1\t\t;; Delta A/D / Gain"
      << "GM3B\t0\t\t;; A/D @ Min Gain"
      << "GM3C\t0\t\t;; Previous 0-offset"
      << "@B3\t41422B";
    // The join puts CR LF only between lines, so the last one gets its own here.
    return l.join("\r\n") + "\r\n";
}

// The backslash and the .exe ending are fixed text, so the line has this form whatever separator
// the platform itself uses.
QString program_line() {
    return QStringLiteral(";; by ") + platform::app::program_dir() + u'\\' +
           platform::app::program_base_name() + QStringLiteral(".exe");
}

} // namespace

// Most tests download from a simulated instrument and check two things: the file's bytes and the
// commands the instrument received. Faults are added after connect, so they meet the download and
// not the connection. Only the template test works without a link.
class TestConfigWriter : public QObject {
    Q_OBJECT
private slots:
    void templates_expand_ranges_and_descriptions() {
        // The range runs over character codes, from A (65) to the backquote (96), which gives 96 -
        // 65 + 1 = 32 commands. The bracket has code 91 and so stands at index 26. The text after
        // the bar becomes a suffix of two TABs, two semicolons and a blank.
        const auto sp = modelzorp::expand_template(QStringLiteral("SP[A-`]|System Patterns"));
        QCOMPARE(sp.size(), size_t(32));
        QCOMPARE(sp.front().command, QStringLiteral("SPA"));
        QCOMPARE(sp.back().command, QStringLiteral("SP`"));
        QCOMPARE(sp[26].command, QStringLiteral("SP["));
        QCOMPARE(sp[27].command, QStringLiteral("SP\\"));
        QCOMPARE(sp[31].suffix, QStringLiteral("\t\t;; System Patterns"));
        // Every one of them passes the command alphabet unchanged.
        for (const auto& t : sp)
            QCOMPARE(modelzorp::filter_command(t.command), t.command);

        // Without a bar there is no description, and the suffix is empty rather than a bare
        // comment mark.
        QCOMPARE(modelzorp::expand_template(QStringLiteral("LC1")).front().suffix, QString());
        // A reversed range still yields its first character, so C-A gives C and not an empty list.
        QCOMPARE(commands_of(QStringLiteral("X[C-A]Y")), QStringList{QStringLiteral("XCY")});
        // The first range varies slowest, so the order is A1, A2, B1, B2.
        QCOMPARE(commands_of(QStringLiteral("[A-B][1-2]")), (QStringList{"A1", "A2", "B1", "B2"}));
        // Only a well-formed range expands.
        QCOMPARE(commands_of(QStringLiteral("IA[A-J")), QStringList{QStringLiteral("IA[A-J")});
        QCOMPARE(commands_of(QStringLiteral("IA[AJ]")), QStringList{QStringLiteral("IA[AJ]")});
        // The expanded template is read again from its start.
        QCOMPARE(commands_of(QStringLiteral("[[-[]A-B]")), (QStringList{"A", "B"}));
        // The top of the character range ends the loop.
        QCOMPARE(commands_of(QStringLiteral("[\uFFFE-\uFFFF]")).size(), 2);

        // The channel number goes before a range and before the bar: IA[A-J]|Input Actions becomes
        // IA1[A-J]|Input Actions, which expands to IA1A up to IA1J.
        QCOMPARE(modelzorp::channel_template(QStringLiteral("FS|Full scale"), 2),
                 QStringLiteral("FS2|Full scale"));
        QCOMPARE(modelzorp::channel_template(QStringLiteral("LC"), 3), QStringLiteral("LC3"));
        QCOMPARE(modelzorp::channel_template(QStringLiteral("IA[A-J]|Input Actions"), 1),
                 QStringLiteral("IA1[A-J]|Input Actions"));
        // Channel 3 lacks FL and the CC entries D and F checked here, but it keeps CCC. CF must
        // stay too, so the exclusion cannot rest on the first letter alone.
        QVERIFY(!modelzorp::channel_has_template(QStringLiteral("FL|Filter shift"), 3));
        QVERIFY(modelzorp::channel_has_template(QStringLiteral("FL|Filter shift"), 2));
        QVERIFY(modelzorp::channel_has_template(QStringLiteral("CCC|x"), 3));
        QVERIFY(!modelzorp::channel_has_template(QStringLiteral("CCD|x"), 3));
        QVERIFY(!modelzorp::channel_has_template(QStringLiteral("CCF|x"), 3));
        QVERIFY(modelzorp::channel_has_template(QStringLiteral("CF|x"), 3));

        // The 44 are SS, CT, A1 and A2, four AU lines for each of two outputs, and 32 SP lines: 4
        // + 8 + 32. The trims are not among them.
        int system = 0;
        for (const auto& t : modelzorp::system_templates())
            system += int(modelzorp::expand_template(t).size());
        QCOMPARE(system, 44);
    }

    void golden_file_byte_for_byte_data() {
        QTest::addColumn<bool>("with_trims");
        QTest::newRow("plain") << false;
        QTest::newRow("with trims") << true;
    }
    void golden_file_byte_for_byte() {
        QFETCH(bool, with_trims);
        SimLink link;
        link.with(golden_state);
        link.connect();
        link.clear_log();
        const QString fn = QDir(vrk::test::work_dir()).filePath(QStringLiteral("golden.zorp"));
        // The old content is 5000 bytes of x, so anything left of it after the download would show
        // up in the comparison.
        vrk::test::write_bytes(fn, QByteArray(5000, 'x')); // an existing file is replaced
        QCOMPARE(modelzorp::download_configuration(fn, with_trims), QString());
        const QByteArray written = file_bytes(fn);
        // The file is stored before any comparison, because a failing check leaves the function
        // and would otherwise keep it from being saved.
        vrk::test::write_bytes(vrk::test::output_dir() + QStringLiteral("/writer_golden") +
                                   (with_trims ? "_trims" : "") + QStringLiteral(".zorp"),
                               written);
        const QByteArray expected = golden_file(program_line(), with_trims);
        const QByteArray got = without_stamp(written);
        // Comparing line by line names the first line that differs, which a comparison of whole
        // files would not. If the common lines agree, the line counts must differ and the last
        // check fails.
        if (got != expected) {
            const QByteArrayList a = got.split('\n'), b = expected.split('\n');
            for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
                QCOMPARE(a[i], b[i]);
            QCOMPARE(a.size(), b.size());
        }

        // The simulator's own dump of the same state agrees.
        sim::config::DumpOptions o;
        // The dump has to be given the same version, program, baud rate and trim choice as the
        // download, since these appear in the text or decide which lines it holds.
        o.version_text = tolz::version_text();
        o.program_folder = platform::app::program_dir();
        o.program_name = platform::app::program_base_name();
        o.baud = QStringLiteral("115200");
        o.with_trims = with_trims;
        QByteArray dump;
        link.with([&](sim::Instrument& in) { dump = sim::config::dump(in, o); });
        QCOMPARE(got, without_stamp(dump));

        // The header goes out before the identity queries, and each present
        // channel's type is asked again after its calibration lines.
        const QByteArrayList sent = link.commands();
        QCOMPARE(sent.mid(0, 4), (QByteArrayList{"VR", "TY1", "TY2", "TY3"}));
        // Channel 1 shows why the type is asked again where it is: IA1K follows that answer.
        // Channel 3 has no such extra command, so its TY3 is the last one sent, at index b3 + 1,
        // and the total is b3 + 2.
        const qsizetype b1 = sent.indexOf("@B1");
        QCOMPARE(sent.value(b1 + 1), QByteArray("TY1"));
        QCOMPARE(sent.value(b1 + 2), QByteArray("IA1K"));
        const qsizetype b3 = sent.indexOf("@B3");
        QCOMPARE(sent.value(b3 + 1), QByteArray("TY3"));
        QCOMPARE(sent.size(), b3 + 2);
        // Leaving a line out means not asking for it: no command goes out for the empty slot or
        // for registers channel 3 does not have.
        QVERIFY(!sent.contains("FS2"));
        QVERIFY(!sent.contains("FL3"));
        QVERIFY(!sent.contains("CC3D"));
        QCOMPARE(sent.contains("AT1A"), with_trims);
    }

    void a_query_without_reply_leaves_its_line_out() {
        SimLink link;
        link.connect();
        // HL2 gets an empty reply to all three tries; CT answers its third.
        link.with_sim([](sim::Simulator& s) {
            // A count of -1 keeps the fault active for good, while a count of 2 uses it up and
            // lets the third CT through.
            s.add_fault(sim::Fault::garble("HL2", "").count(-1));
            s.add_fault(sim::Fault::garble("CT", "").count(2));
        });
        ScriptedPrompter p;
        const QString fn = QDir(vrk::test::work_dir()).filePath(QStringLiteral("gap.zorp"));
        // An empty reply is no error: the result is still an empty string and the file is written,
        // only without the HL2 line.
        QCOMPARE(modelzorp::download_configuration(fn, false), QString());
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(link.commands().count("HL2"), 3);
        const QByteArray file = file_bytes(fn);
        QVERIFY(!file.contains("HL2\t"));
        // The leading CR LF ties the match to the start of a line. HH2 comes after the missing HL2
        // in the same section, so finding it shows that the gap cost one line only.
        QVERIFY(file.contains("\r\nCT\t32\t\t;; Contrast\r\n"));
        QVERIFY(file.contains("\r\nHL1\t10000\t\t;; Hi Limit\r\n"));
        QVERIFY(file.contains("\r\nHH2\t0\t\t;; Hi Hysteresis\r\n"));
        QVERIFY(file.endsWith("\r\n@B3\t" + QByteArray(40, '0') + "\r\n"));
    }

    void a_late_reply_that_meets_the_next_one_is_asked_again() {
        // The reply to CT comes after its time-out, together with the reply
        // to the link's second CT: "32" CR "32" is no value.
        SimLink link;
        link.connect();
        link.clear_log();
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::late("CT", 1300)); });
        ScriptedPrompter p;
        const QString fn = QDir(vrk::test::work_dir()).filePath(QStringLiteral("late.zorp"));
        QCOMPARE(modelzorp::download_configuration(fn, false), QString());
        VERIFY_PROMPTER_DONE(p);
        // The first CT times out, the second receives both replies run together, and the third
        // gets a clean 32.
        QCOMPARE(link.commands().count("CT"), 3);
        const QByteArray file = file_bytes(fn);
        QVERIFY(file.contains("\r\nCT\t32\t\t;; Contrast\r\n"));
        // A1 is the next command after CT. Its own value here shows that no leftover reply was
        // taken for its answer.
        QVERIFY(file.contains("\r\nA1\t00\t\t;; Driving Channel for Analog output\r\n"));
        // A merged reply written into the file would bring in a lone CR and make the two counts
        // differ.
        QCOMPARE(file.count('\r'), file.count('\n'));
    }

    void replies_with_a_line_break_are_no_values_data() {
        QTest::addColumn<QByteArray>("match");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("tries");
        // Three tries are made per command, so two bad replies are overcome and a lasting fault is
        // not. The empty match in the last row applies to any command; the error then names VR,
        // the first query sent, even though later ones fail as well.
        QTest::newRow("CR LF twice, then clean") << QByteArray("AU1B") << 2 << QString() << 3;
        QTest::newRow("CR LF on one command")
            << QByteArray("AU1B") << -1
            << QStringLiteral("Error receiving \"AU1B\" from Zor series") << 3;
        QTest::newRow("CR LF on every reply")
            << QByteArray() << -1 << QStringLiteral("Error receiving \"VR\" from Zor series") << 3;
    }
    void replies_with_a_line_break_are_no_values() {
        QFETCH(QByteArray, match);
        QFETCH(int, times);
        QFETCH(QString, error);
        QFETCH(int, tries);
        SimLink link;
        link.connect();
        link.clear_log();
        link.with_sim(
            [&](sim::Simulator& s) { s.add_fault(sim::Fault::crlf(match).count(times)); });
        // The row's tag is part of the file name, so the rows do not touch each other's files or
        // leftovers.
        const QString fn =
            QDir(vrk::test::work_dir()).filePath(QStringLiteral("crlf ") + QTest::currentDataTag());
        const QByteArray old_file = "CT\t40\t\t;; Contrast\r\n";
        vrk::test::write_bytes(fn, old_file);
        ScriptedPrompter p;
        QCOMPARE(modelzorp::download_configuration(fn, false), error);
        VERIFY_PROMPTER_DONE(p);
        const QByteArrayList sent = link.commands();
        // With an empty match the tries are counted on VR, the command named in the expected
        // error.
        QCOMPARE(sent.count(match.isEmpty() ? QByteArray("VR") : match), tries);
        // The download went on after the broken line.
        QCOMPARE(sent.last(), QByteArray("TY3"));
        const QByteArray file = file_bytes(fn);
        // Success replaces the old file and an error leaves it byte for byte. This is stricter
        // than for an empty reply, which only drops its line and still lets the new file through.
        if (error.isEmpty()) {
            QVERIFY(file.contains("\r\nAU1B\t10\t\t;; Volts at Full Scale\r\n"));
            QCOMPARE(file.count('\r'), file.count('\n'));
        } else {
            // A file with a line missing replaces no file.
            QCOMPARE(file, old_file);
        }
        // Nothing of the download is left beside it.
        QCOMPARE(QDir(vrk::test::work_dir())
                     .entryList({QFileInfo(fn).fileName() + u'*'}, QDir::Files | QDir::Hidden)
                     .size(),
                 1);
    }

    void a_lost_port_stops_the_download_and_keeps_the_old_file() {
        SimLink link;
        link.connect();
        link.clear_log();
        // The line drops in the middle of the SP range, when part of the file has already been
        // collected.
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::hang_up("SPC")); });
        QDir dir(vrk::test::work_dir());
        // A directory of its own lets the listing at the end show leftovers under any name, not
        // only those that begin with the target's name.
        dir.mkpath(QStringLiteral("lost"));
        const QString fn = dir.filePath(QStringLiteral("lost/good.zorp"));
        const QByteArray old_file = "CT\t40\t\t;; Contrast\r\n";
        vrk::test::write_bytes(fn, old_file);
        ScriptedPrompter p;
        p.gmb_answers = {2}; // Skip
        // The result has two parts: the query that got no answer, then the state of the port on a
        // line of its own.
        QCOMPARE(modelzorp::download_configuration(fn, true),
                 QStringLiteral("Error receiving \"SPC\" from Zor series\r\nCOM1 is not open"));
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(p.gmbs[0].prompt.startsWith(QStringLiteral("Communications Failure on COM1\r\n")));
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("Abort|Retry|Skip"));
        // Nothing was asked after the line went away, and nothing of the
        // download is left beside the old file.
        QCOMPARE(link.commands().last(), QByteArray("SPC"));
        QCOMPARE(file_bytes(fn), old_file);
        QCOMPARE(QDir(dir.filePath("lost")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("good.zorp")});
    }

    void a_channel_with_an_empty_type_still_gets_its_section() {
        SimLink link;
        // The type is made empty, which is not the same as NONE. The header keeps an empty field,
        // as in DCSB,,CALC, so the third type stays in third place, and the section is written.
        link.with([](sim::Instrument& in) { in.set_value("TY2", ""); });
        link.connect();
        const QString fn = QDir(vrk::test::work_dir()).filePath(QStringLiteral("empty.zorp"));
        QCOMPARE(modelzorp::download_configuration(fn, false), QString());
        const QByteArray file = file_bytes(fn);
        QVERIFY(file.contains("  Model 1200+ v1.32  DCSB,,CALC\r\n"));
        QVERIFY(file.contains(";;\r\n;; Channel #2 Settings\r\n;;\r\n"));
    }

    void a_cancelled_open_writes_nothing_and_reports_it() {
        SimLink link;
        link.connect();
        link.clear_log();
        ScriptedPrompter p;
        // The parent directories do not exist, so the open fails and Cancel gives up. The empty
        // command log shows that the file is opened before the first query, VR.
        p.message_answers = {platform::MsgAnswer::Cancel};
        const QString fn = QDir(vrk::test::work_dir()).filePath(QStringLiteral("no/such/dir.zorp"));
        QCOMPARE(modelzorp::download_configuration(fn, false),
                 QStringLiteral("Error opening \"") + fn + u'"');
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(link.commands().isEmpty());
    }
};

VRK_TEST_CLASS(TestConfigWriter)
#include "tst_config_writer.moc"

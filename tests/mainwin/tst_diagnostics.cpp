// The Misc menu's service functions: their rules and texts, and each task
// run by its task code in a loaded main window against a simulated
// instrument: the noise test's commands, scales, filters and report, the
// zero-calibration table, the gain sequence and its restore, and the
// personality switch with its confidential codes.
#include "tests/support/registry.h"

#include "common/frm_gib.h"
#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_time.h"
#include "mainwin/diagnostics.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/stats.h"
#include "platform/clipboard.h"
#include "platform/env.h"
#include "platform/regional.h"
#include "platform/settings_store.h"
#include "sim/diagnostics.h"
#include "sim/simulator.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <cmath>
#include <memory>

namespace diag = mainwin::diagnostics;
namespace task = mainwin::task;
using vrk::test::path_of;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;

namespace {

// The style expected of the boxes that show progress while a task runs. They carry no buttons and
// use up no scripted answer, whereas the result boxes have style 0 and an OK button.
constexpr Long kProgress = 0x4000000;

// Builds the expected stretch of a command log when the number of samples is known only after the
// run.
QByteArrayList repeated(const QByteArray& command, int times) {
    QByteArrayList l;
    for (int i = 0; i < times; ++i)
        l << command;
    return l;
}

// A text that ends in a line break splits into one empty string too many, and just that one is
// dropped. "R\r\n\r\n" becomes "R" and "", so a blank line that belongs to the report still counts
// in the line indexes.
QStringList lines_of(const QString& text) {
    QStringList l = text.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Saves a picture of the real message box as soon as it shows (under a
// real X server as the screen shows it), notes whether its text is in a
// fixed-pitch font and scrolls, and clicks OK.
struct BoxWatch {
    bool seen = false;
    bool fixed_pitch = false;
    // Starts as true so that the check for a box that does not scroll cannot pass before a box has
    // been looked at.
    bool scrolls = true;
    QString text;
};
// Call this before the task, because the box is modal and the task does not return until it is
// closed. The timer then fires inside the box's own event loop. The watch is held by reference and
// must outlive the box.
void watch_box(const QString& picture, BoxWatch& watch) {
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, picture, &watch] {
        frm_gib* box = qobject_cast<frm_gib*>(QApplication::activeModalWidget());
        // Another modal widget, or a box not yet on screen, leaves the timer running, and the next
        // look follows 20 ms later.
        if (!box || !box->isVisible()) return;
        // Stopped before anything else, since the qWait below turns the event loop and a running
        // timer would enter this handler again while it is still at work.
        t->stop();
        t->deleteLater();
        const QString path = vrk::test::output_dir() + u'/' + picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Gives the X server time to draw the window. The grab reads the screen itself, window
            // frame included, so it would otherwise catch an unfinished picture.
            QTest::qWait(300);
            const QRect frame = box->frameGeometry();
            box->screen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(path);
        } else {
            box->grab().save(path);
        }
        watch.seen = true;
        watch.fixed_pitch = QFontInfo(box->txt_mssga->font()).fixedPitch();
        watch.scrolls = box->text_scrolls();
        watch.text = box->txt_mssga->toPlainText();
        // Clicked last, because the click closes the box and lets the waiting task go on, after
        // which its font and text may no longer be there to read.
        box->btn_arr.at(0)->click();
    });
    t->start();
}

} // namespace

// init builds the instrument and the prompter, and a test changes the instrument before it calls
// load, as loading reads from it and then empties the logs. Tests of plain rules skip load and
// leave w null, which cleanup accepts.
class TestDiagnostics : public QObject {
    Q_OBJECT

    std::unique_ptr<SimLink> link;
    std::unique_ptr<frm_mzorplus> w;
    std::unique_ptr<ScriptedPrompter> p;
    // Filled by the sink that init installs. load empties it, so a test sees the trace of its own
    // task and not that of the window's start.
    QStringList trace;
    tolz::TraceSink old_sink;

    // A loaded main window whose loop has not started, and an empty log.
    void load() {
        w = std::make_unique<frm_mzorplus>();
        w->set_program_end([] {});
        w->form_load();
        // Stopped before the queue is drained, so no tick can start the graphing loop and mix its
        // commands with those of the task under test.
        w->tmr_graphing->stop();
        while (w->next_task() != task::kNone) {
        }
        // Shortens the sampling to 150 ms. Tests therefore count the samples in the log instead of
        // expecting a fixed number.
        w->diagnostics_timing().noise_collect_ms = 150;
        // Three readings at each gain, which is why the gain test expects XZ1 three times in a
        // row.
        w->diagnostics_timing().gain_readings = 3;
        // Word 24 (bits 3 and 4): the Misc menu's tasks run, nothing else changes.
        vrk::test::set_tech_mode(QStringLiteral("d"));
        link->clear_log();
        // Boxes recorded during loading are dropped, so gmbs[0] is the first box of the task
        // itself.
        p->gmbs.clear();
        trace.clear();
    }
    // The frames from the first one that starts with `from`.
    QByteArrayList commands_from(const QByteArray& from) {
        const QByteArrayList all = link->commands();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].startsWith(from)) return all.mid(i);
        return {};
    }
    // Reads the simulated instrument directly instead of sending a command, so looking at a value
    // adds nothing to the command log.
    QByteArray value(const char* key) {
        QByteArray v;
        link->with([&](sim::Instrument& in) { v = in.value(key); });
        return v;
    }

private slots:
    void init() {
        const QString data = path_of(QStringLiteral("data"));
        QDir().mkpath(data);
        QDir().mkpath(path_of(QStringLiteral("Documents")));
        // The noise log is looked for in Documents below this folder. Pointing it at the work
        // folder keeps the log out of the user's own documents.
        qputenv("HOMEPATH", vrk::test::work_dir().toLocal8Bit());
        platform::settings::save("MZorPlus", "Directories", "Data Directory", data);
        platform::settings::save("MZorPlus", "Directories", "Configuration Directory", data);
        platform::settings::delete_section("MZorPlus", "Other");
        platform::app::set_command_line(QStringLiteral("-nologo"));
        vrk::test::set_tech_mode(QStringLiteral("none"));
        link = std::make_unique<SimLink>();
        // Without noise the readings are constant, so means, deviations and spreads can be
        // compared as exact text. Tests that need a spread set their own noise before load.
        link->with([](sim::Instrument& in) { sim::set_raw_noise(in, 0); });
        p = std::make_unique<ScriptedPrompter>();
        old_sink = tolz::set_trace_sink([this](const QString& t, bool) { trace << t; });
    }
    void cleanup() {
        // The installed sink writes into this object's trace, so it is taken out before the rest
        // is torn down.
        tolz::set_trace_sink(old_sink);
        // Scripted answers that were not used up make the test fail here. A box that should have
        // appeared and did not is caught this way even if the test never looked for it.
        QVERIFY2(p->done(), qPrintable(p->report()));
        // The window goes first, while the prompter and the instrument it works with still exist.
        w.reset();
        p.reset();
        link.reset();
        tolz::close_all_files();
        platform::regional::reset_from_system();
        qunsetenv("HOMEPATH");
        // The extended statistics are a program-wide switch. Left on, they would add uncertainty
        // lines to the next report and shift the line indexes the tests use.
        stats::set_extended_stats(0);
    }

    // ---- Rules -------------------------------------------------------------------------------

    void scale_table_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("fs");
        QTest::addColumn<QList<double>>("cc"); // C, D, E, F
        QTest::addColumn<double>("positive");
        QTest::addColumn<double>("negative");
        // The positive scale is fs x C / D and the negative one fs x E / F: 10000 x 0.5 / 16384 =
        // 0.30517578125 and 10000 x -0.5 / -8192 = 0.6103515625.
        QTest::newRow("amplifier") << "DCSB" << 10000.0 << QList<double>{0.5, 16384, -0.5, -8192}
                                   << 0.30517578125 << 0.6103515625;
        // With D at 0 the division is replaced by fs itself, 500. The negative side still has its
        // own pair, 500 x 1 / 4 = 125.
        QTest::newRow("D of 0 gives fs")
            << "ACUA" << 500.0 << QList<double>{2, 0, 1, 4} << 500.0 << 125.0;
        QTest::newRow("F of 0 gives the positive scale")
            << "DCVA" << 10.0 << QList<double>{1, 4, 9, 0} << 2.5 << 2.5;
        // Counters ignore the coefficients, so the list may be empty. 20000 / 10000 gives 2 in
        // both directions.
        QTest::newRow("counter") << "UDCA" << 20000.0 << QList<double>{} << 2.0 << 2.0;
        QTest::newRow("frequency") << "CTUA" << 5000.0 << QList<double>{} << 0.5 << 0.5;
        // Only those two codes count in ten-thousandths.
        QTest::newRow("other counter code")
            << "UDCB" << 20000.0 << QList<double>{1, 2, 1, 2} << 10000.0 << 10000.0;
    }
    void scale_table() {
        QFETCH(QString, type);
        QFETCH(double, fs);
        QFETCH(QList<double>, cc);
        QFETCH(double, positive);
        QFETCH(double, negative);
        // The condition also protects the list: cc is indexed for amplifier types alone, and the
        // counter rows have no elements in it.
        const diag::NoiseScale s = diag::counts_in_ten_thousandths(type)
                                       ? diag::counter_scale(fs, 7)
                                       : diag::amplifier_scale(fs, cc[0], cc[1], cc[2], cc[3], 7);
        QCOMPARE(s.positive, positive);
        QCOMPARE(s.negative, negative);
        QCOMPARE(s.offset, 7.0);
        // for_mean chooses by the sign of the mean, and zero counts as positive.
        QCOMPARE(s.for_mean(0), positive);
        QCOMPARE(s.for_mean(-0.5), negative);
    }

    void texts_and_sequences() {
        // The argument is the number of channels to sample: two are read together with XZ0, a
        // single one with XZ1.
        QCOMPARE(diag::noise_command(2), QStringLiteral("XZ0"));
        QCOMPARE(diag::noise_command(1), QStringLiteral("XZ1"));
        // 100 x 0.5 / 1000 = 0.05 percent. A full scale of 0 gives 0 instead of a division by
        // zero.
        QCOMPARE(diag::percent_per_count(0.5, 1000), 0.05);
        QCOMPARE(diag::percent_per_count(0.5, 0), 0.0);
        // No time and no samples still give a rate, never inf or nan.
        QCOMPARE(lines_of(diag::noise_results_text(0, 0, QString())).first(),
                 QStringLiteral("Noise Test Results -- 0 seconds (0.00 Hz)"));
        // The rate is samples over seconds, 1000 / 2.5 = 400.00 Hz. The channel text goes in
        // unchanged, followed by a blank line and the note on the filter.
        QCOMPARE(diag::noise_results_text(2.5, 1000, QStringLiteral("R\r\n")),
                 QStringLiteral("Noise Test Results -- 2.5 seconds (400.00 Hz)\r\nR\r\n\r\n"
                                "***** Filter ignored *****\r\n"));
        // The A/D and noise columns are seven characters wide and give up decimals to stay so:
        // -512.25 keeps two, while +1500.0 in the next row has room for one. The time is rounded,
        // 0.4567 to 0.457.
        QCOMPARE(diag::zero_cal_row(7, 0.4567, -512.25f, 1.5),
                 QStringLiteral(" 07 0.457s -512.25   1.50000\r\n"));
        QCOMPARE(diag::zero_cal_row(21, 12.3, 1500, 0),
                 QStringLiteral(" 21 12.300s +1500.0   0.00000\r\n"));
        const std::vector<Integer> gains = diag::gain_steps();
        // The checked steps fit 2^i - 1 for i from 0 to 12: i = 3 gives 7 and i = 12 gives 4095.
        QCOMPARE(gains.size(), size_t(13));
        QCOMPARE(gains.front(), Integer(0));
        QCOMPARE(gains[3], Integer(7));
        QCOMPARE(gains.back(), Integer(4095));
        // A row is built in two parts because the progress box shows the gain while its readings
        // are still being taken. Right-aligned in four places, the gain keeps the columns in line.
        QCOMPARE(diag::gain_row_start(0), QStringLiteral("   0"));
        QCOMPARE(diag::gain_row_start(4095) + diag::gain_row_end(6552, 0.25),
                 QStringLiteral("4095 6552.000 0.250000\r\n"));
        // The "?!" goes in front of the personality in force. 0 means the maker, and both 1 and -3
        // are treated as Brackmoor.
        QCOMPARE(diag::personality_buttons(0), QStringLiteral("?!VRK|Brackmoor|Cancel"));
        QCOMPARE(diag::personality_buttons(1), QStringLiteral("VRK|?!Brackmoor|Cancel"));
        QCOMPARE(diag::personality_buttons(-3), QStringLiteral("VRK|?!Brackmoor|Cancel"));
        QCOMPARE(diag::chosen_personality(0), std::optional(diag::Personality::Maker));
        QCOMPARE(diag::chosen_personality(1), std::optional(diag::Personality::Brackmoor));
        // Index 2 is the Cancel button and -1 a box that was taken down. Neither yields a
        // personality, so the caller has nothing to send.
        QCOMPARE(diag::chosen_personality(2), std::nullopt);
        QCOMPARE(diag::chosen_personality(-1), std::nullopt);
        QCOMPARE(diag::reply_int16(QStringLiteral("1")), std::optional<Integer>(1));
        QCOMPARE(diag::reply_int16(QStringLiteral("-32768")), std::optional<Integer>(-32768));
        // 40000 lies above 32767, the largest 16-bit value, and has to be rejected rather than
        // wrapped to a negative number.
        QCOMPARE(diag::reply_int16(QStringLiteral("40000")), std::nullopt);
        QCOMPARE(diag::reply_int16(QStringLiteral("2.5")), std::nullopt);
        QCOMPARE(diag::reply_int16(QStringLiteral("?")), std::nullopt);
    }

    void personality_codes_come_from_the_settings() {
        using diag::Personality;
        // init deleted the section, so these are the built-in defaults.
        QCOMPARE(diag::personality_code(Personality::Maker), QStringLiteral("3F1B7E05"));
        QCOMPARE(diag::personality_code(Personality::Brackmoor), QStringLiteral("B80E4D92"));
        // Reading the default writes nothing back.
        QCOMPARE(platform::settings::get("MZorPlus", "Other", "VRK Personality Code"),
                 std::nullopt);
        tolz::save_setting(names::kMZorPlus, "Other", "Brackmoor Personality Code", " 0a1b2c3d");
        // The stored text is accepted after its leading blank is removed and its letters are
        // raised to capitals.
        QCOMPARE(diag::personality_code(Personality::Brackmoor), QStringLiteral("0A1B2C3D"));
        // Only 8 hex digits ever go onto the line.
        tolz::save_setting(names::kMZorPlus, "Other", "VRK Personality Code", "12345678\nRS");
        // The stored value begins with eight valid digits but carries a line break and a further
        // command. It is rejected whole, not cut to eight, and the default is used.
        QCOMPARE(diag::personality_code(Personality::Maker), QStringLiteral("3F1B7E05"));
        tolz::save_setting(names::kMZorPlus, "Other", "VRK Personality Code", "1234567");
        QCOMPARE(diag::personality_code(Personality::Maker), QStringLiteral("3F1B7E05"));
    }

    // ---- Noise test --------------------------------------------------------------------------

    void raw_noise_test_of_two_channels() {
        // Channel 1 a strain gage, channel 2 an amplifier with a negative
        // coefficient pair of its own; channel 3 is never tested.
        link->with([](sim::Instrument& in) {
            in.set_value("CC2E", "-0.25");
            // Channel 2 gets a filter other than channel 1's 04, so the restore is seen to give
            // each channel its own value back and not one value to both.
            in.set_value("FL2", "0C");
        });
        load();
        const QString log = path_of(QStringLiteral("Documents/vrk-noise/vrk-noise-zor.txt"));
        // The log is appended to, so one left by an earlier run would upset the line count below.
        QFile::remove(log);
        // One answer for two boxes: the progress box has no buttons and takes none, so this
        // belongs to the result.
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscNoiseRaw);

        // Both types are read before anything else. For each channel the filter is read before it
        // is set to 00, as the value read is what gets restored at the end.
        const QByteArrayList head = {"TY1",  "TY2",  "FS1",  "CC1C",  "CC1D", "CC1E",
                                     "CC1F", "CC1B", "FL1",  "FL100", "FS2",  "CC2C",
                                     "CC2D", "CC2E", "CC2F", "CC2B",  "FL2",  "FL200"};
        const QByteArrayList sent = link->commands();
        QCOMPARE(sent.mid(0, head.size()), head);
        const qsizetype samples = sent.count("XZ0");
        QVERIFY(samples > 10);
        // As many XZ0 in one unbroken run as the whole log contains, so no other command falls
        // between two samples.
        QCOMPARE(sent.mid(head.size(), samples), repeated("XZ0", int(samples)));
        // Then the filters go back, and the refresh of the channels follows.
        QCOMPARE(sent.mid(head.size() + samples, 6),
                 QByteArrayList({"FL104", "FS1", "UN1", "FL20C", "FS2", "UN2"}));
        // The filters are back as they were.
        QCOMPARE(value("FL1"), QByteArray("04"));
        QCOMPARE(value("FL2"), QByteArray("0C"));

        QCOMPARE(p->gmbs.size(), size_t(2));
        const platform::GmbRequest& progress = p->gmbs[0];
        QCOMPARE(progress.prompt, QStringLiteral("Please wait -- Collecting Data..."));
        QCOMPARE(progress.style, kProgress);
        QCOMPARE(progress.wait_s, 4.0);
        QCOMPARE(progress.buttons, QString());
        const platform::GmbRequest& result = p->gmbs[1];
        QCOMPARE(result.style, 0);
        QCOMPARE(result.buttons, QStringLiteral("OK"));
        QCOMPARE(result.font, QStringLiteral("Courier New"));
        QCOMPARE(result.title, QString());
        QCOMPARE(result.min_font, 8);
        QCOMPARE(result.max_font, 36);

        // Channel 1 sits at 3277 counts (0.1 x 16384 / 0.5), 1000.06 lb at
        // 0.30517578125 lb a count; channel 2 at 13107 (0.4 x 16384 / 0.5).
        const QStringList l = lines_of(result.prompt);
        QVERIFY2(QRegularExpression(
                     QStringLiteral(
                         R"(^Noise Test Results -- [0-9.]+ seconds \([0-9]+\.[0-9]{2} Hz\)$)"))
                     .match(l[0])
                     .hasMatch(),
                 qPrintable(l[0]));
        const QString n = QString::number(samples).rightJustified(10);
        QCOMPARE(l.mid(1), QStringList({
                               "Channel 1:",
                               n + ":    Raw A/D         lb       % FS     Ratios",
                               "      MEAN:     3277.0    1000.06    10.0006",
                               "    STDDEV:        0.0       0.00     0.0000",
                               "    SPREAD:        0.0       0.00     0.0000",
                               "Channel 2:",
                               n + ":    Raw A/D         lb       % FS     Ratios",
                               "      MEAN:    13107.0    3999.94    39.9994",
                               "    STDDEV:        0.0       0.00     0.0000",
                               "    SPREAD:        0.0       0.00     0.0000",
                               "",
                               "***** Filter ignored *****",
                           }));
        // The last channel's mean stays on the clipboard.
        QCOMPARE(platform::clipboard::text(), QStringLiteral("13107.000"));

        // One log line a channel.
        const QStringList logged =
            QString::fromLatin1(vrk::test::file_bytes(log)).split(QStringLiteral("\r\n"));
        // Two channel lines, and the empty string that follows the last line break.
        QCOMPARE(logged.size(), qsizetype(3));
        QVERIFY(logged[0].endsWith(QStringLiteral(" 3277.0000000 0.0000000000 3277.0000000 "
                                                  "3277.0000000 0.0000000000 Raw A/D Zor CH1")));
        QVERIFY(logged[1].endsWith(QStringLiteral(" Raw A/D Zor CH2")));
        QVERIFY(logged[0].contains(QString::number(samples).rightJustified(10) + u' '));
    }

    void engineering_test_of_one_channel_with_noise() {
        // Slot 2 empty: one channel, "XZ1", and the report in pounds and
        // percent of full scale. The technician's extended statistics
        // bring the uncertainty lines.
        link->with([](sim::Instrument& in) {
            in.set_channel_type(2, "NONE");
            sim::set_raw_noise(in, 5);
        });
        load();
        // Set after load, because load itself chooses "d". It is put back once the task is done.
        vrk::test::set_tech_mode(QStringLiteral("b")); // word 30: bit 1 set
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscNoiseEngineering);
        vrk::test::set_tech_mode(QStringLiteral("d"));

        const QByteArrayList sent = link->commands();
        QVERIFY(!sent.contains("XZ0"));
        QVERIFY(sent.count("XZ1") > 10);
        QVERIFY(!sent.contains("FS2"));
        const QStringList l = lines_of(p->gmbs.back().prompt);
        QCOMPARE(l[1], QStringLiteral("Channel 1:"));
        QVERIFY2(l[2].endsWith(QStringLiteral(":         lb       % FS     Ratios")),
                 qPrintable(l[2]));
        QVERIFY(l[3].startsWith(QStringLiteral("      MEAN:")));
        // The label takes 11 characters and so does each column. Noise of 5 counts moves a reading
        // by at most 5 x 0.305 = 1.53 lb, so the mean must stay within 1.6 of 1000.06.
        QVERIFY(std::fabs(l[3].mid(11, 11).trimmed().toDouble() - 1000.06) < 1.6);
        QVERIFY(l[4].startsWith(QStringLiteral(" MUnc(k=2):")));
        QVERIFY(l[5].startsWith(QStringLiteral("    STDDEV:")));
        QVERIFY(l[6].startsWith(QStringLiteral(" SUnc(k=2):")));
        QVERIFY(l[7].startsWith(QStringLiteral("    SPREAD:")));
        QCOMPARE(l[8], QString());
        QVERIFY(!p->gmbs.back().prompt.contains(QStringLiteral("Channel 2")));
        // Noise of +-5 counts is a spread of at most 10 counts, 3.05 lb.
        const double spread = l[7].mid(11, 11).trimmed().toDouble();
        QVERIFY(spread > 0 && spread <= 3.06);
    }

    void only_channel_2_fitted_is_read_as_channel_1() {
        // The single-channel reading is channel 1's, an empty slot: no
        // sample is taken, the full scale reads as no number, and the report
        // still comes, without a percent column.
        link->with([](sim::Instrument& in) { in.set_channel_type(1, "NONE"); });
        load();
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscNoiseRaw);
        const QByteArrayList sent = link->commands();
        QVERIFY(sent.count("XZ1") > 0);
        QVERIFY(!sent.contains("FL100"));
        QVERIFY(!sent.contains("FS2"));
        // The instrument answers "?" for the empty slot. The reply is traced and gives no sample,
        // so the report below shows a count of 0 and a rate of 0.00 Hz.
        QVERIFY(trace.contains(QStringLiteral("OpoS:?")));
        const QStringList l = lines_of(p->gmbs.back().prompt);
        QVERIFY2(l[0].endsWith(QStringLiteral(" seconds (0.00 Hz)")), qPrintable(l[0]));
        QCOMPARE(l.mid(1, 4), QStringList({"Channel 1:", "         0:    Raw A/D",
                                           "      MEAN:     0.0000", "    STDDEV:     0.0000"}));
        for (const QString& line : l)
            QVERIFY2(!line.contains(QStringLiteral("inf")) && !line.contains(QStringLiteral("nan")),
                     qPrintable(line));
    }

    void a_reply_of_the_wrong_shape_is_traced_and_skipped() {
        load();
        link->with_sim([](sim::Simulator& s) {
            // The first reply has no comma and is dropped for both channels. The second has a good
            // first half, so channel 1 keeps it and channel 2 does not.
            s.add_fault(sim::Fault::garble("XZ0", "00000CCD").after(0));
            s.add_fault(sim::Fault::garble("XZ0", "00000CCD,ZZ").after(1));
        });
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscNoiseRaw);
        QVERIFY(trace.contains(QStringLiteral("OOPS:00000CCD")));
        QVERIFY(trace.contains(QStringLiteral("OpoS:00000CCD,ZZ")));
        // The half-good reply gave channel 1 a sample, channel 2 none.
        const QStringList l = lines_of(p->gmbs.back().prompt);
        const qsizetype samples = link->commands().count("XZ0");
        // Each channel counts its own samples. If 20 commands were sent, channel 1 reports 19 and
        // channel 2 reports 18.
        QCOMPARE(l[2].left(10).trimmed().toInt(), int(samples - 1));
        QCOMPARE(l[7].left(10).trimmed().toInt(), int(samples - 2));
    }

    void no_channel_to_test_says_so() {
        link->with([](sim::Instrument& in) {
            in.set_channel_type(1, "NONE");
            in.set_channel_type(2, "NONE");
        });
        load();
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscNoiseRaw);
        QCOMPARE(link->commands().mid(0, 2), QByteArrayList({"TY1", "TY2"}));
        // Two channels give XZ0 and one gives XZ1. Carrying that on to none would give XZ2, which
        // must never be sent.
        QVERIFY(!link->commands().contains("XZ2"));
        QCOMPARE(p->gmbs.size(), size_t(1));
        QCOMPARE(p->gmbs[0].prompt, QString::fromLatin1(diag::kNoChannelText));
        QCOMPARE(p->gmbs[0].style, 0);
    }

    // ---- Zero calibrations, gains, personality -----------------------------------------------

    void zero_calibration_table() {
        // Each zero calibration leaves a new A/D zero: 100, 102, 104, ...
        link->with([](sim::Instrument& in) {
            const sim::Handler timed = in.handler_of("CL");
            // Wraps the instrument's own handler, so its timing and reply stay as they are and
            // just the zero changes. The lambda is mutable because it carries the run counter: the
            // first run leaves 100 and the 21st leaves 140.
            in.on("CL", [timed, run = 0](sim::Instrument& i, const sim::Command& c) mutable {
                sim::Reply r = timed(i, c);
                i.set_value("CC1B", QByteArray::number(100 + 2 * run++));
                return r;
            });
        });
        load();
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscZeroCals);
        QByteArrayList pairs;
        for (int i = 0; i < 21; ++i)
            pairs << "CL1A"
                  << "CC1B";
        QCOMPARE(link->commands(), pairs);

        // 21 progress boxes without buttons or count-down, then the table.
        QCOMPARE(p->gmbs.size(), size_t(22));
        QCOMPARE(p->gmbs[0].style, kProgress);
        QCOMPARE(p->gmbs[0].wait_s, 0.0);
        QCOMPARE(p->gmbs[0].prompt,
                 QStringLiteral("Please Wait...\r\nNUM  TIME  CZO(A/D)  NOISE(A/D)\r\n"));
        // The 21st progress box appears before its own run is finished and so ends with run 20:
        // 100 + 2 x 19 = 138.
        QVERIFY(p->gmbs[20].prompt.endsWith(QStringLiteral("+138.00   11.8321\r\n")));
        const platform::GmbRequest& table = p->gmbs[21];
        QCOMPARE(table.style, 0);
        QCOMPARE(table.buttons, QStringLiteral("OK"));
        const QStringList l = lines_of(table.prompt);
        QCOMPARE(l.size(), qsizetype(23));
        QCOMPARE(l[0], QStringLiteral("Please Wait..."));
        QCOMPARE(l[1], QStringLiteral("NUM  TIME  CZO(A/D)  NOISE(A/D)"));
        const QRegularExpression row(QStringLiteral(R"(^ (\d\d) \d\.\d{3}s (.{7})   (.{7})$)"));
        // The noise column is the standard deviation of the zeros so far:
        // for k zeros 2 apart, 2 x sqrt(k (k + 1) / 12).
        for (int run = 1; run <= 21; ++run) {
            const auto m = row.match(l[run + 1]);
            QVERIFY2(m.hasMatch(), qPrintable(l[run + 1]));
            QCOMPARE(m.captured(1).toInt(), run);
            QCOMPARE(m.captured(2), QStringLiteral("+%1.00").arg(100 + 2 * (run - 1)));
            // A single zero has no deviation. For 20 runs the formula gives 2 x sqrt(35) =
            // 11.83216 where the table shows 11.8321, so the last digit is cut, and the tolerance
            // of 1e-4 allows for that.
            const double noise = run < 2 ? 0 : 2 * std::sqrt(run * (run + 1) / 12.0);
            QVERIFY2(std::fabs(m.captured(3).toDouble() - noise) < 1e-4, qPrintable(l[run + 1]));
        }
        // The measured time differs from run to run, so its seven characters are taken from the
        // line itself and the rest is compared exactly.
        QCOMPARE(l[2],
                 QStringLiteral(" 01 ") + l[2].mid(4, 7) + QStringLiteral("+100.00   0.00000"));
    }

    void gain_sequence_and_restore() {
        load();
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscGainTest);
        // The gain is read first, because that value, 2048, has to be set again after the last
        // step. Setting a gain is followed by two KYA, in the restore as well.
        QByteArrayList expected = {"GN1A"};
        for (Integer g : diag::gain_steps())
            expected << "GN1A" + QByteArray::number(g) << "KYA"
                     << "KYA"
                     << "XZ1"
                     << "XZ1"
                     << "XZ1";
        expected << "GN1A2048"
                 << "KYA"
                 << "KYA";
        QCOMPARE(link->commands(), expected);
        QCOMPARE(value("GN1A"), QByteArray("2048"));

        // One progress box for each of the 13 gains and then the result. A progress box holds the
        // finished rows and the gain now being measured, so the first ends in "   0".
        QCOMPARE(p->gmbs.size(), size_t(14));
        QCOMPARE(p->gmbs[0].prompt, QStringLiteral("GAIN  Average  StdDev\r\n   0"));
        QCOMPARE(p->gmbs[0].style, kProgress);
        QCOMPARE(p->gmbs[0].wait_s, 10.0);
        const QStringList l = lines_of(p->gmbs[13].prompt);
        QCOMPARE(l.size(), qsizetype(14));
        QCOMPARE(l[0], QStringLiteral("GAIN  Average  StdDev"));
        // The raw reading follows the gain: 3276.8 counts at gain 2048.
        QCOMPARE(l[1], QStringLiteral("   0 0.000000 0.000000"));
        // 3276.8 / 2048 is 1.6 counts for each step of gain. Gain 1 reads 1.6, rounded to 2; 2047
        // reads 3275.2, rounded to 3275; 4095 reads 6552.
        QCOMPARE(l[2], QStringLiteral("   1 2.000000 0.000000"));
        QCOMPARE(l[12], QStringLiteral("2047 3275.000 0.000000"));
        QCOMPARE(l[13], QStringLiteral("4095 6552.000 0.000000"));
        for (int i = 1; i <= 13; ++i)
            QCOMPARE(l[i].size(), qsizetype(22));
    }

    void gain_test_without_a_gain_to_restore_changes_nothing() {
        // Not a number, so there would be nothing to set back after the steps. The task must stop
        // after reading it and show the reply in its one box.
        link->with([](sim::Instrument& in) { in.set_value("GN1A", "abc"); });
        load();
        p->gmb_answers = {0};
        w->dispatch_task(task::kMiscGainTest);
        QCOMPARE(link->commands(), QByteArrayList({"GN1A"}));
        QCOMPARE(p->gmbs.size(), size_t(1));
        QVERIFY(p->gmbs[0].prompt.endsWith(QStringLiteral("GN1A: \"abc\"")));
    }

    void personality_switch_data() {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<std::optional<int>>("click");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("to Brackmoor")
            << QByteArray("0") << std::optional<int>(1) << "?!VRK|Brackmoor|Cancel"
            << QByteArray("LBB80E4D92") << QByteArray("1");
        QTest::newRow("back to the maker")
            << QByteArray("1") << std::optional<int>(0) << "VRK|?!Brackmoor|Cancel"
            << QByteArray("LB3F1B7E05") << QByteArray("0");
        QTest::newRow("Cancel") << QByteArray("1") << std::optional<int>(2)
                                << "VRK|?!Brackmoor|Cancel" << QByteArray() << QByteArray("1");
        // -1 is a box that was closed by other means than a button, and it has to behave as Cancel
        // does.
        QTest::newRow("taken down") << QByteArray("0") << std::optional<int>(-1)
                                    << "?!VRK|Brackmoor|Cancel" << QByteArray() << QByteArray("0");
    }
    void personality_switch() {
        QFETCH(QByteArray, current);
        QFETCH(std::optional<int>, click);
        QFETCH(QString, buttons);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, after);
        link->with([&](sim::Instrument& in) { in.set_value("LB", current); });
        load();
        p->gmb_answers = {click};
        // The second box, which asks for the restart, comes up just when a code was sent. An
        // answer scripted without need would make cleanup fail.
        if (!sent.isEmpty()) p->gmb_answers.push_back(0);
        w->dispatch_task(task::kMiscPersonality);
        QCOMPARE(p->gmbs[0].prompt, QStringLiteral("Set Personality"));
        QCOMPARE(p->gmbs[0].buttons, buttons);
        QCOMPARE(p->gmbs[0].style, 0);
        QCOMPARE(value("LB"), after);
        const QByteArrayList cmds = link->commands();
        if (sent.isEmpty()) {
            QCOMPARE(cmds, QByteArrayList({"LB"}));
            QCOMPARE(p->gmbs.size(), size_t(1));
            return;
        }
        // The "@@" follows the accepted code. The refused switch in the next test has to end
        // without it.
        QCOMPARE(cmds.mid(0, 3), QByteArrayList({"LB", sent, "@@"}));
        QCOMPARE(p->gmbs.size(), size_t(2));
        QCOMPARE(p->gmbs[1].prompt, QStringLiteral("Please exit the MZor+ Software,\r\n"
                                                   "   Power cycle the Zor+, and\r\n"
                                                   "   then restart the MZor+ Software."));
        // The code never shows in the trace.
        const QString joined = trace.join(u'\n');
        QVERIFY(joined.contains(QStringLiteral("LB********")));
        // The first two characters are the command LB. What remains is the code, searched for in
        // the whole trace at once.
        QVERIFY(!joined.contains(QString::fromLatin1(sent.mid(2))));
    }

    void personality_code_of_the_site_and_a_refused_switch() {
        tolz::save_setting(names::kMZorPlus, "Other", "Brackmoor Personality Code", "0A1B2C3D");
        // The code is given in small letters here while the command below carries capitals, so the
        // simulated instrument has to accept it in either case.
        link->with([](sim::Instrument& in) { sim::accept_personality_code(in, "0a1b2c3d", 1); });
        load();
        p->gmb_answers = {1, 0};
        w->dispatch_task(task::kMiscPersonality);
        QCOMPARE(link->commands().mid(0, 3), QByteArrayList({"LB", "LB0A1B2C3D", "@@"}));
        QCOMPARE(value("LB"), QByteArray("1"));

        // A code the instrument refuses: after the link's tries and Skip in
        // its prompt nothing is saved and no restart is asked for.
        tolz::save_setting(names::kMZorPlus, "Other", "VRK Personality Code", "DEADBEEF");
        link->clear_log();
        p->gmbs.clear();
        // The 0 picks the maker in the choice box, and the 2 is Skip in the link's failure prompt.
        p->gmb_answers = {0, 2};
        w->dispatch_task(task::kMiscPersonality);
        // Three tries of the code and nothing after them: no "@@", and in the boxes no request to
        // restart. The personality stays at 1.
        QCOMPARE(link->commands(),
                 QByteArrayList({"LB", "LBDEADBEEF", "LBDEADBEEF", "LBDEADBEEF"}));
        QCOMPARE(p->gmbs.size(), size_t(2));
        // The link's own prompt hides the code too, so a failed switch does not show it on screen.
        QVERIFY(p->gmbs[1].prompt.contains(QStringLiteral("\"ALB********\"")));
        QCOMPARE(value("LB"), QByteArray("1"));
    }

    void results_and_report_in_their_boxes() {
        // The boxes as a user sees them: the noise result with the extended
        // lines of a technician, and the F12 report of the View menu.
        link->with([](sim::Instrument& in) {
            sim::set_raw_noise(in, 3);
            in.set_channel_type(2, "CTUA");
        });
        load();
        vrk::test::set_tech_mode(QStringLiteral("b"));
        // An answer without a value lets the real box appear instead of a scripted click. The
        // watcher started below then has to close it, or the task would wait for a user.
        p->gmb_answers = {std::nullopt};
        BoxWatch noise;
        watch_box(QStringLiteral("noise_test_result.png"), noise);
        w->dispatch_task(task::kMiscNoiseRaw);
        vrk::test::set_tech_mode(QStringLiteral("d"));
        QVERIFY(noise.seen);
        QVERIFY(noise.fixed_pitch);
        QVERIFY(noise.text.contains(QStringLiteral(" MUnc(k=2):")));

        p->gmb_answers = {std::nullopt};
        BoxWatch f12;
        watch_box(QStringLiteral("f12_report.png"), f12);
        w->dispatch_task(task::kViewTechnicalInfo);
        QVERIFY(f12.seen);
        QVERIFY(f12.fixed_pitch);
        QVERIFY(f12.text.contains(QStringLiteral("SP[Y-\\]:0000:0000:0000:0000")));
        // On a real screen of 1280 pixels the report's 127 columns fit.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) QVERIFY(!f12.scrolls);
    }
};

VRK_TEST_CLASS(TestDiagnostics)
#include "tst_diagnostics.moc"

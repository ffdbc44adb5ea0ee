// The Misc menu's service functions: the noise test, the gain test, the
// series of zero calibrations and the personality switch. Each runs to its
// end inside one task, so nothing else talks to the instrument meanwhile;
// progress shows in boxes that do not wait, results in one that does.
#include "common/gib.h"
#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "common/vrk_mode.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/rs232_f7.h"
#include "mainwin/diagnostics.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/stats.h"
#include "mainwin/window_messages.h"

#include <QApplication>
#include <array>

namespace diag = mainwin::diagnostics;
namespace task = mainwin::task;
using mainwin::kCommandTimeoutS;
using mainwin::show_message;

namespace {

// The zero calibration of channel 1 may take this long before its "OK".
constexpr double kZeroCalTimeoutMs = 30000;
constexpr double kNoiseProgressS = 4;
constexpr double kGainProgressS = 10;

// The hourglass while a service function works.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { release(); }
    void release() {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

QString ask(const QString& command) {
    return modelzorp::query_text(command, kCommandTimeoutS);
}

double ask_number(const QString& command) {
    return diag::reply_number(ask(command)).value_or(0);
}

bool send(const QString& command, rs232::Shown shown = rs232::Shown::Plain) {
    return modelzorp::send_command(command, kCommandTimeoutS, shown);
}

// A box without buttons that stays while the work goes on; seconds > 0
// gives it a count-down bar.
void show_progress(const QString& text, double seconds) {
    gib::gmb_show(text, QString(), gib::kStyleModeless, QString(), gib::kDefaultFont, seconds, 8,
                  36);
}

void append_noise_log(const QString& line) {
    // The log is for the maker's technicians; a failure to write it is not
    // the user's business, so it is dropped.
    try {
        const QString dir =
            tolz::writable_dir(QString(), QString::fromLatin1(diag::kNoiseLogFolder));
        if (!dir.isEmpty())
            tolz::log_to_file(dir + u'/' + QString::fromLatin1(diag::kNoiseLogName), line);
    } catch (const tolz::FileError&) {
    }
}

} // namespace

void frm_mzorplus::run_misc_task(Long code) {
    switch (code) {
    case task::kMiscNoiseRaw:
        noise_test(false);
        break;
    case task::kMiscNoiseEngineering:
        noise_test(true);
        break;
    case task::kMiscSendMessage:
        rs232_f7::send_message_console();
        break;
    case task::kMiscPersonality:
        switch_personality();
        break;
    case task::kMiscZeroCals:
        zero_calibrations();
        break;
    case task::kMiscGainTest:
        gain_test();
        break;
    default:
        break;
    }
}

// ---- Noise test ------------------------------------------------------------------------------

void frm_mzorplus::noise_test(bool engineering) {
    set_test_mode(false);
    BusyPointer busy;

    // Channel 3 is never tested. With one channel fitted the single-channel
    // reading is taken, which is channel 1's even when channel 2 is the one.
    int n = 0;
    for (int c = 1; c <= 2; ++c)
        if (ask(QStringLiteral("TY") + QString::number(c)) != QLatin1String("NONE")) ++n;

    if (n == 0) {
        busy.release();
        show_message(QString::fromLatin1(diag::kNoChannelText), QStringLiteral("OK"), 0);
        refresh_channels();
        restart_screen(true, true);
        return;
    }

    struct Channel {
        stats::StatsRecord record = stats::stats_empty();
        diag::NoiseScale scale;
        QString filter;          // the filter setting found
        bool filter_off = false; // switched off for the test
    };
    std::array<Channel, 2> ch;
    for (int c = 1; c <= n; ++c) {
        Channel& k = ch[size_t(c - 1)];
        const QString d = QString::number(c);
        const QString cc = QStringLiteral("CC") + d;
        const double fs = ask_number(QStringLiteral("FS") + d);
        const bool counter = diag::counts_in_ten_thousandths(modelzorp::channel_type(Integer(c)));
        double c_c = 0, c_d = 0, c_e = 0, c_f = 0;
        if (!counter) {
            c_c = ask_number(cc + u'C');
            c_d = ask_number(cc + u'D');
            c_e = ask_number(cc + u'E');
            c_f = ask_number(cc + u'F');
        }
        const double offset = ask_number(cc + u'B');
        k.scale = counter ? diag::counter_scale(fs, offset)
                          : diag::amplifier_scale(fs, c_c, c_d, c_e, c_f, offset);
        // A filter setting that could not be read is left alone, so that the
        // test can always put back what it found.
        k.filter = ask(QStringLiteral("FL") + d);
        if (hexstr::parse_hex_long(k.filter))
            k.filter_off = send(QStringLiteral("FL") + d + QStringLiteral("00"));
    }

    const QString command = diag::noise_command(n);
    const double t0 = tolz::ms_clock();
    show_progress(QString::fromLatin1(diag::kCollectingText), kNoiseProgressS);
    const double t1 = tolz::ms_clock();
    do {
        const QString reply = ask(command);
        const QStringList fields = tolz::split_list(reply, QStringLiteral(","), 10);
        if (fields.size() != n) {
            tolz::debug_trace(QStringLiteral("OOPS:") + reply, false);
            continue;
        }
        for (int c = 0; c < n; ++c) {
            const QString& f = fields[c];
            if (const auto raw = hexstr::parse_hex_long(f))
                stats::stats_add(ch[size_t(c)].record, double(*raw));
            else
                tolz::debug_trace(QStringLiteral("OpoS:") + reply, false);
        }
    } while (tolz::ms_clock() < t1 + diagnostics_timing_.noise_collect_ms);
    const double secs = (tolz::ms_clock() - t0) / 1000;
    gib::gmb_unload();
    stats::set_extended_stats(vrk_mode::tech_bit1_set() ? kTrue : kFalse);

    QString report;
    for (int c = 1; c <= n; ++c) {
        Channel& k = ch[size_t(c - 1)];
        const QString d = QString::number(c);
        if (k.filter_off) send(QStringLiteral("FL") + d + k.filter);
        const double scale = k.scale.for_mean(stats::stats_mean(k.record));
        const double percent = diag::percent_per_count(scale, ask_number(QStringLiteral("FS") + d));
        const QString unit = ask(QStringLiteral("UN") + d);
        const QString text = stats::stats_report(
            k.record, diag::noise_units(engineering, unit, scale, percent, k.scale.offset));
        report += QStringLiteral("Channel ") + d + u':' + names::kCrLf + text;
        append_noise_log(diag::noise_log_line(k.record, engineering, c));
    }
    busy.release();
    show_message(diag::noise_results_text(secs, stats::stats_count(ch[0].record), report),
                 QStringLiteral("OK"), 0);
    refresh_channels();
    restart_screen(true, true);
}

// ---- Zero-calibration series -----------------------------------------------------------------

void frm_mzorplus::zero_calibrations() {
    stats::StatsRecord times = stats::stats_empty();
    stats::StatsRecord zeros = stats::stats_empty();
    QString table = diag::zero_cal_table_head();
    for (int run = 1; run <= diag::kZeroCalRuns; ++run) {
        show_progress(table, 0);
        const double t = tolz::ms_clock() / 1000;
        // The instrument answers "OK" when the calibration is done; one that
        // never does goes through the link's prompt, and the series goes on.
        rs232::send_until_ok(QStringLiteral("CL1A"), kZeroCalTimeoutMs, 3);
        stats::stats_add(times, tolz::ms_clock() / 1000 - t);
        const Single zero = static_cast<Single>(ask_number(QStringLiteral("CC1B")));
        stats::stats_add(zeros, zero);
        table +=
            diag::zero_cal_row(run, stats::stats_mean(times), zero, stats::stats_stddev(zeros));
        gib::gmb_unload();
    }
    show_message(table, QStringLiteral("OK"), 0);
}

// ---- Gain test ---------------------------------------------------------------------------------

void frm_mzorplus::gain_test() {
    // The gain in force is put back at the end; without it the test would
    // leave channel 1 at the last gain it tried, so it does not start.
    const QString reply = ask(QStringLiteral("GN1A"));
    const auto saved = diag::reply_int16(reply);
    if (!saved) {
        show_message(QString::fromLatin1(diag::kGainUnreadText) + u'"' + reply + u'"',
                     QStringLiteral("OK"), 0);
        return;
    }
    QString table = diag::gain_table_head();
    for (Integer g : diag::gain_steps()) {
        table += diag::gain_row_start(g);
        show_progress(table, kGainProgressS);
        stats::StatsRecord r = stats::stats_empty();
        send(QStringLiteral("GN1A") + QString::number(g));
        send(QStringLiteral("KYA"));
        send(QStringLiteral("KYA"));
        // As fast as the link's floor allows.
        for (int i = 0; i < diagnostics_timing_.gain_readings; ++i)
            stats::stats_add(
                r, rs232::query_hex_long(QStringLiteral("XZ1"), rs232::kFloorRequestMs, false));
        table += diag::gain_row_end(stats::stats_mean(r), stats::stats_stddev(r));
        gib::gmb_unload();
    }
    show_message(table, QStringLiteral("OK"), 0);
    send(QStringLiteral("GN1A") + QString::number(*saved));
    send(QStringLiteral("KYA"));
    tolz::wait_ms(200, 0);
    send(QStringLiteral("KYA"));
    tolz::wait_ms(200, 0);
}

// ---- Personality -------------------------------------------------------------------------------

void frm_mzorplus::switch_personality() {
    const Integer current = diag::reply_int16(ask(QStringLiteral("LB"))).value_or(0);
    const Integer choice = show_message(QString::fromLatin1(diag::kSetPersonalityText),
                                        diag::personality_buttons(current), 0);
    // Cancel, or a box taken down without a click: nothing is sent or saved.
    const auto chosen = diag::chosen_personality(choice);
    if (!chosen) return;
    // The code never shows: the link masks it in its prompt, title and trace.
    if (!send(QStringLiteral("LB") + diag::personality_code(*chosen), rs232::Shown::Confidential))
        return;
    modelzorp::save_nonvolatile();
    tolz::wait_ms(500, 0);
    show_message(QString::fromLatin1(diag::kPowerCycleText), QStringLiteral("OK"), 0);
}

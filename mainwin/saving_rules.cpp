/*
 * Decides how samples are saved, leaving files and widgets to the caller. merge_options settles
 * the options, from which come the header's mode line and the tool tips. While saving, Im2Gate
 * turns each logic I/O word into whether to save and whether to change files, and Pacing then
 * decides for each sample whether a row is due. Both keep state between calls, so readings and
 * samples must be passed in the order they occur.
 */
#include "mainwin/saving_rules.h"

#include "common/tolz_text.h"

namespace mainwin::saving {

SaveOptions merge_options(const SaveOptions& port, const DialogOptions& dialog) {
    SaveOptions o = port;
    if (dialog.event_save) o.event_save = *dialog.event_save;
    if (dialog.logic_io_save) o.logic_io_save = *dialog.logic_io_save;
    if (dialog.specify_file_name) o.specify_file_name = *dialog.specify_file_name;
    if (dialog.save_rate_s) o.save_rate_s = *dialog.save_rate_s;
    // An optional can hold an empty string, so both tests are needed to keep the port's name in
    // that case.
    if (dialog.base_name && !dialog.base_name->isEmpty()) o.base_name = *dialog.base_name;
    return o;
}

QString mode_text(bool event_save, bool logic_io_save) {
    if (event_save)
        return logic_io_save ? QStringLiteral("Event Saved Data when IM2 is set to 1")
                             : QStringLiteral("Event Saved Data");
    return logic_io_save ? QStringLiteral("Real-Time Saved Data while IM2 equals 1")
                         : QStringLiteral("Real-Time Saved Data");
}

QStringList header_lines(const HeaderFacts& f) {
    QStringList lines;
    if (!f.comment.isEmpty()) lines << QStringLiteral("# ") + f.comment;
    lines << QStringLiteral("# Data saved via ") + f.program;
    lines << QStringLiteral("# ") + mode_text(f.event_save, f.logic_io_save);
    lines << QStringLiteral("# ") + f.identity_reply;
    lines << QStringLiteral("# Start Time:") + f.start_stamp;
    lines << QStringLiteral("# Time(s),CHN1(") + f.units[0] + QStringLiteral("),CHN2(") +
                 f.units[1] + QStringLiteral("),CHN3(") + f.units[2] + u')';
    return lines;
}

QString row_text(const QString& seconds, const QString& v1, const QString& v2, const QString& v3) {
    return seconds + u',' + v1 + u',' + v2 + u',' + v3;
}

// Numbers are tried in turn, so a gap is reused: with 0 and 2 taken, the result is number 1.
// Nothing is created here, so the same name comes back until the file exists.
QString automatic_name(const QString& dir, const QString& base,
                       const std::function<bool(const QString&)>& exists) {
    for (qint64 n = 0;; ++n) {
        const QString name = dir + u'/' + base + u'.' + QString::number(n) + QStringLiteral(".csv");
        if (!exists(name)) return name;
    }
}

bool Pacing::take(double now_ms, bool active, bool event_mode) {
    if (!active) {
        // Keeping the due time at now makes the first sample after activation pass without a wait.
        next_ms = now_ms;
        return false;
    }
    if (!event_mode && period_ms > 0 && next_ms > now_ms) return false;
    // Adding to the due time rather than to now stops delays from building up. With a period of
    // 1000 and a row due at 1000 but taken at 1100, the next is due at 2000. If that row comes
    // only at 5000, 3000 is already past, so the due time becomes 6000.
    next_ms += period_ms;
    if (next_ms < now_ms) next_ms = now_ms + period_ms;
    return true;
}

Im2Gate::Step Im2Gate::step(Integer logic_io_word, bool event_mode) {
    // The old reading must be kept before now is overwritten, or no edge could be seen.
    before = now;
    now = (logic_io_word & kIm2Bit) != 0;
    Step s;
    if (event_mode) {
        s.then = false;
        s.active = now && !before;
        return s;
    }
    s.active = now;
    // From a fresh gate, readings 0, 1, 1, 0 give new_file true, true, false, false: it follows
    // the previous reading, not the current one.
    s.new_file = !before;
    s.then = s.active;
    return s;
}

namespace {

QString seconds_per_sample(const SaveOptions& o) {
    return QStringLiteral(" at ") + tolz::double_text(o.save_rate_s) +
           QStringLiteral(" Sec/Sample");
}

} // namespace

QString prepared_tool_tip(const SaveOptions& o, const QString& path) {
    if (o.logic_io_save)
        return QStringLiteral("Save data to ") + path + seconds_per_sample(o) +
               QStringLiteral(" if and only if Internal Matrix 2 is on");
    if (o.event_save) return QStringLiteral("Event save data to file ") + path;
    // The parentheses keep the path out of the specified-file text while the rate is added to
    // both.
    return (o.specify_file_name ? QStringLiteral("Save data to specified file")
                                : QStringLiteral("Save data to file ") + path) +
           seconds_per_sample(o);
}

QString stop_tool_tip(const QString& path) {
    return QStringLiteral("Stop Saving data to file ") + path;
}

QString start_tool_tip(const QString& path) {
    return QStringLiteral("Save data to file ") + path;
}

} // namespace mainwin::saving

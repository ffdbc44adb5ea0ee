/*
 * Turns the logger's choices into the argument of a stream command, picks a capture file name that
 * is still free, and keeps the choices and the data folder in the settings. capture_file_path
 * relies on next_free_number, which probes the folder through is_taken. None of them creates a
 * file, so a name stays free only until some entry takes it. The read and write functions share
 * one section and its keys.
 */
#include "utilities/savedata/savedata.h"

#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "link/zorp_words.h"
#include "platform/env.h"

#include <QDir>
#include <QFileInfo>

namespace savedata {
namespace {

// Values from earlier runs sit under these texts, so changing one makes its old value read as the
// default.
const QString kSection = QStringLiteral("Savedata");
const QString kTimeKey = QStringLiteral("TIME");
const QString kChn1Key = QStringLiteral("CHN1");
const QString kChn2Key = QStringLiteral("CHN2");
const QString kMessageKey = QStringLiteral("Message");
const QString kDirectories = QStringLiteral("Directories");
const QString kDataDirectory = QStringLiteral("Data Directory");
const QString kPrefix = QStringLiteral("sda");

// The width is a minimum: 7 gives "0007", while 12345 keeps its five digits.
QString four_digits(qint64 n) {
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Whether any entry of the base's folder starts with the base's name part
// and the number.
bool is_taken(const QString& base, qint64 n) {
    const QString dir = tolz::dir_part(base);
    const QString name = tolz::file_part(base) + four_digits(n);
    QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    // The name as a pattern: its characters are taken literally.
    QString pattern;
    // A wildcard character becomes a set of one, so "a*b" is searched as "a[*]b".
    for (QChar c : name)
        pattern +=
            (c == u'*' || c == u'?' || c == u'[') ? QStringLiteral("[") + c + u']' : QString(c);
    // The match is on a prefix, so "sda10000.dat" also takes number 1000. A folder that does not
    // exist lists nothing, which leaves every number free.
    return !d.entryList({pattern + u'*'},
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

bool is_ticked(const QString& value) {
    Integer next = 0;
    return tolz::parse_long(value, next) != 0;
}

QString flag_text(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString stream_args(const QString& message, const StreamChoices& c) {
    // The test is on the message before filtering: one made only of tabs still overrides the
    // boxes.
    if (!message.isEmpty()) return modelzorp::filter_command(QString(message).remove(u'\t'));
    // A time stamp without a channel streams nothing.
    if (!c.channel1 && !c.channel2) return QString();
    const QString time = c.time_stamp ? QStringLiteral("Y") : QStringLiteral("X");
    if (c.channel1 && c.channel2) return time + QStringLiteral("C0");
    return time + (c.channel1 ? QStringLiteral("C1") : QStringLiteral("C2"));
}

QString next_free_number(const QString& base) {
    qint64 n = 1;
    // Doubling stops at the first free power of two, which leaves the last taken one at half of n.
    while (is_taken(base, n))
        n *= 2;
    qint64 step = n / 2;
    int direction = -1;
    // With 1 to 5 taken, doubling stops at 8; the steps 4, 2 and 1 then visit 4 (taken), 6 (free)
    // and 5 (taken).
    while (step > 0) {
        n += step * direction;
        step /= 2;
        direction = is_taken(base, n) ? 1 : -1;
    }
    // The bisection can end on a taken number, as on 5 in that example, and this walk moves it to
    // 6.
    while (is_taken(base, n))
        ++n;
    return base + four_digits(n);
}

QString capture_file_path(const QString& directory) {
    // Without this case an empty folder would give "/sda", a name in the root.
    const QString base = directory.isEmpty() ? kPrefix : directory + u'/' + kPrefix;
    QString name = next_free_number(base);
    while (QFileInfo::exists(name + QStringLiteral(".dat")))
        name += u'x';
    return name + QStringLiteral(".dat");
}

QString logger_data_dir() {
    const QString stored = tolz::get_setting(names::kMZorPlus, kDirectories, kDataDirectory,
                                             platform::app::program_dir());
    QString chosen;
    if (tolz::dir_is_writable(stored)) chosen = stored;
    // The standard fallbacks end with the program's folder.
    else
        chosen = tolz::writable_dir(QString(), QString());
    // Saving also when the stored folder was usable records the default on a first run.
    if (!chosen.isEmpty())
        tolz::save_setting(names::kMZorPlus, kDirectories, kDataDirectory, chosen);
    return chosen;
}

SavedChoices read_saved_choices() {
    const auto get = [](const QString& key, const QString& def) {
        return tolz::get_setting(names::kMZorPlus, kSection, key, def);
    };
    SavedChoices s;
    s.choices.time_stamp = is_ticked(get(kTimeKey, QStringLiteral("0")));
    s.choices.channel1 = is_ticked(get(kChn1Key, QStringLiteral("0")));
    s.choices.channel2 = is_ticked(get(kChn2Key, QStringLiteral("0")));
    s.message = get(kMessageKey, QString());
    return s;
}

void write_saved_choices(const SavedChoices& s) {
    tolz::save_setting(names::kMZorPlus, kSection, kTimeKey, flag_text(s.choices.time_stamp));
    tolz::save_setting(names::kMZorPlus, kSection, kChn1Key, flag_text(s.choices.channel1));
    tolz::save_setting(names::kMZorPlus, kSection, kChn2Key, flag_text(s.choices.channel2));
    // The message is stored unfiltered; stream_args filters it when the command is built.
    tolz::save_setting(names::kMZorPlus, kSection, kMessageKey, s.message);
}

} // namespace savedata

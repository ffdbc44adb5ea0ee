/*
 * Looks through the configured release folders for a published version of a program and compares
 * it with the running build. The folder list comes from the settings, has its share prefixes
 * mapped, and is then walked in order until one folder yields a version name that settles the
 * result. The caller gets either an empty string or a text to show; a folder whose version could
 * be read is also written back to the setting.
 */
#include "common/tolz_version_check.h"
#include "common/names.h"

#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "platform/env.h"

#include <QDir>
#include <cmath>
#include <limits>
#include <optional>

namespace tolz {
namespace {

// The release folders of this site; "" lists none.
const QString kDefaultFolders;

std::optional<Integer> integer_of(const QString& text) {
    const auto v = to_double(text);
    if (!v) return std::nullopt;
    const double r = round_half_even(*v);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The check comes before the cast because converting an out-of-range double to a 16-bit
    // integer is undefined.
    if (!(r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max()))
        return std::nullopt;
    return static_cast<Integer>(r);
}

QString strip_trailing_separators(QString s) {
    // A text made only of separators ends up empty, and newer_version_check then skips it.
    while (!s.isEmpty() && (s.endsWith(u'/') || s.endsWith(u'\\')))
        s.chop(1);
    return s;
}

} // namespace

const std::vector<SharePrefix>& share_prefix_table() {
    static const std::vector<SharePrefix> table;
    return table;
}

QString map_share_prefixes(const QString& list, const std::vector<SharePrefix>& table) {
    // The folders keep their letter case (the file system tells them apart),
    // so the prefixes are found in any case.
    QString text = list;
    // The order of the table matters: a later pair also searches the text that earlier
    // replacements produced.
    for (const auto& [prefix, root] : table)
        text = replace_all(text, prefix, root, Qt::CaseInsensitive);
    return text;
}

QString newer_version_check(const QString& program) {
    if (platform::app::command_line().contains(QStringLiteral("-nonewversioncheck")))
        return QString();
    if (!qEnvironmentVariable("VRK_NO_NEW_VERSION_CHECK").isEmpty()) return QString();

    const QString& app = names::kVrkShared;
    const QString section = QStringLiteral("Directories");
    const QString key = QStringLiteral("Newer-Version-Directory");
    const QString list = map_share_prefixes(
        get_or_init_setting(app, section, key, kDefaultFolders, false), share_prefix_table());
    const QStringList entries = split_list(list, QStringLiteral("?"), 10);
    const Integer major = version_major();
    const Integer minor = version_minor();

    for (const QString& raw : entries) {
        const QString entry = strip_trailing_separators(raw);
        // Only folders that the setting names: an empty entry names none.
        if (entry.isEmpty()) continue;
        QString folder = entry;
        // Only the path used for the lookup and the message gets forward slashes; entry keeps its
        // own form for the setting.
        folder.replace(u'\\', u'/');
        folder += u'/' + program + QStringLiteral("/latest");
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("version*")}, QDir::Files, QDir::Name);
        // "version" has 7 characters, so 9 leaves at least two for the number. Just the first name
        // in sorted order is considered.
        if (names.isEmpty() || names.first().size() < 9) continue;
        const QString version = names.first().mid(7);
        const QStringList parts = split_list(version, QStringLiteral("."), 3);
        if (parts.size() >= 2 && is_numeric(parts[0]) && is_numeric(parts[1])) {
            const auto found_major = integer_of(parts[0]);
            const auto found_minor = integer_of(parts[1]);
            // Numbers that do not fit an Integer count as no find, and the next folder is tried.
            if (!found_major || !found_minor) continue;
            QString result;
            // Any difference is reported, whether the published version is higher or lower. With
            // "version2.5" the parts are 2 and 5, and the text shows 2.5.0.
            if (*found_major != major || *found_minor != minor)
                result = QStringLiteral("This version of ") + program + u',' + names::kCrLf +
                         QStringLiteral("    ") + version_text() + u',' + names::kCrLf +
                         QStringLiteral("is not the same as version") + names::kCrLf +
                         QStringLiteral("    ") + version + QStringLiteral(".0,") + names::kCrLf +
                         QStringLiteral("which is in the directory") + names::kCrLf +
                         QStringLiteral("    ") + folder + names::kCrLf +
                         QStringLiteral("Continue Anyway?");
            // This replaces the whole list with the one folder that answered, even when the
            // versions agree, so later checks look there alone.
            save_setting(app, section, key, entry);
            return result;
        }
        // An unreadable version ends the search at this folder and leaves the setting as it was.
        return QStringLiteral("Unable to parse ") + version;
    }
    return QString();
}

} // namespace tolz

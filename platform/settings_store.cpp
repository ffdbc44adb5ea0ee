/*
 * Stores text values by application, section and key, with one INI file per application. Each
 * operation opens its own QSettings on that file and syncs first, so it works on what other
 * programs have written. Names are escaped on the way in and unescaped when listed, which keeps
 * "/" free as the divider between section and key. Changes note the old values beforehand and end
 * in sync_or_undo(), so a failed write is reported and taken back in memory.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform::settings {
namespace {

// QSettings takes "/" and "\" as group separators; names of this store may
// hold both, so they are escaped before they reach QSettings.
QString escape_name(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        // The escape sign is escaped too, or a name that really contains "%2F" would read back as
        // "/". It is stored as "%252F" instead.
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

// Reverses escape_name() in a single pass, so "%252F" becomes "%2F" and is not decoded again. A
// "%" that starts none of the three codes, as in a hand-edited "50%", is kept as it stands.
QString unescape_name(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'%' && i + 2 < name.size()) {
            const QString code = name.mid(i + 1, 2);
            if (code == QLatin1String("25")) {
                out += u'%';
                i += 2;
                continue;
            }
            if (code == QLatin1String("2F")) {
                out += u'/';
                i += 2;
                continue;
            }
            if (code == QLatin1String("5C")) {
                out += u'\\';
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

QString full_key(const QString& section, const QString& key) {
    // The only bare "/" is the one added here: section "a/b" with key "c" gives "a%2Fb/c", one
    // group deep.
    return escape_name(section) + u'/' + escape_name(key);
}

// Syncs the changes made to s; when the file could not be written, puts
// back the values `before` recorded (a missing value: the key removed), so
// that the process goes on seeing what the file holds. False then.
bool sync_or_undo(QSettings& s,
                  const std::vector<std::pair<QString, std::optional<QVariant>>>& before) {
    s.sync();
    // QSettings reports a failed write through status(), not through sync() itself.
    if (s.status() == QSettings::NoError) return true;
    // The undo matters beyond this object: QSettings objects on the same file share their values
    // within a process, so a later get() would otherwise return a value that was never written.
    for (const auto& [k, v] : before) {
        if (v)
            s.setValue(k, *v);
        else
            s.remove(k);
    }
    return false;
}

// Keeps a missing key apart from one with an empty value, since undoing the two differs: one is
// removed, the other set back.
std::optional<QVariant> value_of(const QSettings& s, const QString& full) {
    if (!s.contains(full)) return std::nullopt;
    return s.value(full);
}

QString value_text(const QVariant& v) {
    // A hand-edited file may hold an unquoted list; it is one text to us.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
    return v.toString();
}

} // namespace

QString store_dir() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset and an empty variable are treated alike.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vrk");
}

QString file_path(const QString& app) {
    // Escaping keeps a "/" in the name from pointing into another directory, and "%" then becomes
    // "_": "my/app" is stored in "my_2Fapp.ini".
    return store_dir() + u'/' + escape_name(app).replace(u'%', u'_') + QStringLiteral(".ini");
}

// Returns nothing when the file or the key is missing, which callers can tell from a stored empty
// text.
std::optional<QString> get(const QString& app, const QString& section, const QString& key) {
    const QString path = file_path(app);
    if (!QFileInfo::exists(path)) return std::nullopt;
    QSettings s(path, QSettings::IniFormat);
    s.sync(); // pick up what another program wrote since this process last looked
    const QString full = escape_name(section) + u'/' + escape_name(key);
    if (!s.contains(full)) return std::nullopt;
    return value_text(s.value(full));
}

bool save(const QString& app, const QString& section, const QString& key, const QString& value) {
    // The directory may not exist before the first save. The result is not checked here; a file
    // that cannot be written shows up in the sync below.
    QDir().mkpath(store_dir());
    QSettings s(file_path(app), QSettings::IniFormat);
    s.sync();
    const QString full = full_key(section, key);
    const auto before = value_of(s, full);
    s.setValue(full, value);
    return sync_or_undo(s, {{full, before}});
}

// True means the key is gone afterwards, so a missing file or key counts as success and nothing is
// written.
bool delete_key(const QString& app, const QString& section, const QString& key) {
    const QString path = file_path(app);
    if (!QFileInfo::exists(path)) return true;
    QSettings s(path, QSettings::IniFormat);
    s.sync();
    const QString full = full_key(section, key);
    const auto before = value_of(s, full);
    if (!before) return true;
    s.remove(full);
    return sync_or_undo(s, {{full, before}});
}

// Unlike delete_key(), this tells a section that was not there (Missing) from one that could not
// be removed (Failed).
Deletion delete_section(const QString& app, const QString& section) {
    const QString path = file_path(app);
    if (!QFileInfo::exists(path)) return Deletion::Missing;
    QSettings s(path, QSettings::IniFormat);
    s.sync();
    const QString group = escape_name(section);
    if (!s.childGroups().contains(group)) return Deletion::Missing;
    std::vector<std::pair<QString, std::optional<QVariant>>> before;
    s.beginGroup(group);
    // allKeys() gives names relative to the open group, so the group is put back in front below,
    // once endGroup() has made lookups absolute again.
    const QStringList keys = s.allKeys();
    s.endGroup();
    for (const QString& k : keys) {
        const QString full = group + u'/' + k;
        // The values must be read before remove(), as they are the only copy a failed write can be
        // undone from.
        before.emplace_back(full, s.value(full));
    }
    s.remove(group);
    return sync_or_undo(s, before) ? Deletion::Done : Deletion::Failed;
}

// A missing file or section gives an empty list. Keys are looked up in their escaped form and
// unescaped only for the caller.
std::vector<std::pair<QString, QString>> section_entries(const QString& app,
                                                         const QString& section) {
    std::vector<std::pair<QString, QString>> out;
    const QString path = file_path(app);
    if (!QFileInfo::exists(path)) return out;
    QSettings s(path, QSettings::IniFormat);
    s.sync();
    s.beginGroup(escape_name(section));
    for (const QString& k : s.childKeys())
        out.emplace_back(unescape_name(k), value_text(s.value(k)));
    s.endGroup();
    return out;
}

QStringList sections(const QString& app) {
    QStringList out;
    const QString path = file_path(app);
    if (!QFileInfo::exists(path)) return out;
    QSettings s(path, QSettings::IniFormat);
    s.sync();
    // Only groups are listed, so keys that a hand-edited file holds outside a section add no name
    // here.
    for (const QString& g : s.childGroups())
        out << unescape_name(g);
    return out;
}

} // namespace platform::settings

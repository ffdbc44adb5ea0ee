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

QString file_of(const QString& app) {
    return store_dir() + u'/' + escape_name(app).replace(u'%', u'_') + QStringLiteral(".ini");
}

QString value_text(const QVariant& v) {
    // A hand-edited file may hold an unquoted list; it is one text to us.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
    return v.toString();
}

} // namespace

QString store_dir() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vrk");
}

std::optional<QString> get(const QString& app, const QString& section, const QString& key) {
    const QString path = file_of(app);
    if (!QFileInfo::exists(path)) return std::nullopt;
    QSettings s(path, QSettings::IniFormat);
    s.sync(); // pick up what another program wrote since this process last looked
    const QString full = escape_name(section) + u'/' + escape_name(key);
    if (!s.contains(full)) return std::nullopt;
    return value_text(s.value(full));
}

void save(const QString& app, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(store_dir());
    QSettings s(file_of(app), QSettings::IniFormat);
    s.setValue(escape_name(section) + u'/' + escape_name(key), value);
    s.sync();
}

void delete_key(const QString& app, const QString& section, const QString& key) {
    const QString path = file_of(app);
    if (!QFileInfo::exists(path)) return;
    QSettings s(path, QSettings::IniFormat);
    s.remove(escape_name(section) + u'/' + escape_name(key));
    s.sync();
}

bool delete_section(const QString& app, const QString& section) {
    const QString path = file_of(app);
    if (!QFileInfo::exists(path)) return false;
    QSettings s(path, QSettings::IniFormat);
    s.sync();
    if (!s.childGroups().contains(escape_name(section))) return false;
    s.remove(escape_name(section));
    s.sync();
    return true;
}

std::vector<std::pair<QString, QString>> section_entries(const QString& app,
                                                         const QString& section) {
    std::vector<std::pair<QString, QString>> out;
    const QString path = file_of(app);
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
    const QString path = file_of(app);
    if (!QFileInfo::exists(path)) return out;
    QSettings s(path, QSettings::IniFormat);
    s.sync();
    for (const QString& g : s.childGroups())
        out << unescape_name(g);
    return out;
}

} // namespace platform::settings

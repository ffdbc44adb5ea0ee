/*
 * Answers questions about the environment and the running program, with substitutes for some
 * values the system lacks. A variable's fallback applies only when it is unset, so one set to
 * empty text stays empty. The program's folder and base name both derive from its path, and the
 * command line can be replaced for the whole process.
 */
#include "platform/env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace platform::env {

QString get(const QString& name) {
    const QByteArray key = name.toLocal8Bit();
    if (qEnvironmentVariableIsSet(key.constData())) return qEnvironmentVariable(key.constData());
    if (name == QLatin1String("HOMEDRIVE") || name == QLatin1String("HOMEPATH")) {
        // With HOMEDRIVE set and HOMEPATH unset, HOMEPATH reads empty: the full home folder
        // appended to a given drive would not name it.
        const bool other_set = qEnvironmentVariableIsSet(
            name == QLatin1String("HOMEDRIVE") ? "HOMEPATH" : "HOMEDRIVE");
        if (other_set) return QString();
        return name == QLatin1String("HOMEPATH") ? QDir::homePath() : QString();
    }
    if (name == QLatin1String("TMP") || name == QLatin1String("TEMP") ||
        name == QLatin1String("TMPDIR") || name == QLatin1String("TEMPDIR"))
        return QDir::tempPath();
    return QString();
}

} // namespace platform::env

namespace platform::app {
namespace {
std::optional<QString>& override_line() {
    static std::optional<QString> line;
    return line;
}
} // namespace

QString program_path() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString program_dir() {
    QString d = QFileInfo(program_path()).absolutePath();
    while (d.size() > 1 && d.endsWith(u'/'))
        d.chop(1);
    return d;
}

QString program_base_name() {
    return QFileInfo(program_path()).completeBaseName();
}

QString command_line() {
    // An override of empty text still counts, since the optional then holds a value.
    if (override_line()) return *override_line();
    if (!QCoreApplication::instance()) return QString();
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    return args.join(u' ');
}

void set_command_line(const QString& text) {
    override_line() = text;
}

} // namespace platform::app

#pragma once
// The per-user settings store: text values addressed by application, section
// and key. One INI file per application, <application>.ini in
// $XDG_CONFIG_HOME/vrk/ (default ~/.config/vrk/). Names and values are kept
// verbatim, "/" and "\" in names included; every write reaches the disk at
// once, so another program of the suite reads it on its next access.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace platform::settings {

// The folder that holds the INI files.
QString store_dir();

// The stored text, or nothing when the key does not exist.
std::optional<QString> get(const QString& app, const QString& section, const QString& key);
void save(const QString& app, const QString& section, const QString& key, const QString& value);
void delete_key(const QString& app, const QString& section, const QString& key);
// Deletes a whole section; false when the section does not exist.
bool delete_section(const QString& app, const QString& section);
// Every key and value of a section, in the store's order; empty when none.
std::vector<std::pair<QString, QString>> section_entries(const QString& app,
                                                         const QString& section);
QStringList sections(const QString& app);

} // namespace platform::settings

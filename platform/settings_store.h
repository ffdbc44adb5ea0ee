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
// The INI file of an application.
QString file_path(const QString& app);

// Writes are checked: when the file cannot be written (no permission, a
// full disk), the write reports it, and this program goes on seeing what
// the file holds, not the write that failed.

// The stored text, or nothing when the key does not exist.
std::optional<QString> get(const QString& app, const QString& section, const QString& key);
// False when the file could not be written.
bool save(const QString& app, const QString& section, const QString& key, const QString& value);
// False when the file could not be written; a missing key is no failure.
bool delete_key(const QString& app, const QString& section, const QString& key);

enum class Deletion {
    Done,    // the section is gone
    Missing, // there was no such section
    Failed,  // the file could not be written: the section is still stored
};
Deletion delete_section(const QString& app, const QString& section);
// Every key and value of a section, in the store's order; empty when none.
std::vector<std::pair<QString, QString>> section_entries(const QString& app,
                                                         const QString& section);
QStringList sections(const QString& app);

} // namespace platform::settings

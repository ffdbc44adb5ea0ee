#pragma once
// The typed settings store. Every persistent setting of the programs is read,
// written and deleted through these operations: empty names are harmless,
// typed readers clamp, and the write-back readers store what they return so
// that a fresh installation fills in its defaults on first use.
#include "common/types.h"
#include "platform/settings_store.h"

#include <QString>

namespace tolz {

// A fixed text of 267 characters that no stored value equals; passed as the
// default of a read to tell a missing key from a stored one, never written.
const QString& missing_key_sentinel();

// Key "": deletes the whole section (Missing when it does not exist). A
// named key is deleted only when its stored text is not empty. Failed when
// the store could not be written; Done otherwise, also when nothing was to
// be deleted.
platform::settings::Deletion delete_setting(const QString& app, const QString& section,
                                            const QString& key);
// Writes when no name is empty; returns the value either way.
QString save_setting(const QString& app, const QString& section, const QString& key,
                     const QString& value);
// The stored text; the default for a missing key or an empty name.
QString get_setting(const QString& app, const QString& section, const QString& key,
                    const QString& default_value);
// The stored text, or (missing key, empty name, or force) the default written back.
QString get_or_init_setting(const QString& app, const QString& section, const QString& key,
                            const QString& default_value, bool force);

bool save_bool_setting(const QString& app, const QString& section, const QString& key, bool value);
bool get_bool_setting(const QString& app, const QString& section, const QString& key,
                      bool default_value);
bool sync_bool_setting(const QString& app, const QString& section, const QString& key,
                       bool default_value);

Integer save_int_setting(const QString& app, const QString& section, const QString& key,
                         Integer value);
// When max < min the caller's bounds become -32768 and 32767.
Integer get_int_setting(const QString& app, const QString& section, const QString& key,
                        Integer default_value, Integer& min, Integer& max);
Integer sync_int_setting(const QString& app, const QString& section, const QString& key,
                         Integer default_value, Integer& min, Integer& max);

double save_double_setting(const QString& app, const QString& section, const QString& key,
                           double value);
// Clamped only when min < max.
double get_double_setting(const QString& app, const QString& section, const QString& key,
                          double default_value, double min, double max);
double sync_double_setting(const QString& app, const QString& section, const QString& key,
                           double default_value, double min, double max);

// Records the running program's folder in VRK-Shared / "Directories".
void register_app_path();

} // namespace tolz

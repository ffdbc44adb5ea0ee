#pragma once
// The newer-version check of a program's start-up: release folders (usually
// on a shared drive) hold, per program, a sub-folder "latest" with a file
// named "version" followed by the published version, such as version2.5. The
// check only lists the folders named in VRK-Shared / "Directories" /
// "Newer-Version-Directory" ("?"-separated); it opens no connection itself.
#include <QString>
#include <utility>
#include <vector>

namespace tolz {

// A network-share prefix and the folder that maps it on the users' computers.
using SharePrefix = std::pair<QString, QString>;
// The site's table; empty in this build.
const std::vector<SharePrefix>& share_prefix_table();
// Every occurrence of each prefix, in any letter case, replaced by its folder,
// one prefix after the other; the rest of the text keeps its letter case.
QString map_share_prefixes(const QString& list, const std::vector<SharePrefix>& table);

// "" when the check is off ("-nonewversioncheck" on the command line, or a
// non-empty VRK_NO_NEW_VERSION_CHECK), when no listed folder holds a version
// file, or when the found version has this build's major and minor version;
// otherwise the text to put to the user. A found folder becomes the setting.
QString newer_version_check(const QString& program);

} // namespace tolz

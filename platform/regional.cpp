/*
 * Keeps the decimal, thousands and list separators in one map, filled from the system locale on
 * first use. Reads and writes go through that shared map, so a change is seen by later reads until
 * a reset fills it again.
 */
#include "platform/regional.h"

#include <QLocale>
#include <map>

namespace platform::regional {
namespace {

std::map<int32_t, QString> from_system() {
    const QLocale loc = QLocale::system();
    const QString dec = loc.decimalPoint();
    QString group = loc.groupSeparator();
    // Where the decimal separator is a comma, lists are separated by semicolons.
    const QString list = dec == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    return {{LOCALE_SDECIMAL, dec}, {LOCALE_STHOUSAND, group}, {LOCALE_SLIST, list}};
}

std::map<int32_t, QString>& items() {
    static std::map<int32_t, QString> m = from_system();
    return m;
}

} // namespace

QString get_locale_info(int32_t lctype) {
    auto it = items().find(lctype);
    return it == items().end() ? QString() : it->second;
}

// Replaces known items but adds none: an unknown code returns false and leaves the map unchanged.
bool set_locale_info(int32_t lctype, const QString& text) {
    auto it = items().find(lctype);
    if (it == items().end()) return false;
    it->second = text;
    return true;
}

void reset_from_system() {
    items() = from_system();
}

} // namespace platform::regional

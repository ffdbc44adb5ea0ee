/*
 * Replaces regional settings through the platform layer and keeps each replaced text in one static
 * table of eleven slots, which the functions here share. force_number_format fills slots 0 to 2
 * where a setting differs, and restore_number_format later writes those same slots back.
 */
#include "common/i18n.h"

#include "platform/regional.h"

#include <array>

namespace i18n {
namespace {
struct Item {
    Long lctype = 0;
    QString old_text;
};
std::array<Item, 11>& items() {
    static std::array<Item, 11> t;
    return t;
}
} // namespace

void set_locale_item(Long lctype, const QString& wanted, Integer item) {
    if (item < 0 || item >= static_cast<Integer>(items().size())) return;
    const QString current = platform::regional::get_locale_info(lctype);
    // A setting that already matches leaves its slot alone, so forcing twice does not overwrite
    // the remembered text with the forced one.
    if (current == wanted) return;
    items()[static_cast<size_t>(item)] = {lctype, current};
    platform::regional::set_locale_info(lctype, wanted);
}

void force_number_format() {
    set_locale_item(platform::regional::LOCALE_SDECIMAL, QStringLiteral("."), 0);
    set_locale_item(platform::regional::LOCALE_SLIST, QStringLiteral(","), 1);
    set_locale_item(platform::regional::LOCALE_STHOUSAND, QStringLiteral(","), 2);
}

void restore_number_format() {
    for (size_t i = 0; i < 3; ++i) {
        const Item& it = items()[i];
        if (!it.old_text.isEmpty()) platform::regional::set_locale_info(it.lctype, it.old_text);
    }
}

QString remembered_text(Integer item) {
    if (item < 0 || item >= static_cast<Integer>(items().size())) return QString();
    return items()[static_cast<size_t>(item)].old_text;
}

} // namespace i18n

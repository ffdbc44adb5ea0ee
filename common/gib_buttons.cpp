/*
 * Turns a "|"-separated caption list into buttons with colours, states, tooltips and row numbers.
 * Each non-empty entry loses its tooltip first, then its leading "?" codes, and what remains is
 * the caption. Row codes open rows as they are met, so the entries must be read in list order.
 */
#include "common/gib_buttons.h"

#include "common/gib.h"
#include "common/tolz_text.h"

namespace gib {
namespace {

// The button codes, two characters each.
const QString kButtonCodes = QStringLiteral("?/?_?!?g?y?r?b?i?.?<?>? ");
constexpr int kMostEntries = 100;

// The code colours as BGR Longs (0x00BBGGRR).
constexpr Long kGreen = 0x00FF00;
constexpr Long kYellow = 0x00FFFF;
constexpr Long kRed = 0x0000FF;
constexpr Long kBlue = 0xFF0000;

} // namespace

GmbButtonList parse_button_list(const QString& list, Long window_style) {
    GmbButtonList out;
    // There is one row from the start, which rows.back() and the row number below rely on.
    out.rows.emplace_back();
    if (list.isEmpty() || window_style == kStyleModeless) return out;
    std::vector<QString> parts(kMostEntries + 1);
    const int n = tolz::split_into(list, QStringLiteral("|"), parts);
    for (int i = 0; i < n; ++i) {
        QString caption = parts[static_cast<size_t>(i)];
        // Skipped entries take no index: "A||B" gives buttons 0 and 1.
        if (caption.isEmpty()) continue;
        const auto j = static_cast<Integer>(out.buttons.size());
        GmbButton b;
        const qsizetype tip = caption.indexOf(QLatin1String("?:"));
        // Cut off before the codes are read: "?gYes?:Go on" leaves a green button "Yes" with the
        // tooltip "Go on".
        if (tip >= 0) {
            b.tooltip = caption.mid(tip + 2);
            caption.truncate(tip);
        }
        while (caption.startsWith(u'?')) {
            const QString code = caption.left(2);
            // A lone "?" or an unlisted pair ends the codes and stays in the caption.
            if (code.size() < 2 || tolz::find_in_list(code, QString(), kButtonCodes).isEmpty())
                break;
            caption.remove(0, 2);
            switch (code[1].unicode()) {
            case u'/':
                b.italic = true;
                break;
            case u'_':
                b.disabled = true;
                break;
            case u'!':
                out.focus_index = j;
                break;
            case u'g':
                b.colour = kGreen;
                break;
            case u'y':
                b.colour = kYellow;
                break;
            case u'r':
                b.colour = kRed;
                break;
            case u'b':
                b.colour = kBlue;
                break;
            case u'i':
                b.spacer = true;
                break;
            default: // a row code: on the first button it sets the first row
                if (j > 0) out.rows.emplace_back();
                out.rows.back().align = code;
                out.rows.back().half = code[1] == u' ';
                break;
            }
        }
        b.caption = caption;
        // Taken after the codes, since a row code in this entry may have opened a new row.
        b.row = static_cast<int>(out.rows.size()) - 1;
        out.buttons.push_back(b);
    }
    return out;
}

} // namespace gib

#include "common/iobtnsiz.h"

#include "common/layout.h"
#include "platform/twips.h"

#include <QAbstractButton>

namespace iobtnsiz {

void cycle_caption(QAbstractButton* button, const QString& cycle_text) {
    if (cycle_text.isEmpty()) return;
    // 1-based position of the caption, 0 when absent; an empty caption is
    // found at the first position.
    const qsizetype p = cycle_text.indexOf(button->text()) + 1;
    const QString caption = cycle_text.mid(p % cycle_text.size(), 1);
    button->setText(caption);
    if (caption == QLatin1String("1"))
        layout::set_back_color(button, platform::twips::rgb(255, 0, 0));
    else if (caption == QLatin1String("0"))
        layout::set_back_color(button, platform::twips::rgb(0, 255, 0));
    else
        layout::set_back_color(button, std::nullopt);
}

} // namespace iobtnsiz

#include "printsheet/sheet_page.h"

#include "common/layout.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

namespace printsheet::page {

namespace tw = platform::twips;

void make_white(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
    // Without this a child widget would not paint the Window colour set above.
    w->setAutoFillBackground(true);
}

QLabel* label(QWidget* parent, const QString& name, int width, int height,
              Qt::Alignment horizontal) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(horizontal | Qt::AlignVCenter);
    // Keeps a text that contains markup characters from being shown as rich text.
    l->setTextFormat(Qt::PlainText);
    // Text that starts at a divider line would touch it.
    if (horizontal & Qt::AlignLeft) l->setIndent(kLinePixels * 2);
    layout::set_width(l, width);
    layout::set_height(l, height);
    return l;
}

QLabel* label_at(QWidget* parent, const QString& name, int left, int top, int width, int height,
                 Qt::Alignment horizontal) {
    QLabel* l = label(parent, name, width, height, horizontal);
    layout::set_left(l, left);
    layout::set_top(l, top);
    return l;
}

QWidget* line(QWidget* parent, const QString& name) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    return w;
}

void place_vertical(QWidget* l, double left, double top, double bottom) {
    // The height is the difference of two converted positions, not a converted length, so the line
    // ends at the pixel that bottom itself converts to. A bottom above top gives 0.
    l->setGeometry(tw::to_pixels_x(left), tw::to_pixels_y(top), kLinePixels,
                   std::max(0, tw::to_pixels_y(bottom) - tw::to_pixels_y(top)));
}

void place_horizontal(QWidget* l, double left, double right, double top) {
    l->setGeometry(tw::to_pixels_x(left), tw::to_pixels_y(top),
                   std::max(0, tw::to_pixels_x(right) - tw::to_pixels_x(left)), kLinePixels);
}

namespace {

// The width a line of text takes where the label draws it, glyphs that
// reach beyond their advance included.
int text_width(const QFontMetrics& m, const QString& text, const QLabel* l, int room) {
    const QRect cell(0, 0, room, l->contentsRect().height());
    return std::max(
        m.horizontalAdvance(text),
        m.boundingRect(cell, static_cast<int>(l->alignment()) | Qt::TextSingleLine, text).width());
}

} // namespace

void set_fitting_text(QLabel* l, const QString& text, double points, double min_points, Cut cut) {
    QFont f = l->font();
    const int room = l->contentsRect().width() - 2 * std::max(l->indent(), 0);
    auto fits = [&](const QFontMetrics& m, const QString& t) {
        return text_width(m, t, l, room) <= room;
    };
    for (double p = points; p >= min_points; p -= 0.25) {
        f.setPointSizeF(p);
        if (fits(QFontMetrics(f), text)) break;
    }
    l->setFont(f);
    const QFontMetrics m(f);
    if (cut == Cut::Middle) {
        l->setText(m.elidedText(text, Qt::ElideMiddle, room));
        return;
    }
    if (fits(m, text)) {
        l->setText(text);
        return;
    }
    // Three full stops, as the file's own characters would print them.
    const QString dots = QStringLiteral("...");
    qsizetype keep = text.size();
    while (keep > 0 && !fits(m, text.left(keep) + dots))
        --keep;
    l->setText(text.left(keep) + dots);
}

void set_sans(QWidget* w, double points, bool bold, bool underline) {
    layout::set_font(w, QStringLiteral("MS Sans Serif"), static_cast<Single>(points),
                     static_cast<Integer>((bold ? layout::kFontBold : 0) |
                                          (underline ? layout::kFontUnderline : 0)));
}

// Changes the family alone, so a size and weight set earlier by set_sans stay.
void set_mono(QWidget* w) {
    QFont f = w->font();
    f.setFamily(QStringLiteral("Courier New"));
    w->setFont(f);
}

} // namespace printsheet::page

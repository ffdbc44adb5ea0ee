/*
 * Builds the start-up window: up to two pictures and four texts on a blue ground. The constructor
 * makes the widgets and the timer, then form_load finds the pictures, places the texts one under
 * another, sizes the window and starts the timer. The positions build on each other, so the steps
 * in form_load must keep their order. The window ends itself with accept, either through Timer1 or
 * on Space or Escape in keyPressEvent.
 */
#include "common/frm_splash.h"

#include "common/layout.h"
#include "common/splash.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/env.h"
#include "platform/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <vector>

namespace {
namespace tw = platform::twips;

QLabel* make_label(QWidget* parent, const char* name, double size, double w, double h) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    layout::set_font(l, QString::fromLatin1(platform::fonts::kFormFont.face),
                     static_cast<Single>(size), layout::kFontBold);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::Box);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    layout::set_width(l, w);
    layout::set_height(l, h);
    return l;
}

QLabel* make_picture_box(QWidget* parent, const char* name, double w, double h) {
    auto* b = new QLabel(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout::set_width(b, w);
    layout::set_height(b, h);
    return b;
}

// A picture's size in hundredths of a millimetre, from its own resolution
// (96 dots per inch when the file gives none).
double himetric(int pixels, int dots_per_metre) {
    // 96 / 0.0254 is about 3779.5 dots per metre, so 96 pixels without a stated resolution give
    // 2540, one inch. The test also keeps a zero from reaching the division.
    const double dpm = dots_per_metre > 0 ? dots_per_metre : 96.0 / 0.0254;
    return pixels / dpm * 100000.0;
}

} // namespace

frm_splash::frm_splash(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_splash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    lb_program_name = make_label(this, "lb_program_name", 24, 6375, 855);
    lb_version = make_label(this, "lb_version", 9.75, 6375, 495);
    lb_description = make_label(this, "lb_description", 9.75, 6375, 615);
    lb_copyright = make_label(this, "lb_copyright", 8.25, 6375, 615);
    pic_device = make_picture_box(this, "pic_device", 735, 855);
    pic_logo = make_picture_box(this, "pic_logo", 3135, 855);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Holds only until form_load, which sets the interval again whenever it starts the timer.
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &frm_splash::accept);

    form_load();
}

QString frm_splash::copyright_text() {
    return QStringLiteral("Zor+ instrument suite, build ") + tolz::version_text();
}

// Tries each extension in all six folders before the next extension, so a .jpg in the last folder
// wins over a .bmp in the first. The first file that decodes is put in the box, which is shown and
// sized; on false the box is left untouched.
bool frm_splash::find_picture(QLabel* box, const QString& base_name) {
    const QString stored_dir = splash::splash_app_path();
    const QString program_dir = platform::app::program_dir();
    const QStringList extensions = {QStringLiteral(".jpg"), QString(), QStringLiteral(".bmp")};
    const QStringList folders = {QString(),
                                 QStringLiteral("./"),
                                 stored_dir + u'/',
                                 program_dir + u'/',
                                 QStringLiteral("./../../imagevrk/"),
                                 QStringLiteral("./../imagevrk/")};
    for (const QString& ext : extensions) {
        for (const QString& folder : folders) {
            const QString path = folder + base_name + ext;
            if (base_name.isEmpty() || !QFileInfo(path).isFile()) continue;
            tolz::debug_trace(QStringLiteral("Loading:") + path, false);
            QImageReader reader(path);
            // Applies the orientation stored in the file, so the width and height read below are
            // those of the upright picture.
            reader.setAutoTransform(true);
            const QImage picture = reader.read();
            if (picture.isNull()) {
                tolz::debug_trace(QStringLiteral(" ERROR:") + QString::number(481) +
                                      QStringLiteral("   ") + reader.errorString(),
                                  false);
                continue;
            }
            const double hh = himetric(picture.height(), picture.dotsPerMeterY());
            const double ww = himetric(picture.width(), picture.dotsPerMeterX());
            box->setVisible(true);
            layout::set_height(box, hh);
            layout::set_width(box, ww);
            // himetric counts 2540 to the inch and the layout 1440 twips, a ratio of about 0.567.
            // A 100 pixel picture at 96 dots per inch gives about 2646, and 0.57 of that is about
            // 1508 twips, just over the 1500 it needs at 15 twips per pixel.
            layout::set_width(box, layout::width(box) * 0.57);
            layout::set_height(box, layout::height(box) * 0.57);
            box->setPixmap(QPixmap::fromImage(picture));
            tolz::debug_trace(QStringLiteral("  pic.hh=") + QString::number(qRound(hh)) +
                                  QStringLiteral("   pic.ww=") + QString::number(qRound(ww)),
                              false);
            return true;
        }
    }
    return false;
}

void frm_splash::set_splash_label(QLabel* label, const QString& text, const QWidget* below,
                                  const QWidget* right_of) {
    label->setText(text);
    if (below) layout::place_below(label, below, layout::kLeftsAligned, 1);
    if (right_of) layout::place_right_of(label, right_of, layout::kTopsAligned, 1);
}

void frm_splash::form_load() {
    // find_picture shows a box again only when it has loaded a picture, so a missing one leaves no
    // empty area.
    pic_device->hide();
    pic_logo->hide();
    // The splash lays out with a raised gap of its own and gives the caller's
    // back at the end, so the boxes and forms after it keep theirs.
    const layout::GapScope caller_gaps;
    // The margin is the kit's default gap and 184 twips.
    const Integer g = layout::kDefaultGap + 184;
    QPalette p = palette();
    p.setColor(QPalette::Window, tw::color_from_bgr(tw::rgb(96, 128, 255)));
    setPalette(p);
    setAutoFillBackground(true);

    const bool device = find_picture(pic_device, splash::splash_device_picture());
    const bool logo = find_picture(pic_logo, splash::splash_logo_picture());

    if (device) {
        layout::start_layout(pic_device, g, -1, -1);
        layout::place_right_of(lb_program_name, pic_device, layout::kTopsAligned, 1);
    } else {
        layout::start_layout(lb_program_name, g, -1, -1);
    }

    // Each label is placed against the one before it, so the calls must run from top to bottom.
    set_splash_label(lb_program_name, splash::splash_program_name(), nullptr, nullptr);
    set_splash_label(lb_version, QStringLiteral("Version ") + tolz::version_text(), lb_program_name,
                     nullptr);
    set_splash_label(lb_description, splash::splash_description(), lb_version, nullptr);
    set_splash_label(lb_copyright, copyright_text(), lb_description, nullptr);

    const std::vector<double> widths = {layout::width(lb_copyright), layout::width(lb_program_name),
                                        layout::width(lb_description), layout::width(lb_version)};
    double w = tolz::max_in_array(static_cast<Long>(widths.size()), widths);
    // Without a device picture the logo stands under the labels, so they are widened to at least
    // its width: labels of 6375 and a logo of 8000 give 8000.
    if (!device && logo && w < layout::width(pic_logo)) w = layout::width(pic_logo);
    for (QLabel* l : {lb_program_name, lb_version, lb_description, lb_copyright}) {
        layout::set_width(l, w);
        l->setFrameShape(QFrame::NoFrame);
    }

    if (logo) {
        const auto bottom = [](const QWidget* c) { return layout::top(c) + layout::height(c); };
        const auto right = [](const QWidget* c) { return layout::left(c) + layout::width(c); };
        if (device) {
            // The logo goes below whichever reaches lower, the device picture or the last label,
            // so that it overlaps neither.
            if (bottom(pic_device) > bottom(lb_copyright)) {
                layout::place_below(pic_logo, pic_device, layout::kLeftsAligned, 1);
            } else {
                layout::place_below(pic_logo, lb_copyright, layout::kLeftsAligned, 1);
                layout::set_left(pic_logo, layout::left(pic_device));
            }
        } else {
            layout::place_below(pic_logo, lb_copyright, layout::kLeftsAligned, 1);
        }
        // A logo that ends no further right than the labels moves right by half of their right
        // edge less its own width: with 7000 and 3000, by 2000. One that ends further right stays,
        // and the window is fitted to it alone.
        if (!(right(pic_logo) > right(lb_copyright))) {
            layout::set_left(pic_logo, (layout::left(lb_copyright) + layout::width(lb_copyright) -
                                        layout::width(pic_logo)) /
                                               2 +
                                           layout::left(pic_logo));
            layout::fit_form(this, lb_copyright, pic_logo);
        } else {
            layout::fit_form(this, pic_logo, pic_logo);
        }
    } else {
        pic_logo->hide();
        pic_logo->clear();
        layout::fit_form(this, lb_copyright, lb_copyright);
    }

    // The window still stands at the screen's corner: the frame runs along its edges.
    layout::draw_frame(this, 0, 0, layout::width(this), layout::height(this), -1, 23);

    const Long t = splash::splash_time_ms();
    // A negative time leaves the timer stopped and the window up until a key or the caller ends
    // it; 0 lets it end as soon as events are processed.
    if (t >= 0) {
        Timer1->setInterval(t);
        Timer1->start();
    }
    tolz::debug_trace(QStringLiteral("splash load DONE"), false);

    layout::centre_on_screen(this);
}

// QDialog would turn Escape into reject; here it ends the splash with accept, as the timer does.
// Other keys are not passed on to QDialog, so its own key handling stays out.
void frm_splash::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    e->ignore();
}

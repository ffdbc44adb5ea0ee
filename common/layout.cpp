/*
 * Moves and sizes widgets in twips on top of Qt's pixel geometry, keeping the exact twips as
 * dynamic properties on each widget. The placement functions read sizes and positions through the
 * getters, add an offset based on the current gap and write through the setters, so a control's
 * size has to be final before it is placed. The gap comes from one static stack that start_layout
 * empties and GapScope saves and restores. Drawing goes to an in-memory image held by a Canvas,
 * created per widget on first use and painted from an event filter.
 */
#include "common/layout.h"

#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/prompter.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace layout {
namespace tw = platform::twips;

namespace {

// The twips last set on a widget, kept so that they read back exactly.
constexpr char kLeftProperty[] = "vrk_twips_left";
constexpr char kTopProperty[] = "vrk_twips_top";
constexpr char kWidthProperty[] = "vrk_twips_width";
constexpr char kHeightProperty[] = "vrk_twips_height";
// Holds the BGR value set by set_back_color; while it is absent the button has its default face.
constexpr char kBackColorProperty[] = "vrk_back_color";
constexpr char kCanvasProperty[] = "vrk_canvas";

int px_left(const QWidget* w) {
    return w->x();
}
int px_top(const QWidget* w) {
    return w->y();
}
// QWidget's x() and y() already count a window's frame but its width() does not, so the outer size
// has to come from the frame geometry.
int px_width(const QWidget* w) {
    return w->isWindow() ? w->frameGeometry().width() : w->width();
}
int px_height(const QWidget* w) {
    return w->isWindow() ? w->frameGeometry().height() : w->height();
}

// The stored twips while they still give the widget's pixels, else the pixels in twips.
double read_twips(const QWidget* w, const char* property, int pixels, bool across) {
    const QVariant v = w->property(property);
    if (v.isValid()) {
        bool ok = false;
        const double t = v.toDouble(&ok);
        // At 15 twips a pixel, a width set to 1000 would otherwise read back as a multiple of 15.
        // When something else has resized the widget to other pixels, the stored value no longer
        // matches and is ignored.
        if (ok && (across ? tw::to_pixels_x(t) : tw::to_pixels_y(t)) == pixels) return t;
    }
    return across ? tw::from_pixels_x(pixels) : tw::from_pixels_y(pixels);
}

// The pixels a window's frame adds to its inner size (0 before it is shown
// and on platforms without frames).
QSize frame_extra(const QWidget* w) {
    if (!w->isWindow()) return QSize(0, 0);
    return w->frameGeometry().size() - w->size();
}

// ---- The gap stack ----------------------------------------------------------------
struct GapStack {
    std::vector<Integer> entries; // its size is the capacity
    // Number of live entries, the last of them being the current gap. Entries from here up are
    // leftovers and must not be read.
    size_t count = 0;
};
GapStack& gaps() {
    static GapStack s;
    return s;
}

// ---- Placement -----------------------------------------------------------------------

// The offset floor(g k + c) of a placement code against the reference, or
// nothing for "unchanged". `base` is the axis's first code; false for a code
// outside the axis's table.
bool placement_offset(Long code, Long base, double f, double r, double s,
                      std::optional<double>& offset) {
    // r is the reference's size and s the control's, along one axis. With gap 60, f = 1, r = 300
    // and s = 200, "left of" gives -60 - 200 = -260 and "right of" gives 60 + 300 = 360.
    const double g = layout_gap();
    double k = 0, c = 0;
    switch (code - base) {
    case 0:
        k = -f, c = -s;
        break;
    case 1:
        k = 1 - f, c = 0;
        break;
    case 2:
        // With the same numbers this gives -30 + 150 - 200 = -80, so the right edge lies at 120.
        // Case 4 gives 30 + 150 = 180 for the left edge, so two controls placed this way stand one
        // gap apart around the centre at 150.
        k = 0.5 - f, c = r / 2 - s;
        break;
    case 3:
        k = 0, c = (r - s) / 2;
        break;
    case 4:
        k = f - 0.5, c = r / 2;
        break;
    case 5:
        k = f - 1, c = r - s;
        // f = 1 lines the far edges up exactly, and f = 0 pulls the control one gap inward: 100 -
        // 60 = 40 in the example.
        break;
    case 6:
        k = f, c = r;
        break;
    case 7:
        // place_relative uses one optional for both axes, so without the reset an unchanged Left
        // would be moved by the offset just computed for Top.
        offset.reset();
        return true;
    default:
        return false;
    }
    offset = std::floor(g * k + c);
    return true;
}

void oops(const QString& text) {
    platform::MessageRequest req;
    req.text = text;
    platform::prompter().message_box(req);
}

// ---- Drawing kept in memory ---------------------------------------------------------------

// The drawing of one widget: an image of its drawing area, painted under its
// own content whenever the widget paints, and the scale of its coordinates.
class Canvas : public QObject {
public:
    // The widget is the QObject parent, so it owns the canvas and deletes it with itself.
    explicit Canvas(QWidget* w) : QObject(w), widget_(w) {
        w->installEventFilter(this);
        fit_image();
    }

    bool user_scale = false;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    // Each begin needs its end, which releases the image and schedules the repaint. The size is
    // fitted first because the image cannot be exchanged while the painter is active on it.
    QPainter* begin() {
        fit_image();
        painter_.begin(&image_);
        return &painter_;
    }
    void end() {
        painter_.end();
        widget_->update();
    }

    QPointF map(double x, double y) const {
        const QRect area = widget_->contentsRect();
        // Without a user scale the coordinates are twips, divided by the twips per pixel of each
        // axis.
        if (!user_scale) return QPointF(x / tw::per_pixel_x(), y / tw::per_pixel_y());
        const double w = x2 - x1, h = y2 - y1;
        // With the scale (0, 1)-(1, 0) on an area 100 pixels high, y = 0.25 gives (0.25 - 1) / -1
        // * 100 = 75, counted from the top. A scale with no extent on an axis maps to 0 instead of
        // dividing by zero.
        return QPointF(w != 0 ? (x - x1) / w * area.width() : 0,
                       h != 0 ? (y - y1) / h * area.height() : 0);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // The filter runs before the widget's own paint handler, so the image ends up beneath what
        // the widget draws. Returning false below lets that handler still run.
        if (obj == widget_ && ev->type() == QEvent::Paint && !image_.isNull()) {
            QPainter p(widget_);
            p.drawImage(widget_->contentsRect().topLeft(), image_);
        } else if (obj == widget_ && ev->type() == QEvent::Resize) {
            fit_image();
        }
        return false;
    }

private:
    // The image follows the drawing area's size; what was drawn stays.
    void fit_image() {
        // At least one pixel each way, because an image of size zero is null and cannot be painted
        // on.
        const QSize size = widget_->contentsRect().size().expandedTo(QSize(1, 1));
        if (image_.size() == size || painter_.isActive()) return;
        QImage next(size, QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::transparent);
        if (!image_.isNull()) {
            QPainter p(&next);
            // Copied at its old pixels without scaling. Parts cut off when the area shrinks do not
            // come back when it grows again.
            p.drawImage(0, 0, image_);
        }
        image_ = next;
    }

    QWidget* widget_;
    QImage image_;
    QPainter painter_;
};

Canvas* canvas_of(QWidget* w) {
    QObject* existing = w->property(kCanvasProperty).value<QObject*>();
    // The cast holds because this function alone writes the property, and with nothing but a
    // Canvas.
    if (existing) return static_cast<Canvas*>(existing);
    auto* c = new Canvas(w);
    w->setProperty(kCanvasProperty, QVariant::fromValue<QObject*>(c));
    return c;
}

QColor fore_color_or(const QWidget* w, Long colour) {
    if (colour == -1) return w->palette().color(QPalette::WindowText);
    return tw::color_from_bgr(colour);
}

// Relative luminance of a colour (sRGB), for choosing a readable caption colour.
double luminance(const QColor& c) {
    auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0, white 1 and pure red 0.2126.
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

} // namespace

// ---- Geometry ---------------------------------------------------------------------------

double left(const QWidget* w) {
    return read_twips(w, kLeftProperty, px_left(w), true);
}
double top(const QWidget* w) {
    return read_twips(w, kTopProperty, px_top(w), false);
}
double width(const QWidget* w) {
    return read_twips(w, kWidthProperty, px_width(w), true);
}
double height(const QWidget* w) {
    return read_twips(w, kHeightProperty, px_height(w), false);
}

double scale_width(const QWidget* w) {
    // Only the frame and border pixels are converted, so the exact twips of the width survive. At
    // 15 twips a pixel, a width of 3000 with 10 pixels of border gives 3000 - 150 = 2850.
    return width(w) - tw::from_pixels_x(px_width(w) - w->contentsRect().width());
}
double scale_height(const QWidget* w) {
    return height(w) - tw::from_pixels_y(px_height(w) - w->contentsRect().height());
}

void set_left(QWidget* w, double twips) {
    // The other axis is passed on in its present pixels, so its stored twips stay valid.
    w->move(tw::to_pixels_x(twips), w->y());
    w->setProperty(kLeftProperty, twips);
}

void set_top(QWidget* w, double twips) {
    w->move(w->x(), tw::to_pixels_y(twips));
    w->setProperty(kTopProperty, twips);
}

void set_width(QWidget* w, double twips) {
    // The twips mean the outer size, but a window is resized by its inner size, so the frame is
    // taken off. A negative result for a control is cut to 0 pixels; the stored negative twips
    // then disagree with the pixels and the width reads back as 0.
    const int outer = tw::to_pixels_x(twips);
    if (w->isWindow())
        tw::resize_window(w, QSize(outer - frame_extra(w).width(), w->height()));
    else
        w->resize(std::max(0, outer), w->height());
    w->setProperty(kWidthProperty, twips);
}

void set_height(QWidget* w, double twips) {
    const int outer = tw::to_pixels_y(twips);
    if (w->isWindow())
        tw::resize_window(w, QSize(w->width(), outer - frame_extra(w).height()));
    else
        w->resize(w->width(), std::max(0, outer));
    w->setProperty(kHeightProperty, twips);
}

// ---- Layout pass ---------------------------------------------------------------------------

Integer layout_gap() {
    const GapStack& s = gaps();
    if (s.count == 0) return kDefaultGap;
    return s.entries[s.count - 1];
}

Integer push_layout_gap(Integer gap) {
    GapStack& s = gaps();
    // Grows by 100 entries at a time, and start_layout keeps the storage for the next pass.
    if (s.count >= s.entries.size()) s.entries.resize(s.entries.size() + 100, 0);
    s.entries[s.count++] = gap;
    return gap;
}

void start_layout(QWidget* first, Integer gap, int top_twips, int left_twips) {
    gaps().count = 0;
    // Only a negative gap gives the default; 0 is kept and makes a pass without spacing.
    push_layout_gap(gap < 0 ? kDefaultGap : gap);
    const Integer g = layout_gap();
    // Only exactly -1 stands for a gap here, so -2 really places the control at -2 twips.
    set_top(first, top_twips == -1 ? g : top_twips);
    set_left(first, left_twips == -1 ? g : left_twips);
}

GapScope::GapScope() {
    const GapStack& s = gaps();
    // Copies only the live entries, since those above the count mean nothing.
    saved_.assign(s.entries.begin(), s.entries.begin() + static_cast<std::ptrdiff_t>(s.count));
}

GapScope::~GapScope() {
    GapStack& s = gaps();
    // The copy below writes into existing elements, so the vector must be at least as long as the
    // saved part.
    if (s.entries.size() < saved_.size()) s.entries.resize(saved_.size(), 0);
    std::copy(saved_.begin(), saved_.end(), s.entries.begin());
    s.count = saved_.size();
}

void set_bounds(QWidget* w, int top_twips, int left_twips, int height_twips, int width_twips) {
    set_top(w, top_twips);
    set_left(w, left_twips);
    if (height_twips > 0) set_height(w, height_twips);
    if (width_twips > 0) set_width(w, width_twips);
}

void place_relative(QWidget* control, const QWidget* reference, HorizontalPlacement h,
                    VerticalPlacement v, double h_fraction, double v_fraction) {
    // Both sizes are read now, so resizing either widget later does not move the control.
    // Positions count from each widget's own parent, so the two line up only when they share one.
    std::optional<double> offset;
    if (placement_offset(v, kAbove, v_fraction, height(reference), height(control), offset)) {
        if (offset) set_top(control, top(reference) + *offset);
    } else {
        oops(QStringLiteral("OOPS:JUSTIFTTB=") + QString::number(v));
        set_top(control, top(reference));
    }
    if (placement_offset(h, kLeftOf, h_fraction, width(reference), width(control), offset)) {
        if (offset) set_left(control, left(reference) + *offset);
    } else {
        oops(QStringLiteral("OOPS:JUSTIFTLR=") + QString::number(h));
        set_left(control, left(reference));
    }
}

void place_left_of(QWidget* control, const QWidget* reference, VerticalPlacement v,
                   double h_fraction) {
    // The fixed vertical fraction of 1 makes aligned tops or bottoms match exactly, because those
    // codes shift by 1 - f gaps; above and below leave one full gap. The other three shortcuts fix
    // their cross axis in the same way.
    place_relative(control, reference, kLeftOf, v, h_fraction, 1);
}

void place_right_of(QWidget* control, const QWidget* reference, VerticalPlacement v,
                    double h_fraction) {
    place_relative(control, reference, kRightOf, v, h_fraction, 1);
}

void place_below(QWidget* control, const QWidget* reference, HorizontalPlacement h,
                 double v_fraction) {
    place_relative(control, reference, h, kBelow, 1, v_fraction);
}

void place_above(QWidget* control, const QWidget* reference, HorizontalPlacement h,
                 double v_fraction) {
    place_relative(control, reference, h, kAbove, 1, v_fraction);
}

void fit_form(QWidget* form, const QWidget* a, const QWidget* b) {
    // Resizing the form runs its resize handling, which lays it out again.
    static bool busy = false;
    // The flag is shared by all forms, so a nested call for a different form returns at once too.
    if (busy) return;
    busy = true;
    // Clears the flag on every way out, including an exception; otherwise no form could be fitted
    // again.
    struct Reset {
        ~Reset() { busy = false; }
    } reset;
    // Both edges are measured before the form is resized, because its resize handling may move the
    // controls.
    const double right = std::max(left(a) + width(a), left(b) + width(b));
    const double bottom = std::max(top(a) + height(a), top(b) + height(b));
    const Integer g = layout_gap();
    // Height minus scale height is what the frame and borders take. With 600 twips of those, a
    // lowest edge at 3000 and a gap of 60, the form becomes 3660 high.
    set_height(form, (height(form) - scale_height(form)) + bottom + g);
    set_width(form, (width(form) - scale_width(form)) + right + g);
    // Runs with the flag still set, so a fit_form call made during the pause does nothing.
    tolz::pause_ms(0);
}

void centre_on_screen(QWidget* form) {
    // Uses the form's present outer size, so it belongs after fit_form. A form larger than the
    // screen gets a negative position.
    set_left(form, (tw::screen_width() - width(form)) / 2);
    set_top(form, (tw::screen_height() - height(form)) / 2);
}

void copy_size(QWidget* target, const QWidget* source) {
    set_height(target, height(source));
    set_width(target, width(source));
}

void scale_width_from(QWidget* target, const QWidget* source, double factor) {
    // With a source of 1000 and a gap of 60, factor 2 gives 2000 + 60 = 2060. Factor 0.5 gives 500
    // - 30 = 470, so two halves and the gap between them fill 1000 again.
    set_width(target, std::floor(width(source) * factor + (factor - 1) * layout_gap()));
}

void scale_height_from(QWidget* target, const QWidget* source, double factor) {
    set_height(target, std::floor(height(source) * factor + (factor - 1) * layout_gap()));
}

void dock_bottom_right(QWidget* control, const QWidget* form) {
    const Integer g = layout_gap();
    set_left(control, scale_width(form) - width(control) - g);
    set_top(control, scale_height(form) - height(control) - g);
}

// ---- Fonts and tooltips -------------------------------------------------------------------

void set_font(QWidget* w, const QString& name, Single size, Integer style_bits) {
    QFont f = w->font();
    f.setFamily(name);
    // A size of 0 or less keeps the widget's present size, which copy_font relies on for fonts
    // given in pixels. The style bits are the whole state: a bit left out switches that style off.
    if (size > 0) f.setPointSizeF(size);
    f.setBold((style_bits & kFontBold) != 0);
    f.setItalic((style_bits & kFontItalic) != 0);
    f.setUnderline((style_bits & kFontUnderline) != 0);
    w->setFont(f);
}

void set_font(QWidget* w, const platform::fonts::FontSpec& font, Integer style_bits) {
    set_font(w, QString::fromLatin1(font.face), font.size, style_bits);
}

void copy_font(QWidget* target, const QWidget* source) {
    const QFont s = source->font();
    const Integer bits =
        static_cast<Integer>((s.bold() ? kFontBold : 0) | (s.italic() ? kFontItalic : 0) |
                             (s.underline() ? kFontUnderline : 0));
    // QFont reports a point size of -1 when the size was set in pixels.
    if (s.pointSizeF() > 0) {
        set_font(target, s.family(), static_cast<Single>(s.pointSizeF()), bits);
        return;
    }
    // A font given in pixels: the same pixels.
    set_font(target, s.family(), 0, bits);
    QFont f = target->font();
    f.setPixelSize(s.pixelSize());
    target->setFont(f);
}

void set_tool_tip(QWidget* w, const QString& text) {
    w->setToolTip(text);
}

// ---- Control arrays --------------------------------------------------------------------------

namespace detail {
void copy_design(const QWidget* design, QWidget* member, int index) {
    QString name = design->objectName();
    // "name_0" with index 3 becomes "name_3"; a design name without the ending simply gets "_3"
    // added.
    if (name.endsWith(QLatin1String("_0"))) name.chop(2);
    member->setObjectName(name + u'_' + QString::number(index));
    member->setFont(design->font());
    // Copied only when set on the design member itself, so an inherited palette stays inherited in
    // the new member.
    if (design->testAttribute(Qt::WA_SetPalette)) member->setPalette(design->palette());
    member->setAutoFillBackground(design->autoFillBackground());
    member->setStyleSheet(design->styleSheet());
    // Tests the member's own disabled state. isEnabled() is also false under a disabled parent,
    // and copying that would keep the new member disabled after the parent is enabled again.
    member->setEnabled(!design->testAttribute(Qt::WA_ForceDisabled));
    member->setGeometry(design->geometry());
    // These agree with the geometry copied just above, so the new member reads back the same exact
    // twips. The canvas property is left out because each widget needs a canvas of its own.
    for (const char* p :
         {kLeftProperty, kTopProperty, kWidthProperty, kHeightProperty, kBackColorProperty})
        member->setProperty(p, design->property(p));
    // A new member waits to be shown, even when its parent is not shown yet.
    member->hide();
}
} // namespace detail

// ---- Check boxes -------------------------------------------------------------------------------

void set_check_int(QCheckBox* box, Integer flag) {
    box->setCheckState(flag != 0 ? Qt::Checked : Qt::Unchecked);
}

void set_check_long(QCheckBox* box, Long flag) {
    box->setCheckState(flag != 0 ? Qt::Checked : Qt::Unchecked);
}

bool check_is_on(const QCheckBox* box) {
    return box->checkState() != Qt::Unchecked;
}

Integer check_bit(const QCheckBox* box) {
    return check_is_on(box) ? 1 : 0;
}

Long check_value_if(const QCheckBox* box, Long value) {
    return check_is_on(box) ? value : 0;
}

// ---- Colours, drawing and measuring ----------------------------------------------------------

Long color_or_default(Long colour, Long default_colour) {
    return colour == -1 ? default_colour : colour;
}

void set_back_color(QAbstractButton* button, std::optional<Long> bgr) {
    if (!bgr) {
        // An invalid variant removes the property, so back_color reports nothing again. The empty
        // sheet and default palette undo the other two parts of the colouring.
        button->setProperty(kBackColorProperty, QVariant());
        button->setStyleSheet(QString());
        button->setPalette(QPalette());
        return;
    }
    button->setProperty(kBackColorProperty, *bgr);
    // Several styles draw buttons from their own pictures and ignore the
    // palette; a style sheet keeps the colour in all of them.
    const QColor back = tw::color_from_bgr(*bgr);
    const double l = luminance(back);
    // Compares the contrast of black and of white against the back colour and takes the higher,
    // black on a tie. Pure red gives about 5.3 for black and 4.0 for white, so black; pure blue
    // gives about 2.4 and 8.6, so white.
    const QColor text =
        (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
    // A disabled caption is dimmed a third of the way to the back colour:
    // half way leaves it unreadable on saturated colours such as red.
    const QColor grey((2 * text.red() + back.red()) / 3, (2 * text.green() + back.green()) / 3,
                      (2 * text.blue() + back.blue()) / 3);
    // A style sheet with its own border replaces the native button drawing, so the pressed,
    // focused and disabled looks have to be given here as well.
    const QString sheet =
        QStringLiteral("QAbstractButton { background-color: %1; color: %2;"
                       " border: 1px solid #404040; border-radius: 3px; padding: 0px 1px; }"
                       " QAbstractButton:pressed { background-color: %3; }"
                       " QAbstractButton:focus { border: 2px solid #000000; }"
                       " QAbstractButton:disabled { color: %4; }")
            .arg(back.name(), text.name(), back.darker(125).name(), grey.name());
    button->setStyleSheet(sheet);
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, back);
    pal.setColor(QPalette::ButtonText, text);
    button->setPalette(pal);
}

std::optional<Long> back_color(const QAbstractButton* button) {
    const QVariant v = button->property(kBackColorProperty);
    // Validity is tested rather than the number, because 0 is a real colour, black.
    if (!v.isValid()) return std::nullopt;
    return static_cast<Long>(v.toInt());
}

void set_drawing_scale(QWidget* w, double x1, double y1, double x2, double y2) {
    Canvas* c = canvas_of(w);
    // Applies to later drawing only; what is already in the image keeps its pixels. Once set, the
    // widget does not return to twips, and another call just replaces the corners.
    c->user_scale = true;
    c->x1 = x1;
    c->y1 = y1;
    c->x2 = x2;
    c->y2 = y2;
}

void fill_box(QWidget* box, double x1, double y1, double x2, double y2, Long colour) {
    Canvas* c = canvas_of(box);
    // Under a scale that runs bottom to top the mapped corners come out swapped, giving a negative
    // height; normalizing turns the rectangle the right way round.
    const QRectF r = QRectF(c->map(x1, y1), c->map(x2, y2)).normalized();
    QPainter* p = c->begin();
    p->fillRect(r, fore_color_or(box, colour));
    c->end();
}

void draw_frame(QWidget* form, double x1, double y1, double x2, double y2, Long colour,
                double width) {
    Canvas* c = canvas_of(form);
    // Halves go to the even number, so 2.5 gives 2 and 0.5 gives 0. Qt draws a pen of width 0 one
    // pixel wide, so a zero or negative width still leaves a visible frame.
    const double w = tolz::round_half_even(width);
    QPainter* p = c->begin();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(fore_color_or(form, colour), w > 0 ? w : 0, Qt::SolidLine, Qt::RoundCap));
    const QPointF a = c->map(x1, y1), b = c->map(x1, y2), d = c->map(x2, y2), e = c->map(x2, y1);
    p->drawLine(a, b);
    p->drawLine(b, d);
    p->drawLine(d, e);
    p->drawLine(e, a);
    c->end();
}

void measure_text_in_font(const QWidget* form, const QWidget* control, const QString& text,
                          double& height_out, double& width_out) {
    // The form's own font never changes, so nothing has to be given back.
    const QFont source = control->font();
    // A copy of the form's font, so italic and underline come from the form and not from the
    // control.
    QFont f = form->font();
    f.setBold(source.bold());
    f.setFamily(source.family());
    // Has to follow setBold, which knows only normal and bold and would overwrite an exact weight
    // such as a semi-bold one.
    f.setWeight(source.weight());
    if (source.pointSizeF() > 0)
        f.setPointSizeF(source.pointSizeF());
    else
        f.setPixelSize(source.pixelSize());
    height_out = tw::text_height(f, text);
    width_out = tw::text_width(f, text);
}

double text_width_of(const QWidget* form, const QString& text) {
    return tw::text_width(form->font(), text);
}

double text_height_of(const QWidget* form, const QString& text) {
    return tw::text_height(form->font(), text);
}

} // namespace layout

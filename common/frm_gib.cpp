/*
 * Shows one message box as a dialog laid out in twips and hands back the index of the chosen
 * button. GibWindow receives the request, makes a new dialog for it, and passes it through
 * gmb_init, which stores the parameters, and build_box, which needs them and must run before the
 * dialog is shown. A click or the end of the count-down stores the answer first and then takes the
 * dialog down, so a modal call can read it once exec returns. The dialog in use is held in
 * current_box, which decides whether a closing goes through the module or straight to the dialog.
 */
#include "common/frm_gib.h"

#include "common/gib.h"
#include "common/layout.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
namespace tw = platform::twips;

const QString kCaption = QStringLiteral("GIB");
const QString kCountdownLead = QStringLiteral("<= ");
const QString kSecondsLeft = QStringLiteral(" seconds left");
// One tick takes one tenth of a second off the count-down, so a wait of 5 s is 50 ticks.
constexpr int kTickMs = 102;
// gmb_init clamps to this before its cast, as converting a double outside the integer's range is
// undefined.
constexpr double kMostTenths = 2147483647.0;
// Far beyond any screen; keeps the font search finite.
constexpr Long kLargestFontSize = 1000;

// Rounds to an int within plus or minus 1e9, so the cast cannot overflow. The first test is
// written as a negation to catch NaN too: it compares false with everything and so gives the lower
// limit.
int whole_twips(double v) {
    const double r = tolz::round_half_even(v);
    if (!(r > -1e9)) return -1000000000;
    return r > 1e9 ? 1000000000 : static_cast<int>(r);
}

// Alignment belongs to the paragraphs present now, so this has to run after the text is set, not
// before.
void set_text_alignment(QTextEdit* box, Qt::Alignment align) {
    QTextCursor c(box->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(align);
    c.mergeBlockFormat(f);
}

void prepare_text_box(QTextEdit* box) {
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    // The widths in measure() are those of unbroken lines; wrapping would make the text taller
    // than the height computed for it.
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setFrameShape(QFrame::NoFrame);
    box->setAutoFillBackground(true);
    box->document()->setDocumentMargin(2);
}

// The box in use: each call has a window of its own, so that a box shown
// from a handler while another waits never hands its answer to the other's
// caller.
QPointer<frm_gib>& current_box() {
    // The QPointer becomes null by itself when the dialog is destroyed, so no stale pointer is
    // left here.
    static QPointer<frm_gib> box;
    return box;
}

class GibWindow : public gib::detail::BoxWindow {
public:
    // A modal request waits in exec and returns the answer. A modeless one returns at once,
    // normally with -1, as nobody has clicked yet.
    Integer show(const platform::GmbRequest& req) override {
        auto* box = new frm_gib;
        box->gmb_init(req.prompt, req.buttons, req.style, req.title, req.font, req.wait_s,
                      req.min_font, req.max_font);
        // Set before exec, so that take_down can find the box while this call waits.
        current_box() = box;
        box->build_box();
        if (!(req.style & gib::kStyleModeless)) {
            box->exec();
            const Integer result = box->gmb_ret();
            // Still being current means the box ended without going through take_down, so the
            // module has yet to be told. If a handler has shown another box meanwhile, that box's
            // entry is left alone.
            if (current_box() == box) {
                current_box() = nullptr;
                gib::detail::box_gone();
            }
            delete box;
            return result;
        }
        // A modeless box can be taken down and deleted during the pause; the QPointer then reads
        // null and the call returns -1.
        const QPointer<frm_gib> shown = box;
        box->show();
        tolz::pause_ms(0);
        return shown ? shown->gmb_ret() : Integer(-1);
    }

    void take_down() override {
        // The entry is cleared before the dialog closes, so a nested call finds no box and does
        // nothing.
        frm_gib* box = current_box().data();
        current_box() = nullptr;
        if (!box) return;
        // For a modeless box deleteLater is needed because the call may come from a click on its
        // own button: on_click and take_down_now are still running on the object and use it
        // afterwards.
        box->take_down();
        // A modal box belongs to the call that waits on it; a modeless one to nobody.
        if (box->style() & gib::kStyleModeless) box->deleteLater();
    }
};

} // namespace

void frm_gib::install_box_window() {
    // Static, so the pointer given to the module stays valid after this function returns.
    static GibWindow window;
    gib::detail::set_box_window(&window);
}

frm_gib::frm_gib(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_gib"));
    setWindowTitle(kCaption);
    tw::set_no_control_box(this);
    tw::set_fixed_border(this);

    txt_mssga = new QTextEdit(this);
    txt_mssga->setObjectName(QStringLiteral("txt_mssga"));
    prepare_text_box(txt_mssga);
    // This box has no scroll bars; text that does not fit is moved to txt_mssgb, which has them.
    txt_mssga->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_mssga->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    txt_mssgb = new QTextEdit(this);
    txt_mssgb->setObjectName(QStringLiteral("txt_mssgb"));
    prepare_text_box(txt_mssgb);
    txt_mssgb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txt_mssgb->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txt_mssgb->hide();

    pic_timeline = new QFrame(this);
    pic_timeline->setObjectName(QStringLiteral("pic_timeline"));
    pic_timeline->setFrameShape(QFrame::NoFrame);
    pic_timeline->hide();

    gibTimer1 = new QTimer(this);
    gibTimer1->setObjectName(QStringLiteral("gibTimer1"));
    gibTimer1->setInterval(kTickMs);
    connect(gibTimer1, &QTimer::timeout, this, &frm_gib::on_tick);

    // Button 0 has to exist from the start, because make_buttons hides it even when the list turns
    // out empty.
    auto* first = new QPushButton(this);
    first->setObjectName(QStringLiteral("btn_arr_0"));
    first->hide();
    btn_arr.push_back(first);
}

frm_gib::~frm_gib() = default;

// Only stores and normalises the parameters; no widget changes until build_box. The sign of the
// wait picks the mode: positive counts down, negative runs the endless bar, zero shows no bar.
void frm_gib::gmb_init(const QString& prompt_text, const QString& pipe_delimited_button_text,
                       Long window_style, const QString& window_title, const QString& font_name,
                       double wait_time_sec, Long min_font_size, Long max_font_size) {
    phase_ = 0;
    title_ = window_title;
    QString text =
        (window_style & gib::kStyleVerbatim) ? prompt_text : tolz::decode_escapes(prompt_text);
    // Runs after the decoding, so line breaks that came from escapes are cut as well. Only the end
    // is trimmed: a text of "a", CR, LF, CR, LF becomes "a".
    while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    text.remove(QChar(11));
    text_ = text;
    buttons_ = pipe_delimited_button_text;
    style_ = window_style;
    font_name_ = font_name;
    // Half-even rounding: 1.25 s gives 12.5 and so 12 tenths. NaN is set to 0 here and then
    // becomes 1 below, since NaN differs from 0.
    double t = tolz::round_half_even(wait_time_sec * 10);
    if (std::isnan(t)) t = 0;
    tenths_ = static_cast<Long>(std::clamp(t, -kMostTenths, kMostTenths));
    // A wait too short to make a tenth would leave a box without buttons
    // and without an end: it runs as the shortest count-down instead.
    if (tenths_ == 0 && wait_time_sec != 0) tenths_ = 1;
    // Sizes below 1 fall back to 6 and 36. The minimum may end up above the maximum, in which case
    // choose_font_size returns the minimum.
    min_font_ = std::min(min_font_size >= 1 ? min_font_size : 6, kLargestFontSize);
    max_font_ = std::min(max_font_size >= 1 ? max_font_size : 36, kLargestFontSize);
}

// The order matters: the buttons are parsed before anything is measured, the text box is sized
// before the rows are placed under it, and the bar needs the row tops.
void frm_gib::build_box() {
    gibTimer1->stop();
    result_ = -1;
    focus_index_ = 0;
    cancel_button_ = nullptr;
    scrolls_ = false;
    // The box lays out with its own gap, whatever pass its caller is in.
    const layout::GapScope caller_gaps;
    layout::start_layout(txt_mssga, -1, -1, -1);
    gap_ = layout::layout_gap();

    setWindowTitle(title_.isEmpty() ? kCaption : title_ + u' ' + tolz::now_stamp());
    make_buttons();
    font_size_ = choose_font_size();

    // The dialog's own font is set first, because the text box copies it and measure(font()) below
    // reads it.
    layout::set_font(this, font_name_, static_cast<Single>(font_size_), layout::kFontBold);
    layout::copy_font(txt_mssga, this);
    txt_mssga->setTabStopDistance(tw::tab_stop_pixels(txt_mssga->font()));
    layout::start_layout(txt_mssga, -1, -1, -1);

    const Measures m = measure(font());
    const double w_t = size_text_box(m);
    // Comes before place_buttons, which gives spacers the window colour chosen here.
    apply_colours();
    place_buttons(m, w_t);
    start_bar(m);

    txt_mssga->setPlainText(text_);
    set_text_alignment(txt_mssga, (style_ & gib::kStyleCentred) ? Qt::AlignHCenter : Qt::AlignLeft);
    // Gives the bar a scale from 0 to 1, so on_tick can draw in fractions of its width.
    layout::set_drawing_scale(pic_timeline, 0, 1, 1, 0);

    // Comes after the text, font, colours and alignment are set, since all of them are copied from
    // txt_mssga.
    if (scrolls_) show_scrolling_text();

    // Until now final_fit has returned at once, so resizes raised during the build could not fit
    // the window to half-placed parts.
    built_ = true;
    final_fit();
}

void frm_gib::make_buttons() {
    list_ = gib::parse_button_list(buttons_, style_);
    // An empty list never reaches the loop, so button 0 would otherwise stay visible from an
    // earlier build.
    btn_arr[0]->hide();
    button_count_ = static_cast<Integer>(list_.buttons.size());
    focus_index_ = list_.focus_index;
    for (size_t j = 0; j < list_.buttons.size(); ++j) {
        // Button j belongs to list entry j, spacers included; this index is the answer the caller
        // gets.
        QPushButton* btn = layout::load_show_button(this, btn_arr, static_cast<int>(j));
        layout::set_tool_tip(btn, list_.buttons[j].tooltip);
    }
}

// A font for trial measuring only. It has to match what build_box sets, bold and upright, or the
// chosen size would not fit.
QFont frm_gib::font_at(Long size) const {
    QFont f = font();
    f.setFamily(font_name_);
    f.setPointSizeF(static_cast<double>(size));
    f.setBold(true);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

// Computes the sizes for one font without touching a widget, so choose_font_size can try many.
// Needs list_, text_ and gap_ to be set.
frm_gib::Measures frm_gib::measure(const QFont& f) const {
    const double g = gap_;
    Measures m;
    m.h = tw::text_height(f, QStringLiteral("Mj")) * 1.25;
    // Each button adds a gap and its width, and one gap is then taken off, as n buttons have n - 1
    // gaps. With a gap of 60 and three buttons of 900 a row is 3 * 960 - 60 = 2820.
    m.row_widths.assign(list_.rows.size(), 0);
    for (const gib::GmbButton& b : list_.buttons)
        m.row_widths[static_cast<size_t>(b.row)] +=
            g + tw::text_width(f, QStringLiteral("MM") + b.caption);
    for (double& w : m.row_widths)
        w -= g;
    // With no buttons wb stays 0; max_element on an empty list would give nothing to read.
    if (!list_.buttons.empty()) m.wb = *std::max_element(m.row_widths.begin(), m.row_widths.end());
    // Counts every row at full height, half rows too, so the band is never estimated too low. Gap
    // 60, height 400 and last row 1 give 920.
    m.r = list_.buttons.empty() ? 0 : (g + m.h) * (list_.buttons.back().row + 1);
    m.tw = tw::text_width(f, text_);
    m.th = tw::text_height(f, text_);
    return m;
}

// Tries sizes upwards and stops at the first that does not fit: if 14 fits and 15 does not, the
// result is 14. If even the minimum is too large it is still returned, and size_text_box makes the
// text scroll.
Long frm_gib::choose_font_size() const {
    const double g = gap_;
    const double sw = tw::screen_width(), sh = tw::screen_height();
    const double extra_h = layout::height(this) - layout::scale_height(this);
    Long size = min_font_;
    for (Long s = min_font_; s <= max_font_; ++s) {
        const Measures m = measure(font_at(s));
        const bool fits =
            0.9 * sw >= m.wb && 0.9 * sw >= m.tw + g && 0.85 * sh >= extra_h + m.r + m.th + 4 * g;
        if (!fits) break;
        size = s;
    }
    return size;
}

double frm_gib::size_text_box(const Measures& m) {
    const double g = gap_;
    const double sw = tw::screen_width(), sh = tw::screen_height();
    const double extra_w = layout::width(this) - layout::scale_width(this);
    const double extra_h = layout::height(this) - layout::scale_height(this);
    // The text box is at least as wide as the widest button row.
    double w_t = std::max(m.wb, m.tw + 3 * g);
    layout::set_width(txt_mssga, w_t);
    layout::set_height(txt_mssga, m.th + 3 * g);

    // Too tall for the screen: the text scrolls.
    const double room = 0.85 * sh - extra_h - m.r - 2 * g;
    // The room is 85% of the screen less the frame, the button band and two gaps. A screen of
    // 16000, frame 400, band 460 and gap 60 leave 12620.
    if (room < layout::height(txt_mssga)) {
        layout::set_height(txt_mssga, room);
        layout::set_width(txt_mssga, layout::width(txt_mssga) + 4 * g);
        // The room for the scroll bar counts in the window's width and in
        // the centring of the rows; without it a tall text that is nearly as
        // wide as the screen makes the window wider than the screen.
        w_t = layout::width(txt_mssga);
        scrolls_ = true;
    }
    // Too wide for the screen: the text scrolls too.
    if (extra_w + w_t + 2 * g <= sw) {
        layout::set_width(this, extra_w + w_t + 2 * g);
    } else {
        // Caps the width at 90% of the screen less two gaps; the extra height makes room for the
        // horizontal scroll bar.
        layout::set_width(txt_mssga, 0.9 * sw - 2 * g);
        layout::set_height(txt_mssga, layout::height(txt_mssga) + 4 * g);
        layout::set_width(this, layout::width(txt_mssga) + 2 * g);
        // Read after the window has its new width, as the rows are centred on this value.
        w_t = layout::scale_width(this);
        scrolls_ = true;
    }
    // A provisional height with room for one button row; final_fit later sets it from the lowest
    // button or the bar.
    layout::set_height(this,
                       extra_h + layout::top(txt_mssga) + layout::height(txt_mssga) + m.h + 2 * g);
    txt_mssga->setFrameShape((style_ & gib::kStyleBorder) ? QFrame::Box : QFrame::NoFrame);
    return w_t;
}

void frm_gib::apply_colours() {
    QPalette window_palette = palette();
    QColor text_back = window_palette.color(QPalette::Window);
    QColor text_fore = window_palette.color(QPalette::WindowText);
    auto scheme = [&](QColor window, QColor back, QColor fore) {
        window_palette.setColor(QPalette::Window, window);
        text_back = back;
        text_fore = fore;
    };
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    // Only the scheme bits are compared, so border, centring and other style bits do not matter.
    // An unlisted value keeps the current palette.
    switch (style_ & gib::kStyleSchemeMask) {
    case gib::kSchemeRed:
        scheme(red, red, Qt::white);
        break;
    case gib::kSchemeYellow:
        scheme(yellow, yellow, Qt::black);
        break;
    case gib::kSchemeGreen:
        scheme(green, green, Qt::black);
        break;
    case gib::kSchemeRedYellow:
        scheme(red, QColor(255, 63, 63), yellow);
        break;
    default:
        break;
    }
    QPalette text_palette = txt_mssga->palette();
    text_palette.setColor(QPalette::Base, text_back);
    text_palette.setColor(QPalette::Window, text_back);
    text_palette.setColor(QPalette::Text, text_fore);
    txt_mssga->setPalette(text_palette);
    // The window's text colour is the text's (the endless bar fills with it).
    window_palette.setColor(QPalette::WindowText, text_fore);
    setPalette(window_palette);
}

void frm_gib::place_buttons(const Measures& m, double w_t) {
    const double g = gap_;
    const double extra_w = layout::width(this) - layout::scale_width(this);
    const double inner_w = layout::scale_width(this);
    const double full_w = extra_w + w_t + 2 * g;
    // Where each row starts and how high it is.
    row_tops_.assign(list_.rows.size(), 0);
    std::vector<double> starts(list_.rows.size(), 0);
    // A half row moves the next row down by only half the usual distance, so the two overlap.
    const auto row_height = [&](const gib::GmbRow& row) {
        return row.half ? (g + m.h) / 2 : g + m.h;
    };
    for (size_t r = 0; r < list_.rows.size(); ++r) {
        const gib::GmbRow& row = list_.rows[r];
        // With the text ending at 2000, gap 60 and height 400, row 0 is at 2060 and row 1 at 2520,
        // or at 2290 if row 0 is a half row.
        row_tops_[r] = r == 0 ? layout::top(txt_mssga) + layout::height(txt_mssga) + g
                              : row_tops_[r - 1] + row_height(list_.rows[r - 1]);
        if (row.align == QLatin1String("?<"))
            starts[r] = g;
        else if (row.align == QLatin1String("?>"))
            starts[r] = inner_w - g - m.row_widths[r];
        else
            starts[r] = (full_w - m.row_widths[r]) / 2;
    }

    const std::optional<Long> window_back = tw::bgr_from_color(palette().color(QPalette::Window));
    double x = 0;
    int current_row = -1;
    for (size_t j = 0; j < list_.buttons.size(); ++j) {
        const gib::GmbButton& rec = list_.buttons[j];
        QPushButton* btn = btn_arr[j];
        // The x position restarts whenever the row number changes, so the buttons of one row must
        // stand together in the list.
        if (rec.row != current_row) {
            current_row = rec.row;
            x = starts[static_cast<size_t>(current_row)];
        }
        // Uses the same "MM" padding as measure(), so that the row comes out as wide as the start
        // position assumed.
        layout::set_bounds(
            btn, whole_twips(row_tops_[static_cast<size_t>(rec.row)]), whole_twips(x),
            whole_twips(m.h),
            whole_twips(layout::text_width_of(this, QStringLiteral("MM") + rec.caption)));
        layout::copy_font(btn, this);
        layout::set_font(btn, font().family(), static_cast<Single>(font_size_),
                         layout::kFontBold | (rec.italic ? layout::kFontItalic : 0));
        btn->setText(rec.caption);
        x += layout::width(btn) + g;
        // A spacer is hidden but has already moved x on, which leaves an empty place in the row.
        // It also keeps its index.
        if (rec.spacer) {
            btn->hide();
            layout::set_back_color(btn, window_back);
        } else {
            btn->show();
            layout::set_back_color(btn, rec.colour);
        }
        btn->setEnabled(!rec.disabled);
        if (j > 0) QWidget::setTabOrder(btn_arr[j - 1], btn);
        // Buttons are reused when the box is built again; without this an old handler would also
        // run on each click.
        QObject::disconnect(btn, &QPushButton::clicked, this, nullptr);
        const int index = static_cast<int>(j);
        connect(btn, &QPushButton::clicked, this, [this, index] { on_click(index); });
        btn->setDefault(false);
    }
    // A lone button answers both Enter and Esc, whatever its caption.
    if (list_.buttons.size() == 1) {
        cancel_button_ = btn_arr[0];
        btn_arr[0]->setDefault(true);
    } else {
        // Otherwise the exact captions decide. Without a "Cancel" button cancel_button_ stays null
        // and Esc goes to reject().
        for (size_t j = 0; j < list_.buttons.size(); ++j) {
            if (list_.buttons[j].caption == QLatin1String("Cancel")) cancel_button_ = btn_arr[j];
            if (list_.buttons[j].caption == QLatin1String("OK")) btn_arr[j]->setDefault(true);
        }
    }
}

void frm_gib::start_bar(const Measures& m) {
    const double g = gap_;
    position_ = 0;
    step_ = 0;
    if (tenths_ == 0) {
        pic_timeline->hide();
        return;
    }
    // At the last button row: the first row's top, as a timed box has no buttons.
    const int last_row = list_.buttons.empty() ? 0 : list_.buttons.back().row;
    // Without buttons row 0 is used, so list_.rows must hold a row even then.
    layout::set_bounds(pic_timeline, whole_twips(row_tops_[static_cast<size_t>(last_row)]),
                       whole_twips(g), whole_twips(m.h / 2), whole_twips(m.tw + 3 * g));
    pic_timeline->setFrameStyle(QFrame::Box | QFrame::Plain);
    pic_timeline->setLineWidth(1);
    pic_timeline->show();
    // The share of the bar per tick: 50 tenths give 0.02. The endless bar leaves step_ at 0 and
    // moves by phase_ instead.
    if (tenths_ > 0) step_ = 1.0 / static_cast<double>(tenths_);
    gibTimer1->start(kTickMs);
}

void frm_gib::show_scrolling_text() {
    txt_mssgb->setPalette(txt_mssga->palette());
    txt_mssgb->setFrameShape(txt_mssga->frameShape());
    layout::set_top(txt_mssgb, layout::top(txt_mssga));
    layout::set_left(txt_mssgb, layout::left(txt_mssga));
    layout::copy_size(txt_mssgb, txt_mssga);
    layout::copy_font(txt_mssgb, txt_mssga);
    txt_mssgb->setTabStopDistance(txt_mssga->tabStopDistance());
    txt_mssgb->setPlainText(txt_mssga->toPlainText());
    // The first paragraph's alignment stands for all, as set_text_alignment gave every paragraph
    // the same one.
    set_text_alignment(txt_mssgb, txt_mssga->document()->begin().blockFormat().alignment());
    txt_mssgb->setEnabled(txt_mssga->isEnabled());
    txt_mssgb->setReadOnly(txt_mssga->isReadOnly());
    txt_mssga->hide();
    txt_mssgb->show();
}

// Starts at the wanted button and wraps round once: with three buttons and start 2 it tries 2, 0,
// 1. If none is usable the focus stays where it is.
void frm_gib::focus_usable_button() {
    int i = focus_index_;
    for (int tries = 0; tries < button_count_; ++tries, ++i) {
        if (i >= button_count_) i = 0;
        QPushButton* b = btn_arr[static_cast<size_t>(i)];
        // isVisibleTo ignores whether the dialog itself is on screen yet; plain isVisible would
        // fail for every button before that.
        if (b->isEnabled() && b->isVisibleTo(this)) {
            b->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

// Fits the window around the text, bar and buttons, then centres it. As resizeEvent calls it too,
// a built box returns to this size after any resize.
void frm_gib::final_fit() {
    // Sizing the window raises another resize: that one is ignored.
    if (!built_ || fitting_) return;
    fitting_ = true;
    const double g = gap_;
    double right = layout::left(txt_mssga) + layout::width(txt_mssga);
    double bottom = tenths_ != 0 ? layout::top(pic_timeline) + layout::height(pic_timeline)
                                 : layout::top(txt_mssga) + layout::height(txt_mssga);
    // Hidden spacers count too, so a spacer at the end of a row still widens the window.
    for (int j = 0; j < button_count_; ++j) {
        const QPushButton* b = btn_arr[static_cast<size_t>(j)];
        right = std::max(right, layout::left(b) + layout::width(b));
        bottom = std::max(bottom, layout::top(b) + layout::height(b));
    }
    layout::set_width(this, (layout::width(this) - layout::scale_width(this)) + g + right);
    layout::set_height(this, (layout::height(this) - layout::scale_height(this)) + g + bottom);
    layout::centre_on_screen(this);
    fitting_ = false;
}

void frm_gib::on_tick() {
    if (tenths_ > 0) {
        // A wait of 3 s starts at 30: the first 29 ticks draw the bar and the 30th closes the box.
        --tenths_;
        if (!gib::gmb_has_title())
            setWindowTitle(
                kCountdownLead +
                tolz::format_pattern(static_cast<double>(tenths_) / 10.0, QStringLiteral(".0")) +
                kSecondsLeft + u' ' + tolz::now_stamp());
        if (tenths_ >= 1) {
            layout::fill_box(pic_timeline, 0, 0, position_, 1, tw::rgb(0, 0, 0));
            position_ += step_;
        } else {
            // The result must be stored before the box goes. A count-down that runs out gives the
            // same answer as a click on button 0.
            result_ = 0;
            take_down_now();
        }
    } else if (tenths_ < 0) {
        // One cycle takes as many ticks as tenths_ has units: -20 adds 0.05 a tick. Up to 0.5 the
        // bar fills with the text colour (0.25 is half full), then the window colour wipes it from
        // the left. The step is at most 1, so one subtraction is enough. tenths_ never changes
        // here, so this bar does not close the box.
        if (phase_ > 1) phase_ -= 1;
        const QPalette p = palette();
        if (phase_ <= 0.5)
            layout::fill_box(pic_timeline, 0, 0, 2.0 * phase_, 1,
                             tw::bgr_from_color(p.color(QPalette::WindowText)));
        else
            layout::fill_box(pic_timeline, 0, 0, 2.0 * (phase_ - 0.5), 1,
                             tw::bgr_from_color(p.color(QPalette::Window)));
        phase_ += static_cast<Single>(1.0 / std::fabs(static_cast<double>(tenths_)));
    }
}

void frm_gib::on_click(int index) {
    result_ = static_cast<Integer>(index);
    take_down_now();
}

// Spacers and disabled buttons do not count as a way out. An endless bar does not either, so a
// modal box with only that may be closed by Esc.
bool frm_gib::nothing_closes_it() const {
    if ((style_ & gib::kStyleModeless) || tenths_ > 0) return false;
    for (const gib::GmbButton& b : list_.buttons)
        if (!b.spacer && !b.disabled) return false;
    return true;
}

void frm_gib::take_down_now() {
    // The box in use goes through the module, which clears its flag.
    if (current_box() == this) gib::gmb_unload();
    // After gmb_unload the box is normally hidden and this is skipped. It serves a box that
    // another has replaced as current, where going through the module would close the wrong one.
    if (isVisible()) take_down();
}

void frm_gib::take_down() {
    gibTimer1->stop();
    // Ends a waiting exec and hides the box without passing through the reject() override. The
    // code given here is not the answer; callers read result_.
    done(QDialog::Rejected);
}

bool frm_gib::event(QEvent* e) {
    // Coming back from another window puts the focus on a usable button again.
    if (e->type() == QEvent::WindowActivate) focus_usable_button();
    return QDialog::event(e);
}

void frm_gib::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    focus_usable_button();
}

void frm_gib::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    final_fit();
}

void frm_gib::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Esc acts as a real click on the cancel button, so its index becomes the result. A
        // disabled or hidden one is passed over.
        if (cancel_button_ && cancel_button_->isEnabled() && cancel_button_->isVisibleTo(this))
            cancel_button_->click();
        else
            reject();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frm_gib::reject() {
    // Esc or the window's close: only a modal box that nothing else could
    // close goes away (it returns -1); any other box waits for its buttons,
    // its count-down or its caller.
    if (nothing_closes_it()) take_down_now();
}

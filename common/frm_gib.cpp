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
// The button codes, two characters each.
const QString kButtonCodes = QStringLiteral("?/?_?!?g?y?r?b?i?.?<?>? ");
constexpr int kTickMs = 102;
constexpr int kMostEntries = 100;
constexpr double kMostTenths = 2147483647.0;
// Far beyond any screen; keeps the font search finite.
constexpr Long kLargestFontSize = 1000;

int whole_twips(double v) {
    const double r = tolz::round_half_even(v);
    if (!(r > -1e9)) return -1000000000;
    return r > 1e9 ? 1000000000 : static_cast<int>(r);
}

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
    static QPointer<frm_gib> box;
    return box;
}

class GibWindow : public gib::detail::BoxWindow {
public:
    Integer show(const platform::GmbRequest& req) override {
        auto* box = new frm_gib;
        box->gmb_init(req.prompt, req.buttons, req.style, req.title, req.font, req.wait_s,
                      req.min_font, req.max_font);
        current_box() = box;
        box->build_box();
        if (!(req.style & gib::kStyleModeless)) {
            box->exec();
            const Integer result = box->gmb_ret();
            if (current_box() == box) {
                current_box() = nullptr;
                gib::detail::box_gone();
            }
            delete box;
            return result;
        }
        const QPointer<frm_gib> shown = box;
        box->show();
        tolz::pause_ms(0);
        return shown ? shown->gmb_ret() : Integer(-1);
    }

    void take_down() override {
        frm_gib* box = current_box().data();
        current_box() = nullptr;
        if (!box) return;
        box->take_down();
        // A modal box belongs to the call that waits on it; a modeless one to nobody.
        if (box->style() & gib::kStyleModeless) box->deleteLater();
    }
};

} // namespace

void frm_gib::install_box_window() {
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

    auto* first = new QPushButton(this);
    first->setObjectName(QStringLiteral("btn_arr_0"));
    first->hide();
    btn_arr.push_back(first);
}

frm_gib::~frm_gib() = default;

void frm_gib::gmb_init(const QString& prompt_text, const QString& pipe_delimited_button_text,
                       Long window_style, const QString& window_title, const QString& font_name,
                       double wait_time_sec, Long min_font_size, Long max_font_size) {
    phase_ = 0;
    title_ = window_title;
    QString text =
        (window_style & gib::kStyleVerbatim) ? prompt_text : tolz::decode_escapes(prompt_text);
    while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    text.remove(QChar(11));
    text_ = text;
    buttons_ = pipe_delimited_button_text;
    style_ = window_style;
    font_name_ = font_name;
    double t = tolz::round_half_even(wait_time_sec * 10);
    if (std::isnan(t)) t = 0;
    tenths_ = static_cast<Long>(std::clamp(t, -kMostTenths, kMostTenths));
    // A wait too short to make a tenth would leave a box without buttons
    // and without an end: it runs as the shortest count-down instead.
    if (tenths_ == 0 && wait_time_sec != 0) tenths_ = 1;
    min_font_ = std::min(min_font_size >= 1 ? min_font_size : 6, kLargestFontSize);
    max_font_ = std::min(max_font_size >= 1 ? max_font_size : 36, kLargestFontSize);
}

void frm_gib::build_box() {
    gibTimer1->stop();
    result_ = -1;
    focus_index_ = 0;
    cancel_button_ = nullptr;
    scrolls_ = false;
    records_.clear();
    const double g = layout::layout_gap();
    gap_ = g;

    setWindowTitle(title_.isEmpty() ? kCaption : title_ + u' ' + tolz::now_stamp());

    // Buttons: the non-empty entries of the list, their codes read.
    QStringList entries;
    if (!buttons_.isEmpty() && style_ != gib::kStyleModeless) {
        std::vector<QString> parts(kMostEntries + 1);
        const int n = tolz::split_into(buttons_, QStringLiteral("|"), parts);
        for (int i = 0; i < n; ++i)
            if (!parts[static_cast<size_t>(i)].isEmpty()) entries << parts[static_cast<size_t>(i)];
    }
    btn_arr[0]->hide();
    button_count_ = static_cast<Integer>(entries.size());

    std::vector<GmbRow> rows(1);
    for (int j = 0; j < entries.size(); ++j) {
        GmbButton rec;
        rec.style_bits = layout::kFontBold;
        QPushButton* btn = layout::load_show_button(this, btn_arr, j);
        QString caption = entries[j];
        const qsizetype tip = caption.indexOf(QLatin1String("?:"));
        layout::set_tool_tip(btn, tip >= 0 ? caption.mid(tip + 2) : QString());
        if (tip >= 0) caption.truncate(tip);
        while (caption.startsWith(u'?')) {
            const QString code = caption.left(2);
            if (code.size() < 2 || tolz::find_in_list(code, QString(), kButtonCodes).isEmpty())
                break;
            caption.remove(0, 2);
            const char16_t c = code[1].unicode();
            switch (c) {
            case u'/':
                rec.style_bits |= layout::kFontItalic;
                break;
            case u'_':
                rec.disabled = true;
                break;
            case u'!':
                focus_index_ = static_cast<Integer>(j);
                break;
            case u'g':
                rec.colour = tw::rgb(0, 255, 0);
                break;
            case u'y':
                rec.colour = tw::rgb(255, 255, 0);
                break;
            case u'r':
                rec.colour = tw::rgb(255, 0, 0);
                break;
            case u'b':
                rec.colour = tw::rgb(0, 0, 255);
                break;
            case u'i':
                rec.spacer = true;
                break;
            default: // a row code
                if (j > 0) rows.emplace_back();
                rows.back().align = code;
                rows.back().half = c == u' ';
                break;
            }
        }
        rec.caption = caption;
        rec.row = static_cast<int>(rows.size()) - 1;
        records_.push_back(rec);
    }
    const int last_row = records_.empty() ? 0 : records_.back().row;

    // Sizes of everything in a font.
    struct Measures {
        double h = 0, wb = 0, r = 0, tw = 0, th = 0;
        std::vector<double> row_widths;
    };
    auto measure = [&](const QFont& f) {
        Measures m;
        m.h = tw::text_height(f, QStringLiteral("Mj")) * 1.25;
        m.row_widths.assign(rows.size(), 0);
        for (const GmbButton& b : records_)
            m.row_widths[static_cast<size_t>(b.row)] +=
                g + tw::text_width(f, QStringLiteral("MM") + b.caption);
        for (double& w : m.row_widths)
            w -= g;
        if (!records_.empty()) m.wb = *std::max_element(m.row_widths.begin(), m.row_widths.end());
        m.r = records_.empty() ? 0 : (g + m.h) * (last_row + 1);
        m.tw = tw::text_width(f, text_);
        m.th = tw::text_height(f, text_);
        return m;
    };
    const double sw = tw::screen_width(), sh = tw::screen_height();
    const double extra_w = layout::width(this) - layout::scale_width(this);
    const double extra_h = layout::height(this) - layout::scale_height(this);
    auto font_at = [&](Long s) {
        QFont f = font();
        f.setFamily(font_name_);
        f.setPointSizeF(static_cast<double>(s));
        f.setBold(true);
        f.setItalic(false);
        f.setUnderline(false);
        return f;
    };
    Long size = min_font_;
    for (Long s = min_font_; s <= max_font_; ++s) {
        const Measures m = measure(font_at(s));
        const bool fits =
            0.9 * sw >= m.wb && 0.9 * sw >= m.tw + g && 0.85 * sh >= extra_h + m.r + m.th + 4 * g;
        if (!fits) break;
        size = s;
    }
    font_size_ = size;

    layout::set_font(this, font_name_, static_cast<Single>(size), layout::kFontBold);
    layout::copy_font(txt_mssga, this);
    txt_mssga->setTabStopDistance(tw::tab_stop_pixels(txt_mssga->font()));
    layout::start_layout(txt_mssga, -1, -1, -1);

    const Measures m = measure(font());
    double w_t = std::max(m.wb, m.tw + 3 * g);
    layout::set_width(txt_mssga, w_t);
    layout::set_height(txt_mssga, m.th + 3 * g);

    // Too tall for the screen: the text scrolls.
    const double room = 0.85 * sh - extra_h - m.r - 2 * g;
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
        layout::set_width(txt_mssga, 0.9 * sw - 2 * g);
        layout::set_height(txt_mssga, layout::height(txt_mssga) + 4 * g);
        layout::set_width(this, layout::width(txt_mssga) + 2 * g);
        w_t = layout::scale_width(this);
        scrolls_ = true;
    }
    layout::set_height(this,
                       extra_h + layout::top(txt_mssga) + layout::height(txt_mssga) + m.h + 2 * g);

    // Text box: border, alignment and colours.
    txt_mssga->setFrameShape((style_ & gib::kStyleBorder) ? QFrame::Box : QFrame::NoFrame);
    const Qt::Alignment align = (style_ & gib::kStyleCentred) ? Qt::AlignHCenter : Qt::AlignLeft;
    QPalette window_palette = palette();
    QColor text_back = window_palette.color(QPalette::Window);
    QColor text_fore = window_palette.color(QPalette::WindowText);
    auto scheme = [&](QColor window, QColor back, QColor fore) {
        window_palette.setColor(QPalette::Window, window);
        text_back = back;
        text_fore = fore;
    };
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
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

    // Rows: where each starts and how high it is.
    const double inner_w = layout::scale_width(this);
    const double full_w = extra_w + w_t + 2 * g;
    for (size_t r = 0; r < rows.size(); ++r) {
        GmbRow& row = rows[r];
        row.width = m.row_widths[r];
        row.height = row.half ? (g + m.h) / 2 : g + m.h;
        row.top = r == 0 ? layout::top(txt_mssga) + layout::height(txt_mssga) + g
                         : rows[r - 1].top + rows[r - 1].height;
    }
    auto row_start = [&](const GmbRow& row) {
        if (row.align == QLatin1String("?<")) return g;
        if (row.align == QLatin1String("?>")) return inner_w - g - row.width;
        return (full_w - row.width) / 2;
    };

    const std::optional<Long> window_back =
        tw::bgr_from_color(window_palette.color(QPalette::Window));
    double x = 0;
    int current_row = -1;
    for (size_t j = 0; j < records_.size(); ++j) {
        const GmbButton& rec = records_[j];
        QPushButton* btn = btn_arr[j];
        if (rec.row != current_row) {
            current_row = rec.row;
            x = row_start(rows[static_cast<size_t>(current_row)]);
        }
        layout::set_bounds(
            btn, whole_twips(rows[static_cast<size_t>(rec.row)].top), whole_twips(x),
            whole_twips(m.h),
            whole_twips(layout::text_width_of(this, QStringLiteral("MM") + rec.caption)));
        layout::copy_font(btn, this);
        layout::set_font(btn, font().family(), static_cast<Single>(size), rec.style_bits);
        btn->setText(rec.caption);
        x += layout::width(btn) + g;
        if (rec.spacer) {
            btn->hide();
            layout::set_back_color(btn, window_back);
        } else {
            btn->show();
            layout::set_back_color(btn, rec.colour);
        }
        btn->setEnabled(!rec.disabled);
        if (j > 0) QWidget::setTabOrder(btn_arr[j - 1], btn);
        QObject::disconnect(btn, &QPushButton::clicked, this, nullptr);
        const int index = static_cast<int>(j);
        connect(btn, &QPushButton::clicked, this, [this, index] { on_click(index); });
        btn->setDefault(false);
    }
    if (records_.size() == 1) {
        cancel_button_ = btn_arr[0];
        btn_arr[0]->setDefault(true);
    } else {
        for (size_t j = 0; j < records_.size(); ++j) {
            if (records_[j].caption == QLatin1String("Cancel")) cancel_button_ = btn_arr[j];
            if (records_[j].caption == QLatin1String("OK")) btn_arr[j]->setDefault(true);
        }
    }

    window_palette.setColor(QPalette::WindowText, text_fore);
    setPalette(window_palette);

    // The bar.
    position_ = 0;
    step_ = 0;
    if (tenths_ != 0) {
        layout::set_bounds(pic_timeline, whole_twips(rows[static_cast<size_t>(last_row)].top),
                           whole_twips(g), whole_twips(m.h / 2), whole_twips(m.tw + 3 * g));
        pic_timeline->setFrameStyle(QFrame::Box | QFrame::Plain);
        pic_timeline->setLineWidth(1);
        pic_timeline->show();
        if (tenths_ > 0) step_ = 1.0 / static_cast<double>(tenths_);
        gibTimer1->start(kTickMs);
    } else {
        pic_timeline->hide();
    }

    txt_mssga->setPlainText(text_);
    set_text_alignment(txt_mssga, align);
    layout::set_drawing_scale(pic_timeline, 0, 1, 1, 0);

    if (scrolls_) show_scrolling_text();

    built_ = true;
    final_fit();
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
    set_text_alignment(txt_mssgb, txt_mssga->document()->begin().blockFormat().alignment());
    txt_mssgb->setEnabled(txt_mssga->isEnabled());
    txt_mssgb->setReadOnly(txt_mssga->isReadOnly());
    txt_mssga->hide();
    txt_mssgb->show();
}

void frm_gib::focus_usable_button() {
    int i = focus_index_;
    for (int tries = 0; tries < button_count_; ++tries, ++i) {
        if (i >= button_count_) i = 0;
        QPushButton* b = btn_arr[static_cast<size_t>(i)];
        if (b->isEnabled() && b->isVisibleTo(this)) {
            b->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void frm_gib::final_fit() {
    // Sizing the window raises another resize: that one is ignored.
    if (!built_ || fitting_) return;
    fitting_ = true;
    const double g = gap_;
    double right = layout::left(txt_mssga) + layout::width(txt_mssga);
    double bottom = tenths_ != 0 ? layout::top(pic_timeline) + layout::height(pic_timeline)
                                 : layout::top(txt_mssga) + layout::height(txt_mssga);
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
            result_ = 0;
            take_down_now();
        }
    } else if (tenths_ < 0) {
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

bool frm_gib::nothing_closes_it() const {
    if ((style_ & gib::kStyleModeless) || tenths_ > 0) return false;
    for (size_t j = 0; j < records_.size(); ++j)
        if (!records_[j].spacer && !records_[j].disabled) return false;
    return true;
}

void frm_gib::take_down_now() {
    // The box in use goes through the module, which clears its flag.
    if (current_box() == this) gib::gmb_unload();
    if (isVisible()) take_down();
}

void frm_gib::take_down() {
    gibTimer1->stop();
    done(QDialog::Rejected);
}

bool frm_gib::event(QEvent* e) {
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

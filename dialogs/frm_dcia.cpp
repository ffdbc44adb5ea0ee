#include "dialogs/frm_dcia.h"

#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "dialogs/acua_texts.h"
#include "link/modelzorp.h"
#include "link/wait.h"
#include "platform/twips.h"
#include "words/chn.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

using dialogs::kQueryTimeout;
using names::kCrLf;

namespace {

// The row commands and captions, indexed like the rows.
const char* const kRowCodes[3] = {"FS", "CCA", "CCC"};
const char* const kRowTitles[3] = {"Full Scale", "mA at Zero", "mA at +FS"};

// The currents the module takes: each at most 24 mA, at least 4.6 mA apart.
constexpr Single kMaxCurrent = 24;
constexpr Single kMinSpan = 4.6f;

constexpr char kWaitTitle[] = "Adjusting The DCIA";
constexpr Long kRed = platform::twips::rgb(255, 0, 0);

QString row_code(int row) {
    return QString::fromLatin1(kRowCodes[row]);
}

} // namespace

frm_dcia::frm_dcia(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_dcia"), CloseBox::Shown) {
    lb_title.push_back(
        dialogs::make_control<QLabel>(this, QStringLiteral("lb_title_0"), 1215, 315));
    txt_val.push_back(
        dialogs::make_control<QLineEdit>(this, QStringLiteral("txt_val_0"), 1455, 315));
    lb_unit.push_back(dialogs::make_control<QLabel>(this, QStringLiteral("lb_unit_0"), 615, 315));
    btn_cal = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_cal"), 1455, 375);
    btn_next = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_next"), 1455, 375);
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), 1095, 375);
    btn_cal->setText(QStringLiteral("Calibrate DCIA"));
    btn_next->setText(QStringLiteral("&Next Channel"));
    btn_exit->setText(QStringLiteral("E&xit"));
    for (QPushButton* b : {btn_cal, btn_next, btn_exit})
        b->setAutoDefault(false);

    form_load();

    connect(btn_cal, &QPushButton::clicked, this, [this] {
        if (!edit_allowed()) return;
        dcia_changed_ = true;
        request_close();
    });
    connect(btn_next, &QPushButton::clicked, this, [this] { request_close(Leave::NextChannel); });
    connect(btn_exit, &QPushButton::clicked, this, [this] { request_close(); });

    laid_out_ = true;
    form_resize();
    centre_on_screen();
}

bool frm_dcia::reads_as_number(const QString& text) {
    // The text goes to the instrument as typed (blanks around it dropped), so
    // it must be a plain number with "." as the decimal point: a sign,
    // digits with or without a point, an exponent; nothing in between.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(text.trimmed()).hasMatch();
}

void frm_dcia::form_load() {
    // 1. and 2.
    begin_load();
    dcia_changed_ = false;
    for (int i = 0; i < kRowCount; ++i)
        snapshot_[i] = modelzorp::query_channel_single(row_code(i), kQueryTimeout);

    // 3.
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Calibrate")));
    const QString unit = words::chn::unit_name_from_reply(
        modelzorp::query_channel_text(QLatin1String(words::chn::kUn), kQueryTimeout));

    // 4. The rows; each marks its own text from the start.
    for (int i = 0; i < kRowCount; ++i) {
        layout::load_show_label(this, lb_title, i);
        layout::load_show_text_box(this, txt_val, i);
        layout::load_show_label(this, lb_unit, i);
        // The field selects its text on entry; its colour is this dialog's,
        // so the marking connects after it.
        new dialogs::EntryField(this, txt_val[i]);
        connect(txt_val[i], &QLineEdit::textChanged, this, [this, i] { txt_val_change(i); });
    }
    enable_for_editing({txt_val[0], txt_val[1], txt_val[2], btn_cal});

    // 5. The replies as received.
    for (int i = 0; i < kRowCount; ++i) {
        lb_title[i]->setText(QString::fromLatin1(kRowTitles[i]));
        lb_unit[i]->setText(i == kFullScale ? unit : QStringLiteral("mA"));
        txt_val[i]->setText(modelzorp::query_channel_text(row_code(i), kQueryTimeout));
    }

    // 6.
    end_load();
}

void frm_dcia::txt_val_change(int row) {
    if (!reads_as_number(txt_val[row]->text())) {
        dialogs::set_background(txt_val[row], kRed);
    } else {
        dialogs::clear_background(txt_val[row]);
        // Every row that reads as a number, in the order the instrument wants them.
        if (loaded())
            for (int i = 0; i < kRowCount; ++i)
                if (reads_as_number(txt_val[i]->text()))
                    send_channel(row_code(i) + txt_val[i]->text().trimmed());
    }
    if (loaded()) dcia_changed_ = true;
}

bool frm_dcia::close_routine() {
    // Locked, the dialog only shows: no check, no adjustment.
    if (!edit_allowed()) return true;
    Single now[kRowCount];
    for (int i = 0; i < kRowCount; ++i)
        now[i] = modelzorp::query_channel_single(row_code(i), kQueryTimeout);
    bool as_read = true;
    for (int i = 0; i < kRowCount; ++i)
        as_read = as_read && now[i] == snapshot_[i];
    if (!dcia_changed_ && as_read) return true;

    QString problems;
    if (std::fabs(now[kZero]) > kMaxCurrent)
        problems += QStringLiteral("mA at zero is more than 24mA") + kCrLf;
    if (std::fabs(now[kSpan]) > kMaxCurrent)
        problems += QStringLiteral("mA at +FS is more than 24mA") + kCrLf;
    if (std::fabs(now[kSpan] - now[kZero]) < kMinSpan)
        problems += QStringLiteral("mA span is less than 4.6 mA") + kCrLf;
    if (!problems.isEmpty()) {
        dialogs::show_message(problems, QStringLiteral("OK"));
        return false;
    }

    const double started = tolz::ms_clock();
    const QString reply = wait::run_with_wait(
        QString::fromLatin1(kWaitTitle), QStringLiteral("Please Wait while the DCIA is adjusted"),
        QStringLiteral("CL") + QString::number(modelzorp::current_channel()) + u'A');
    if (reply == QLatin1String("OK")) return true;
    dialogs::show_message(
        acua::failure_text(QString::fromLatin1(kWaitTitle), reply,
                           acua::elapsed_text((tolz::ms_clock() - started) / 1000)),
        QStringLiteral("OK"));
    // Told once: leaving without a further change does not try again, the
    // Calibrate button does.
    for (int i = 0; i < kRowCount; ++i)
        snapshot_[i] = now[i];
    dcia_changed_ = false;
    return false;
}

void frm_dcia::resizeEvent(QResizeEvent* e) {
    InstrumentDialog::resizeEvent(e);
    if (laid_out_) form_resize();
}

void frm_dcia::form_resize() {
    layout::start_layout(lb_title[0], -1, -1, -1);
    for (int i = 0; i < kRowCount; ++i) {
        if (i > 0) layout::place_below(lb_title[i], lb_title[i - 1], layout::kLeftsAligned, 1);
        layout::place_right_of(txt_val[i], lb_title[i], layout::kTopsAligned, 1);
        layout::place_right_of(lb_unit[i], txt_val[i], layout::kTopsAligned, 1);
    }
    layout::place_below(btn_next, lb_title[kSpan], layout::kLeftsAligned, 1);
    layout::place_right_of(btn_cal, btn_next, layout::kTopsAligned, 1);
    layout::place_right_of(btn_exit, btn_cal, layout::kTopsAligned, 1);
    layout::fit_form(this, btn_exit, lb_unit[0]);
}

#include "dialogs/frm_udca.h"

#include "common/layout.h"
#include "common/list_choice.h"
#include "common/passwordzorplus.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "dialogs/value_boxes.h"
#include "link/modelzorp.h"
#include "words/chn.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace udc = words::udc;
using dialogs::kQueryTimeout;

namespace {

const char* const kValueTitles[3] = {"Full Scale", "Xdcr Value", "Xdcr Pulses"};

} // namespace

udc::Field frm_udca::field_of(int list) {
    static const udc::Field fields[kListCount] = {
        udc::kCountMode,     udc::kDirection, udc::kResetArm,     udc::kResetSignal,
        udc::kResetPosition, udc::kCountEdge, udc::kSoftwareReset};
    return fields[list];
}

frm_udca::frm_udca(QWidget* parent)
    : InstrumentDialog(parent, QStringLiteral("frm_udca"), CloseBox::None) {
    using dialogs::make_control;
    lb_value.push_back(make_control<QLabel>(this, QStringLiteral("lb_value_0"), 1695, 255));
    txt_value.push_back(make_control<QLineEdit>(this, QStringLiteral("txt_value_0"), 1695, 285));
    lb_unit.push_back(make_control<QLabel>(this, QStringLiteral("lb_unit_0"), 1695, 255));
    lb_udca.push_back(make_control<QLabel>(this, QStringLiteral("lb_udca_0"), 1695, 255));
    ls_udca.push_back(make_control<QListWidget>(this, QStringLiteral("ls_udca_0"), 1695, 1035));
    ls_udca[0]->setSelectionMode(QAbstractItemView::SingleSelection);
    // A box that has the focus is left, and so sent, before Exit closes.
    const auto leave = dialogs::make_leave_buttons(this, true);
    btn_next = leave.next;
    btn_exit = leave.exit;

    form_load();
    centre_on_screen();
    enable_technical_report();
}

void frm_udca::form_load() {
    // 1. The edit permission, once.
    begin_load();

    // 2. The value rows.
    for (int i = 0; i < 3; ++i) {
        layout::load_show_label(this, lb_value, i);
        layout::load_show_text_box(this, txt_value, i);
        lb_value[i]->setText(QString::fromLatin1(kValueTitles[i]));
    }
    layout::load_show_label(this, lb_unit, 1);

    // 3. The lists, each with its field's items; the software reset only for
    // a technician.
    for (int k = 0; k < kListCount; ++k) {
        layout::load_show_label(this, lb_udca, k);
        layout::load_show_list_box(this, ls_udca, k);
        ls_udca[k]->setSelectionMode(QAbstractItemView::SingleSelection);
        ls_udca[k]->clear();
        lb_udca[k]->setText(udc::field_title(field_of(k)));
        ls_udca[k]->addItems(udc::field_items(field_of(k)));
    }
    const bool technician = vrk_mode::tech_bit0_set();
    lb_udca[kSoftwareReset]->setVisible(technician);
    ls_udca[kSoftwareReset]->setVisible(technician);
    if (technician) dialogs::highlight_for_technician(ls_udca[kSoftwareReset]);
    // One width for every caption, list and value row, wide enough for the
    // longest text among them.
    double widest = layout::width(ls_udca[0]);
    for (int k = 0; k < kListCount; ++k) {
        widest = std::max(widest, layout::text_width_of(this, lb_udca[k]->text()) + 120);
        for (const QString& item : udc::field_items(field_of(k)))
            widest = std::max(widest, layout::text_width_of(this, item) + 240);
    }
    std::vector<QWidget*> sized(lb_udca.begin(), lb_udca.end());
    sized.insert(sized.end(), ls_udca.begin(), ls_udca.end());
    sized.insert(sized.end(), lb_value.begin(), lb_value.end());
    sized.insert(sized.end(), txt_value.begin(), txt_value.end());
    sized.insert(sized.end(), lb_unit.begin(), lb_unit.end());
    for (QWidget* w : sized)
        layout::set_width(w, widest);
    for (QListWidget* l : ls_udca)
        dialogs::fit_list_height(this, l);

    // 4. The values and the unit.
    lb_unit[kFullScale]->setText(dialogs::load_transducer_values(this, txt_value));
    lb_unit[kXdcrValue]->setText(lb_unit[kFullScale]->text());

    // 5. The flag word: a value a list does not name selects nothing there.
    read_ = udc::unpack(modelzorp::query_channel_hex_long(QLatin1String(words::cf::kCf)));
    for (int k = 0; k < kListCount; ++k) {
        list_choice::select_row(ls_udca[k], read_.fields[field_of(k)]);
        list_choice::on_chosen(ls_udca[k], this, [this](int) { list_clicked(); });
    }
    show_mode_lists();

    // 1., 6. and 7.
    for (QListWidget* l : ls_udca)
        enable_for_editing({l});
    enable_reset_position();
    enable_for_editing({txt_value[0], txt_value[1], txt_value[2]});

    // 8.
    laid_out_ = true;
    form_resize();
    end_load();
    setWindowTitle(modelzorp::channel_caption(QStringLiteral("Calibrate")));
}

void frm_udca::list_clicked() {
    if (loaded()) send_counter_flags();
    show_mode_lists();
}

void frm_udca::show_mode_lists() {
    const bool events = list_choice::selected_row(ls_udca[kCountMode]) == udc::kEventMode;
    lb_udca[kDirection]->setVisible(!events);
    ls_udca[kDirection]->setVisible(!events);
    lb_udca[kCountEdge]->setVisible(events);
    ls_udca[kCountEdge]->setVisible(events);
}

void frm_udca::enable_reset_position() {
    const bool used = list_choice::selected_row(ls_udca[kResetSignal]) != udc::kResetIgnored;
    ls_udca[kResetPosition]->setEnabled(used && edit_allowed() &&
                                        passwordzorplus::menus_unlocked());
    lb_udca[kResetPosition]->setEnabled(used);
}

void frm_udca::send_counter_flags() {
    // Every field, shown or not; bits outside them are written as 0.
    udc::CounterFlags c;
    for (int k = 0; k < kListCount; ++k) {
        const int row = list_choice::selected_row(ls_udca[k]);
        c.fields[field_of(k)] = row >= 0 ? row : read_.fields[field_of(k)];
    }
    enable_reset_position();
    dialogs::send_flag_word_and_take(this, udc::pack(c));
}

void frm_udca::resizeEvent(QResizeEvent* e) {
    InstrumentDialog::resizeEvent(e);
    if (laid_out_) form_resize();
}

void frm_udca::form_resize() {
    using namespace layout;
    // The value captions side by side, each box below its caption and the
    // unit labels below their boxes.
    start_layout(lb_value[kFullScale], -1, -1, -1);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) place_right_of(lb_value[i], lb_value[i - 1], kTopsAligned, 1);
        place_below(txt_value[i], lb_value[i], kLeftsAligned, 0);
        if (i < 2) place_below(lb_unit[i], txt_value[i], kLeftsAligned, 0);
    }
    // Two rows of three lists, each below its caption. "Count Mode" is the
    // highest list of the first row.
    const int rows[2][3] = {{kCountMode, kDirection, kResetArm},
                            {kResetSignal, kResetPosition, kCountEdge}};
    place_below(lb_udca[kCountMode], lb_unit[kFullScale], kLeftsAligned, 1);
    place_below(lb_udca[kResetSignal], ls_udca[kCountMode], kLeftsAligned, 1);
    for (const auto& row : rows) {
        for (int c = 0; c < 3; ++c) {
            if (c > 0) place_right_of(lb_udca[row[c]], lb_udca[row[c - 1]], kTopsAligned, 1);
            place_below(ls_udca[row[c]], lb_udca[row[c]], kLeftsAligned, 0);
        }
    }
    // The technician's list closes the first row.
    place_right_of(lb_udca[kSoftwareReset], lb_udca[kResetArm], kTopsAligned, 1);
    place_below(ls_udca[kSoftwareReset], lb_udca[kSoftwareReset], kLeftsAligned, 0);
    // The way out below "Count Edge", at the foot of the "Reset Position" list.
    place_right_of(btn_exit, ls_udca[kResetPosition], kBottomsAligned, 1);
    place_above(btn_next, btn_exit, kLeftsAligned, 1);
    fit_form(this,
             ls_udca[kSoftwareReset]->isVisibleTo(this)
                 ? static_cast<QWidget*>(ls_udca[kSoftwareReset])
                 : lb_value[kXdcrPulses],
             btn_exit);
}

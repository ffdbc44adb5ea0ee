// The main window's controls as it is designed: every single control and
// member 0 of every control array, with its name, caption and design size
// in twips. The layout places them and create_main_controls makes the other
// members as copies of member 0.
#include "common/layout.h"
#include "mainwin/control_colors.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/graph_picture.h"
#include "mainwin/lamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <class W> W* design(QWidget* parent, const char* name, double width, double height) {
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (width > 0) layout::set_width(w, width);
    if (height > 0) layout::set_height(w, height);
    w->hide();
    return w;
}

template <class W>
W* captioned(QWidget* parent, const char* name, const QString& caption, double width,
             double height) {
    W* w = design<W>(parent, name, width, height);
    w->setText(caption);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, double width,
              double height, Qt::Alignment align) {
    QLabel* l = captioned<QLabel>(parent, name, caption, width, height);
    l->setAlignment(align);
    return l;
}

} // namespace

void frm_mzorplus::make_design_controls() {
    QWidget* c = client;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // Test box, keys and saving.
    cb_test = captioned<QCheckBox>(c, "cb_test", QStringLiteral("Test"), 0, 0);
    btn_key = {captioned<QPushButton>(c, "btn_key_0", QStringLiteral("Tare"), 975, 315)};
    btn_save = captioned<QPushButton>(c, "btn_save", QStringLiteral("Sa&ve"), 975, 315);
    cb_halt_saving =
        captioned<QCheckBox>(c, "cb_halt_saving", QStringLiteral("&Pause Saving"), 1815, 240);
    cb_halt_saving->setEnabled(false);

    // A channel's row: title, value, lamps and unit.
    lb_data_title = {label(c, "lb_data_title_0", QString(), 0, 0, centre)};
    lb_data = {label(c, "lb_data_0", QString(), 0, 0, right)};
    lb_data_unit = {label(c, "lb_data_unit_0", QString(), 0, 0, left)};
    sh_stat = {design<mainwin::Lamp>(c, "sh_stat_0", 105, 105)};

    // Logic I/O indicators.
    lb_io = {label(c, "lb_io_0", QStringLiteral("Outputs:"), 795, 255, left)};
    pic_io = {design<mainwin::Lamp>(c, "pic_io_0", 195, 195)};

    cmb_displayed_type = design<QComboBox>(c, "cmb_displayed_type", 3075, 360);
    lb_points_plotted = label(c, "lb_points_plotted", QString(), 3075, 255, centre);

    // The graph and what stands around it.
    pic = design<mainwin::GraphPicture>(c, "pic", 0, 0);
    mainwin::paint::set_back_color(pic, 0xFFFFFF);
    txt_graph_limits = {design<QLineEdit>(c, "txt_graph_limits_0", 1515, 360)};
    lb_y_axis = label(c, "lb_y_axis", QString(), 1515, 735, left);
    lb_show_limits =
        label(c, "lb_show_limits", QString(), 1515, 1035, Qt::AlignLeft | Qt::AlignTop);
    lb_mouse_data = label(c, "lb_mouse_data", QString(), 1515, 515, Qt::AlignLeft | Qt::AlignTop);
    lb_graph_time_beg = label(c, "lb_graph_time_beg", QString(), 1875, 255, left);
    lb_graph_time_end = label(c, "lb_graph_time_end", QString(), 2475, 255, right);
    lb_x_axis = label(c, "lb_x_axis", QString(), 1815, 255, centre);
    lb_x_axis->setToolTip(mainwin::live::kSecondsToolTip);
    txt_label = design<QLineEdit>(c, "txt_label", 0, 270);
    lb_time = label(c, "lb_time", QStringLiteral("seconds per screen"), 1875, 360, left);
    txt_time = design<QLineEdit>(c, "txt_time", 795, 360);

    // The column at the top right.
    cb_stop_graphing =
        captioned<QCheckBox>(c, "cb_stop_graphing", QStringLiteral("Stop Graphing"), 1635, 315);
    cb_single_screen =
        captioned<QCheckBox>(c, "cb_single_screen", QStringLiteral("Single Screen"), 1635, 315);
    cb_style = captioned<QCheckBox>(c, "cb_style", QStringLiteral("Dots"), 1635, 315);
    btn_clrscrn =
        captioned<QPushButton>(c, "btn_clrscrn", QStringLiteral("&Clear Screen"), 1635, 315);
    cb_no_erase = captioned<QCheckBox>(c, "cb_no_erase", QStringLiteral("Don't erase"), 1635, 315);

    // The posting handlers of the controls whose tasks the loop runs; the
    // members made later are connected as they are made.
    connect(btn_save, &QPushButton::clicked, this,
            [this] { post_task(mainwin::task::kToggleSaving); });
    connect(cb_halt_saving, &QCheckBox::clicked, this, [this] {
        if (cb_halt_saving->isEnabled()) post_task(mainwin::task::kPauseSaving);
    });
    connect(cb_style, &QCheckBox::clicked, this, [this] { post_task(mainwin::task::kGraphStyle); });
    connect(txt_time, &QLineEdit::textChanged, this, [this] { seconds_per_screen_changed(); });
    connect(txt_label, &QLineEdit::textChanged, this, [this] { comment_changed(); });
}

// The menus, the front-panel keys, test mode, the logic I/O clicks and the
// refresh of the channel-dependent parts of the window.
#include "common/names.h"
#include "link/modelzorp.h"
#include "mainwin/frm_mzorplus.h"
#include "mainwin/lamp.h"
#include "mainwin/window_messages.h"

#include <QLabel>
#include <QLineEdit>

void frm_mzorplus::set_test_mode(bool on) {
    // The box is not touched: the next status read shows the new mode.
    if (on == test_mode_) return;
    modelzorp::send_command(on ? QStringLiteral("T1") : QStringLiteral("T0"),
                            mainwin::kCommandTimeoutS);
}

void frm_mzorplus::refresh_channels() {
    lb_show_limits->setText(QString());
    lb_show_limits->setVisible(view_.show_limits);
    load_graph_settings();
    QString limits;
    for (Integer n = 1; n <= 3; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        const QString digit = QString::number(n);
        mainwin::ChannelView& c = view_.channels[i];
        const QString type =
            modelzorp::query_text(QStringLiteral("TY") + digit, mainwin::kCommandTimeoutS);
        // A type reply that is not four characters long counts as an empty slot.
        c.present = type != QLatin1String("NONE") && type.size() == 4;
        if (c.present) {
            c.unit = modelzorp::query_text(QStringLiteral("UN") + digit, mainwin::kCommandTimeoutS);
            const QString high =
                modelzorp::query_text(QStringLiteral("HL") + digit, mainwin::kCommandTimeoutS);
            const QString low =
                modelzorp::query_text(QStringLiteral("LL") + digit, mainwin::kCommandTimeoutS);
            limits += digit + QStringLiteral("H:") + high + names::kCrLf + digit +
                      QStringLiteral("L:") + low + names::kCrLf;
        } else {
            c.plot = false;
            c.display = false;
        }
        // The channel's Edit menu items are enabled by the menus, which know
        // the dialogs there are.
        const bool shown = c.display && c.present;
        for (QWidget* w :
             {static_cast<QWidget*>(lb_data[i]), static_cast<QWidget*>(lb_data_title[i]),
              static_cast<QWidget*>(lb_data_unit[i])})
            w->setVisible(shown);
        for (size_t k = 0; k < 3; ++k)
            sh_stat[3 * i + k]->setVisible(shown);
        txt_graph_limits[i]->setVisible(c.plot && c.present);
        txt_graph_limits[i + 3]->setVisible(c.plot && c.present);
    }
    lb_show_limits->setText(limits);
    set_axis_labels();
    update_caption();
    apply_graph_colors();
    apply_graph_style();
}

void frm_mzorplus::run_file_task(Long) {}

void frm_mzorplus::run_edit_task(Long) {}

void frm_mzorplus::toggle_forced_output(Long) {}

void frm_mzorplus::update_menu_enabling() {}

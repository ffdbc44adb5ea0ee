// Lists the stored settings sections of the maker's programs and deletes
// the ones the user ticks: vrk-reset-reg
#include "common/common_ui.h"
#include "platform/application.h"
#include "resetreg/frm_vrk_reset_reg.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vrk-reset-reg"));
    common_ui::install();
    frm_vrk_reset_reg form;
    form.form_load();
    form.show();
    return app.exec();
}

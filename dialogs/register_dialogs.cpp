#include "dialogs/register_dialogs.h"

#include "dialogs/frm_calc.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_ctua.h"
#include "dialogs/frm_udca.h"
#include "mainwin/main_services.h"

namespace dialogs {
namespace {
template <class Form> void open_modal(QWidget* owner) {
    Form form(owner);
    form.exec();
}
} // namespace

void register_dialogs() {
    mainwin::set_dialog_opener(mainwin::Dialog::Chn, &open_modal<frm_chn>);
    mainwin::set_dialog_opener(mainwin::Dialog::Ctua, &open_modal<frm_ctua>);
    mainwin::set_dialog_opener(mainwin::Dialog::Udca, &open_modal<frm_udca>);
    mainwin::set_dialog_opener(mainwin::Dialog::Calc, &open_modal<frm_calc>);
}

} // namespace dialogs

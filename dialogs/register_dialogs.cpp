#include "dialogs/register_dialogs.h"

#include "dialogs/frm_acua.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_dcia.h"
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
    mainwin::set_dialog_opener(mainwin::Dialog::Acua, &open_modal<frm_acua>);
    mainwin::set_dialog_opener(mainwin::Dialog::Dcia, &open_modal<frm_dcia>);
}

} // namespace dialogs

#include "dialogs/register_dialogs.h"

#include "dialogs/ana_tech.h"
#include "dialogs/frm_anachn.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_key.h"
#include "dialogs/frm_ss.h"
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
    mainwin::set_dialog_opener(mainwin::Dialog::Ss, &open_modal<frm_ss>);
    mainwin::set_dialog_opener(mainwin::Dialog::Anachn, &open_modal<frm_anachn>);
    mainwin::set_dialog_opener(mainwin::Dialog::AdjustAnalog,
                               [](QWidget*) { ana_tech::adjust_analog_outputs(); });
    mainwin::set_dialog_opener(mainwin::Dialog::Key, &open_modal<frm_key>);
}

} // namespace dialogs

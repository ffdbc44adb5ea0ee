/*
 * Hands the main window one plain function per dialog, so that it can open a form without knowing
 * its class. Most entries are instances of one template that builds and runs the form; the analog
 * adjustment goes through a free function that takes no owner. Registering opens nothing by
 * itself.
 */
#include "dialogs/register_dialogs.h"

#include "dialogs/ana_tech.h"
#include "dialogs/frm_acua.h"
#include "dialogs/frm_anachn.h"
#include "dialogs/frm_calc.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_ctua.h"
#include "dialogs/frm_dcia.h"
#include "dialogs/frm_io.h"
#include "dialogs/frm_key.h"
#include "dialogs/frm_patt.h"
#include "dialogs/frm_ss.h"
#include "dialogs/frm_udca.h"
#include "mainwin/main_services.h"

namespace dialogs {
namespace {
// The form lives on the stack for one run: exec() returns once the dialog is closed, and the next
// opening constructs a new form, so nothing kept in its members carries over.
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
    mainwin::set_dialog_opener(mainwin::Dialog::Io, &open_modal<frm_io>);
    mainwin::set_dialog_opener(mainwin::Dialog::Patt, &open_modal<frm_patt>);
    mainwin::set_dialog_opener(mainwin::Dialog::Ctua, &open_modal<frm_ctua>);
    mainwin::set_dialog_opener(mainwin::Dialog::Udca, &open_modal<frm_udca>);
    mainwin::set_dialog_opener(mainwin::Dialog::Calc, &open_modal<frm_calc>);
    mainwin::set_dialog_opener(mainwin::Dialog::Acua, &open_modal<frm_acua>);
    mainwin::set_dialog_opener(mainwin::Dialog::Dcia, &open_modal<frm_dcia>);
    mainwin::set_dialog_opener(mainwin::Dialog::Key, &open_modal<frm_key>);
}

} // namespace dialogs

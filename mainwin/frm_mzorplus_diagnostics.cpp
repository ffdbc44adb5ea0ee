// The Misc menu's service functions.
#include "link/rs232_f7.h"
#include "mainwin/frm_mzorplus.h"

void frm_mzorplus::run_misc_task(Long code) {
    if (code == mainwin::task::kMiscSendMessage) rs232_f7::send_message_console();
}

#pragma once
// What the calibration dialogs of the frequency input, the up/down counter
// and the calculation channel share: value boxes that send their value each
// time the focus leaves them, a way out that leaves the focused box first,
// and their single-choice lists.
#include "dialogs/dialog_kit.h"

#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace dialogs {

// The time-out of the sets the instrument takes longer over: "CL<n>A", which
// the calibration dialogs send after each set, and the RPN string "@B<n>".
inline constexpr double kSlowSetTimeout = 0.5;

// True for a focus change that leaves a control for another control of the
// window; false when the window itself loses the focus or a menu or popup
// takes it for a moment.
bool leaves_control(Qt::FocusReason reason);

// The "&Next Channel" and "E&xit" buttons of a channel dialog, made and
// connected: Next Channel closes asking for the next channel, Exit closes;
// with focus_first Exit first leaves the box that has the focus, which may
// keep the window open (move_focus_first).
struct LeaveButtons {
    QPushButton* next;
    QPushButton* exit;
};
LeaveButtons make_leave_buttons(InstrumentDialog* dialog, bool focus_first);

// A set, then "CL<n>A" so that the channel takes it.
void send_and_take(InstrumentDialog* dialog, const QString& command);
// The calibration flag word as its 8 hex digits, then "CL<n>A".
void send_flag_word_and_take(InstrumentDialog* dialog, Long word);

// The full scale, the transducer value and its counterpart ("CC<n>C" and
// "CC<n>D") of a frequency input or a counter in their three boxes, read in
// that order and then the unit name, which is returned. Each box takes a
// positive number and sends it, and then "CL<n>A", when left.
QString load_transducer_values(InstrumentDialog* dialog, const std::vector<QLineEdit*>& boxes);

// Each time the focus leaves the field's box for another control of the
// loaded dialog, changed or not, and its text passes the field's check,
// calls send with the value as the Single's general text (at most seven
// significant digits: "2.50" gives "2.5", "1000.0" "1000"). A text that
// fails the check is the field's own business: it tells and takes the focus
// back, and nothing is sent.
void send_on_leave(InstrumentDialog* dialog, EntryField* field,
                   std::function<void(const QString& value)> send);

// Moves the focus to the target and yields once, so that a box that had it
// is left (checked and sent) first. False when a check took the focus back
// into its box.
bool move_focus_first(QWidget* target);

// A list sized for its items without a scroll bar: each item 1.2 times the
// height of "Mj" in the list's font, and the list's frame.
void fit_list_height(QWidget* form, QListWidget* list);

} // namespace dialogs

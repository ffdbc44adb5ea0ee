/*
 * Connects value boxes to the instrument: an event filter on each box notices when the focus
 * really leaves it and hands the checked value to a callback, which for the transducer boxes sends
 * a set command and then the take command. The Exit button can use the same path by moving the
 * focus to itself before it asks the dialog to close. What counts as leaving is decided in one
 * place, leaves_control.
 */
#include "dialogs/value_boxes.h"

#include "common/layout.h"
#include "common/tolz_text.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "platform/clock.h"
#include "platform/twips.h"
#include "words/cf.h"
#include "words/chn.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace dialogs {

namespace {

// Watches one box for the focus leaving it.
class LeaveSender : public QObject {
public:
    // The box is the QObject parent, so the filter is deleted together with the box it watches.
    LeaveSender(InstrumentDialog* dialog, EntryField* field,
                std::function<void(const QString&)> send)
        : QObject(field->box()), dialog_(dialog), field_(field), send_(std::move(send)) {
        field->box()->installEventFilter(this);
    }

    // Only observes: each event goes on to the base class, so the box still handles its own focus
    // changes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_->box()) return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn) {
            entered_ = true;
        } else if (event->type() == QEvent::FocusOut && entered_ &&
                   leaves_control(static_cast<QFocusEvent*>(event)->reason())) {
            // A box that a check elsewhere took the focus from before it had
            // it was never entered, so it is not left either.
            entered_ = false;
            // Filling or closing the dialog can move the focus as well, and nothing may be sent
            // then.
            if (dialog_->loaded() && !dialog_->closing() && !dialog_->closed())
                if (const auto v = field_->value()) send_(tolz::single_text(*v));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool entered_ = false;
    InstrumentDialog* dialog_;
    EntryField* field_;
    std::function<void(const QString&)> send_;
};

} // namespace

LeaveButtons make_leave_buttons(InstrumentDialog* dialog, bool focus_first) {
    LeaveButtons b;
    b.next = make_control<QPushButton>(dialog, QStringLiteral("btn_next"), 1455, 375);
    b.exit = make_control<QPushButton>(dialog, QStringLiteral("btn_exit"), 1095, 375);
    b.next->setText(QStringLiteral("&Next Channel"));
    b.exit->setText(QStringLiteral("E&xit"));
    for (QPushButton* button : {b.next, b.exit})
        button->setAutoDefault(false);
    QObject::connect(b.exit, &QPushButton::clicked, dialog, [dialog, exit = b.exit, focus_first] {
        // Without focus_first the move is skipped and the dialog is asked to close at once; with
        // it, a failed move leaves the window open.
        if (!focus_first || move_focus_first(exit)) dialog->request_close();
    });
    QObject::connect(b.next, &QPushButton::clicked, dialog,
                     [dialog] { dialog->request_close(InstrumentDialog::Leave::NextChannel); });
    return b;
}

void send_and_take(InstrumentDialog* dialog, const QString& command) {
    // The set goes first, as the take command applies to what was set; only the take gets the
    // longer time-out.
    dialog->send_channel(command);
    dialog->send_channel(QLatin1String(words::cf::kTakeCalibration), kSlowSetTimeout);
}

void send_flag_word_and_take(InstrumentDialog* dialog, Long word) {
    send_and_take(dialog,
                  QLatin1String(words::cf::kCf) + hexstr::long_to_hex(word, words::cf::kCfDigits));
}

QString load_transducer_values(InstrumentDialog* dialog, const std::vector<QLineEdit*>& boxes) {
    static const char* const codes[3] = {"FS", "CCC", "CCD"};
    // Bounded by both counts, so a dialog passing fewer than three boxes gets just the first
    // codes.
    for (size_t i = 0; i < 3 && i < boxes.size(); ++i) {
        const QString code = QString::fromLatin1(codes[i]);
        boxes[i]->setText(modelzorp::query_channel_text(code, kQueryTimeout));
        auto* field = &(new EntryField(dialog, boxes[i]))->number(tolz::kPositive);
        send_on_leave(dialog, field,
                      [dialog, code](const QString& v) { send_and_take(dialog, code + v); });
    }
    return words::chn::unit_name_from_reply(
        modelzorp::query_channel_text(QLatin1String(words::chn::kUn), kQueryTimeout));
}

// Tab, a mouse click and setFocus from code all count as leaving. After a switch to another window
// the sender still holds the box as entered, so the value goes out when the user later moves to
// another control.
bool leaves_control(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

void send_on_leave(InstrumentDialog* dialog, EntryField* field,
                   std::function<void(const QString& value)> send) {
    new LeaveSender(dialog, field, std::move(send));
}

bool move_focus_first(QWidget* target) {
    target->setFocus(Qt::OtherFocusReason);
    // Lets a check that puts the focus back through a queued event act before the result is read.
    platform::clock::process_pending_events();
    // Asks the window for its focus widget, which is known even while the window is not the active
    // one.
    return target->window()->focusWidget() == target;
}

void fit_list_height(QWidget* form, QListWidget* list) {
    double h = 0, w = 0;
    layout::measure_text_in_font(form, list, QStringLiteral("Mj"), h, w);
    // The frame's line is counted twice, for top and bottom.
    const double frame = platform::twips::from_pixels_y(2 * list->frameWidth());
    // Five items with a text height of 200 twips give 5 * 1.2 * 200 = 1200 plus the frame; an
    // empty list keeps just the frame's height.
    layout::set_height(list, list->count() * 1.2 * h + frame);
}

} // namespace dialogs

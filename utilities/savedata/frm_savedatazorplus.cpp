/*
 * Runs the logger from connection to conversion: run loads the form, waits for the first timer
 * tick, stays in capture_loop until Exit and then goes through exit_steps. The button and check
 * box handlers only note a request and emit wake; the loop does the work between two reads of the
 * port, so a click does not start one command inside another. Plain reads feed capture_ directly,
 * and commands feed it through to_capture_, so stream text that arrives amid a command is kept.
 * streaming_ tells whether a stream must be stopped before a query, logic_io_set_ whether the exit
 * must clear the logic I/O.
 */
#include "utilities/savedata/frm_savedatazorplus.h"

#include "common/end_program.h"
#include "common/gib.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_files.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/hexstr.h"
#include "link/modelzorp.h"
#include "link/rs232.h"
#include "link/rs232_raw.h"
#include "link/szor.h"
#include "platform/clock.h"
#include "platform/twips.h"
#include "utilities/savedata/convert.h"
#include "utilities/savedata/logic_io_words.h"
#include "words/io.h"
#include "words/sp.h"
#include "words/ss.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

namespace tw = platform::twips;

// The window as it was designed, in twips.
constexpr int kFormWidth = 6105;
constexpr int kFormHeight = 5325;
constexpr int kMargin = 120;
constexpr int kIndent = 360;
constexpr int kInnerWidth = 5745;
constexpr int kCounterTop = 3120;
constexpr int kRowHeight = 285;

// Queries wait 0.2 s, set commands the link's floor; three tries each.
constexpr double kQueryMs = 200;
constexpr double kSetMs = -1;
constexpr Integer kTries = 3;
// The longest a stopped stream may go on before the exit stops waiting.
constexpr double kQuietLimitMs = 5000;

const QString kFont = QStringLiteral("Courier New");
const QString kCaption = QStringLiteral("Save data from zor");
const QString kInstruction = QStringLiteral("TURN ON LOGIC INPUT 3 TO SAVE DATA TO DISK");
// Sent alone it stops the stream; with arguments after it, it starts one.
const QString kStop = QStringLiteral("ZZ");

// An exact match, used for the bare stop after a failed set-up. The set-up itself is judged by
// starts_ok, which lets text follow the OK.
bool is_ok(const QString& line) {
    return line == QLatin1String("OK");
}
bool starts_ok(const QString& line) {
    return line.startsWith(QLatin1String("OK"));
}
// Accepts whatever line comes first, so it fits only while no stream runs; query stops the stream
// before using it.
bool any_line(const QString& line) {
    return !line.isEmpty();
}

template <class W>
W* make(QWidget* parent, const QString& name, int top, int left, int height, int width) {
    auto* w = new W(parent);
    w->setObjectName(name);
    layout::set_bounds(w, top, left, height, width);
    return w;
}

// A block as the data box shows it: its lines, however they end, as many
// of the last ones as the box has room for.
QString shown_block(QString block, const QLabel* box) {
    // CR LF goes first: were the lone CR replaced before it, a CR LF would become two line ends
    // and show a blank line. "1A\r\n2B\r" becomes "1A\n2B\n", splits into "1A", "2B" and "", and
    // then loses the empty tail.
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    block.replace(u'\r', u'\n');
    QStringList lines = block.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    // At least one line is shown, even if the box is lower than a line of its font. With room for
    // 5 lines and 8 in the block, mid(3) keeps the last 5.
    const int room = std::max(1, box->contentsRect().height() / box->fontMetrics().lineSpacing());
    if (lines.size() > room) lines = lines.mid(lines.size() - room);
    return lines.join(u'\n');
}

} // namespace

frm_savedatazorplus::frm_savedatazorplus(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frm_savedatazorplus"));
    setWindowTitle(kCaption);
    // Passed along with the commands sent below, so that stream text read while waiting for a
    // reply ends up in the capture. After capture_ is closed, append merely traces such text.
    to_capture_ = [this](const QString& text) { capture_.append(text); };
    layout::set_font(this, QStringLiteral("MS Sans Serif"), 8.25f, 0);

    lb_global_title = make<QLabel>(this, "lb_global_title", kMargin, kMargin, 360, kInnerWidth);
    layout::set_font(lb_global_title, QStringLiteral("MS Sans Serif"), 12, layout::kFontBold);
    lb_global_title->setAlignment(Qt::AlignCenter);

    // The set-up view.
    cb_time = make<QCheckBox>(this, "cb_time", 600, kIndent, 285, 3000);
    cb_time->setText(QStringLiteral("Save time stamp"));
    // Qt emits clicked for the user's clicks but not for setChecked, so restore_settings has to
    // call setup_stream itself.
    connect(cb_time, &QCheckBox::clicked, this, &frm_savedatazorplus::cb_time_Click);
    for (int i = 0; i < 2; ++i) {
        auto* box = make<QCheckBox>(this, QStringLiteral("cb_chn_") + QString::number(i),
                                    945 + 345 * i, kIndent, 285, 3000);
        box->setText(QStringLiteral("Channel ") + QString::number(i + 1));
        connect(box, &QCheckBox::clicked, this, [this, i] { cb_chn_Click(i); });
        cb_chn.push_back(box);
    }
    lb_mess = make<QLabel>(this, "lb_mess", 1710, kIndent, 255, 5400);
    lb_mess->setText(QStringLiteral("Message to send to zor (Overrides checkboxes)"));
    txt_mess = make<QLineEdit>(this, "txt_mess", 1980, kIndent, 315, 5400);
    connect(txt_mess, &QLineEdit::textChanged, this, &frm_savedatazorplus::txt_mess_Change);
    btn_setup = make<QPushButton>(this, "btn_setup", 2460, kIndent, 375, 1935);
    btn_setup->setText(QStringLiteral("Set Logic I/O"));
    connect(btn_setup, &QPushButton::clicked, this, &frm_savedatazorplus::btn_setup_Click);

    Line1 = make<QFrame>(this, "Line1", 3000, kMargin, 30, kInnerWidth);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    // The capture view, in the same place.
    btn_erase = make<QPushButton>(this, "btn_erase", 600, kIndent, 375, 1935);
    btn_erase->setText(QStringLiteral("Erase Data in File"));
    connect(btn_erase, &QPushButton::clicked, this, &frm_savedatazorplus::btn_erase_Click);
    lb_ins = make<QLabel>(this, "lb_ins", 1080, kMargin, 720, kInnerWidth);
    layout::set_font(lb_ins, QStringLiteral("MS Sans Serif"), 13.5f, layout::kFontBold);
    lb_ins->setAlignment(Qt::AlignCenter);
    lb_ins->setWordWrap(true);
    lb_ins->setText(kInstruction);
    lb_data = make<QLabel>(this, "lb_data", 1860, kMargin, 1080, kInnerWidth);
    lb_data->setFrameStyle(QFrame::Box | QFrame::Plain);
    lb_data->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lb_data->setTextFormat(Qt::PlainText);

    // The counters.
    const char* const titles[4] = {"Chars Saved", "Chars Read", "Chars Read / Sec",
                                   "microseconds / Loop"};
    for (int i = 0; i < 4; ++i) {
        const int top = kCounterTop + kRowHeight * i;
        auto* value = make<QLabel>(this, QStringLiteral("lb_info_") + QString::number(i), top,
                                   kIndent, 255, 1455);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setText(QStringLiteral("0"));
        lb_info.push_back(value);
        auto* title = make<QLabel>(this, QStringLiteral("lb_title_") + QString::number(i), top,
                                   kIndent + 1455 + 120, 255, 2500);
        title->setText(QString::fromLatin1(titles[i]));
        lb_title.push_back(title);
    }

    btn_exit = new QPushButton(this);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    btn_exit->setText(QStringLiteral("E&xit"));
    layout::set_height(btn_exit, 495);
    layout::set_width(btn_exit, 1215);
    connect(btn_exit, &QPushButton::clicked, this, &frm_savedatazorplus::btn_exit_Click);

    tmr_display = new QTimer(this);
    tmr_display->setObjectName(QStringLiteral("tmr_display"));
    tmr_display->setInterval(kDisplayMs);
    connect(tmr_display, &QTimer::timeout, this, [this] {
        // Only the first tick counts: it starts the capture loop.
        tmr_display->stop();
        // Set before wake is emitted, because run tests the flag as soon as its local loop has
        // quit.
        first_tick_ = true;
        emit wake();
    });

    tw::set_no_control_box(this);
    layout::set_width(this, kFormWidth);
    layout::set_height(this, kFormHeight);
    tw::set_fixed_border(this);
    layout::dock_bottom_right(btn_exit, this);
    move(tw::to_pixels_x((tw::screen_width() - kFormWidth) / 2),
         tw::to_pixels_y((tw::screen_height() - kFormHeight) / 2));
    show_capture_controls(false);
}

frm_savedatazorplus::~frm_savedatazorplus() {
    // The override cursor belongs to the whole application and would outlive the window. The last
    // step that form_load registered is taken out as well.
    normal_cursor();
    tolz::set_last_step({});
}

void frm_savedatazorplus::closeEvent(QCloseEvent* e) {
    // Exit is the only way out: it stops the stream and saves the data.
    e->ignore();
}

// ---- The program's life -------------------------------------------------------------

int frm_savedatazorplus::run() {
    form_load();
    show();
    // The program's life runs from the first tick of the display timer.
    while (!first_tick_) {
        // wake also comes from the buttons and boxes, so the flag is tested again after each
        // return; a click alone does not start the capture early. The time limit gives the loop a
        // way out without any signal.
        QEventLoop loop;
        connect(this, &frm_savedatazorplus::wake, &loop, &QEventLoop::quit);
        platform::clock::run_loop_for(loop, kDisplayMs * 2);
    }
    capture_loop();
    exit_steps();
    return exit_code_;
}

void frm_savedatazorplus::form_load() {
    tmr_display->stop();
    logic_io_set_ = false;
    modelzorp::connect_instrument();
    // Should the program end at once, the instrument must not go on
    // streaming: the stop goes straight to the port, no reply awaited, as
    // the link may be inside an exchange then.
    tolz::set_last_step([] {
        // The port may be absent or closed by the time the program ends; then nothing is written.
        platform::SerialPort* port = rs232::attached_port();
        if (port && rs232::port_is_open(*port))
            rs232::write_output(*port, rs232::id_prefix() + kStop + u'\n');
    });
    lb_global_title->setText(QStringLiteral("Channels/Data To Save (COM") +
                             QString::number(szor::comm_port()) + u')');
    data_path_ = savedata::capture_file_path(savedata::logger_data_dir());
    setWindowTitle(QStringLiteral("Saving data to ") + data_path_);
    // Without a file there is nothing the program could keep.
    if (!capture_.open(data_path_)) tolz::end_program_now(1);
    show_capture_controls(false);
    // From here on setup_stream talks to the instrument; before, it would only store its
    // arguments.
    loaded_ = true;
    tmr_display->start();
}

// Each pass reads the port first, then serves the requests, then refreshes the counters if they
// are due, and last sleeps. exit_requested_ is tested before each piece of work, because a request
// may come in, or erase_data may set it, during the same pass.
void frm_savedatazorplus::capture_loop() {
    refreshed_ms_ = tolz::ms_clock();
    capture_.chars_saved = 0;
    restore_settings();
    platform::clock::process_pending_events();
    // What arrived during the restored set-ups is already in chars_read; starting from there keeps
    // it out of the first rate shown.
    refreshed_chars_ = capture_.chars_read;
    passes_ = 0;
    capturing_ = true;
    while (!exit_requested_) {
        const bool came = capture_waiting();
        ++passes_;
        // Every click counts, but setup_stream reads the boxes only when it runs: two quick clicks
        // before this point send the final state twice, not the state in between.
        while (setups_requested_ > 0 && !exit_requested_) {
            --setups_requested_;
            setup_stream();
        }
        if (logic_io_requested_ && !exit_requested_) {
            // Cleared before the work starts, so that a request made while it runs is not wiped
            // out afterwards.
            logic_io_requested_ = false;
            confirm_logic_io();
        }
        if (erase_requested_ && !exit_requested_) {
            erase_requested_ = false;
            erase_data();
        }
        if (tolz::ms_clock() - refreshed_ms_ >= kDisplayMs) refresh_display();
        if (!exit_requested_) sleep_until_due(came);
    }
    capturing_ = false;
}

// The order matters: the capture is closed before it is converted, so the converter reads a
// finished file, and the port is closed only after the logic I/O is cleared and the full scales
// are read, since both need the instrument.
void frm_savedatazorplus::exit_steps() {
    // The stop goes first and the file stays open until the instrument is
    // quiet, so that the end of the stream is kept too.
    send(kStop);
    // With the flag down, the stop_stream calls inside setup_logic_io and query return at once and
    // do not stop and drain a second time.
    streaming_ = false;
    drain_until_quiet();
    capture_.close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_cursor_ = true;
    show_status(QStringLiteral("EXITING..."));
    if (logic_io_set_) {
        show_status(QStringLiteral("RESETING LOGIC I/O..."));
        if (!setup_logic_io(true)) exit_code_ = 1;
    }
    // close leaves the counts alone, so chars_saved still tells whether anything was captured
    // since the last erase.
    if (capture_.chars_saved != 0) {
        // A message typed by the user decides the stream's fields in place of the boxes, so the
        // boxes cannot tell how to read such a capture, and it stays raw.
        if (txt_mess->text().isEmpty()) {
            show_status(QStringLiteral("CONVERTING HEXADECIMAL DATA..."));
            convert_capture();
        }
    } else {
        show_status(QStringLiteral("DELETING EMPTY FILE ") + data_path_ + QStringLiteral("..."));
        try {
            if (QFileInfo::exists(data_path_)) tolz::delete_file(data_path_);
        } catch (const tolz::FileError& e) {
            tolz::debug_trace(QStringLiteral("SAVEDATA delete: ") + e.description, false);
        }
    }
    show_status(QStringLiteral("CLOSING SERIAL PORT..."));
    modelzorp::close_instrument_port();
    show_status(QStringLiteral("WRITING REGISTRY ENTRIES..."));
    savedata::write_saved_choices({choices(), txt_mess->text()});
    normal_cursor();
}

// Qt keeps override cursors on a stack, where each one set needs exactly one restore. busy_cursor_
// lets convert_capture, exit_steps and the destructor all call this while only the first call
// takes effect.
void frm_savedatazorplus::normal_cursor() {
    if (!busy_cursor_) return;
    QApplication::restoreOverrideCursor();
    busy_cursor_ = false;
}

// ---- Event handlers -----------------------------------------------------------------

void frm_savedatazorplus::cb_time_Click() {
    // Only counted here; capture_loop does the set-up when wake gets it out of its sleep.
    ++setups_requested_;
    emit wake();
}

void frm_savedatazorplus::cb_chn_Click(int) {
    ++setups_requested_;
    emit wake();
}

void frm_savedatazorplus::txt_mess_Change() {
    // Disabling a box does not clear its mark, so emptying the message brings the old choices back
    // into use. Nothing is sent here: the text is read the next time setup_stream runs.
    const bool boxes = txt_mess->text().isEmpty();
    cb_time->setEnabled(boxes);
    for (QCheckBox* b : cb_chn)
        b->setEnabled(boxes);
}

void frm_savedatazorplus::btn_setup_Click() {
    // A flag and not a count: several clicks before the loop gets here ask the question once.
    logic_io_requested_ = true;
    emit wake();
}

void frm_savedatazorplus::btn_erase_Click() {
    erase_requested_ = true;
    emit wake();
}

void frm_savedatazorplus::btn_exit_Click() {
    exit_requested_ = true;
    emit wake();
}

// ---- Operations -----------------------------------------------------------------------

savedata::StreamChoices frm_savedatazorplus::choices() const {
    savedata::StreamChoices c;
    c.time_stamp = layout::check_is_on(cb_time);
    c.channel1 = layout::check_is_on(cb_chn[0]);
    c.channel2 = layout::check_is_on(cb_chn[1]);
    return c;
}

// Builds the arguments from the message and the boxes as they stand now, then sends T0 and the
// stream command. The window is disabled during the exchange, so the user cannot change the
// choices halfway. A refusal ends the program with status 1.
void frm_savedatazorplus::setup_stream() {
    stream_args_ = savedata::stream_args(txt_mess->text(), choices());
    if (!loaded_) return;
    setEnabled(false);
    send(QStringLiteral("T0"));
    const QString reply =
        rs232_raw::query(kStop + stream_args_, kQueryMs, kTries, starts_ok, to_capture_);
    if (!starts_ok(reply)) {
        // Whatever the instrument makes of it, it should not go on sending
        // into a file nobody reads any more.
        rs232_raw::exchange(kStop, kSetMs, is_ok, to_capture_);
        gib::gmb_show(QStringLiteral("Error setting up ZZ command: ") + reply, "OK", 16, QString(),
                      kFont, 0, 8, 36);
        tolz::end_program_now(1);
    }
    // Empty arguments leave the bare ZZ, which is the stop command, so no stream runs afterwards
    // and later queries need not stop one.
    streaming_ = !stream_args_.isEmpty();
    setEnabled(true);
}

// Clears the pattern words and the channels' logic rows, and unless `reset` is set, starts the
// stream again and writes the one pattern that lets input 3 control saving. confirm_logic_io calls
// it with false, exit_steps with true. It returns false only when the settings word cannot be
// read, before any settings, pattern or row word is sent.
bool frm_savedatazorplus::setup_logic_io(bool reset) {
    using namespace logic_io_words;
    send(QStringLiteral("T0"));
    // A stream line can look just like a settings word; written back, it
    // would become the instrument's settings. So the stream stops first,
    // whoever started it, and only a settings word counts as the reply.
    stop_stream();
    const QString reply = rs232_raw::query(
        QLatin1String(words::ss::kSs), kQueryMs, kTries,
        [](const QString& line) { return system_word_of(line).has_value(); }, to_capture_);
    // Parsed again because the query may give up after its last try and hand back a reply that the
    // filter did not accept.
    const std::optional<Long> ss = system_word_of(reply);
    if (!ss) {
        gib::gmb_show(QStringLiteral("The system settings word could not be read (\"") +
                          QLatin1String(words::ss::kSs) + QStringLiteral("\" gave \"") + reply +
                          QStringLiteral("\"):") + names::kCrLf +
                          QStringLiteral("the logic I/O stays as it was."),
                      "OK", 16, QString(), kFont, 0, 8, 36);
        return false;
    }
    // One bit is cleared and the others go back as they were read. That is why an unreadable word
    // ends the set-up above: a made-up one would overwrite the remaining settings.
    send(system_word(*ss & ~words::ss::kStateMachine));
    for (Integer i = 0; i < words::sp::kWordCount; ++i)
        send(pattern_word(i, 0));
    for (Integer ch = 1; ch <= 3; ++ch) {
        const QString type = modelzorp::channel_type(ch);
        // An empty slot has no logic I/O to clear; it would refuse every row.
        if (type == QLatin1String("NONE")) continue;
        for (Integer row = 0; row < kRowsAtoJ; ++row) {
            send(row_word(words::io::kIa, ch, row, 0));
            send(row_word(words::io::kOe, ch, row, 0));
        }
        // Only some channel types have this row, so it is cleared apart from the common ones.
        if (has_counter_reset_row(type)) send(row_word(words::io::kIa, ch, kCounterResetRow, 0));
    }
    if (!reset) {
        // Has to come before T1 is sent, since setup_stream itself sends T0. It also restarts the
        // stream that stop_stream ended above.
        setup_stream();
        // Pattern 1: logic input 3 on (value and care word 0x4000) sets
        // internal matrix bit 3 (0x0100) in its OUT word.
        using words::sp::word_index;
        send(pattern_word(word_index(1, words::sp::kValue), 0x4000));
        send(pattern_word(word_index(1, words::sp::kCare), 0x4000));
        send(pattern_word(word_index(1, words::sp::kOut), 0x0100));
        send(pattern_word(word_index(1, words::sp::kNotOut), 0x0000));
        send(QStringLiteral("T1"));
    }
    // From now on exit_steps clears the logic I/O again before the port is closed.
    logic_io_set_ = true;
    return true;
}

void frm_savedatazorplus::confirm_logic_io() {
    QString text = QStringLiteral("This command erases all logic I/O stored in the zor!!");
    if (!txt_mess->text().isEmpty())
        text += names::kCrLf + names::kCrLf +
                QStringLiteral("Also, since the 'Message to send to zor' text box is not empty,") +
                names::kCrLf +
                QStringLiteral("    the data file WILL NOT be converted to engineering units");
    text += names::kCrLf + names::kCrLf + QStringLiteral("Are you sure you want to do this?");
    // Yes is the first button and answers 0; any other answer leaves the instrument and the set-up
    // view as they are.
    if (gib::gmb_show(text, "Yes|?!No", 48, QString(), kFont, 0, 8, 36) != 0) return;
    if (!setup_logic_io(false)) return;
    // The choices are frozen for the rest of the run: convert_capture reads the boxes at exit, and
    // they must still describe the fields that were captured.
    cb_time->setEnabled(false);
    for (QCheckBox* b : cb_chn)
        b->setEnabled(false);
    txt_mess->setEnabled(false);
    show_capture_controls(true);
}

void frm_savedatazorplus::erase_data() {
    // The next block starts the file anew: what is waiting belongs to it.
    if (!capture_.erase()) exit_requested_ = true;
    // erase has put chars_read back to 0. With the old count kept here, the next difference would
    // be negative.
    refreshed_chars_ = 0;
    refresh_display();
}

void frm_savedatazorplus::show_capture_controls(bool flag) {
    btn_erase->setVisible(flag);
    lb_ins->setVisible(flag);
    lb_data->setVisible(flag);
    cb_time->setVisible(!flag);
    for (QCheckBox* b : cb_chn)
        b->setVisible(!flag);
    lb_mess->setVisible(!flag);
    txt_mess->setVisible(!flag);
    btn_setup->setVisible(!flag);
}

void frm_savedatazorplus::show_status(const QString& text) {
    lb_ins->setText(text);
    // The exit steps run one after another without returning to the event loop, so pending events
    // are handled here to get the new text painted.
    platform::clock::process_pending_events();
}

// Puts the stored choices into the boxes one at a time. If all three are stored as on and the
// boxes start off, the instrument gets three set-ups: time alone, time with channel 1, then all
// three. If none is stored as on, no stream is started.
void frm_savedatazorplus::restore_settings() {
    const savedata::SavedChoices saved = savedata::read_saved_choices();
    // A box that changes counts as clicked: one stream set-up for each.
    const auto restore = [this](QCheckBox* box, bool on) {
        const bool was = layout::check_is_on(box);
        layout::set_check_int(box, on ? 1 : 0);
        if (layout::check_is_on(box) != was) setup_stream();
    };
    restore(cb_time, saved.choices.time_stamp);
    restore(cb_chn[0], saved.choices.channel1);
    restore(cb_chn[1], saved.choices.channel2);
    // Last, so that a stored message is sent only by the logic I/O set-up.
    txt_mess->setText(saved.message);
}

// Reads both full scales, converts the file and reports the outcome. A channel that was not chosen
// may lack a readable full scale: its scale stays 0 and convert_line does not use it. For a chosen
// one the conversion is given up with exit status 1.
void frm_savedatazorplus::convert_capture() {
    const savedata::StreamChoices c = choices();
    Single scales[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString reply = query(QStringLiteral("FS") + QString::number(i + 1));
        const std::optional<double> fs = tolz::to_double_dot(reply);
        // A full scale of 10 gives 10 / 655,360,000, about 1.526E-08 for each raw count.
        if (fs) scales[i] = savedata::channel_scale(*fs);
        const bool chosen = i == 0 ? c.channel1 : c.channel2;
        if (chosen && !fs) {
            // No scale, no engineering units: the raw data stays as it is.
            gib::gmb_show(QStringLiteral("The full scale of channel ") + QString::number(i + 1) +
                              QStringLiteral(" is not a number (\"") + reply +
                              QStringLiteral("\"):") + names::kCrLf +
                              QStringLiteral("the data stays unconverted in ") + data_path_,
                          "OK", 16, QString(), kFont, 0, 8, 36);
            exit_code_ = 1;
            return;
        }
    }
    const QString target = savedata::converted_path_for(data_path_);
    setWindowTitle(QStringLiteral("Writing ") + target);
    savedata::ConversionResult r;
    for (;;) {
        // A retry converts from the start, with a new result and the output emptied again, so
        // nothing is counted twice.
        r = savedata::convert_stream_file(data_path_, c, scales[0], scales[1]);
        if (r.error.isEmpty()) break;
        const Integer answer =
            gib::gmb_show(r.error + names::kCrLf + names::kCrLf +
                              QStringLiteral("The captured data stays in ") + data_path_,
                          "Retry|Cancel", 16, QString(), kFont, 0, 8, 36);
        // Retry is answer 0 and goes round again. Any other answer gives up; the capture file is
        // not deleted on this path.
        if (answer != 0) {
            exit_code_ = 1;
            return;
        }
    }
    converted_path_ = r.converted_path;
    if (r.bad_lines > 0)
        gib::gmb_show(savedata::bad_lines_text(r.bad_lines), "OK", 0, QString(), kFont, 0, 8, 36);
    // The work is done and the last box waits for the user, so the busy cursor goes before it;
    // exit_steps calls this again without effect.
    normal_cursor();
    gib::gmb_show(savedata::data_location_text(r.converted_path, r.samples), "OK", 0, QString(),
                  kFont, 0, 8, 36);
}

// ---- The capture ----------------------------------------------------------------------

bool frm_savedatazorplus::capture_waiting() {
    // The result tells sleep_until_due which way to wait: true while characters keep coming, false
    // on an idle line.
    if (rs232_raw::bytes_waiting() == 0) return false;
    const QString block = rs232_raw::read_all();
    capture_.append(block);
    return !block.isEmpty();
}

void frm_savedatazorplus::refresh_display() {
    const double now = tolz::ms_clock();
    const double elapsed = now - refreshed_ms_;
    lb_data->setText(shown_block(capture_.last_block, lb_data));
    lb_info[0]->setText(QString::number(capture_.chars_saved));
    lb_info[1]->setText(QString::number(capture_.chars_read));
    if (elapsed > 0) {
        // Characters since the last refresh over the milliseconds since then: 500 characters in
        // 250 ms give 500 * 1000 / 250 = 2000 a second. The max below keeps a count that went back
        // from showing as negative.
        const double rate = double(capture_.chars_read - refreshed_chars_) * 1000 / elapsed;
        lb_info[2]->setText(tolz::format_pattern(std::max(rate, 0.0), QStringLiteral("#####0")));
        // Time per pass in microseconds, the sleep included: 250 ms over 50 passes give 250 * 1000
        // / 50 = 5000.0. The test keeps a refresh without a finished pass from dividing by zero.
        if (passes_ > 0)
            lb_info[3]->setText(
                tolz::format_pattern(elapsed * 1000 / double(passes_), QStringLiteral("##0.0")));
    }
    // All three starting points move together, so that the next rate and loop time cover the same
    // stretch of time.
    refreshed_ms_ = now;
    refreshed_chars_ = capture_.chars_read;
    passes_ = 0;
}

void frm_savedatazorplus::sleep_until_due(bool data_came) {
    // While characters keep coming they are taken in blocks, a slice at a
    // time; an idle line wakes the loop with its first character.
    if (data_came) {
        rs232_raw::take_in_blocks(kSliceMs);
        return;
    }
    // Waits no longer than until the next refresh, and at least 1 ms when that is already due. A
    // wake emitted before the connection below is missed, but the request behind it is still noted
    // and gets served after this wait at the latest.
    const double until_display = refreshed_ms_ + kDisplayMs - tolz::ms_clock();
    QEventLoop loop;
    connect(this, &frm_savedatazorplus::wake, &loop, &QEventLoop::quit);
    rs232_raw::wait(loop, std::max(until_display, 1.0), true);
}

// Reads until a whole wait of `quiet` ms passes with nothing in the port. The wait is the longer
// of the link's minimum timeout and one slice, so a short gap between two blocks is not taken for
// the end.
void frm_savedatazorplus::drain_until_quiet() {
    const double quiet = std::max<double>(rs232::min_timeout_ms(), kSliceMs);
    const double give_up = tolz::ms_clock() + kQuietLimitMs;
    for (;;) {
        capture_waiting();
        // An instrument that keeps sending despite the stop would hold the loop here for good. The
        // limit is tested after a read, so what has arrived by then is still captured.
        if (tolz::ms_clock() > give_up) break;
        QEventLoop loop;
        rs232_raw::wait(loop, quiet, true);
        if (rs232_raw::bytes_waiting() == 0) break;
    }
}

// ---- Commands amid the stream ------------------------------------------------------------

void frm_savedatazorplus::send(const QString& command) {
    // Does not stop the stream first, unlike query: it waits for an OK, not for just any line.
    rs232_raw::send_until_ok(command, kSetMs, kTries, to_capture_);
}

QString frm_savedatazorplus::query(const QString& command) {
    // any_line would take a stream line for the reply, so the stream has to be stopped and drained
    // first. It stays stopped afterwards; only setup_stream starts it again.
    stop_stream();
    return rs232_raw::query(command, kQueryMs, kTries, any_line, to_capture_);
}

// Does nothing unless setup_stream started a stream. Draining after the stop puts the last stream
// lines into the capture and keeps them from being read as the reply to the next command.
void frm_savedatazorplus::stop_stream() {
    if (!streaming_) return;
    send(kStop);
    streaming_ = false;
    drain_until_quiet();
}

#pragma once
// The data logger's one window. It has the instrument stream samples over
// the serial line and records the raw stream into a new capture file in the
// data folder, losing no character; when the user leaves, it stops the
// stream, keeps what still arrives, and converts the file into engineering
// units. As an option it programs the logic I/O so that logic input 3 gates
// the stream, and clears that programming again on the way out.
//
// The program's whole life is run(): the load, then, from the first tick of
// the display timer, the capture loop until Exit, then the exit steps. The
// loop reads whatever has arrived, appends it to the file and sleeps until
// more comes, a button is pressed or the display is due. Buttons and check
// boxes only ask for their work; the loop does it between two passes, so
// their exchanges with the instrument never overlap a pass or each other.
//
// Commands while the instrument streams: before each command what has
// arrived goes to the capture file; then the reply is looked for among the
// stream's lines within the time-out ("OK" for a set command, a line that
// begins "OK" for the stream set-up), and every other character goes to the
// file too. A query whose reply looks like stream data ("SS", "FS1") first
// stops a running stream with "ZZ".
#include <QString>
#include <QWidget>
#include <vector>

#include "link/rs232_raw.h"
#include "utilities/savedata/capture_file.h"
#include "utilities/savedata/savedata.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class frm_savedatazorplus : public QWidget {
    Q_OBJECT
public:
    explicit frm_savedatazorplus(QWidget* parent = nullptr);
    ~frm_savedatazorplus() override;

    // The interval of the display timer, and how often the counters are
    // brought up to date.
    static constexpr int kDisplayMs = 200;
    // While characters keep coming, a pass sleeps this long before it reads
    // again, so that it takes them in blocks.
    static constexpr int kSliceMs = 20;

    // ---- Controls, named as the window was designed ----
    QLabel* lb_global_title;
    QCheckBox* cb_time;
    std::vector<QCheckBox*> cb_chn; // "Channel 1", "Channel 2"
    QLabel* lb_mess;
    QLineEdit* txt_mess;
    QFrame* Line1;
    QPushButton* btn_setup;
    QPushButton* btn_erase;
    QLabel* lb_ins;
    QLabel* lb_data;
    std::vector<QLabel*> lb_info;  // the four counter values
    std::vector<QLabel*> lb_title; // their captions
    QPushButton* btn_exit;
    QTimer* tmr_display;

    // Runs the program's life; the exit code (0 when the data is saved and,
    // where asked for, converted). Ending at once goes through
    // tolz::end_program_now.
    int run();

    // ---- Event handlers ----
    void cb_time_Click();
    void cb_chn_Click(int index);
    void txt_mess_Change();
    void btn_setup_Click();
    void btn_erase_Click();
    void btn_exit_Click();

    // ---- State, for the tests ----
    bool loaded() const { return loaded_; }
    // From the first pass of the capture loop to Exit.
    bool capturing() const { return capturing_; }
    bool logic_io_set() const { return logic_io_set_; }
    QString data_path() const { return data_path_; }
    QString stream_args() const { return stream_args_; }
    qint64 chars_saved() const { return capture_.chars_saved; }
    qint64 chars_read() const { return capture_.chars_read; }
    // The converted file after the exit steps, "" when none was written.
    QString converted_path() const { return converted_path_; }

signals:
    // Something for the capture loop to do.
    void wake();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void form_load();
    void capture_loop();
    void exit_steps();

    // ---- Operations of the logger ----
    void setup_stream();
    // False, after a message and with nothing more sent, when the system
    // settings word could not be read.
    bool setup_logic_io(bool reset);
    void show_capture_controls(bool flag);
    void show_status(const QString& text);
    void restore_settings();
    void confirm_logic_io();
    void erase_data();
    void convert_capture();
    void normal_cursor();

    // ---- The capture ----
    bool capture_waiting();
    void refresh_display();
    void sleep_until_due(bool data_came);
    void drain_until_quiet();
    savedata::StreamChoices choices() const;

    // ---- Commands amid the stream ----
    void send(const QString& command);
    QString query(const QString& command);
    void stop_stream();

    savedata::CaptureFile capture_;
    // Where the exchanges put the characters of the stream.
    rs232_raw::Aside to_capture_;
    QString data_path_;
    QString stream_args_;
    QString converted_path_;
    bool loaded_ = false;
    bool exit_requested_ = false;
    bool logic_io_set_ = false;
    // The instrument may be streaming: until a stop has gone out, since an
    // instrument can still stream from an earlier run; then while the last
    // set-up started a stream.
    bool streaming_ = true;
    bool first_tick_ = false;
    bool capturing_ = false;
    int setups_requested_ = 0;
    bool logic_io_requested_ = false;
    bool erase_requested_ = false;
    bool busy_cursor_ = false;
    int exit_code_ = 0;
    // The display's counts since its last refresh.
    double refreshed_ms_ = 0;
    qint64 refreshed_chars_ = 0;
    qint64 passes_ = 0;
};

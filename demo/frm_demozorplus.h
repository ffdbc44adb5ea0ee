#pragma once
// The serial demo: a self-contained example of talking to one instrument.
// It opens port 1 at 115200 baud, reads the units of the three channels once
// and then polls their values every 50 ms, one CR-terminated exchange at a
// time, showing each reply as it comes. It uses nothing of the suite but the
// platform layer: its own port, its own exchange, no settings.
//
// Its one failure, an instrument that does not end a reply within about two
// seconds, is shown in the standard message box and ends the program; so
// does a port that cannot be opened.
#include <QString>
#include <QWidget>
#include <vector>

class QEventLoop;
class QLabel;
class QTimer;

namespace platform {
class SerialPort;
}

class frm_demozorplus : public QWidget {
    Q_OBJECT
public:
    explicit frm_demozorplus(QWidget* parent = nullptr);
    ~frm_demozorplus() override;

    static constexpr int kPollIntervalMs = 50;
    // How long an exchange waits for the line end of its reply.
    static constexpr int kReplyDeadlineMs = 2000;
    int reply_deadline_ms() const { return reply_deadline_ms_; }
    void set_reply_deadline_ms(int ms) { reply_deadline_ms_ = ms; }

    platform::SerialPort* MSComm1;
    std::vector<QLabel*> lb_data; // the three channel values
    std::vector<QLabel*> lb_unit; // their units
    QTimer* Timer1;

    // Load: opens the port, reads the units and starts the poll timer.
    // False when the program has ended on the way (the message was shown).
    bool form_load();
    // One poll of the three channels. A tick that falls due while an
    // exchange waits for its reply does nothing.
    void Timer1_Timer();
    // One exchange: the ID letter, the command and CR out; the reply without
    // its line end back. "" when the program ended or the window closed
    // meanwhile.
    QString demo_query(const QString& command);

    // True once the program has ended (the failure message was shown).
    bool has_ended() const { return ended_; }
    // True while an exchange waits for its reply.
    bool busy() const { return busy_; }

signals:
    // The program ends with this code; main() leaves its event loop.
    void program_ended(int code);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void end_program(int code);

    QString id_ = QStringLiteral("A");
    int reply_deadline_ms_ = kReplyDeadlineMs;
    bool busy_ = false;
    bool ended_ = false;
    bool closing_ = false;
    QEventLoop* wait_loop_ = nullptr;
};

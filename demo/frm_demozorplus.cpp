/*
 * Shows three channels of a serial instrument, with values refreshed by a timer and units read
 * once. The constructor only builds the window; form_load must follow to open the port, fetch the
 * units and start the timer. All traffic passes through demo_query, which waits in a nested event
 * loop, so ticks and a window close can arrive in the middle of an exchange. The flags busy_,
 * ended_ and closing_ keep those paths apart, and callers test the last two after each exchange.
 * Neither of these is ever reset, so an ended or closed form cannot be started again.
 */
#include "demo/frm_demozorplus.h"

#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/prompter.h"
#include "platform/serial_port.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QTimer>

namespace {

namespace tw = platform::twips;

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kPort = 1;
const QString kPortSettings = QStringLiteral("115200,n,8,1");

// The window as it was designed, in twips.
constexpr int kFormWidth = 3975;
constexpr int kFormHeight = 1785;
constexpr int kRowTop = 240;
// Row i starts at 240 + i * 480; the third runs from 1200 to 1575 and so fits the form height of
// 1785.
constexpr int kRowPitch = 480;
constexpr int kRowHeight = 375;
constexpr int kDataLeft = 240;
constexpr int kDataWidth = 2175;
constexpr int kUnitLeft = 2535;
constexpr int kUnitWidth = 1215;

QRect twips_rect(int left, int top, int width, int height) {
    return QRect(tw::to_pixels_x(left), tw::to_pixels_y(top), tw::to_pixels_x(width),
                 tw::to_pixels_y(height));
}

bool ends_a_reply(const QString& text) {
    return text.endsWith(u'\r') || text.endsWith(u'\n');
}

} // namespace

frm_demozorplus::frm_demozorplus(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_demozorplus"));
    setWindowTitle(QStringLiteral(" Zor demo program"));
    QFont f = font();
    f.setFamily(QString::fromLatin1(platform::fonts::kFormFont.face));
    f.setPointSizeF(platform::fonts::kFormFont.size);
    setFont(f);

    MSComm1 = new platform::SerialPort(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));

    // The form is the parent of these labels and deletes them; the vectors hold plain pointers in
    // channel order.
    for (int i = 0; i < 3; ++i) {
        auto* data = new QLabel(this);
        data->setObjectName(QStringLiteral("lb_data_") + QString::number(i));
        data->setFrameStyle(QFrame::Box | QFrame::Plain);
        data->setGeometry(twips_rect(kDataLeft, kRowTop + i * kRowPitch, kDataWidth, kRowHeight));
        data->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        data->setIndent(4);
        lb_data.push_back(data);

        auto* unit = new QLabel(this);
        unit->setObjectName(QStringLiteral("lb_unit_") + QString::number(i));
        unit->setGeometry(twips_rect(kUnitLeft, kRowTop + i * kRowPitch, kUnitWidth, kRowHeight));
        unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        lb_unit.push_back(unit);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set here. The timer stays idle until form_load has read the units.
    Timer1->setInterval(kPollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &frm_demozorplus::Timer1_Timer);

    resize(tw::to_pixels_x(kFormWidth), tw::to_pixels_y(kFormHeight));
    // Centred on the screen.
    move(tw::to_pixels_x((tw::screen_width() - kFormWidth) / 2),
         tw::to_pixels_y((tw::screen_height() - kFormHeight) / 2));
}

frm_demozorplus::~frm_demozorplus() = default;

bool frm_demozorplus::form_load() {
    id_ = QStringLiteral("A");
    try {
        // The port is configured before it is opened. A SerialError from any of these calls ends
        // in the same message and in exit code 1.
        MSComm1->set_comm_port(kPort);
        MSComm1->set_settings(kPortSettings);
        MSComm1->set_handshaking(0);
        MSComm1->set_dtr_enable(true);
        MSComm1->set_rts_enable(true);
        MSComm1->set_port_open(true);
    } catch (const platform::SerialError& e) {
        QString text = QStringLiteral("Unable to open ") + MSComm1->port_name() + kCrLf +
                       QStringLiteral("Error ") + QString::number(e.number()) +
                       QStringLiteral(": ") + e.description();
        if (!e.detail().isEmpty()) text += kCrLf + e.detail();
        platform::prompter().message_box(
            {text, QString(), platform::MsgButtons::Ok, platform::MsgIcon::None});
        end_program(1);
        return false;
    }
    MSComm1->set_output(QStringLiteral("\n"));
    platform::clock::process_pending_events();
    for (int n = 1; n <= 3; ++n) {
        const QString unit = demo_query(QStringLiteral("UN") + QString::number(n));
        // A window closed during the exchange is no failure, so the result is still true, but the
        // timer is not started. False is kept for an ended program.
        if (ended_ || closing_) return !ended_;
        lb_unit[static_cast<size_t>(n - 1)]->setText(unit);
    }
    // The polls start once the units are known, so every value has its unit
    // beside it from the first poll on.
    Timer1->start();
    return true;
}

void frm_demozorplus::Timer1_Timer() {
    // Exchanges never overlap: a tick during a reply wait is dropped.
    if (busy_ || ended_ || closing_) return;
    for (int n = 1; n <= 3; ++n) {
        const QString value = demo_query(QStringLiteral("DC") + QString::number(n));
        // Tested before the label is written, because an aborted exchange returns an empty text
        // that would wipe the last value shown.
        if (ended_ || closing_) return;
        lb_data[static_cast<size_t>(n - 1)]->setText(value);
    }
}

QString frm_demozorplus::demo_query(const QString& command) {
    if (ended_ || closing_) return QString();
    busy_ = true;
    // The destructor clears busy_ on every way out, including the early returns and the path
    // through end_program. Without it, one missed reset would make Timer1_Timer drop every later
    // tick.
    struct Idle {
        bool& flag;
        ~Idle() { flag = false; }
    } idle{busy_};

    const QString sent = id_ + command;
    // For the command "DC2" the line sent is "ADC2" and a carriage return.
    MSComm1->set_output(sent + u'\r');
    // A monotonic deadline: the wait ends after its deadline whatever the
    // wall clock does meanwhile (midnight, a clock change).
    const QDeadlineTimer deadline(reply_deadline_ms_, Qt::PreciseTimer);
    QString reply;
    for (;;) {
        if (MSComm1->in_buffer_count() > 0) {
            // A reply may come in pieces: "1.2" and then "3\r" are joined and returned as "1.23".
            reply += MSComm1->input();
            if (ends_a_reply(reply)) {
                reply.chop(1);
                return reply;
            }
        }
        // Tested after the buffer was read, so characters that are already there at the deadline
        // still count.
        if (deadline.hasExpired()) break;
        // Sleeps until characters arrive, the line goes away, the window
        // closes or the deadline passes; timers and painting go on.
        QEventLoop loop;
        // These signals only wake the loop; the next pass looks at the buffer again. After a
        // hangup without a complete reply the wait goes on until the deadline.
        connect(MSComm1, &platform::SerialPort::readyRead, &loop, &QEventLoop::quit);
        connect(MSComm1, &platform::SerialPort::hangup, &loop, &QEventLoop::quit);
        // Lets closeEvent end the wait. The pointer is cleared right after the run because the
        // loop object lives for one pass only.
        wait_loop_ = &loop;
        // Each pass gets just the time that is left, so a slow trickle of characters cannot
        // stretch the total wait.
        platform::clock::run_loop_for(loop, static_cast<int>(deadline.remainingTime()));
        wait_loop_ = nullptr;
        // By now closeEvent may have closed the port, so the buffer must not be read again.
        if (closing_) return QString();
    }
    // Stopped before the message appears, so that no polls fall due while the user reads it.
    Timer1->stop();
    const QString text = QStringLiteral("Never saw a CarriageReturn from the zor series!") + kCrLf +
                         QStringLiteral("    Sent:\"") + sent + u'"' + kCrLf +
                         QStringLiteral("Received:\"") + reply + u'"';
    platform::prompter().message_box(
        {text, QString(), platform::MsgButtons::Ok, platform::MsgIcon::None});
    end_program(1);
    return QString();
}

void frm_demozorplus::end_program(int code) {
    // Set first, so that any tick or exchange that still gets its turn returns at once. The signal
    // goes out last, when the port is closed and the window hidden.
    ended_ = true;
    Timer1->stop();
    if (MSComm1->port_open()) MSComm1->set_port_open(false);
    hide();
    emit program_ended(code);
}

void frm_demozorplus::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    // Must be set before the events below are processed: a tick delivered there then does nothing
    // instead of starting an exchange.
    closing_ = true;
    // During an exchange this handler runs inside that nested loop, so demo_query resumes only
    // after it returns and then finds closing_ set.
    if (wait_loop_) wait_loop_->quit();
    platform::clock::process_pending_events();
    if (MSComm1->port_open()) MSComm1->set_port_open(false);
    e->accept();
}

#pragma once
// The front-panel emulation: the instrument's two display lines, refreshed
// continuously, and its front-panel keys as buttons. A click only appends the
// key's command to a ring of pending commands; one loop reads both display
// lines and then sends at most one pending command per pass, so the link is
// used by that loop alone. "+Cal" and "-Cal" are hold keys: the shunt
// calibration signal is on while the mouse holds one down.
//
// The shunt signal is never left on: the first command sent after opening is
// "ASA", and when a hold key was pressed while the window was open, "ASA" is
// also the last command sent before it unloads (after Exit the pending
// commands are dropped, a release still waiting in the ring among them).
//
// The window is host-neutral: the main program shows it from its File task,
// the analog output stepper from its own loop. What it needs of its host
// (the link and the technician bits) comes through keypad::Host; the host
// shows it modally and sends nothing while it is open.
#include "common/types.h"
#include "dialogs/dialog_kit.h"

#include <QString>
#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace dialogs::keypad {

// What the keypad needs of the program that shows it.
class Host {
public:
    virtual ~Host() = default;
    // The link's queries with the stored ID prefix (seconds; tries in all).
    virtual QString query_with_tries(const QString& command, double timeout_s, Integer tries) = 0;
    virtual QString query_text(const QString& command, double timeout_s) = 0;
    // Technician bit 0 (technician-only keys) and bit 2 (service details).
    virtual bool tech_bit0_set() = 0;
    virtual bool tech_bit2_set() = 0;
};

// The host over the program's own instrument link and technician mode.
Host& link_host();

// The instrument's display text as the window shows it: codes 1 to 7 as the
// degree sign and the superscripts, other characters outside " " to "~" as
// "?".
QString map_display_text(const QString& text);

// The ring of pending commands: 300 slots, so at most 299 commands wait.
class CommandRing {
public:
    static constexpr int kSlots = 300;
    static constexpr int kCapacity = kSlots - 1;

    // False (and nothing stored) when the ring is full.
    bool queue_command(const QString& text);
    // The oldest command; "" when the ring is empty.
    QString dequeue_command();
    bool empty() const { return read_ == write_; }
    int size() const { return (write_ - read_ + kSlots) % kSlots; }
    int free_slots() const { return kCapacity - size(); }
    void clear() { read_ = write_ = 0; }

private:
    std::array<QString, kSlots> slots_;
    int write_ = 0;
    int read_ = 0;
};

// The keys: index 0 to 15.
inline constexpr int kKeyCount = 16;
inline constexpr int kPlusCal = 14;
inline constexpr int kMinusCal = 15;
// The caption of a key as its button shows it (arrow keys cut to two
// characters), and its tool tip.
QString key_caption(int index);
QString key_tool_tip(int index);
// The command of key 0 to 13 ("KYA" .. "KYN"), of a hold key's press ("ASB",
// "ASC") and of its release.
QString key_command(int index);
inline constexpr char kShuntOff[] = "ASA";
// Keys 11 to 13 are technician keys: 11 with bit 0 or bit 2, 12 and 13 with
// bit 0 only.
bool key_shown(int index, bool tech_bit0, bool tech_bit2);
bool is_technician_key(int index);

// Time-outs: a display read (3 tries) and a key command, which may start a
// long action on the instrument.
inline constexpr double kDisplayTimeout = 0.3;
inline constexpr Integer kDisplayTries = 3;
inline constexpr double kKeyTimeout = 1000;

} // namespace dialogs::keypad

class frm_key : public dialogs::InstrumentDialog {
    Q_OBJECT
public:
    explicit frm_key(QWidget* parent = nullptr,
                     dialogs::keypad::Host& host = dialogs::keypad::link_host());

    std::vector<QPushButton*> btn_key;
    std::vector<QLabel*> lb_data;
    QLabel* lb_info;
    QPushButton* btn_exit;
    QTimer* Timer1;

    const dialogs::keypad::CommandRing& ring() const { return ring_; }
    // Passes of the loop completed so far.
    int passes() const { return passes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Step { ReadFirstLine, ReadSecondLine, SendKey };

    void form_load();
    void make_keys();
    void place_keys();
    void key_clicked(int index);
    void hold_pressed(int index);
    void hold_released();
    void queue_command(const QString& text);
    void poll_display();
    void run_step(Step step);
    void schedule(Step step);
    void set_keys_enabled(bool on);
    void send(const QString& command);
    void finish();

    dialogs::keypad::Host& host_;
    dialogs::keypad::CommandRing ring_;
    bool quit_ = false;
    int passes_ = 0;
    QString in_flight_;
    // The hold key the mouse holds down, -1 when none.
    int hold_down_ = -1;
    bool hold_used_ = false;
    QString last_sent_;
};

#include "dialogs/frm_key.h"

#include "common/layout.h"
#include "common/tolz_text.h"
#include "common/vrk_mode.h"
#include "link/modelzorp.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace keypad = dialogs::keypad;

namespace dialogs::keypad {

namespace {

// The full captions; the arrow keys show their first two characters.
const char* const kCaptions[kKeyCount] = {"&Menu",  "&View",      "&Test",  "T&are",
                                          "&Hold",  "Esc Re&set", "&Enter", "&Up",
                                          "&Right", "&Down",      "&Left",  "Test\r\nTare\r\nHold",
                                          "See",    "Lock",       "&+Cal",  "&-Cal"};

constexpr int kFirstArrow = 7;
constexpr int kLastArrow = 10;
constexpr int kTechFirst = 11;
constexpr int kTechLast = 13;

class LinkHost : public Host {
public:
    QString query_with_tries(const QString& command, double timeout_s, Integer tries) override {
        return modelzorp::query_with_tries(command, timeout_s, tries);
    }
    QString query_text(const QString& command, double timeout_s) override {
        return modelzorp::query_text(command, timeout_s);
    }
    bool tech_bit0_set() override { return vrk_mode::tech_bit0_set(); }
    bool tech_bit2_set() override { return vrk_mode::tech_bit2_set(); }
};

} // namespace

Host& link_host() {
    static LinkHost host;
    return host;
}

QString map_display_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == 1)
            out += QChar(0xB0); // degree sign
        else if (code >= 2 && code <= 5)
            out += QChar(0xB9); // superscript one
        else if (code == 6)
            out += QChar(0xB2); // superscript two
        else if (code == 7)
            out += QChar(0xB3); // superscript three
        else if (code < u' ' || code > u'~')
            out += u'?';
        else
            out += c;
    }
    return out;
}

bool CommandRing::queue_command(const QString& text) {
    const int next = (write_ + 1) % kSlots;
    if (next == read_) return false;
    slots_[static_cast<size_t>(next)] = text;
    write_ = next;
    return true;
}

QString CommandRing::dequeue_command() {
    if (empty()) return QString();
    read_ = (read_ + 1) % kSlots;
    return slots_[static_cast<size_t>(read_)];
}

QString key_caption(int index) {
    const QString full = QString::fromLatin1(kCaptions[index]);
    return index >= kFirstArrow && index <= kLastArrow ? full.left(2) : full;
}

QString key_tool_tip(int index) {
    return QStringLiteral("Simulate the '") +
           tolz::replace_all(QString::fromLatin1(kCaptions[index]), QStringLiteral("&"),
                             QString()) +
           QStringLiteral("' key on the Zor");
}

QString key_command(int index) {
    if (index == kPlusCal || index == kMinusCal)
        return QStringLiteral("AS") + tolz::index_letter(static_cast<Integer>(index - 13));
    return QStringLiteral("KY") + tolz::index_letter(static_cast<Integer>(index));
}

bool is_technician_key(int index) {
    return index >= kTechFirst && index <= kTechLast;
}

bool key_shown(int index, bool tech_bit0, bool tech_bit2) {
    if (!is_technician_key(index)) return true;
    if (tech_bit0) return true;
    return index == kTechFirst && tech_bit2;
}

} // namespace dialogs::keypad

namespace {

// Sizes in twips.
constexpr double kLineWidth = 5055;
constexpr double kLineHeight = 495;
constexpr double kKeyHeight = 675;
constexpr double kExitWidth = 1095;
constexpr double kExitHeight = 375;
constexpr double kInfoHeight = 255;
constexpr int kKeysInRow = 7;

constexpr int kUp = 7, kRight = 8, kDown = 9, kLeft = 10;

} // namespace

frm_key::frm_key(QWidget* parent, keypad::Host& host)
    : InstrumentDialog(parent, QStringLiteral("frm_key"), CloseBox::None), host_(host) {
    setWindowTitle(QStringLiteral("Series Zor+"));
    for (int i = 0; i < 2; ++i) {
        auto* line = dialogs::make_control<QLabel>(this, QStringLiteral("lb_data_%1").arg(i),
                                                   kLineWidth, kLineHeight);
        layout::set_font(line, QStringLiteral("Courier New"), 20.25f, layout::kFontBold);
        line->setFrameStyle(QFrame::Box | QFrame::Plain);
        line->setLineWidth(1);
        line->setTextFormat(Qt::PlainText);
        lb_data.push_back(line);
    }
    lb_info =
        dialogs::make_control<QLabel>(this, QStringLiteral("lb_info"), kExitWidth, kInfoHeight);
    lb_info->setTextFormat(Qt::PlainText);
    btn_exit = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_exit"), kExitWidth,
                                                  kExitHeight);
    btn_exit->setText(QStringLiteral("E&xit"));
    btn_exit->setAutoDefault(false);
    connect(btn_exit, &QPushButton::clicked, this, [this] { quit_ = true; });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &frm_key::poll_display);
    form_load();
    centre_on_screen();
}

void frm_key::form_load() {
    // 1.
    quit_ = false;
    ring_.clear();
    hold_down_ = -1;
    hold_used_ = false;

    // 2. The display lines.
    layout::start_layout(lb_data[0], -1, -1, -1);
    layout::place_below(lb_data[1], lb_data[0], layout::kLeftsAligned, 1);

    // 3. and 4. The keys, then 5.
    make_keys();
    place_keys();
    set_loaded(true);

    // 6. The first command sent switches the shunt calibration signal off.
    ring_.queue_command(QString::fromLatin1(keypad::kShuntOff));
    // 7.
    Timer1->start();
}

void frm_key::make_keys() {
    const bool bit0 = host_.tech_bit0_set();
    const bool bit2 = host_.tech_bit2_set();
    for (int i = 0; i < keypad::kKeyCount; ++i) {
        auto* b = dialogs::make_control<QPushButton>(this, QStringLiteral("btn_key_%1").arg(i), 0,
                                                     kKeyHeight);
        b->setText(keypad::key_caption(i));
        layout::set_tool_tip(b, keypad::key_tool_tip(i));
        b->setAutoDefault(false);
        const bool shown = keypad::key_shown(i, bit0, bit2);
        b->setVisible(shown);
        if (shown && keypad::is_technician_key(i)) dialogs::highlight_for_technician(b);
        if (i == keypad::kPlusCal || i == keypad::kMinusCal) {
            // Only the mouse holds the shunt signal on: a keyboard press of
            // the button sends nothing.
            b->installEventFilter(this);
            connect(b, &QPushButton::released, this, [this] { hold_released(); });
        } else {
            connect(b, &QPushButton::clicked, this, [this, i] { key_clicked(i); });
        }
        btn_key.push_back(b);
    }
}

void frm_key::place_keys() {
    const double gap = layout::layout_gap();
    QLabel* first = lb_data[0];
    // The arrow keys: a cross of squares as high as the two lines, one gap
    // right of the display.
    const double side = tolz::round_half_even((2 * layout::height(first) + gap) / 3);
    const double cross_left = layout::left(first) + layout::width(first) + gap;
    const double cross_top = layout::top(first);
    struct Cell {
        int key;
        int column;
        int row;
    };
    for (const Cell c :
         {Cell{kUp, 1, 0}, Cell{kLeft, 0, 1}, Cell{kRight, 2, 1}, Cell{kDown, 1, 2}}) {
        QPushButton* b = btn_key[static_cast<size_t>(c.key)];
        layout::set_width(b, side);
        layout::set_height(b, side);
        layout::set_top(b, cross_top + c.row * side);
        layout::set_left(b, cross_left + c.column * side);
    }
    const double inner_width = layout::left(first) + layout::width(first) + 2 * gap + 3 * side;

    // Keys 0 to 6 side by side one gap below the display; 11 to 15 in
    // columns 1 to 5 one gap lower.
    const double key_width = (inner_width - 2 * gap) / kKeysInRow;
    for (int i = 0; i < keypad::kKeyCount; ++i)
        if (i < kUp || i > kLeft) layout::set_width(btn_key[static_cast<size_t>(i)], key_width);
    layout::set_left(btn_key[0], gap);
    layout::set_top(btn_key[0], layout::top(lb_data[1]) + layout::height(lb_data[1]) + gap);
    for (int i = 1; i < kKeysInRow; ++i)
        layout::place_right_of(btn_key[static_cast<size_t>(i)], btn_key[static_cast<size_t>(i - 1)],
                               layout::kTopsAligned, 0);
    for (int i = 11; i < keypad::kKeyCount; ++i)
        layout::place_below(btn_key[static_cast<size_t>(i)], btn_key[static_cast<size_t>(i - 10)],
                            layout::kLeftsAligned, 1);

    // Exit under the right end of the first row; the command being sent at
    // the bottom left.
    layout::place_below(btn_exit, btn_key[11], layout::kLeftUnchanged, 1);
    layout::place_relative(btn_exit, btn_key[6], layout::kRightsAligned, layout::kTopUnchanged, 1,
                           1);
    layout::set_width(lb_info, layout::left(btn_exit) - 2 * gap);
    layout::place_relative(lb_info, btn_exit, layout::kLeftUnchanged, layout::kBottomsAligned, 1,
                           1);
    layout::set_left(lb_info, gap);
    layout::fit_form(this, btn_exit, btn_key[kRight]);
}

// ---- The keys ---------------------------------------------------------------------------

void frm_key::queue_command(const QString& text) {
    // A full ring ignores the command.
    ring_.queue_command(text);
}

void frm_key::key_clicked(int index) {
    // While a hold key is down its release keeps a slot.
    const int reserved = hold_down_ >= 0 ? 1 : 0;
    if (ring_.free_slots() > reserved) queue_command(keypad::key_command(index));
}

void frm_key::hold_pressed(int index) {
    if (hold_down_ >= 0) return;
    // A press is taken only when its release will fit too.
    if (ring_.free_slots() < 2) return;
    queue_command(keypad::key_command(index));
    hold_down_ = index;
    hold_used_ = true;
}

void frm_key::hold_released() {
    if (hold_down_ < 0) return;
    hold_down_ = -1;
    queue_command(QString::fromLatin1(keypad::kShuntOff));
}

bool frm_key::eventFilter(QObject* watched, QEvent* event) {
    for (const int i : {keypad::kPlusCal, keypad::kMinusCal}) {
        if (btn_key.size() <= static_cast<size_t>(i) || watched != btn_key[static_cast<size_t>(i)])
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Any mouse button.
            if (btn_key[static_cast<size_t>(i)]->isEnabled()) hold_pressed(i);
            break;
        case QEvent::MouseButtonRelease:
            hold_released();
            break;
        default:
            break;
        }
    }
    return InstrumentDialog::eventFilter(watched, event);
}

// ---- The loop ---------------------------------------------------------------------------
//
// Each pass: yield, read line 1, yield, read line 2, then send at most one
// pending command. The yields are returns to the event loop, so clicks are
// taken between the steps (and after every exchange, when the link lets the
// input it held back through).

void frm_key::poll_display() {
    Timer1->stop();
    schedule(Step::ReadFirstLine);
}

void frm_key::schedule(Step step) {
    QTimer::singleShot(0, this, [this, step] { run_step(step); });
}

void frm_key::run_step(Step step) {
    if (closed()) return;
    switch (step) {
    case Step::ReadFirstLine:
        if (quit_) {
            finish();
            return;
        }
        lb_data[0]->setText(keypad::map_display_text(host_.query_with_tries(
            QStringLiteral("L1"), keypad::kDisplayTimeout, keypad::kDisplayTries)));
        schedule(Step::ReadSecondLine);
        return;
    case Step::ReadSecondLine:
        lb_data[1]->setText(keypad::map_display_text(host_.query_with_tries(
            QStringLiteral("L2"), keypad::kDisplayTimeout, keypad::kDisplayTries)));
        if (ring_.empty()) {
            ++passes_;
            schedule(Step::ReadFirstLine);
            return;
        }
        // No key can be clicked while a key command is in flight.
        in_flight_ = ring_.dequeue_command();
        set_keys_enabled(false);
        lb_info->setText(in_flight_);
        schedule(Step::SendKey);
        return;
    case Step::SendKey:
        send(in_flight_);
        lb_info->clear();
        set_keys_enabled(true);
        ++passes_;
        schedule(Step::ReadFirstLine);
        return;
    }
}

void frm_key::set_keys_enabled(bool on) {
    // A hold key the mouse holds down stays usable, so that its release is
    // seen and the shunt signal lasts as long as the press.
    for (int i = 0; i < keypad::kKeyCount; ++i)
        if (i != hold_down_) btn_key[static_cast<size_t>(i)]->setEnabled(on);
    btn_exit->setEnabled(on);
}

void frm_key::send(const QString& command) {
    // The answer is not looked at; a missing one is the link's business.
    host_.query_text(command, keypad::kKeyTimeout);
    last_sent_ = command;
}

void frm_key::finish() {
    // Pending commands are dropped; the shunt signal is not left on.
    if (hold_used_ && last_sent_ != QLatin1String(keypad::kShuntOff))
        send(QString::fromLatin1(keypad::kShuntOff));
    request_close();
}

/*
 * Builds the monitor window and runs its poll loop. The first accepted timer tick enters a loop
 * that lasts as long as the window: each pass polls the instruments, lets events in, shows the
 * results and then runs at most one command. Event handlers mostly do no work themselves but leave
 * a code in pending_code, so records and controls are not rebuilt in the middle of a cycle. The ID
 * string decides the records, and the records decide which controls are visible and where they
 * stand. Text and colours found while polling are queued and reach the screen together in
 * show_cycle.
 */
#include "busmon/frm_demobuszor.h"

#include "busmon/bus_label.h"
#include "busmon/bus_widgets.h"
#include "busmon/busmon_services.h"
#include "busmon/dc0_reply.h"
#include "busmon/sweep_graph.h"
#include "common/data_dir.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/splash.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "link/frm_commzor.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "platform/clock.h"
#include "platform/input_hold.h"
#include "platform/prompter.h"
#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QLineF>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <cmath>

using namespace demobuszor_bas;
namespace tw = platform::twips;

// The drawing area below the menu bar; it draws the graph's scale ticks.
class BusClient : public QWidget {
public:
    using QWidget::QWidget;
    // Refilled by arrange_controls in the client's own coordinates, since the ticks lie just
    // outside the graph widget.
    std::vector<QLineF> ticks; // pixels

protected:
    void paintEvent(QPaintEvent*) override {
        if (ticks.empty()) return;
        QPainter p(this);
        // A pen of width 0 is one pixel wide at any scale.
        p.setPen(QPen(Qt::black, 0));
        for (const QLineF& l : ticks)
            p.drawLine(l);
    }
};

namespace {

// Design sizes in twips (width x height) of each control array's first member.
constexpr int kButtonWidth = 1275, kButtonHeight = 375;
constexpr int kNameWidth = 315, kNameHeight = 255;
constexpr int kDataWidth = 1035, kDataHeight = 315;
constexpr int kUnitWidth = 1035, kUnitHeight = 255;
constexpr int kEffWidth = 1335, kEffHeight = 315;
constexpr int kEffUnitsWidth = 855, kEffUnitsHeight = 375;
constexpr int kTitleWidth = 2715, kTitleHeight = 255, kTitleTop = 60;
constexpr int kHzWidth = 915, kHzHeight = 255;

constexpr int kEffTitle = 6;
// Keeps the sweep's divisor in poll_round above zero.
constexpr double kMinMsPerScreen = 100;
// The loop waits this long for a code when there is no instrument to poll.
constexpr int kIdleWaitMs = 100;

// The position in this table is the button's index, its offset from kButtonBase and its place in
// the command table, so the three must be reordered together. Positions 5, 6, 8 and 9 are also
// used by number further down.
const char* const kButtonCaptions[frm_demobuszor::kButtons] = {
    "&Test",     "E&xit Test", "T&are",   "&Hold",  "&Reset",
    "&Settings", "Sa&ve Data", "&No CAL", "&+ CAL", "&- CAL"};
// What each button sends to every instrument; empty for the two that open
// something.
const char* const kButtonCommands[frm_demobuszor::kButtons] = {"T1", "T0", "KYD", "KYE", "KYF",
                                                               "",   "",   "ASA", "ASB", "ASC"};
const char* const kTitleCaptions[7] = {"CH1", "CH2", "CH3", "LO", "IM", "LI", "EFF(%)"};
// The entries at 2, 4 and 6 become separators but keep their place, so menu indexes match this
// table.
const char* const kFileCaptions[8] = {
    "&Add ID", "&Delete ID", "-", "Points", "-", "Show Effiency Calculation(s)", "-", "E&xit"};

QString truth_text(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

void set_text_if_changed(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// A filled square (lamp or logic I/O box) in a colour.
void paint_square(QFrame* f, Long colour) {
    // The Window colour is visible only because the squares have autoFillBackground set.
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, tw::color_from_bgr(colour));
    f->setPalette(pal);
}

QFrame* make_square(QWidget* parent, const QString& name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setLineWidth(1);
    f->setAutoFillBackground(true);
    paint_square(f, tw::rgb(255, 255, 255));
    f->hide();
    return f;
}

// A new member of a label array that also takes the design member's
// alignment, frame and indent, which the layout kit's copy leaves alone.
template <class L> L* load_label(std::vector<L*>& array, int index) {
    // Has to be read before load_member, which fills the slot. An existing member keeps its look,
    // the background colour set for its record included.
    const bool is_new = index >= static_cast<int>(array.size()) || !array[size_t(index)];
    L* l = layout::load_member(array, index);
    if (l && is_new && index > 0) {
        l->setAlignment(array[0]->alignment());
        l->setFrameStyle(array[0]->frameStyle());
        l->setIndent(array[0]->indent());
        l->setPalette(array[0]->palette());
    }
    return l;
}

QFrame* load_square(std::vector<QFrame*>& array, int index) {
    const bool is_new = index >= static_cast<int>(array.size()) || !array[size_t(index)];
    QFrame* f = layout::load_member(array, index);
    if (f && is_new && index > 0) {
        f->setFrameStyle(array[0]->frameStyle());
        f->setAutoFillBackground(true);
        // A new square starts white, which is also the value its entry in the colour cache gets;
        // the two must agree or the first change to white would be missed.
        paint_square(f, tw::rgb(255, 255, 255));
    }
    return f;
}

// The design member of a label array, hidden until it is placed; a boxed
// label (a value) has a border and a filled background.
template <class L>
L* design_label(QWidget* parent, const char* name, Qt::Alignment align, int width, int height,
                bool boxed) {
    auto* l = new L(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align | Qt::AlignVCenter);
    if (boxed) {
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setIndent(3);
        l->setAutoFillBackground(true);
    }
    bus_widgets::place(l, 0, 0, width, height);
    // Hidden here, because a label means something only once an instrument has been given to its
    // position.
    l->hide();
    return l;
}

} // namespace

frm_demobuszor::frm_demobuszor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_demobuszor"));
    setWindowTitle(QStringLiteral("buszor Demo"));
    // No minimize button: the monitor stays on screen while it runs.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout::set_font(this, QStringLiteral("MS Sans Serif"), 9.75f, 0);
    // The controls come before the sizing: a resize event leads to fit_client and
    // arrange_controls, which use them unchecked.
    make_controls();
    // A size to open with before the window is maximized, centred.
    const double w = std::min(15360.0, tw::screen_width());
    const double h = std::min(11520.0, tw::screen_height());
    resize(tw::to_pixels_x(w), tw::to_pixels_y(h));
    move(tw::to_pixels_x((tw::screen_width() - w) / 2),
         tw::to_pixels_y((tw::screen_height() - h) / 2));
}

frm_demobuszor::~frm_demobuszor() = default;

void frm_demobuszor::make_controls() {
    // Only member 0 of each control array is made here. It serves as the pattern that form_load
    // and ensure_position_controls copy, so its size, font and frame decide those of the whole
    // array.
    menu_bar = new QMenuBar(this);
    menu_bar->setObjectName(QStringLiteral("menu_bar"));
    mn_file_main = menu_bar->addMenu(QStringLiteral("&File"));
    mn_file_main->setObjectName(QStringLiteral("mn_file_main"));
    for (int i = 0; i < 8; ++i) {
        QAction* a = i == 2 || i == 4 || i == 6
                         ? mn_file_main->addSeparator()
                         : mn_file_main->addAction(QString::fromLatin1(kFileCaptions[i]));
        a->setObjectName(QStringLiteral("mn_file_") + QString::number(i));
        if (!a->isSeparator())
            connect(a, &QAction::triggered, this, [this, i] { mn_file_Click(i); });
        // Separators are stored too, so that mn_file[3] and mn_file[5] are the two entries with
        // check marks.
        mn_file.push_back(a);
    }
    mn_file[3]->setCheckable(true);
    mn_file[5]->setCheckable(true);
    mn_main_data = menu_bar->addAction(QStringLiteral("Data"));
    mn_main_data->setObjectName(QStringLiteral("mn_main_data"));
    connect(mn_main_data, &QAction::triggered, this, [this] { mn_main_data_Click(); });
    // The top margin reserves the menu bar's height; fit_client reads it back to place both the
    // bar and the client area.
    setContentsMargins(0, menu_bar->sizeHint().height(), 0, 0);

    auto* area = new BusClient(this);
    area->setObjectName(QStringLiteral("client"));
    client = area;

    auto* button = new QPushButton(client);
    button->setObjectName(QStringLiteral("btn_function_0"));
    bus_widgets::place(button, 60, 60, kButtonWidth, kButtonHeight);
    btn_function.push_back(button);

    lb_name.push_back(design_label<BusLabel>(client, "lb_name_0", Qt::AlignRight, kNameWidth,
                                             kNameHeight, false));
    lb_data.push_back(
        design_label<BusLabel>(client, "lb_data_0", Qt::AlignRight, kDataWidth, kDataHeight, true));
    lb_unit.push_back(
        design_label<QLabel>(client, "lb_unit_0", Qt::AlignLeft, kUnitWidth, kUnitHeight, false));
    lb_eff.push_back(
        design_label<BusLabel>(client, "lb_eff_0", Qt::AlignRight, kEffWidth, kEffHeight, true));
    lb_eff_units.push_back(design_label<QLabel>(client, "lb_eff_units_0", Qt::AlignLeft,
                                                kEffUnitsWidth, kEffUnitsHeight, false));
    BusLabel* name = lb_name[0];
    BusLabel* data = lb_data[0];
    BusLabel* eff = lb_eff[0];

    // A third of the name's height, 85 twips, so that three lamps stacked fill one row.
    const double lamp = kNameHeight / 3.0;
    QFrame* status = make_square(client, QStringLiteral("sh_status_0"));
    bus_widgets::place(status, 0, 0, lamp, lamp);
    sh_status.push_back(status);

    QFrame* io = make_square(client, QStringLiteral("pic_io_0"));
    bus_widgets::place(io, 0, 0, 0.75 * kUnitHeight, 0.75 * kUnitHeight);
    pic_io.push_back(io);

    auto* title = new QLabel(client);
    title->setObjectName(QStringLiteral("lb_title_0"));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    bus_widgets::place(title, 0, kTitleTop, kTitleWidth, kTitleHeight);
    lb_title.push_back(title);

    auto* div = new QFrame(client);
    div->setObjectName(QStringLiteral("ln_div_0"));
    div->setFrameStyle(QFrame::HLine | QFrame::Plain);
    div->setFixedHeight(1);
    ln_div.push_back(div);

    pic = new SweepGraph(client);
    pic->setObjectName(QStringLiteral("pic"));
    pic->set_back_colour(0);

    lb_hz = new QLabel(client);
    lb_hz->setObjectName(QStringLiteral("lb_hz"));
    lb_hz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bus_widgets::place(lb_hz, 60, 0, kHzWidth, kHzHeight);

    tmr_data = new QTimer(this);
    tmr_data->setObjectName(QStringLiteral("tmr_data"));
    connect(tmr_data, &QTimer::timeout, this, &frm_demobuszor::tmr_data_Timer);

    // The signals of member 0 are connected here and those of the copies where they are loaded;
    // that is why the later code skips index 0.
    connect(button, &QPushButton::clicked, this, [this] { btn_function_Click(0); });
    connect(data, &BusLabel::clicked, this, &frm_demobuszor::lb_data_Click);
    connect(eff, &BusLabel::clicked, this, &frm_demobuszor::lb_eff_Click);
    name->set_draggable(true);
    connect(name, &BusLabel::dropped, this,
            [this](int source, int target) { lb_name_DragDrop(target, source); });
    set_services(nullptr);
}

void frm_demobuszor::set_services(BusmonServices* services) {
    // Only the menu entries change at once. The Settings and Save Data buttons follow when
    // form_load or the end of a command asks button_available, so the services should be set
    // before form_load.
    services_ = services;
    // The entries that open what is not installed stay disabled.
    mn_file[0]->setEnabled(services != nullptr);
    mn_file[1]->setEnabled(services != nullptr);
}

bool frm_demobuszor::button_available(int index) const {
    // Settings and Save Data are carried out by the services; the other buttons send a command
    // over the link.
    if (index == 5 || index == 6) return services_ != nullptr;
    return true;
}

// ---- Start-up -------------------------------------------------------------------------------

void frm_demobuszor::form_load() {
    // Start-up order matters here: the buttons and titles are loaded first, the link is opened
    // before the ID letters are tried, and polling is enabled only when the records exist.
    splash::show_splash(QStringLiteral("Demobus"), QString(), QStringLiteral("vrk-mzorplus"),
                        QStringLiteral("logo-vrk"), 0);
    data_dir::dtdr_init(QStringLiteral("Demobus"));

    tmr_data->stop();
    lv_graphing_data_flag = false;
    show_eff = true;
    mn_file[5]->setChecked(true);

    // A stored sweep time that is not a number counts as the default.
    const QString sps = tolz::get_setting(names::kMZorPlus, kSettingsSection, kSecondsPerScreenKey,
                                          QStringLiteral("10"));
    const double seconds = tolz::to_double_dot(sps).value_or(10);
    // A stored "10" gives 10000 ms for one sweep across the graph; infinity and NaN fall back to
    // the same time.
    ms_per_screen = static_cast<Single>(std::isfinite(seconds) ? seconds * 1000 : 10000);
    // The negated test also catches a NaN. A stored 0.05 gives 50 ms and is raised to 100.
    if (!(ms_per_screen >= kMinMsPerScreen)) ms_per_screen = kMinMsPerScreen;

    const double g = layout::layout_gap();
    // Starts at 1 because button 0 was connected when it was made.
    for (int i = 1; i < kButtons; ++i) {
        QPushButton* b = layout::load_member(btn_function, i);
        connect(b, &QPushButton::clicked, this, [this, i] { btn_function_Click(i); });
    }
    for (int i = 0; i < kButtons; ++i) {
        QPushButton* b = btn_function[size_t(i)];
        layout::set_top(b, g + i * (g + layout::height(btn_function[0])));
        layout::set_left(b, g);
        b->setVisible(true);
    }
    points_mode = false;
    mn_file[3]->setChecked(points_mode);
    for (int i = 0; i < kButtons; ++i) {
        btn_function[size_t(i)]->setText(QString::fromLatin1(kButtonCaptions[i]));
        btn_function[size_t(i)]->setEnabled(button_available(i));
    }

    // Must come before the ID letters are tried below, since each of them is sent a "VR" query.
    modelzorp::connect_instrument();

    for (int t = 0; t < 7; ++t) {
        QLabel* title = load_label(lb_title, t);
        QFrame* div = layout::load_member(ln_div, t);
        if (t > 0) layout::set_top(title, kTitleTop);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setText(QString::fromLatin1(kTitleCaptions[t]));
        title->setVisible(true);
        div->setFrameStyle(QFrame::HLine | QFrame::Plain);
        div->setFixedHeight(1);
        div->setVisible(true);
    }

    // Without a stored ID string the link's own ID is tried.
    QString ids =
        tolz::get_setting(names::kMZorPlus, kSettingsSection, kIdStringKey, szor::comm_id());
    // Only the instruments that answer stay, in their order. A stored
    // character that is no ID letter would go out as the link's "A" and show
    // that instrument's values under its own name, so it is dropped unasked.
    QString answering;
    for (const QChar c : ids) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (letter && !send_to_id(QStringLiteral("VR"), QString(c)).isEmpty()) answering += c;
    }
    id_string_ = answering;
    // With no answer at all the user may choose an ID. Without services the string stays empty,
    // and the loop then idles without polling.
    if (id_string_.isEmpty() && services_) {
        delete_id_ = false;
        id_string_ = services_->choose_id(*this, false);
    }
    rebuild_records();
    able_timer(true);
}

// ---- Records and their controls ------------------------------------------------------------

int frm_demobuszor::eff_count() const {
    // Counts for the ID string as it is now; poll_efficiencies asks records_ instead, which holds
    // the count of the last rebuild. The two may differ until rebuild_records has run.
    return demobuszor_bas::eff_count(static_cast<int>(id_string_.size()), show_eff);
}

void frm_demobuszor::ensure_position_controls(int i, int m) {
    // Loads the controls of position i, or reuses them when an earlier rebuild made them. m is the
    // number of efficiency records: a position past it keeps its efficiency labels, but hidden.
    BusLabel* name = load_label(lb_name, i);
    // Rebuilds come back to the same label, and a second connection would handle one drop twice.
    // The property remembers that the label is connected.
    if (i > 0 && !name->property("vrk_connected").toBool()) {
        name->setProperty("vrk_connected", true);
        name->set_draggable(true);
        connect(name, &BusLabel::dropped, this,
                [this](int source, int target) { lb_name_DragDrop(target, source); });
    }
    name->index = i;
    name->setText(id_string_.mid(i, 1));
    name->setVisible(true);

    BusLabel* eff = load_label(lb_eff, i);
    QLabel* eff_units = load_label(lb_eff_units, i);
    if (i > 0 && !eff->property("vrk_connected").toBool()) {
        eff->setProperty("vrk_connected", true);
        connect(eff, &BusLabel::clicked, this, &frm_demobuszor::lb_eff_Click);
    }
    eff->index = i;
    eff->clear();
    eff_units->clear();
    eff->setVisible(i < m);
    eff_units->setVisible(i < m);
    layout::set_height(eff_units, layout::height(eff));

    // Box b of instrument i is member 16 i + b, the order in which poll_instrument addresses them.
    for (int b = 0; b < 16; ++b)
        load_square(pic_io, 16 * i + b)->setVisible(true);
    // The cache only grows. Existing entries keep the colour their box last got, and new ones are
    // white like the new boxes.
    io_colours_.resize(std::max(io_colours_.size(), size_t(16 * (i + 1))), tw::rgb(255, 255, 255));

    for (int c = 0; c < 3; ++c) {
        // Instrument 1, channel 2 is record 5, and its lamps are members 15 to 17.
        const int j = 3 * i + c;
        BusLabel* data = load_label(lb_data, j);
        if (j > 0 && !data->property("vrk_connected").toBool()) {
            data->setProperty("vrk_connected", true);
            connect(data, &BusLabel::clicked, this, &frm_demobuszor::lb_data_Click);
        }
        data->index = j;
        load_label(lb_unit, j);
        for (int l = 0; l < 3; ++l)
            load_square(sh_status, 3 * j + l);
        lamp_colours_.resize(std::max(lamp_colours_.size(), size_t(3 * (j + 1))),
                             tw::rgb(255, 255, 255));
    }
}

void frm_demobuszor::hide_unused_controls(int n) {
    // Surplus controls are hidden, not deleted, so an ID added later can use them again and queued
    // pointers to them stay valid. With two instruments the names are hidden from 2, the values
    // from 6 and the lamps from 18.
    auto hide_from = [](auto& array, size_t first) {
        for (size_t i = first; i < array.size(); ++i)
            if (array[i]) array[i]->hide();
    };
    hide_from(lb_name, size_t(n));
    hide_from(lb_eff, size_t(n));
    hide_from(lb_eff_units, size_t(n));
    hide_from(pic_io, size_t(16 * n));
    hide_from(lb_data, size_t(3 * n));
    hide_from(lb_unit, size_t(3 * n));
    hide_from(sh_status, size_t(9 * n));
}

void frm_demobuszor::set_label_back(QLabel* label, const ChannelRecord& record) {
    // Decides by the index, not the colour: index 0 also has a colour, black, which would make an
    // ungraphed value unreadable.
    if (record.colour_index != 0)
        bus_widgets::paint_back(label, record.colour);
    else
        bus_widgets::paint_button_face(label);
}

void frm_demobuszor::rebuild_records() {
    // Set for the whole rebuild, because its exchanges and message boxes can let a resize in while
    // records and controls do not match. arrange_controls then only notes the request.
    rebuilding_ = true;
    const int n = static_cast<int>(id_string_.size());
    const int m = eff_count();
    // The controls come first, as the lines below index the arrays up to the new counts.
    for (int i = 0; i < n; ++i)
        ensure_position_controls(i, m);
    const auto result =
        records_.rebuild(id_string_, show_eff, [this](const QString& command, const QString& id) {
            return send_to_id(command, id);
        });
    for (const QString& stored : result.unparsable) {
        platform::MessageRequest req;
        req.text = QStringLiteral("Cant parse:") + stored;
        req.title = kMessageTitle;
        platform::prompter().message_box(req);
    }
    for (int j = 0; j < 3 * n; ++j) {
        const ChannelRecord& r = records_.records[size_t(j)];
        const bool present = !r.is_empty_slot();
        // An empty slot keeps its record and its place, so that record numbers stay 3 per
        // instrument; only its controls disappear.
        lb_data[size_t(j)]->setVisible(present);
        lb_unit[size_t(j)]->setVisible(present);
        for (int l = 0; l < 3; ++l)
            sh_status[size_t(3 * j + l)]->setVisible(present);
        lb_unit[size_t(j)]->setText(result.unit_labels[size_t(j)]);
        set_label_back(lb_data[size_t(j)], r);
    }
    hide_unused_controls(n);
    for (int k = 0; k < m; ++k) {
        // Efficiency records follow the channels: with three instruments the first one is record
        // 9.
        const ChannelRecord& r = records_.records[size_t(3 * n + k)];
        lb_eff_units[size_t(k)]->setText(r.name);
        set_label_back(lb_eff[size_t(k)], r);
    }
    // Before form_load has run there is only one title, so the efficiency title may not exist yet.
    if (lb_title.size() > kEffTitle) {
        lb_title[kEffTitle]->setVisible(m > 0);
        ln_div[kEffTitle]->setVisible(m > 0);
    }
    // Must be cleared before the layout, which would otherwise put itself off again.
    rebuilding_ = false;
    arrange_controls();
    // Three instruments give 60 ms. The interval only sets how soon a tick can start the loop; it
    // does not pace the cycles.
    tmr_data->setInterval(20 * n);
    // Told last, when the records, labels and layout agree with each other.
    if (services_) services_->records_rebuilt(*this);
}

// ---- Layout ------------------------------------------------------------------------------------

void frm_demobuszor::fit_client() {
    menu_bar->setGeometry(0, 0, width(), contentsMargins().top());
    client->setGeometry(contentsRect());
}

void frm_demobuszor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fit_client();
    arrange_controls();
}

void frm_demobuszor::arrange_controls() {
    // Never under a running cycle or rebuild: the layout restarts the sweep.
    if (lv_graphing_data_flag || rebuilding_) {
        // loop_pass makes up for a layout put off during a cycle, and rebuild_records calls for
        // one itself at its end.
        relayout_pending_ = true;
        return;
    }
    relayout_pending_ = false;
    fit_client();
    const double g = layout::layout_gap();
    const int n = static_cast<int>(id_string_.size());
    QPushButton* b0 = btn_function[0];
    QPushButton* last = btn_function.back();
    const double buttons_bottom = layout::top(last) + layout::height(last);
    // Makes the window tall enough for the whole button column. A maximized or full-screen window
    // keeps its size.
    if (layout::height(client) < buttons_bottom && !isMaximized() && !isFullScreen()) {
        const int inner = tw::to_pixels_y(buttons_bottom + g);
        resize(width(), contentsMargins().top() + inner);
        fit_client();
        // A shown window lays out again on the resize that follows.
        if (isVisible()) return;
    }

    const double H = layout::height(lb_name[0]);
    const double data_w = layout::width(lb_data[0]);
    const double unit_w = layout::width(lb_unit[0]);
    const double lamp = H / 3;
    // One channel column: value, gap, lamp, gap, unit, gap. The lamps count once in the width
    // because they are stacked.
    const double pitch = 3 * g + data_w + unit_w + layout::width(sh_status[0]);
    const double name_left = layout::left(b0) + layout::width(b0) + g;
    const double first_column = name_left + layout::width(lb_name[0]) + g;
    const double box = 0.75 * layout::height(lb_unit[0]);
    const double title_bottom = layout::top(lb_title[0]) + layout::height(lb_title[0]);
    // The logic I/O block starts a gap right of the last unit label of a row.
    const double block = first_column + 2 * pitch + data_w + g + lamp + g + unit_w + g;
    // The integer division puts a gap after box 5 and after box 11, splitting the row into 6, 6
    // and 4 boxes. Box 7 starts at block + 7 boxes + 1 gap.
    auto box_left = [&](int b) { return block + b * box + (b / 6) * g; };
    // The boxes and their two inner gaps end at block + 16 boxes + 2 gaps; the third gap separates
    // them from the efficiency value.
    const double eff_left = block + 16 * box + 3 * g;

    pic->clear();
    for (int k = 0; k < n; ++k) {
        const double top = title_bottom + g + k * (H + g);
        BusLabel* name = lb_name[size_t(k)];
        layout::set_left(name, name_left);
        layout::set_top(name, top);
        name->setText(id_string_.mid(k, 1));
        name->setVisible(true);
        for (int c = 0; c < 3; ++c) {
            const int i = 3 * k + c;
            const double data_left = first_column + c * pitch;
            layout::set_left(lb_data[size_t(i)], data_left);
            layout::set_top(lb_data[size_t(i)], top);
            const double lamp_left = data_left + data_w + g;
            for (int j = 0; j < 3; ++j)
                bus_widgets::place(sh_status[size_t(3 * i + j)], lamp_left, top + j * lamp, lamp,
                                   lamp);
            layout::set_left(lb_unit[size_t(i)], lamp_left + lamp + g);
            layout::set_top(lb_unit[size_t(i)], top);
        }
        for (int b = 0; b < 16; ++b)
            bus_widgets::place(pic_io[size_t(16 * k + b)], box_left(b), top + (H - box) / 2, box,
                               box);
        layout::set_left(lb_eff[size_t(k)], eff_left);
        layout::set_top(lb_eff[size_t(k)], top);
        layout::set_left(lb_eff_units[size_t(k)], eff_left + layout::width(lb_eff[size_t(k)]) + g);
        layout::set_top(lb_eff_units[size_t(k)], top);
    }

    auto place_title = [&](size_t t, double left, double width) {
        QLabel* title = lb_title[t];
        layout::set_left(title, left);
        layout::set_width(title, width);
        QFrame* div = ln_div[t];
        // The line lies directly under its title, in the title's pixels, so it follows the
        // rounding of the placed label.
        div->setGeometry(title->x(), title->y() + title->height(), title->width(), 1);
    };
    // The titles are complete only after form_load; an earlier resize skips them.
    if (lb_title.size() == 7) {
        for (int c = 0; c < 3; ++c)
            place_title(size_t(c), first_column + c * pitch, pitch - g);
        place_title(3, box_left(0), 6 * box);
        place_title(4, box_left(6), 6 * box);
        place_title(5, box_left(12), 4 * box);
        // Four boxes and a gap past box 12 is exactly eff_left, so the title stands over its
        // values.
        place_title(6, box_left(12) + 4 * box + g, layout::width(lb_eff[0]));
    }

    const double graph_top = title_bottom + g + n * (H + g);
    // The lower bound keeps the size positive when the rows leave no room for the graph.
    const double graph_height = std::max(15.0, layout::height(client) - graph_top - g);
    const double graph_width = std::max(15.0, layout::width(client) - layout::width(b0) - 3 * g);
    bus_widgets::place(pic, name_left, graph_top, graph_width, graph_height);
    pic->clear();

    // Scale ticks on the window, a gap long, at every tenth of the graph's height.
    auto* area = static_cast<BusClient*>(client);
    area->ticks.clear();
    const QRect gr = pic->geometry();
    const int tick = tw::to_pixels_x(g);
    for (int t = 0; t <= 10; ++t) {
        const double y = gr.top() + gr.height() * t / 10.0;
        // The right edge of a QRect is its last pixel inside, hence the + 1 for the tick on the
        // right; on the left a tick ends at the graph's edge.
        area->ticks.emplace_back(gr.left() - tick, y, gr.left(), y);
        area->ticks.emplace_back(gr.right() + 1, y, gr.right() + 1 + tick, y);
    }
    area->update();

    // As wide as the buttons above it, so that a rate of four digits fits.
    layout::set_left(lb_hz, g);
    layout::set_top(lb_hz, buttons_bottom + g);
    layout::set_width(lb_hz, std::max<double>(kHzWidth, layout::width(b0)));
    // Comes after the graph has its new size, as the sweep takes its pixel width from it.
    restart_sweep();
}

void frm_demobuszor::restart_sweep() {
    // Sweep positions are fractions of the graph's width, 0 at the left and 1 at the right. The
    // time of the previous cycle is left alone.
    screen_start_ms_ = tolz::ms_clock();
    prev_x_ = 0;
    sweep_x_ = 0;
    cursor_lead_ = pic->pixel_width();
}

// ---- Exchanges ---------------------------------------------------------------------------------

QString frm_demobuszor::send_to_id(const QString& command, const QString& id) {
    // Every exchange of the window goes through here and shares one timeout and number of tries.
    // form_load takes an empty result as no instrument answering.
    return modelzorp::query_repeat(command, kQueryTimeoutS, kQueryTries, id);
}

void frm_demobuszor::send_to_all(const QString& command) {
    // A copy, so that the walk does not depend on the member while an exchange is waiting.
    const QString ids = id_string_;
    for (const QChar c : ids)
        send_to_id(command, QString(c));
}

// ---- The poll cycle
// ------------------------------------------------------------------------------

void frm_demobuszor::plot(const ChannelRecord& record, double value) {
    // Each value is scaled by its own record's limits, so channels with different ranges share one
    // graph.
    const double y1 = graph_y(record, value);
    if (points_mode) {
        pic->draw_dot(sweep_x_, y1, record.colour);
    } else {
        // Reads previous_value as the start of the line, so the caller must plot before it stores
        // the new value.
        pic->draw_line(prev_x_, graph_y(record, record.previous_value), sweep_x_, y1,
                       record.colour);
    }
}

void frm_demobuszor::set_io_box(int index, Long colour) {
    // The cache holds the colour last asked for; equal colours queue nothing, which keeps
    // repainting out of most refreshes. The square itself changes in show_cycle.
    if (io_colours_[size_t(index)] == colour) return;
    io_colours_[size_t(index)] = colour;
    shown_fills_.emplace_back(pic_io[size_t(index)], colour);
}

void frm_demobuszor::set_lamp(int index, Long colour) {
    if (lamp_colours_[size_t(index)] == colour) return;
    lamp_colours_[size_t(index)] = colour;
    shown_fills_.emplace_back(sh_status[size_t(index)], colour);
}

void frm_demobuszor::poll_instrument(int k, bool refresh, QString& row, bool& cal_blocked) {
    // Takes the letter from the records, so that the reply is stored under the instrument those
    // records were built for.
    const QString letter = records_.id_string().mid(k, 1);
    const QString reply = send_to_id(QStringLiteral("DC0"), letter);
    if (const auto entries = decode_dc0(reply)) {
        for (int c = 0; c < 3; ++c) {
            const int r = 3 * k + c;
            ChannelRecord& rec = records_.records[size_t(r)];
            const Dc0Entry& entry = (*entries)[size_t(c)];
            if (const auto v = entry.value) {
                // The label is written on refresh cycles only, while the graph, the record and the
                // row take every reading.
                if (refresh) show_text(lb_data[size_t(r)], display_text(rec, *v));
                if (rec.plotted()) plot(rec, *v);
                rec.previous_value = static_cast<Single>(*v);
                // Marks the value as fresh for poll_efficiencies. An entry that is no number
                // leaves the mark off, and previous_value then remains an older reading.
                read_this_cycle_[size_t(r)] = true;
            } else if (refresh) {
                show_text(lb_data[size_t(r)], entry.text);
            }
            // The text goes into the row as received, number or not, so each instrument always
            // adds three fields.
            row += u',' + entry.text;
        }
    } else {
        platform::MessageRequest req;
        req.text = QStringLiteral("ERROR:Got \"") + reply + QStringLiteral("\" from a Zor") +
                   names::kCrLf + QStringLiteral("btn_function(0).Enabled=") +
                   truth_text(btn_function[0]->isEnabled()) + names::kCrLf +
                   QStringLiteral("lv_graphing_data_flag=") + truth_text(lv_graphing_data_flag);
        req.title = kMessageTitle;
        platform::prompter().message_box(req);
        // Empty fields keep the row's columns under their header.
        row += QStringLiteral(",,,");
    }
    // The two queries below are sent on refresh cycles only; other cycles spend one exchange on
    // each instrument.
    if (!refresh) return;

    // An unreadable word leaves what the boxes and lamps show.
    if (const auto word = hex_word(send_to_id(QStringLiteral("IO"), letter))) {
        for (int b = 0; b < 16; ++b)
            set_io_box(16 * k + b, io_box_colour((*word >> b) & 1u));
    }
    const QStringList status =
        tolz::split_list(send_to_id(QStringLiteral("ST0"), letter), QStringLiteral(","), 5);
    // The bound of five in the split lets a reply with too many fields be noticed instead of being
    // cut to three.
    if (status.size() != 3) return;
    for (int c = 0; c < 3; ++c) {
        const auto flags = hex_word(status[c]);
        if (!flags) continue;
        // Collected over all instruments: one blocking status on any channel disables both CAL
        // buttons.
        if (*flags & kCalBlockingBits) cal_blocked = true;
        for (int j = 0; j < 3; ++j)
            set_lamp(9 * k + 3 * c + j, lamp_colour(*flags, j));
    }
}

void frm_demobuszor::poll_efficiencies(bool refresh, QString& row) {
    // Runs after the last instrument, because a ratio may need the channel-3 values of two
    // neighbours or of the first and last.
    const int n = records_.instrument_count();
    const int m = records_.eff_count();
    for (int e = 0; e < m; ++e) {
        ChannelRecord& rec = records_.records[size_t(3 * n + e)];
        const auto [num, den] = eff_operands(e, m);
        // A ratio only of this cycle's values: after a bad reply or an entry
        // that is no number, the previous value is an older reading.
        const auto this_cycle = [&](int r) {
            return read_this_cycle_[size_t(r)] ? records_.records[size_t(r)].previous_value
                                               : kNoValue;
        };
        const auto value = efficiency_value(rec.multiplier, this_cycle(num), this_cycle(den));
        // No value on either side: an empty field, never a ratio of the marker.
        const QString text = value ? dot_pattern(*value, QStringLiteral("0.00")) : QString();
        if (refresh) show_text(lb_eff[size_t(e)], text);
        row += u',' + text;
        // The value drawn and kept is read back from the rounded text, so label, graph and file
        // agree: 62.496 counts as 62.5.
        const auto shown = tolz::to_double_dot(text);
        if (shown && rec.plotted()) plot(rec, *shown);
        // Without a ratio the marker is stored, so the next line does not start from an old ratio;
        // drawing resumes one cycle after values return.
        rec.previous_value = shown ? static_cast<Single>(*shown) : kNoValue;
    }
}

void frm_demobuszor::poll_round() {
    const double now = tolz::ms_clock();
    if (const auto hz = clock_.count_cycle(now)) lb_hz->setText(rate_text(*hz));
    const bool refresh = clock_.refresh_due(now);

    // Zero means no cycle has run yet, so the first one counts itself as its predecessor.
    if (prev_ms_ == 0) {
        prev_x_ = 0;
        prev_ms_ = now;
    }
    // With 10000 ms per screen, 2500 ms after the start lies at 0.25.
    sweep_x_ = (now - screen_start_ms_) / ms_per_screen;
    if (sweep_x_ > 1) {
        pic->fill_band(prev_x_ + cursor_lead_, 1);
        // The new screen starts at the previous cycle, so the first line runs from the left edge
        // without a gap. With the last cycle at 9990 ms and now at 10020, the position becomes
        // 0.003.
        screen_start_ms_ = prev_ms_;
        prev_x_ = 0;
        sweep_x_ = (now - screen_start_ms_) / ms_per_screen;
        pic->fill_band(0, 0);
    }
    // Several cycles can fall into one pixel column. The band is filled only when a new column is
    // reached, so the lines just drawn there are not painted over.
    if (pic->column_of(sweep_x_) >= pic->column_of(prev_x_ + cursor_lead_)) {
        pic->fill_band(prev_x_ + cursor_lead_, sweep_x_);
        pic->draw_cursor(sweep_x_ + cursor_lead_);
    }

    // Asked before any polling, since a file that follows a rebuild is opened in this call.
    const std::optional<double> row_start = services_ ? services_->row_start_ms() : std::nullopt;
    QString row;
    if (row_start)
        row = dot_pattern((tolz::ms_clock() - *row_start) / 1000, QStringLiteral("#.000"));

    bool cal_blocked = false;
    const int n = records_.instrument_count();
    // Cleared for each cycle; only values read below count towards this cycle's ratios.
    read_this_cycle_.assign(size_t(3 * n), false);
    for (int k = 0; k < n; ++k)
        poll_instrument(k, refresh, row, cal_blocked);
    // Channels first, then ratios: the fields must follow the order of the column names in the
    // file's header.
    if (show_eff) poll_efficiencies(refresh, row);
    // A row start exists only when services_ does, so no further test is needed.
    if (row_start) services_->write_row(row);
    // cal_blocked is filled in only by a refresh; on another cycle it is still false and would
    // enable the buttons without a status.
    if (refresh) {
        btn_function[8]->setEnabled(!cal_blocked);
        btn_function[9]->setEnabled(!cal_blocked);
    }
    // Moved on last, because the plots above draw from the old position.
    prev_x_ = sweep_x_;
    prev_ms_ = now;
}

void frm_demobuszor::show_text(QLabel* label, const QString& text) {
    // Queued, not shown: the label changes in show_cycle, after the polling of the cycle is done.
    shown_texts_.emplace_back(label, text);
}

void frm_demobuszor::show_cycle() {
    // Empties the queues in the order they were filled, so the last entry for a control wins. A
    // pass without polling finds them empty, which does no harm.
    pic->flush();
    for (const auto& [label, text] : shown_texts_)
        set_text_if_changed(label, text);
    for (const auto& [square, colour] : shown_fills_)
        paint_square(square, colour);
    shown_texts_.clear();
    shown_fills_.clear();
}

// ---- The poll loop
// ---------------------------------------------------------------------------------

void frm_demobuszor::able_timer(bool flag) {
    // The loop goes by this flag. The timer matters only until its first accepted tick has started
    // the loop.
    polling_enabled = flag;
    if (flag)
        tmr_data->start();
    else
        tmr_data->stop();
}

void frm_demobuszor::post_code(Long code) {
    // There is room for one code: a newer one replaces one not yet run, but nothing replaces an
    // exit.
    if (pending_code == kExitCode) return;
    pending_code = code;
    // Ends an idle wait at once, so a click does not have to sit out the remaining time.
    if (code_wait_) code_wait_->quit();
}

void frm_demobuszor::wait_for_code(int ms) {
    // A code posted before the wait began has no loop to quit, so it is looked for first.
    if (pending_code != kNoCode) return;
    QEventLoop loop;
    code_wait_ = &loop;
    platform::clock::run_loop_for(loop, ms);
    // The pointer refers to a local object and must be cleared before that object goes.
    code_wait_ = nullptr;
}

void frm_demobuszor::tmr_data_Timer() {
    // A tick inside a wait that holds the user's input back (a click's
    // exchange) must not start the loop there: it runs for the window's life,
    // and would hold that input for as long. A later tick starts it.
    if (platform::input_hold::holding()) return;
    tmr_data->stop();
    // The loop runs once for the life of the window; a later tick finds it running.
    if (loop_running_ || loop_finished_) return;
    loop_running_ = true;
    // This handler does not return until the exit code arrives; clicks, paints and later ticks are
    // handled inside loop_pass.
    while (loop_pass()) {
    }
    loop_running_ = false;
    loop_finished_ = true;
    // The port is closed only after the loop has ended, when no cycle can still use it.
    modelzorp::close_instrument_port();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frm_commzor*>(w)) w->hide();
    // closeEvent accepts a close only with this code in place.
    pending_code = kExitCode;
    close();
    emit program_ended(0);
}

bool frm_demobuszor::loop_pass() {
    if (polling_enabled) {
        // Makes a resize that arrives during the round wait; the layout would move the sweep and
        // clear the graph under it.
        lv_graphing_data_flag = true;
        poll_round();
        lv_graphing_data_flag = false;
        if (relayout_pending_) arrange_controls();
    }
    // Without an instrument (or with polling stopped) nothing waits on the
    // line: sleep until a code comes.
    if (!polling_enabled || records_.instrument_count() == 0)
        wait_for_code(kIdleWaitMs);
    else
        platform::clock::process_pending_events();
    // The cycle goes on screen after the yield: the window paints it while
    // the next cycle's first reply is on the line, not in a pause of the line.
    show_cycle();
    // Kept in a local, since a new code can arrive while this one runs.
    const Long code = pending_code;
    if (code == kNoCode) return true;
    if (code == kExitCode) {
        polling_enabled = false;
        return false;
    }
    // The buttons stay disabled while the command runs, so it cannot be given again by a click;
    // menu and labels can still post a code.
    for (QPushButton* b : btn_function)
        b->setEnabled(false);
    able_timer(false);
    run_command(code);
    enable_buttons_after_command();
    if (code >= kButtonBase && code < kButtonBase + kButtons) {
        QPushButton* b = btn_function[size_t(code - kButtonBase)];
        // Disabling a button takes its focus away, so it is given back here. The CAL buttons are
        // still disabled at this point and do not get it.
        if (b->isEnabled()) b->setFocus();
    }
    // An exit posted while the command ran stays for the next pass.
    if (pending_code == code) pending_code = kNoCode;
    // Polling goes on in the next pass. The restarted timer's next tick only stops the timer
    // again, as the loop is running.
    able_timer(true);
    return true;
}

void frm_demobuszor::enable_buttons_after_command() {
    // The CAL buttons wait for the next refresh cycle's status.
    for (int i = 0; i < 8; ++i)
        btn_function[size_t(i)]->setEnabled(button_available(i));
}

void frm_demobuszor::run_command(Long code) {
    if (code >= kButtonBase && code < kButtonBase + kButtons) {
        const int i = static_cast<int>(code - kButtonBase);
        if (code == kSettingsCode) {
            if (!services_) return;
            services_->edit_all_limits(*this);
            const int n = records_.instrument_count();
            for (size_t r = 0; r < records_.records.size(); ++r) {
                const int ri = static_cast<int>(r);
                // Records from 3 n on belong to the efficiency labels: with three instruments
                // record 10 is lb_eff[1].
                set_label_back(ri < 3 * n ? static_cast<QLabel*>(lb_data[r])
                                          : static_cast<QLabel*>(lb_eff[size_t(ri - 3 * n)]),
                               records_.records[r]);
            }
            rebuild_records();
        } else if (code == kSaveDataCode) {
            if (services_) services_->save_button(*this);
        } else {
            send_to_all(QString::fromLatin1(kButtonCommands[i]));
        }
        return;
    }
    switch (code) {
    case kAddIdCode:
    case kDeleteIdCode: {
        if (!services_) return;
        // Set before the call, and the dialog is told the same by its argument.
        delete_id_ = code == kDeleteIdCode;
        const QString id = services_->choose_id(*this, delete_id_);
        if (!id.isEmpty()) {
            if (delete_id_) {
                // Removes the first match only. An empty choice changes nothing, though the
                // records are still rebuilt below.
                const qsizetype at = id_string_.indexOf(id);
                if (at >= 0) id_string_.remove(at, id.size());
            } else {
                id_string_ += id;
            }
        }
        rebuild_records();
        return;
    }
    case kPointsCode:
        // Needs no rebuild: the next plotted value simply comes out as a dot or a line.
        points_mode = !points_mode;
        mn_file[3]->setChecked(points_mode);
        return;
    case kShowEffCode:
        show_eff = !show_eff;
        mn_file[5]->setChecked(show_eff);
        // The ratios are records of their own, so showing or hiding them changes the table and its
        // columns.
        rebuild_records();
        return;
    default:
        break;
    }
    if (code >= kEditRecordBase && code < kEditRecordBase + 1000) {
        edit_record(static_cast<int>(code - kEditRecordBase));
    } else if (code >= kDropBase && code < kDropBase + 1000 * 1000) {
        // A drop carries two positions in one number. Source 2 and target 0 arrive as 2000 and
        // turn "ABC" into "CAB".
        const int source = static_cast<int>((code - kDropBase) / 1000);
        const int target = static_cast<int>((code - kDropBase) % 1000);
        // move_char leaves the string alone when a position no longer exists, as can happen if it
        // got shorter after the drop.
        id_string_ = move_char(id_string_, source + 1, target + 1);
        rebuild_records();
    }
}

void frm_demobuszor::edit_record(int index) {
    // The index comes from an earlier click, so it is checked against the records as they are now.
    if (!services_ || index < 0 || index >= static_cast<int>(records_.records.size())) return;
    // Must be set before the call, which gets no index and only the window to read it from.
    selected_record = static_cast<Integer>(index);
    services_->edit_one_limit(*this);
    ChannelRecord& rec = records_.records[size_t(index)];
    // The edit may change the colour index, and the colour has to follow it before the label is
    // painted.
    rec.colour = palette_colour(rec.colour_index);
    const int n = records_.instrument_count();
    set_label_back(index < 3 * n ? static_cast<QLabel*>(lb_data[size_t(index)])
                                 : static_cast<QLabel*>(lb_eff[size_t(index - 3 * n)]),
                   rec);
    rebuild_records();
}

// ---- Event handlers
// ----------------------------------------------------------------------------------

void frm_demobuszor::btn_function_Click(int index) {
    post_code(kButtonBase + index);
}

void frm_demobuszor::mn_file_Click(int index) {
    if (index == 7) {
        post_code(kExitCode);
    } else if (index == 0 || index == 1 || index == 3 || index == 5) {
        // The check marks follow the state when the loop has run the code.
        if (mn_file[size_t(index)]->isCheckable())
            mn_file[size_t(index)]->setChecked(index == 3 ? points_mode : show_eff);
        // The codes for delete, points and efficiency must lie 1, 3 and 5 past kAddIdCode for this
        // sum to reach them.
        post_code(kAddIdCode + index);
    }
}

void frm_demobuszor::mn_main_data_Click() {
    // Opens at once, without a code, unlike the other menu entries.
    data_dir::dtdr_options_dialog(true, false, false, false, true);
}

void frm_demobuszor::lb_data_Click(int index) {
    // The limit of 1000 is the width of the code range that run_command reads as record numbers.
    if (services_ && index >= 0 && index < 1000) post_code(kEditRecordBase + index);
}

void frm_demobuszor::lb_eff_Click(int index) {
    // Turns the label's index into a record number: with three instruments label 1 is record 10.
    const int record = 3 * static_cast<int>(id_string_.size()) + index;
    if (services_ && index >= 0 && record < 1000) post_code(kEditRecordBase + record);
}

void frm_demobuszor::lb_name_DragDrop(int target, int source) {
    // A target of 1000 or more would be read back as part of the source.
    if (source < 0 || target < 0 || source >= 1000 || target >= 1000) return;
    post_code(kDropBase + 1000 * source + target);
}

void frm_demobuszor::closeEvent(QCloseEvent* e) {
    // The first request only asks the loop to end; the loop's own close goes through.
    if (pending_code != kExitCode) {
        // The window has to outlive the loop, which is still using its controls and the link
        // further up the call stack.
        e->ignore();
        pending_code = kExitCode;
        // Wakes an idle loop, so that the window closes without waiting out the pause.
        if (code_wait_) code_wait_->quit();
        return;
    }
    e->accept();
}

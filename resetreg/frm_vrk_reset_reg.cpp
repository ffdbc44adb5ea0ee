/*
 * Lists stored settings sections as check boxes and deletes the ticked ones. The constructor makes
 * the menu, the drawing area and member 0 of both control vectors; form_load adds the second
 * button and then starts scan_settings, which places both buttons and so must come after it. A
 * scan hands each application form and section to probe_section, which turns a hit into a box. The
 * captions double as the data: delete_selected splits them back into application and section, then
 * scans again. The shared count listed_ says how many boxes at the front of cb_reg are in use.
 */
#include "resetreg/frm_vrk_reset_reg.h"

#include "common/end_program.h"
#include "common/gib.h"
#include "common/layout.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "platform/env.h"
#include "platform/settings_store.h"
#include "platform/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace {

// The lists are split into at most this many entries.
constexpr int kListUpper = 50;
// The message box's warning colours.
constexpr Long kWarningStyle = 48;

// The widest text a box caption can take: the longest application form and
// the longest section name.
double widest_caption(const QFont& font, const std::vector<QString>& apps,
                      const std::vector<QString>& sections) {
    // The two maxima are found separately and added, so the sum is an upper bound that may match
    // no real pair. The application part is measured with its "/" because the captions contain
    // one.
    double widest_app = 0;
    for (const QString& a : apps) {
        // An empty name ends the list, so names placed after an empty one would be ignored here
        // and in the scan.
        if (a.isEmpty()) break;
        for (int j = 0; j <= frm_vrk_reset_reg::kLastPort; ++j)
            for (const QString& name : frm_vrk_reset_reg::probe_applications(a, j))
                widest_app = std::max(widest_app, platform::twips::text_width(font, name + u'/'));
    }
    double widest_section = 0;
    for (const QString& s : sections) {
        if (s.isEmpty()) break;
        widest_section = std::max(widest_section, platform::twips::text_width(font, s));
    }
    return widest_app + widest_section;
}

// The vector starts with one slot more than the limit and is then cut to the count that split_into
// returns. A negative count is raised to 0 first, since the cast to size_t would turn it into a
// huge size.
std::vector<QString> split_list_text(const QString& text) {
    std::vector<QString> parts(kListUpper + 1);
    const Integer n = tolz::split_into(text, QStringLiteral("|"), parts);
    parts.resize(static_cast<size_t>(std::max<Integer>(n, 0)));
    return parts;
}

} // namespace

const QString& frm_vrk_reset_reg::application_list_text() {
    // This suite's three settings applications first, then the maker's other
    // programs.
    static const QString t = QStringLiteral("MZorPlus|VRK-Shared|Demobus|"
                                            "MZor|ZorPlus|VRK-Demo|BusZor|Zor_Print|SaveDataZor|"
                                            "AnaStepZor|ZorTerm|VRK-Calib|MZor-Logger|Zor1200|"
                                            "Zor2000|MZor2000|DemoZor|VRK_Info|VRK-Upgrade|"
                                            "ZorKeypad|ZorGraph|VRK-Setup|LoadCellZor|StrainZor|"
                                            "FreqZor|");
    return t;
}

const QString& frm_vrk_reset_reg::section_list_text() {
    static const QString t = QStringLiteral(
        "Communications|Directories|Graphing|DataDir Settings|Info|System Settings|Busdemo|"
        "buszor-Demo|Other Settings|Graphing Settings|Other|SaveData|Print-Settings|Settings|"
        "Splash|Splash-v2|Upgrade|User-Input|");
    return t;
}

// For "Zor_Print" at j = 0 the result is "Zor_Print", "Zor-Print", "VRK-Zor-Print",
// "VRK-Zor_Print", "VRK_Zor_Print" and "Zor_Print-COM0"; at j = 3 it is "Zor_Print-COM3" alone.
QStringList frm_vrk_reset_reg::probe_applications(const QString& app, int j) {
    QStringList out;
    if (j == 0) {
        out << app;
        const QString a1 = tolz::replace_all(app, QStringLiteral("-"), QStringLiteral("_"));
        // A form equal to the name itself is skipped, or the same section would be probed twice
        // and get two boxes.
        if (a1 != app) out << a1 << QStringLiteral("VRK_") + a1;
        const QString a2 = tolz::replace_all(app, QStringLiteral("_"), QStringLiteral("-"));
        if (a2 != app) out << a2 << QStringLiteral("VRK-") + a2;
        out << QStringLiteral("VRK-") + app << QStringLiteral("VRK_") + app;
    }
    // This stands outside the test for j = 0, so port 0 has its "-COM0" form too.
    out << app + QStringLiteral("-COM") + QString::number(j);
    return out;
}

frm_vrk_reset_reg::frm_vrk_reset_reg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_vrk_reset_reg"));
    // The font comes before any measuring: widest_caption below works with font(), and a later
    // change would leave the box width wrong.
    layout::set_font(this, QStringLiteral("MS Sans Serif"), 8.25f, 0);

    menu_bar = new QMenuBar(this);
    menu_bar->setObjectName(QStringLiteral("menu_bar"));
    mn_select_main = menu_bar->addMenu(QStringLiteral("Select"));
    mn_select_main->setObjectName(QStringLiteral("mn_select_main"));
    const struct {
        const char* caption;
        QKeySequence keys;
    } items[] = {
        {"Select All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Select None", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Invert Selection", QKeySequence(Qt::CTRL | Qt::Key_I)},
    };
    // The position in items is also the number passed to mn_select_Click, so the order here must
    // match the cases there.
    for (int i = 0; i < 3; ++i) {
        QAction* a = mn_select_main->addAction(QString::fromLatin1(items[i].caption));
        a->setObjectName(QStringLiteral("mn_select_") + QString::number(i));
        a->setShortcut(items[i].keys);
        // The window's own shortcut, also while the menu is closed.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { mn_select_Click(i); });
        mn_select.push_back(a);
    }
    // The controls live below the menu bar; the form's drawing area is
    // what remains of it, so the layout kit sizes the form around them.
    setContentsMargins(0, menu_bar->sizeHint().height(), 0, 0);
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));

    applications_ = split_list_text(application_list_text());
    sections_ = split_list_text(section_list_text());

    auto* box = new QCheckBox(client);
    box->setObjectName(QStringLiteral("cb_reg_0"));
    // The width is fixed once for the longest possible caption, so it does not depend on what a
    // scan finds. The 420 twips are added on top of the bare text width.
    const double box_width = widest_caption(font(), applications_, sections_) + 420;
    layout::set_bounds(box, 60, 60, 255, static_cast<int>(box_width));
    box->hide();
    cb_reg.push_back(box);

    auto* exit_button = new QPushButton(client);
    exit_button->setObjectName(QStringLiteral("btn_cmd_0"));
    // The button starts at the box's left edge of 60, plus the box width, plus a gap of 60. A box
    // 3000 wide puts it at 3120.
    layout::set_bounds(exit_button, 60, static_cast<int>(box_width) + 120, 375, 2295);
    exit_button->hide();
    btn_cmd.push_back(exit_button);
    connect(exit_button, &QPushButton::clicked, this, [this] { btn_cmd_Click(0); });

    layout::set_width(this, 7200);
    layout::set_height(this, 3600);
}

frm_vrk_reset_reg::~frm_vrk_reset_reg() = default;

// Menu bar and drawing area are placed by hand here. With a top margin of 22 in a window of 400 by
// 300, the bar gets 400 by 22 and the client the 278 rows below it.
void frm_vrk_reset_reg::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    menu_bar->setGeometry(0, 0, width(), contentsMargins().top());
    client->setGeometry(contentsRect());
}

// Call this once per window, after construction: it connects the click of button 1, and the scan
// at its end expects both buttons to exist.
void frm_vrk_reset_reg::form_load() {
    QPushButton* del = layout::load_member(btn_cmd, 1);
    connect(del, &QPushButton::clicked, this, [this] { btn_cmd_Click(1); });
    btn_cmd[0]->setText(QStringLiteral("Cancel / Exit"));
    btn_cmd[1]->setText(QStringLiteral("Delete Selected Entries"));
    for (QPushButton* b : btn_cmd) {
        b->setVisible(true);
        b->setEnabled(true);
    }
    setWindowTitle(platform::app::program_base_name() + QStringLiteral(" Version ") +
                   tolz::version_text());
    applications_ = split_list_text(application_list_text());
    sections_ = split_list_text(section_list_text());
    scan_settings();
}

// Boxes come out grouped by application, then port, then section, with the name variants of one
// section side by side. A name without "-" or "_" has 4 forms at port 0 and 1 at each of the 16
// others, so its 20 forms against 18 sections take 360 lookups.
void frm_vrk_reset_reg::scan_settings() {
    // The count restarts before the first probe because probe_section takes it as the next free
    // index.
    listed_ = 0;
    layout::start_layout(cb_reg[0], -1, -1, -1);
    for (const QString& a : applications_) {
        if (a.isEmpty()) break;
        for (int j = 0; j <= kLastPort; ++j) {
            for (const QString& s : sections_) {
                if (s.isEmpty()) break;
                for (const QString& name : probe_applications(a, j))
                    probe_section(name, s);
            }
        }
    }
    // A deletion that leaves nothing ends here as well. The placing below needs at least one box,
    // since a count of 0 would give index -1 for the first column.
    if (listed_ == 0) {
        gib::gmb_show(QStringLiteral("No VRK registry entries found!"), "OK", 0, QString(),
                      "Courier New", 0, 8, 36);
        tolz::end_program_now(0);
    }
    // This is the index of the last column's top box: 45 boxes give (44 / 20) * 20 = 40.
    // Subtracting 1 first matters for a full column, as 40 boxes must give 20 and not 40, where no
    // box is listed.
    const int top_of_last_column = ((listed_ - 1) / kColumnRows) * kColumnRows;
    layout::place_right_of(btn_cmd[0], cb_reg[static_cast<size_t>(top_of_last_column)],
                           layout::kTopsAligned, 1);
    layout::place_below(btn_cmd[1], btn_cmd[0], layout::kLeftsAligned, 1);
    // Columns fill from the top, so the first is the tallest and its last box sets the height:
    // index 19 for 45 boxes, 6 for 7 boxes.
    const int last_of_first_column = std::min(kColumnRows, listed_) - 1;
    layout::fit_form(this, btn_cmd[1], cb_reg[static_cast<size_t>(last_of_first_column)]);
}

// Adds a box at index listed_ if the section has entries; a section without entries leaves list
// and count unchanged.
void frm_vrk_reset_reg::probe_section(const QString& app, const QString& section) {
    if (platform::settings::section_entries(app, section).empty()) return;
    const int index = listed_;
    QCheckBox* box = layout::load_member(cb_reg, index);
    highest_ = std::max(highest_, index);
    // Box 0 keeps the place the constructor gave it, and the others are placed against an earlier
    // box. Index 20 goes to the right of box 0, index 21 below box 20.
    if (index > 0) {
        if (index % kColumnRows == 0)
            layout::place_right_of(box, cb_reg[static_cast<size_t>(index - kColumnRows)],
                                   layout::kTopsAligned, 1);
        else
            layout::place_below(box, cb_reg[static_cast<size_t>(index - 1)], layout::kLeftsAligned,
                                1);
    }
    box->setText(app + u'/' + section);
    box->setEnabled(true);
    box->setVisible(true);
    ++listed_;
}

std::vector<QCheckBox*> frm_vrk_reset_reg::listed_boxes() const {
    return std::vector<QCheckBox*>(cb_reg.begin(), cb_reg.begin() + listed_);
}

void frm_vrk_reset_reg::btn_cmd_Click(int index) {
    if (index == 0)
        close();
    else if (index == 1)
        delete_selected();
}

// Works in a fixed order: delete, report failures in one message, clear the boxes, scan again. An
// entry that could not be deleted still has its section stored and so can show up again in the new
// list.
void frm_vrk_reset_reg::delete_selected() {
    QString failed;
    for (QCheckBox* box : listed_boxes()) {
        if (!layout::check_is_on(box)) continue;
        const QString caption = box->text();
        // No name in either list contains "/", so the first one is the separator.
        // "MZorPlus-COM3/Settings" is cut at position 13 into "MZorPlus-COM3" and "Settings".
        const qsizetype slash = caption.indexOf(u'/');
        if (slash < 0) continue;
        // A section that is gone already is no reason to stop; one that
        // could not be deleted is, or the user would think it gone.
        const QString app = caption.left(slash);
        if (tolz::delete_setting(app, caption.mid(slash + 1), QString()) ==
            platform::settings::Deletion::Failed)
            failed += names::kCrLf + QStringLiteral("  ") + caption + QStringLiteral("  (") +
                      platform::settings::file_path(app) + u')';
    }
    if (!failed.isEmpty())
        gib::gmb_show(QStringLiteral("These entries could not be deleted:") + failed +
                          names::kCrLf + names::kCrLf +
                          QStringLiteral("Their settings file could not be written."),
                      "OK", kWarningStyle, QString(), "Courier New", 0, 8, 36);
    // Boxes are reused by position, so a tick left on would pass to whatever section takes that
    // place next. If 2 of 5 entries go, the new scan shows boxes 0 to 2 again, and 3 and 4 must
    // already be hidden.
    for (QCheckBox* box : listed_boxes()) {
        layout::set_check_int(box, 0);
        box->setVisible(false);
        box->setEnabled(false);
    }
    btn_cmd[0]->setFocus();
    scan_settings();
}

// Changes just the listed boxes, and ticks are all it touches; nothing is deleted until button 1
// is clicked.
void frm_vrk_reset_reg::mn_select_Click(int index) {
    for (QCheckBox* box : listed_boxes()) {
        switch (index) {
        case 0:
            layout::set_check_int(box, 1);
            break;
        case 1:
            layout::set_check_int(box, 0);
            break;
        case 2:
            layout::set_check_int(box, layout::check_is_on(box) ? 0 : 1);
            break;
        default:
            break;
        }
    }
}

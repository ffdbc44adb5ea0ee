// The program vrk-printzorplus: its command line, the sheet window's load,
// menus and open dialog, the logic I/O sheet window, printing to PDF pages,
// no printer, and the program itself as a child. The main fixtures are files
// the configuration writer makes of simulated instruments with every module
// type; each must show as a clean page (no unreadable cell, no clipped or
// overlapping text) and print.
#include "tests/support/registry.h"

#include "common/names.h"
#include "common/tolz_settings.h"
#include "link/zorp_config.h"
#include "platform/env.h"
#include "platform/printing.h"
#include "printsheet/frm_printzorplus_init.h"
#include "printsheet/frm_printzorplus_io.h"
#include "printsheet/printzorplus.h"
#include "printsheet/sheet_page.h"
#include "sim/instrument.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <map>

using platform::MsgAnswer;
using printsheet::ConfigSheet;
using vrk::test::path_of;
using vrk::test::ScriptedPrompter;

namespace {

// The types go to channels 1 to 3 in array order. `logic_io` is an expectation, not an input: it
// must match what `settings` stores, because the sheet test derives from it the page count, 2 or
// 1, and whether the "default I/O" label shows.
struct Fixture {
    const char* name;
    const char* types[3];
    bool logic_io;
    // Runs after the channel types are set and the instrument is back at its defaults, so it needs
    // to store only what differs from them.
    std::function<void(sim::Instrument&)> settings;
};

// Every module type the sheets know, with settings that show their fields.
const std::vector<Fixture>& fixtures() {
    // Built once and then shared. A QVERIFY2 that fails inside one of these lambdas returns from
    // that lambda alone: the failure is recorded, but the remaining settings of that fixture are
    // not stored.
    static const std::vector<Fixture> f = {
        {"strain_calc",
         {"DCSB", "ACUA", "CALC"},
         true,
         [](sim::Instrument& in) {
             // Several tests trace these words to cells. "FS112500" is command FS1 with value
             // 12500, seen in calibration cell 1. "OE2C0041" is channel 2, row C, which the logic
             // I/O sheet shows as "1-----" twice. Changing a word here means changing the
             // expectations in those tests too.
             for (const char* kv :
                  {"SS2400",  "CT40",    "A102",        "FS112500", "UN1kN",    "LC147",
                   "CK13A",   "FL100",   "CF101000000", "CC1C0.25", "FS21000",  "LC208",
                   "CK285",   "FS3100",  "CF31A000000", "CC3A1.5",  "IA1A5000", "OE2C0041",
                   "SPA1001", "SPB1003", "SPC0801",     "SPD0FC0",  "SP`0002",  "IA3H0040"})
                 QVERIFY2(in.store(kv), kv);
             // Set by name through `set_value`, not through `store`, and without a result to
             // check. The value is padded with zeros to 40 characters.
             in.set_value("@B3", "31322A" + QByteArray(34, '0'));
         }},
        {"volts_current_frequency",
         {"DCVA", "DCIA", "CTUA"},
         false,
         [](sim::Instrument& in) {
             for (const char* kv : {"CF102000000", "FS110", "UN1V", "CF205000000", "FS220",
                                    "CC2C20", "CF306000300", "FS35000", "CC3B100"})
                 QVERIFY2(in.store(kv), kv);
         }},
        {"counter_lvdt_empty",
         {"UDCA", "LVDA", "NONE"},
         true,
         [](sim::Instrument& in) {
             // The K row of input actions exists on the sheet only for a counter type, so
             // "IA1K8000" depends on channel 1 being UDCA. It is also the one logic I/O word here,
             // and so the reason this fixture prints a second page.
             for (const char* kv : {"CF104670000", "FS199999", "CK108", "FS2250", "IA1K8000"})
                 QVERIFY2(in.store(kv), kv);
         }},
        {"calc_first",
         {"CALC", "DCSA", "ACUA"},
         false,
         [](sim::Instrument& in) {
             for (const char* kv : {"CF10D000000", "CC1A2", "CF204000000", "CF303000000", "SS0000"})
                 QVERIFY2(in.store(kv), kv);
         }},
    };
    return f;
}

// Shared by all tests of the class: `initTestCase` fills it and `fixture` reads it. The
// function-local static is created at first use, so no order of static initialisation matters.
std::map<QString, QString>& fixture_paths() {
    static std::map<QString, QString> m;
    return m;
}

QString fixture(const char* name) {
    // `at` throws for a name that was never entered, which happens for a misspelt name or when
    // `initTestCase` stopped before reaching that fixture.
    return fixture_paths().at(QString::fromLatin1(name));
}

// Replaces whatever the file held. Each line gets CR LF, and an empty list leaves a file of zero
// bytes, which the test of empty files relies on. A failed open returns from this helper only, so
// the calling test goes on.
void write_lines(const QString& path, const QByteArrayList& lines) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& l : lines)
        f.write(l + "\r\n");
}

// Gives an empty string when the tool is not on the PATH; tests that cannot do without rendered
// pages check for that first and skip.
QString pdftoppm() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
}

// The pages of a PDF rendered to PNG files beside it, in order.
QStringList render_pages(const QString& pdf) {
    // Cuts the four characters of ".pdf", so the path must end in an extension of that length:
    // "asked.pdf" gives the prefix "asked" and pages named "asked-1.png" and so on.
    const QString prefix = pdf.left(pdf.size() - 4);
    QProcess p;
    p.start(pdftoppm(),
            {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf, prefix});
    // A missing PDF, a failing tool or a run of over 20 seconds all give an empty list, so a
    // caller comparing the page count fails there.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    QDir dir = QFileInfo(pdf).dir();
    QStringList pages;
    // pdftoppm pads the page numbers of one document to equal width, so sorting by name is sorting
    // by page.
    for (const QString& n : dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")},
                                          QDir::Files, QDir::Name))
        pages << dir.filePath(n);
    return pages;
}

// Dark pixels of a page: a page with text has many.
int ink(const QString& png) {
    // An image that cannot be read is null, with height 0, and counts as no ink. Only every second
    // pixel in both directions is looked at, so the result is about a quarter of the real number
    // of dark pixels; limits compared with it must allow for that.
    const QImage img(png);
    int dark = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qGray(img.pixel(x, y)) < 128) ++dark;
    return dark;
}

// Every shown label with text: nothing unreadable, nothing cut off, no two
// overlapping.
QString page_faults(const QWidget* page) {
    // Collects all faults instead of stopping at the first, so one failed run names every bad
    // label. An empty result means none were found.
    QStringList faults;
    QList<const QLabel*> shown;
    for (const QLabel* l : page->findChildren<QLabel*>()) {
        // `isVisibleTo` asks whether the label would show if the page did, so this also works on a
        // window that has not been put on the screen. Empty labels are left out, as they may lie
        // under others without harm.
        if (!l->isVisibleTo(page) || l->text().isEmpty()) continue;
        shown << l;
        // The sheets show a value they cannot read as "?", so a fixture must not hold a text with
        // a real question mark in it.
        if (l->text().contains(u'?')) faults << l->objectName() + QStringLiteral(" unreadable");
        // The text is measured with the label's own alignment and wrapping. Without the wrap flag
        // a two-line label would be measured as one long line and reported as clipped.
        const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = l->fontMetrics().boundingRect(l->contentsRect(), flags, l->text());
        // A negative indent is Qt's way of saying that none was set; it must not be subtracted
        // from the width needed.
        const int indent = l->indent() > 0 ? l->indent() : 0;
        if (need.width() + indent > l->contentsRect().width() ||
            need.height() > l->contentsRect().height())
            faults << l->objectName() + QStringLiteral(" clipped: ") + l->text();
    }
    // Compares each pair once. `geometry` is relative to the parent, so the result has meaning
    // only for labels with the same parent. Rectangles that merely touch share no pixel and do not
    // intersect.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                faults << shown[i]->objectName() + QStringLiteral(" overlaps ") +
                              shown[j]->objectName();
    return faults.join(u'\n');
}

QString label_text(const QWidget* w, const QString& name) {
    const auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
}
// Measured against the whole window, so a label also counts as hidden when a container between it
// and the window is hidden. A name without a label is simply not shown, which the row checks use
// for indexes out of range.
bool label_shown(const QWidget* w, const QString& name) {
    const auto* l = w->findChild<QLabel*>(name);
    return l && l->isVisibleTo(w->window());
}

// Runs the sheet window with a command line until it closes itself; false
// when it did not.
bool run_print(frm_printzorplus_init& form, const QString& command_line) {
    // The command line has to be in place before `form_load`. Loading and printing go on from the
    // event loop after that call returns, hence the wait.
    platform::app::set_command_line(command_line);
    form.form_load();
    return QTest::qWaitFor([&] { return !form.isVisible(); }, 10000);
}

// The logic I/O sheet while it is shown modally by `open`: `look` sees it,
// then it is closed unless it closed itself.
void with_io_sheet(const std::function<void()>& open,
                   const std::function<void(frm_printzorplus_io&)>& look) {
    // The timer has to be started before `open`, which does not return while the sheet is modal;
    // the lambda then runs inside the sheet's own event loop. That is also why capturing `look` by
    // reference holds.
    QTimer::singleShot(300, [&] {
        frm_printzorplus_io* io = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<frm_printzorplus_io*>(w))
                if (candidate->isVisible()) io = candidate;
        // When no sheet is visible, `look` is not called and nothing fails here. A caller must
        // therefore record that it ran, as the menu test does with `seen`.
        if (!io) return;
        look(*io);
        // Ends the modal loop. Without it `open` would never return and the test would hang.
        io->reject();
    });
    open();
}

} // namespace

// The tests share the fixture files, which `initTestCase` writes once, and three pieces of
// process-wide state: the program state, the PDF target and the command line. `init` resets all
// three before each test, so no test may count on what another left. Most tests build their own
// window, set the PDF target and command line first, and then wait for the load.
class TestPrintzorplus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ScriptedPrompter p;
        vrk::test::SimLink link;
        link.connect();
        for (const Fixture& f : fixtures()) {
            // All fixtures go through the same simulated instrument, one after another. The order
            // matters: types first, then the defaults, then the settings. A reset after the
            // settings would wipe them, and without a reset the words of the fixture before would
            // end up in this file.
            link.with([&](sim::Instrument& in) {
                for (int n = 1; n <= 3; ++n)
                    in.set_channel_type(n, f.types[n - 1]);
                in.reset_to_defaults();
                f.settings(in);
            });
            const QString path = path_of(QString::fromLatin1(f.name) + QStringLiteral(".zorp"));
            // An empty string is success; anything else is the error text, which the comparison
            // then prints.
            QCOMPARE(modelzorp::download_configuration(path, true), QString());
            // Entered only after the download worked, because a failed QCOMPARE has already
            // returned.
            fixture_paths()[QString::fromLatin1(f.name)] = path;
            // Kept for a person to look at.
            QFile::remove(vrk::test::output_dir() + u'/' + QFileInfo(path).fileName());
            // `QFile::copy` refuses to overwrite, so the copy of an earlier run has to be removed
            // first.
            QFile::copy(path, vrk::test::output_dir() + u'/' + QFileInfo(path).fileName());
        }
        VERIFY_PROMPTER_DONE(p);
    }

    void init() {
        // The pattern count, the file name and the flag for printing the I/O sheet live in this
        // global state and would otherwise carry over from one test to the next.
        printsheet::state() = printsheet::ProgramState();
        platform::printing::set_pdf_target(QString());
        platform::app::set_command_line(QString());
    }
    // QtTest runs this after a failed test too, so a PDF target set by a test that stopped halfway
    // does not stay in force.
    void cleanup() {
        platform::printing::set_pdf_target(QString());
        platform::app::set_command_line(QString());
    }

    // Printing is asked for only by the exact three characters "-p " at the very start. They alone
    // are removed: "-p  x" leaves " x" with its second blank. Everything else, including "-P", a
    // leading blank or quotes, is a path taken as it stands.
    void command_line_table() {
        struct {
            const char* line;
            bool print;
            const char* path;
        } cases[] = {
            {"-p a b.zorp", true, "a b.zorp"},
            {"-p C:\\cfg\\a.zorp", true, "C:\\cfg\\a.zorp"},
            {"-p ", true, ""},
            {"-p  x", true, " x"},
            {"-p", false, "-p"},
            {"-pa.zorp", false, "-pa.zorp"},
            {"-P a.zorp", false, "-P a.zorp"},
            {" -p a.zorp", false, " -p a.zorp"},
            {"\"/cfg/a b.zorp\"", false, "\"/cfg/a b.zorp\""},
            {"a b.zorp", false, "a b.zorp"},
            {"", false, ""},
        };
        for (const auto& c : cases) {
            const printsheet::StartRequest r = printsheet::parse_command_line(c.line);
            QVERIFY2(r.print == c.print, c.line);
            QCOMPARE(r.path, QString::fromLatin1(c.path));
        }
    }

    void every_module_type_shows_a_clean_sheet_and_prints() {
        if (pdftoppm().isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
        // `rows` is the number of calibration rows shown per channel. `cal` uses the flat cell
        // index, 13 cells to a channel: 0 is channel 1's first row, 13 channel 2's, 26 channel
        // 3's, so 17 is the fifth row of channel 2.
        struct Expect {
            const char* name;
            const char* headers[3];
            int rows[3];
            std::vector<std::pair<int, const char*>> cal; // cal index, value
        } expects[] = {
            {"strain_calc",
             {"Channel 1 - DCSB", "Channel 2 - ACUA", "Channel 3 - CALC"},
             {8, 10, 6},
             {{0, "Shunt Positive"},
              {1, "12500"},
              {4, "0.25"},
              {13, "Shunt Pos/Neg"},
              {26, "100"},
              {27, "1.5"},
              {30, "12*"},
              {31, "User Defined"}}},
            {"volts_current_frequency",
             {"Channel 1 - DCVA", "Channel 2 - DCIA", "Channel 3 - CTUA"},
             {10, 10, 11},
             {{0, "Load Pos/Neg"},
              {13, "mA Positive"},
              {17, "20"},
              {26, "5000"},
              {28, "100"},
              {33, "20mVp-p"},
              {34, "Inverted"}}},
            {"counter_lvdt_empty",
             {"Channel 1 - UDCA", "Channel 2 - LVDA", "Channel 3 - NONE"},
             {12, 6, 0},
             {{0, "99999"}, {3, "Event (Signal A)"}, {4, "Falling Edge"}, {15, "250"}}},
            {"calc_first",
             {"Channel 1 - CALC", "Channel 2 - DCSA", "Channel 3 - ACUA"},
             {6, 10, 8},
             {{1, "2"}, {4, ""}, {5, "(CH1*CH2)*A"}, {13, "mV/V Pos/Neg"}, {26, "Load Positive"}}},
        };
        for (const Expect& e : expects) {
            const Fixture* f = nullptr;
            for (const Fixture& x : fixtures())
                if (QLatin1String(x.name) == QLatin1String(e.name)) f = &x;
            // Guards the later use of `logic_io` against an expectation whose name has no fixture.
            QVERIFY(f);
            const QString path = fixture(e.name);
            const QString pdf = path_of(QString::fromLatin1(e.name) + QStringLiteral(".pdf"));
            // Must come before `run_print`, since the pages are written while that call waits.
            platform::printing::set_pdf_target(pdf);
            frm_printzorplus_init form;
            QVERIFY(run_print(form, QStringLiteral("-p ") + path));
            QCOMPARE(form.exit_code(), 0);
            QCOMPARE(form.findChild<QLabel*>("lb_filename")->text(), path);
            const ConfigSheet& s = form.sheet();
            for (int n = 0; n < 3; ++n) {
                QCOMPARE(label_text(form.page, QStringLiteral("lb_cal_header_%1").arg(n)),
                         QString::fromLatin1(e.headers[n]));
                QCOMPARE(s.cal_count[n], e.rows[n]);
                // Looks at the last row that should show. With no rows the index falls on the cell
                // before the block: for channel 3 of type NONE it is 2 * 13 + 0 - 1 = 25, the last
                // cell of channel 2. That one is hidden because LVDA fills only 6 rows, so the
                // expected false still holds.
                QCOMPARE(label_shown(form.page,
                                     QStringLiteral("lb_cal_title_%1").arg(n * 13 + e.rows[n] - 1)),
                         e.rows[n] > 0);
                // The first cell past the last row must be hidden. A full block of 13 has no such
                // cell; the index would then name the first cell of the next channel.
                if (e.rows[n] < 13)
                    QVERIFY(!label_shown(
                        form.page, QStringLiteral("lb_cal_value_%1").arg(n * 13 + e.rows[n])));
                // The lines of channels 1 to 3 are entries 1 to 3, and an empty channel has its
                // line hidden as well.
                QCOMPARE(form.ln_line[static_cast<size_t>(n + 1)]->isVisibleTo(&form),
                         e.rows[n] > 0);
            }
            for (const auto& [i, text] : e.cal)
                QVERIFY2(label_text(form.page, QStringLiteral("lb_cal_value_%1").arg(i)) ==
                             QLatin1String(text),
                         qPrintable(QStringLiteral("%1 cal %2: %3")
                                        .arg(e.name)
                                        .arg(i)
                                        .arg(label_text(
                                            form.page, QStringLiteral("lb_cal_value_%1").arg(i)))));
            QCOMPARE(form.no_logic_io(), !f->logic_io);
            QCOMPARE(form.lb_default_io->isVisibleTo(&form), !f->logic_io);
            QCOMPARE(label_text(form.page, "lb_sys_value_13"), QStringLiteral("115200"));
            QVERIFY(label_text(form.page, "lb_version").endsWith("\nModel 1200+ v1.32"));
            const QString faults = page_faults(form.page);
            QVERIFY2(faults.isEmpty(), qPrintable(QString::fromLatin1(e.name) + ": " + faults));
            form.grab().save(vrk::test::output_dir() + QStringLiteral("/sheet_%1.png").arg(e.name));

            const QStringList pages = render_pages(pdf);
            // The first page is the configuration sheet; the second, the logic I/O sheet, is
            // printed only when the file holds logic I/O settings.
            QCOMPARE(pages.size(), f->logic_io ? 2 : 1);
            for (const QString& png : pages) {
                // Catches a page that came out blank although the page count is right.
                QVERIFY2(ink(png) > 500, qPrintable(png));
                QFile::remove(vrk::test::output_dir() + u'/' + QFileInfo(png).fileName());
                QFile::copy(png, vrk::test::output_dir() + u'/' + QFileInfo(png).fileName());
            }
        }
    }

    void the_logic_io_sheet_of_a_fixture() {
        // The main window normally fills this state when it loads a file. Here the I/O sheet is
        // opened on its own, so the test sets the two values it needs before `form_load`.
        printsheet::state().pattern_count = 8;
        printsheet::state().config_file_name = fixture("strain_calc");
        frm_printzorplus_io io;
        io.form_load();
        QCOMPARE(label_text(&io, "lb_filename"), fixture("strain_calc"));
        // Channel 1 "Tare": inputs 1 and 3.
        QCOMPARE(label_text(&io, "lb_ia_value_0"), QStringLiteral("1-1-"));
        // Row 0 of channel 1, from "IA1A5000". Each action row has one title and three value
        // cells, so row r has title r and values 3 * r to 3 * r + 2.
        QCOMPARE(label_text(&io, "lb_ia_title_0"), QStringLiteral("Tare "));
        QVERIFY(label_shown(&io, "lb_ia_value_0"));
        // Every row the file holds shows, also a row with no bit set; only a
        // counter has a "Reset Counter" row.
        QCOMPARE(label_text(&io, "lb_ia_value_4"), QStringLiteral("------"));
        // A channel takes 11 action rows. Row 9 is the last one a DCSB channel keeps; row 10, with
        // its values from cell 30 on, stays hidden.
        QVERIFY(label_shown(&io, "lb_ia_title_9"));
        QVERIFY(!label_shown(&io, "lb_ia_title_10"));
        QVERIFY(!label_shown(&io, "lb_ia_value_30"));
        // Channel 2 "In Limit": output 1 and matrix bit 1.
        QCOMPARE(label_text(&io, "lb_oe_value_24"), QStringLiteral("1-----"));
        // An event row has two cells and a channel ten rows, so channel 2, row C is row 10 + 2 =
        // 12, with cells 24 and 25.
        QCOMPARE(label_text(&io, "lb_oe_value_25"), QStringLiteral("1-----"));
        // Channel 3, a calculation channel: "Do Max/Mins", the last of its rows.
        QCOMPARE(label_text(&io, "lb_ia_value_" + QString::number(3 * 29 + 1)),
                 QStringLiteral("------"));
        // Row 29 is 2 * 11 + 7: channel 3, row H, stored as "IA3H0040". Of its three cells only
        // the last has a bit set.
        QCOMPARE(label_text(&io, "lb_ia_value_" + QString::number(3 * 29 + 2)),
                 QStringLiteral("1-----"));
        QCOMPARE(label_text(&io, "lb_sp_value_1"), QStringLiteral("10----"));
        QCOMPARE(label_text(&io, "lb_spo_value_1"), QStringLiteral("-----1"));
        // Each pattern has four output cells, two for OUT and two for NOT OUT. Cell 30 is 4 * 7 +
        // 2, the first NOT OUT cell of pattern 8, written by the word with the grave accent.
        QCOMPARE(label_text(&io, "lb_spo_value_30"), QStringLiteral("-1----"));
        // "SS" 2400: the state machine names the output rows.
        QCOMPARE(label_text(&io, "lb_spo_title_0"), QStringLiteral("State 1 OUT "));
        QCOMPARE(label_text(&io, "lb_spo_title_15"), QStringLiteral("NOT State 8 OUT "));
        QCOMPARE(io.findChild<QLabel*>("lb_ia_value_0")->font().family(),
                 QStringLiteral("Courier New"));
        const QString faults = page_faults(&io);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        // The client area ends half a row below channel 3's last action row.
        const QLabel* last = io.findChild<QLabel*>("lb_ia_title_32");
        // `bottom` is the last pixel line inside the rectangle, so one is added to get the edge
        // below it.
        const int below = io.height() - (last->geometry().bottom() + 1);
        QVERIFY2(below >= 7 && below <= 8, qPrintable(QString::number(below)));
        io.show();
        QTest::qWait(1);
        io.grab().save(vrk::test::output_dir() + QStringLiteral("/io_sheet_strain_calc.png"));
        // Shown for viewing, the timer's tick leaves it open.
        QTest::qWait(200);
        // The flag for printing the sheet is off after `init`. The same window does close by
        // itself when it is printed, so this tells the two uses apart.
        QVERIFY(io.isVisible());
    }

    void the_logic_io_menu_shows_the_sheet_until_closed() {
        frm_printzorplus_init form;
        platform::app::set_command_line(fixture("counter_lvdt_empty"));
        form.form_load();
        // The menu item is enabled once the file is loaded, which happens after `form_load` has
        // returned; triggering it sooner would do nothing.
        QTRY_VERIFY(form.mn_io->isEnabled());
        bool seen = false, still_open = false;
        QString reset_row;
        // `trigger` blocks until the sheet is closed, and by then its labels may be gone. What is
        // to be compared is therefore copied out in the callback and checked afterwards.
        with_io_sheet([&] { form.mn_io->trigger(); },
                      [&](frm_printzorplus_io& io) {
                          seen = true;
                          still_open = io.isVisible();
                          reset_row = label_text(&io, "lb_ia_value_30") + u'|' +
                                      label_text(&io, "lb_ia_value_31") + u'|' +
                                      label_text(&io, "lb_ia_value_32");
                      });
        QVERIFY(seen && still_open);
        // Cells 30 to 32 are row 10 of channel 1, stored as "IA1K8000": the highest bit of the
        // word is the last place of the first cell.
        QCOMPARE(reset_row, QStringLiteral("---1|------|------"));
        QVERIFY(form.isVisible());
    }

    void print_command_pages_with_and_without_logic_io() {
        if (pdftoppm().isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
        // One fixture of each sort: calc_first has no logic I/O and gives one page,
        // counter_lvdt_empty gives two.
        for (const char* name : {"calc_first", "counter_lvdt_empty"}) {
            frm_printzorplus_init form;
            platform::app::set_command_line(fixture(name));
            form.form_load();
            QTRY_VERIFY(form.mn_file[1]->isEnabled());
            const QString pdf = path_of(QStringLiteral("menu_%1.pdf").arg(name));
            platform::printing::set_pdf_target(pdf);
            // Ctrl+P, the window's own shortcut.
            form.activateWindow();
            // A shortcut fires only in the active window, so without this wait the key press could
            // be lost.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
            // The pages are counted right after the key press, with no wait between, so the
            // command has to have finished printing when it returns.
            QCOMPARE(render_pages(pdf).size(), form.no_logic_io() ? 1 : 2);
            QVERIFY(form.isVisible());
            // Printing must leave this flag off again; were it still set, the I/O sheet would no
            // longer be opened just for viewing.
            QVERIFY(!printsheet::state().print_io_sheet);
        }
    }

    void a_quoted_path_opens_and_shows_its_quotes() {
        const QString path = path_of(QStringLiteral("with blanks in.zorp"));
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture("volts_current_frequency"), path));
        // The file is opened without the quotes, but the label keeps the text as it was given.
        const QString quoted = u'"' + path + u'"';
        frm_printzorplus_init form;
        platform::app::set_command_line(quoted);
        form.form_load();
        QTRY_COMPARE(form.lb_filename->text(), quoted);
        // Proves that the file was really read: the label alone would show the path even if
        // opening had failed.
        QCOMPARE(form.sheet().type[2], QStringLiteral("CTUA"));
        QVERIFY(form.isVisible());
    }

    void a_long_path_fits_on_both_sheets() {
        // Split into two directories of 120 and 60 characters, which makes the path long while
        // each name stays within what file systems allow.
        const QString dir = path_of(QString(120, u'd') + QStringLiteral("/") + QString(60, u'e'));
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/current.zorp");
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture("strain_calc"), path));
        frm_printzorplus_init form;
        platform::app::set_command_line(path);
        form.form_load();
        QTRY_VERIFY(form.mn_io->isEnabled());
        QVERIFY(form.lb_filename->font().pointSizeF() < 12);
        // Only the start is compared, as a path that does not fit at the reduced size may lose its
        // end.
        QVERIFY(form.lb_filename->text().startsWith(path.left(20)));
        QString faults = page_faults(form.page);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        // Takes the file name from the program state left by the main window's load just above, so
        // the two steps cannot change places.
        frm_printzorplus_io io;
        io.form_load();
        faults = page_faults(&io);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    void a_long_value_keeps_its_sign_and_leading_digits() {
        // A value too long for its cell is shrunk to fit, or else cut at its
        // end with "...": never cut at its start.
        enum Kind { Fits, Shrunk, Cut };
        // A channel cell's index is row * 3 + channel - 1: "LL1" is cell 3, "HL1" cell 12, "HH3"
        // cell 17 and "UN2" cell 31. The calibration cells are wider, so the same
        // "-123456789.123456789" is cut in channel cell 3 yet fits in calibration cell 1.
        struct Case {
            const char* cell;
            QString value;
            Kind kind;
            // What the cell must show from the start of the value, at least.
            QString leading;
        } cases[] = {
            {"lb_chn_value_6", "100", Fits, "100"},
            {"lb_chn_value_12", "-1234567.1234", Fits, "-1234567.1234"},
            {"lb_chn_value_3", "-123456789.123456789", Cut, "-123456789.1"},
            {"lb_chn_value_15", "-1234567890123456789.123456789", Cut, "-123456789"},
            {"lb_chn_value_31", "kilonewton-metres per second", Cut, "kilonewton"},
            {"lb_chn_value_17", "-0.000000123456789", Shrunk, "-0.000000123456789"},
            {"lb_cal_value_1", "-123456789.123456789", Fits, "-123456789.123456789"},
            {"lb_cal_value_2", "-123456789.123456789123456789", Cut, "-123456789.12345"},
            {"lb_sys_value_13", "1234567890123456789", Shrunk, "1234567890123456789"},
        };
        const QString path = path_of(QStringLiteral("long_values.zorp"));
        // The long number in the first line stands where the serial speed belongs, which brings it
        // into system cell 13.
        write_lines(path, {";; ID:\"A\"  COM1:1234567890123456789,n,8,1  Model 1200+ v1.32  "
                           "ACUA,DCVA,CALC",
                           "FS1\t-123456789.123456789", "CC1A\t-123456789.123456789123456789",
                           "LL1\t-123456789.123456789", "LH1\t100",
                           "HH1\t-1234567890123456789.123456789", "HL1\t-1234567.1234",
                           "UN2\tkilonewton-metres per second", "HH3\t-0.000000123456789"});
        QFile::remove(vrk::test::output_dir() + QStringLiteral("/long_values.zorp"));
        QFile::copy(path, vrk::test::output_dir() + QStringLiteral("/long_values.zorp"));
        frm_printzorplus_init form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Loads the file directly, without `form_load`, so no command line or dialog takes part
        // and the labels are ready when the call returns.
        form.load_configuration(path);
        for (const Case& c : cases) {
            const auto* l = form.page->findChild<QLabel*>(QString::fromLatin1(c.cell));
            QVERIFY(l);
            const QString name = QString::fromLatin1(c.cell) + QStringLiteral(": ") + l->text();
            const double points = l->font().pointSizeF();
            QVERIFY2(l->text().startsWith(c.leading), qPrintable(name));
            switch (c.kind) {
            case Fits:
                QCOMPARE(l->text(), c.value);
                QCOMPARE(points, printsheet::page::kCellPoints);
                break;
            case Shrunk:
                QCOMPARE(l->text(), c.value);
                // Smaller than the normal size but not below the smallest, with the whole value
                // still there.
                QVERIFY2(points < printsheet::page::kCellPoints &&
                             points >= printsheet::page::kSmallestCellPoints,
                         qPrintable(name));
                break;
            case Cut:
                // The end goes, marked; only at the smallest size.
                QVERIFY2(l->text().endsWith(QStringLiteral("...")), qPrintable(name));
                // Without the three dots, what remains has to be an unbroken start of the value,
                // so nothing was dropped from its front or middle.
                QVERIFY2(c.value.startsWith(l->text().chopped(3)), qPrintable(name));
                QCOMPARE(points, printsheet::page::kSmallestCellPoints);
                break;
            }
        }
        // Nothing clipped: what is shown fits its cell.
        QString faults = page_faults(form.page);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        form.grab().save(vrk::test::output_dir() + QStringLiteral("/sheet_long_values.png"));
        if (!pdftoppm().isEmpty()) {
            const QString pdf = path_of(QStringLiteral("long_values.pdf"));
            platform::printing::set_pdf_target(pdf);
            QVERIFY(form.print_configuration());
            const QStringList pages = render_pages(pdf);
            // The file holds no logic I/O lines, so only the configuration sheet is printed.
            QCOMPARE(pages.size(), 1);
            QFile::remove(vrk::test::output_dir() + u'/' + QFileInfo(pages[0]).fileName());
            QFile::copy(pages[0], vrk::test::output_dir() + u'/' + QFileInfo(pages[0]).fileName());
        }

        // The next file's short values show at the cells' own size again.
        const QString short_path = path_of(QStringLiteral("short_values.zorp"));
        // Puts short values into two cells that were just cut or full. The window is the same one,
        // so a reduced font left on a label would show here.
        write_lines(short_path, {"LL1\t-5", "FS1\t250"});
        form.load_configuration(short_path);
        for (const char* cell : {"lb_chn_value_3", "lb_cal_value_1"}) {
            const auto* l = form.page->findChild<QLabel*>(QString::fromLatin1(cell));
            QCOMPARE(l->font().pointSizeF(), printsheet::page::kCellPoints);
        }
        QCOMPARE(form.lb_chn_value[3]->text(), QStringLiteral("-5"));
        faults = page_faults(form.page);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    void without_a_file_print_and_logic_io_are_disabled() {
        ScriptedPrompter p;
        // No value stands for a cancelled dialog. The command line is empty after `init`, which is
        // why the program asks for a file at all.
        p.file_answers = {std::nullopt};
        frm_printzorplus_init form;
        form.form_load();
        QTRY_COMPARE(p.files.size(), size_t(1));
        QVERIFY(!form.mn_file[1]->isEnabled());
        QVERIFY(!form.mn_io->isEnabled());
        QCOMPARE(form.lb_filename->text(), QString());
        QVERIFY(!form.lb_default_io->isVisibleTo(&form));
        const QString pdf = path_of(QStringLiteral("nothing.pdf"));
        platform::printing::set_pdf_target(pdf);
        // The print action is disabled, so its shortcut must have no effect either, and no PDF may
        // appear.
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!QFile::exists(pdf));
        VERIFY_PROMPTER_DONE(p);
    }

    void the_open_dialog_keeps_the_configuration_directory() {
        // Stored before the window loads, so that the first dialog has a known directory to start
        // in.
        tolz::save_setting(names::kMZorPlus, QStringLiteral("Directories"),
                           QStringLiteral("Configuration Directory"),
                           QStringLiteral("/start/here"));
        const QString dir = path_of(QStringLiteral("setups/line4"));
        QVERIFY(QDir().mkpath(dir));
        const QString chosen = dir + QStringLiteral("/x.zorp");
        QFile::remove(chosen);
        QVERIFY(QFile::copy(fixture("calc_first"), chosen));
        ScriptedPrompter p;
        // Used in order: the first by the dialog at the start, the second by New Configuration
        // further down. The one message answer is for the second file, which cannot be opened.
        p.file_answers = {chosen, QStringLiteral("D:\\x.zorp")};
        p.message_answers = {MsgAnswer::Cancel};
        frm_printzorplus_init form;
        form.form_load();
        QTRY_COMPARE(form.lb_filename->text(), chosen);
        QCOMPARE(p.files.size(), size_t(1));
        const platform::FileDialogRequest& d = p.files[0];
        QCOMPARE(d.kind, platform::FileDialogRequest::Kind::Open);
        QVERIFY(d.must_exist);
        QCOMPARE(d.title, QStringLiteral("Get Zor+ configuration"));
        QCOMPARE(d.initial_dir, QStringLiteral("/start/here"));
        QCOMPARE(d.initial_name, QString());
        QCOMPARE(d.filters.size(), 2);
        QCOMPARE(d.filters[0].first, QStringLiteral("Series Zor+ Configurations (*.zorp)"));
        QCOMPARE(d.filters[1].first, QStringLiteral("All Files (*.*)"));
        // The default "-" is no directory the test uses, so a setting that was never written
        // cannot pass for a stored one.
        const auto stored = [] {
            return tolz::get_setting(names::kMZorPlus, QStringLiteral("Directories"),
                                     QStringLiteral("Configuration Directory"),
                                     QStringLiteral("-"));
        };
        QCOMPARE(stored(), dir);
        // New Configuration always asks; a file in a drive's root keeps the
        // drive. That file cannot be opened: the retry prompt's Cancel leaves
        // the page empty.
        form.mn_file[0]->trigger();
        QCOMPARE(p.files.size(), size_t(2));
        // The second dialog starts where the first file was chosen, which shows that the stored
        // directory is read again for each dialog.
        QCOMPARE(p.files[1].initial_dir, dir);
        // Only the file name and the separator before it are dropped, so "D:\x.zorp" leaves "D:".
        QCOMPARE(stored(), QStringLiteral("D:"));
        QVERIFY(p.messages.back().text.endsWith(QStringLiteral("Retry opening?")));
        QCOMPARE(form.lb_filename->text(), QStringLiteral("D:\\x.zorp"));
        // The name of the failed file is shown, but the values of the file before it must be gone.
        QCOMPARE(form.sheet().chn_value[ConfigSheet::chn_index(printsheet::kLoLimitRow, 1)],
                 QString());
        QVERIFY(!form.lb_default_io->isVisibleTo(&form));
        VERIFY_PROMPTER_DONE(p);
    }

    void a_second_load_restores_the_cells_the_first_hid() {
        frm_printzorplus_init form;
        platform::app::set_command_line(fixture("counter_lvdt_empty"));
        form.form_load();
        QTRY_VERIFY(form.mn_io->isEnabled());
        // Cell 2 is row 0 of channel 3, whose type is NONE. Row 15 belongs to the UDCA channel:
        // its cell 45 shows for channel 1, while 46, the same row of channel 2, does not.
        QVERIFY(!form.lb_chn_value[2]->isVisibleTo(&form));
        QVERIFY(form.lb_chn_title[15]->isVisibleTo(&form));
        QVERIFY(form.lb_chn_value[45]->isVisibleTo(&form));
        QVERIFY(!form.lb_chn_value[46]->isVisibleTo(&form));
        QVERIFY(!form.lb_default_io->isVisibleTo(&form));
        QCOMPARE(printsheet::state().pattern_count, 8);

        // Loaded into the same window, where labels hidden for the first file have to be shown
        // again and the extra row hidden. Row 15 goes although channel 3 is now a CTUA counter.
        form.load_configuration(fixture("volts_current_frequency"));
        for (int r = 0; r < 15; ++r)
            QVERIFY(form.lb_chn_value[static_cast<size_t>(r * 3 + 2)]->isVisibleTo(&form));
        QVERIFY(!form.lb_chn_title[15]->isVisibleTo(&form));
        QVERIFY(!form.lb_chn_value[45]->isVisibleTo(&form));
        QCOMPARE(form.lb_chn_value[1]->text(), QStringLiteral(" 10.00 Hz"));
        QVERIFY(form.lb_default_io->isVisibleTo(&form));
        QCOMPARE(form.lb_cal_header[2]->text(), QStringLiteral("Channel 3 - CTUA"));
    }

    void garbage_bad_hex_and_empty_files_each_give_a_sheet() {
        const QString garbage = path_of(QStringLiteral("garbage.zorp"));
        {
            QFile f(garbage);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes;
            // A fixed formula, so a failure can be repeated. The factor is odd, so the bytes run
            // through all 256 values, zero bytes and line ends among them, before they repeat;
            // 4000 bytes cover that more than 15 times.
            for (int i = 0; i < 4000; ++i)
                bytes += static_cast<char>((i * 7919 + 13) % 256);
            f.write(bytes);
        }
        const QString bad = path_of(QStringLiteral("bad hex.zorp"));
        // Mixes values that are not hex, an empty one and one with a blank inside. "HL1" is a
        // plain number, not a hex word, and shows that a bad line does not spoil the good ones.
        write_lines(bad,
                    {";; ID:\"A\"  COM1:9600,n,8,1  Model 1200+ v1.32  ACUA,UDCA,CALC", "SS\tXYZ",
                     "LC1\t1G", "CK1\t", "CF2\tnothex", "IA1A\tQQQQ", "SPA\t12 4", "HL1\t500"});
        const QString empty = path_of(QStringLiteral("empty.zorp"));
        write_lines(empty, {});
        for (const QString& path : {garbage, bad, empty}) {
            frm_printzorplus_init form;
            platform::printing::set_pdf_target(path + QStringLiteral(".pdf"));
            QVERIFY2(run_print(form, QStringLiteral("-p ") + path), qPrintable(path));
            // Unreadable content is no reason to fail: the sheet is printed with what could be
            // read, and the run counts as a success.
            QCOMPARE(form.exit_code(), 0);
            QVERIFY(QFile::exists(path + QStringLiteral(".pdf")));
        }
        frm_printzorplus_init form;
        platform::app::set_command_line(bad);
        form.form_load();
        QTRY_COMPARE(form.lb_sys_value[1]->text(), QStringLiteral("?"));
        QCOMPARE(form.lb_chn_value[ConfigSheet::chn_index(printsheet::kLimitTypeRow, 1)]->text(),
                 QStringLiteral("?"));
        QCOMPARE(form.lb_chn_value[ConfigSheet::chn_index(printsheet::kHiLimitRow, 1)]->text(),
                 QStringLiteral("500"));
        QCOMPARE(form.lb_cal_value[ConfigSheet::cal_index(2, 3)]->text(), QStringLiteral("?"));
        // The file has an "IA1A" and an "SPA" line, but neither holds a readable word, and so it
        // counts as having no logic I/O.
        QVERIFY(form.no_logic_io());
    }

    void an_empty_print_line_asks_and_without_a_file_nothing_is_printed() {
        if (pdftoppm().isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
        {
            ScriptedPrompter p;
            // With nothing after "-p " the program asks for the file. The given answer then goes
            // through the same unattended print, two pages and the window closed.
            p.file_answers = {fixture("strain_calc")};
            frm_printzorplus_init form;
            const QString pdf = path_of(QStringLiteral("asked.pdf"));
            platform::printing::set_pdf_target(pdf);
            QVERIFY(run_print(form, QStringLiteral("-p ")));
            QCOMPARE(render_pages(pdf).size(), 2);
            QCOMPARE(form.exit_code(), 0);
            VERIFY_PROMPTER_DONE(p);
        }
        // A cancelled open dialog, and a file that cannot be opened whose
        // retry prompt is cancelled: no page at all, and the run failed.
        struct Case {
            const char* name;
            QString line;
            bool dialog;
        };
        for (const Case& c :
             {Case{"cancelled", QStringLiteral("-p "), true},
              Case{"missing", QStringLiteral("-p ") + path_of(QStringLiteral("no such.zorp")),
                   false}}) {
            ScriptedPrompter p;
            // Each case supplies only the answer it should use up: the open dialog for the empty
            // path, the retry message for the file that is not there.
            if (c.dialog)
                p.file_answers = {std::nullopt};
            else
                p.message_answers = {MsgAnswer::Cancel};
            frm_printzorplus_init form;
            const QString pdf = path_of(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
            // Removes a PDF of an earlier run, which would otherwise make the check below fail.
            QFile::remove(pdf);
            platform::printing::set_pdf_target(pdf);
            QVERIFY2(run_print(form, c.line), c.name);
            QVERIFY2(!QFileInfo::exists(pdf), c.name);
            QCOMPARE(form.exit_code(), 1);
            VERIFY_PROMPTER_DONE(p);
        }
    }

    void minus_p_alone_is_a_file_name() {
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Cancel};
        frm_printzorplus_init form;
        platform::app::set_command_line(QStringLiteral("-p"));
        form.form_load();
        QTRY_COMPARE(p.messages.size(), size_t(1));
        // Without a blank after it, "-p" is no print request. The message names it as the file
        // that could not be opened, and the window stays open instead of closing as a print run
        // does.
        QVERIFY(p.messages[0].text.contains(QStringLiteral("\"-p\"")));
        QCOMPARE(form.lb_filename->text(), QStringLiteral("-p"));
        QVERIFY(form.isVisible());
        VERIFY_PROMPTER_DONE(p);
    }

    void no_printer_says_so_and_reports_nothing_printed() {
        if (!platform::printing::default_printer_name().isEmpty())
            QSKIP("this machine has a default printer");
        // This variable would send the output to a PDF file and so hide that there is no printer.
        // `init` has already cleared the target set from within the process.
        qunsetenv("VRK_PRINT_TO_PDF");
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Ok};
        frm_printzorplus_init form;
        QVERIFY(run_print(form, QStringLiteral("-p ") + fixture("strain_calc")));
        // The window still closes by itself after the message, so an unattended run ends, and only
        // the exit code tells the caller that nothing was printed.
        QCOMPARE(form.exit_code(), 1);
        QCOMPARE(p.messages.size(), size_t(1));
        QCOMPARE(p.messages[0].text, platform::printing::kNoPrinterText + names::kCrLf +
                                         names::kCrLf +
                                         QStringLiteral("The configuration was not printed."));
        QCOMPARE(p.messages[0].icon, platform::MsgIcon::Warning);
        VERIFY_PROMPTER_DONE(p);
    }

    void the_program_prints_what_vrk_fromzorplus_wrote_and_ends() {
        if (pdftoppm().isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
        const QString path = path_of(QStringLiteral("from the instrument.zorp"));
        {
            // The link has to live until the child program has finished its download, hence the
            // block around both.
            vrk::test::SimLink link;
            link.with([](sim::Instrument& in) {
                // The type comes first: row K is kept only for a counter. This one action word is
                // what gives the printout its second page.
                in.set_channel_type(2, "UDCA");
                QVERIFY(in.store("IA2K0100"));
            });
            QProcess from;
            from.start(QStringLiteral(VRK_FROMZORPLUS_PATH), {path});
            QVERIFY(from.waitForFinished(30000));
            QCOMPARE(from.exitCode(), 0);
        }
        const QString pdf = path_of(QStringLiteral("child.pdf"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The PDF target set through `set_pdf_target` lives in this process only, so a child
        // program has to get it through its environment.
        env.insert(QStringLiteral("VRK_PRINT_TO_PDF"), pdf);
        child.setProcessEnvironment(env);
        // The arguments, joined by blanks, are the command line.
        child.start(QStringLiteral(VRK_PRINTZORPLUS_PATH), {QStringLiteral("-p"), path});
        QVERIFY(child.waitForFinished(30000));
        // Checked before the exit code, which means nothing when the program has crashed.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(render_pages(pdf).size(), 2);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it; without that include its meta-object would be missing at link time.
VRK_TEST_CLASS(TestPrintzorplus)
#include "tst_printzorplus.moc"

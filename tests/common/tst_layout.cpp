/*
 * Checks that widgets are placed, sized, measured, coloured and drawn correctly when positions are
 * given in twips and distances in multiples of a current gap. Most layout cases set sizes first,
 * then place a control against a reference, and read the result back through the same twip
 * accessors. The gap lives in a stack outside the forms and carries over from one case to the
 * next, which is why the case for its initial value has to run first and why passes begin with
 * start_layout. Placement codes that are not known report through a prompter, which the tests
 * replace with a scripted one so that no dialog waits for an answer. Colours and drawings are
 * checked on rendered pixels, so those cases depend on the widget's size in pixels too.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/iobtnsiz.h"
#include "common/layout.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

using namespace layout;
namespace tw = platform::twips;

namespace {

// A form of its own for each case: a top-level widget with a reference
// control and a control to place.
struct Fixture {
    // The form owns both labels as its children, so the plain pointers below become invalid once
    // the form is destroyed.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QLabel* ref = new QLabel(form.get());
    QLabel* ctl = new QLabel(form.get());
    Fixture() {
        // The arguments run top, left, height, width, which is not the order QRect uses.
        set_bounds(ref, 1000, 2000, 300, 1200);
        // No placement rule in the table gives 77 by calculation, so a coordinate that still reads
        // 77 was left alone.
        set_bounds(ctl, 77, 77, 200, 500);
    }
};

QColor pixel(QWidget* w, int x, int y) {
    // Grabbing renders the widget even if it was never shown. The coordinates here are pixels, not
    // twips.
    return w->grab().toImage().pixelColor(x, y);
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // Must stay first: nothing has pushed a gap yet.
    void gap_before_any_pass_is_60() { QCOMPARE(layout_gap(), Integer(60)); }

    void gap_stack_and_start_of_a_pass() {
        QWidget form;
        auto* c = new QLabel(&form);
        // A negative gap asks for the default of 60, and -1 for top or left means one gap from
        // that edge.
        start_layout(c, -5, -1, -1);
        QCOMPARE(layout_gap(), Integer(60));
        QCOMPARE(top(c), 60.0);
        QCOMPARE(left(c), 60.0);
        start_layout(c, 90, -2, -1);
        QCOMPARE(layout_gap(), Integer(90));
        QCOMPARE(top(c), -2.0); // only exactly -1 means one gap
        QCOMPARE(left(c), 90.0);
        QCOMPARE(push_layout_gap(30), Integer(30));
        QCOMPARE(layout_gap(), Integer(30));
        // Past the first hundred entries the stack grows and keeps its contents.
        for (int i = 0; i < 250; ++i)
            push_layout_gap(static_cast<Integer>(i));
        // The loop pushed 0 to 249, so the last value is on top.
        QCOMPARE(layout_gap(), Integer(249));
        start_layout(c, 45, 7, 8);
        QCOMPARE(layout_gap(), Integer(45));
        QCOMPARE(top(c), 7.0);
        QCOMPARE(left(c), 8.0);
        // The gap of 45 is still current here, yet -1 goes back to the default of 60 and does not
        // repeat the last value.
        start_layout(c, -1, -1, -1);
        QCOMPARE(layout_gap(), Integer(60));
    }

    void twips_read_back_exactly() {
        // An inch has 1440 twips, and 1440 / 96 = 15. The pixel figures in the other cases rely on
        // this.
        QCOMPARE(tw::per_pixel_x(), 15.0); // offscreen screens are 96 DPI
        QWidget form;
        auto* c = new QLabel(&form);
        set_bounds(c, 1001, 2003, 257, 1333);
        QCOMPARE(top(c), 1001.0);
        QCOMPARE(left(c), 2003.0);
        QCOMPARE(height(c), 257.0);
        QCOMPARE(width(c), 1333.0);
        // The pixels are rounded to the nearest: 2003 / 15 = 133.5 gives 134 and 257 / 15 = 17.1
        // gives 17. Working back from them would give 2010 and 255, so the exact twips have to be
        // remembered apart from the geometry.
        QCOMPARE(c->geometry(), QRect(134, 67, 89, 17));
        // Moved by other means: the pixels count.
        c->move(10, 20);
        // 10 pixels times 15. The remembered position no longer matches the widget and is dropped,
        // while the width was not touched and keeps its exact 1333.
        QCOMPARE(left(c), 150.0);
        QCOMPARE(top(c), 300.0);
        QCOMPARE(width(c), 1333.0);
    }

    void placement_rules_data() {
        // h and v are the codes for the horizontal and vertical rule, hf and vf the factors
        // applied to the gap of 60 on each axis.
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<double>("hf");
        QTest::addColumn<double>("vf");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        // Reference: Top 1000, Left 2000, Height 300, Width 1200; control 200 x 500.
        QTest::newRow("left of, above") << 12803 << 17564 << 1.0 << 1.0 << 1440.0 << 740.0;
        // Two gaps across: 2000 - 500 - 120 = 1380. With factor 0 the control touches the
        // reference from above: 1000 - 200 = 800.
        QTest::newRow("left of 2 gaps") << 12803 << 17564 << 2.0 << 0.0 << 1380.0 << 800.0;
        // For aligned edges factor 1 means flush, unlike the outside placements, where 0 means
        // touching.
        QTest::newRow("aligned") << 12804 << 17565 << 1.0 << 1.0 << 2000.0 << 1000.0;
        // The inset is (1 - factor) * 60, so factor 0 moves the control 60 inwards on both axes.
        QTest::newRow("aligned, one gap in") << 12804 << 17565 << 0.0 << 0.0 << 2060.0 << 1060.0;
        // The control's far edge stops half a gap before the centre: 2600 - 30 - 500 = 2070 across
        // and 1150 - 30 - 200 = 920 down.
        QTest::newRow("edge before centre") << 12805 << 17566 << 1.0 << 1.0 << 2070.0 << 920.0;
        // Both rows of this rule fit an offset of 30 - 60 * factor. Here that is 30 - 18 = 12, so
        // the edge passes the centre: 2100 + 12 = 2112.
        QTest::newRow("edge before, 0.3") << 12805 << 17566 << 0.3 << 0.3 << 2112.0 << 962.0;
        // Half of the spare room goes on each side: 2000 + (1200 - 500) / 2 = 2350 and 1000 + (300
        // - 200) / 2 = 1050.
        QTest::newRow("centred") << 12806 << 17567 << 1.0 << 1.0 << 2350.0 << 1050.0;
        // The near edge starts half a gap after the centre: 2600 + 30 and 1150 + 30.
        QTest::newRow("edge after centre") << 12807 << 17568 << 1.0 << 1.0 << 2630.0 << 1180.0;
        QTest::newRow("far edges aligned") << 12808 << 17569 << 1.0 << 1.0 << 2700.0 << 1100.0;
        // The inset again, measured from the far edges: 2700 - 30 = 2670 and 1100 - 30 = 1070.
        QTest::newRow("far edges, half in") << 12808 << 17569 << 0.5 << 0.5 << 2670.0 << 1070.0;
        QTest::newRow("right of, below") << 12809 << 17570 << 1.0 << 1.0 << 3260.0 << 1360.0;
        QTest::newRow("touching") << 12809 << 17570 << 0.0 << 0.0 << 3200.0 << 1300.0;
        // A negative factor is not clamped to 0. The control reaches one gap into the reference:
        // 3200 - 60 = 3140.
        QTest::newRow("overlapping") << 12809 << 17570 << -1.0 << -1.0 << 3140.0 << 1240.0;
        QTest::newRow("unchanged") << 12810 << 17571 << 1.0 << 1.0 << 77.0 << 77.0;
        // The axes are independent: the horizontal code keeps the old left while the vertical one
        // places the control below.
        QTest::newRow("mixed") << 12810 << 17570 << 1.0 << 1.0 << 77.0 << 1360.0;
    }
    void placement_rules() {
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(double, hf);
        QFETCH(double, vf);
        QFETCH(double, left);
        QFETCH(double, top);
        // The current gap is whatever the case before left on the stack, and the expected numbers
        // need it to be 60.
        Fixture f;
        vrk::test::ScriptedPrompter p; // no OOPS message expected
        place_relative(f.ctl, f.ref, h, v, hf, vf);
        // The qualified name is required, because the fetched value called left hides the
        // function.
        QCOMPARE(layout::left(f.ctl), left);
        QCOMPARE(layout::top(f.ctl), top);
        QCOMPARE(width(f.ctl), 500.0);
        QCOMPARE(height(f.ctl), 200.0);
        VERIFY_PROMPTER_DONE(p);
    }

    void centring_rounds_half_twips_down() {
        Fixture f;
        // The spare room is odd on purpose: (301 - 200) / 2 = 50.5 is cut to 50, and (1201 - 500)
        // / 2 = 350.5 to 350.
        set_bounds(f.ref, 1000, 2000, 301, 1201); // 50.5 and 350.5 to spare
        place_relative(f.ctl, f.ref, kCentredAcross, kCentredDown, 1, 1);
        QCOMPARE(top(f.ctl), 1050.0);
        QCOMPARE(left(f.ctl), 2350.0);
        // Down means towards minus infinity. -50.5 becomes -51, so the top is 949, where cutting
        // towards zero would give 950.
        set_bounds(f.ctl, 0, 0, 402, 1302); // larger than the reference: -50.5
        place_relative(f.ctl, f.ref, kCentredAcross, kCentredDown, 1, 1);
        QCOMPARE(top(f.ctl), 949.0);
        QCOMPARE(left(f.ctl), 1949.0);
    }

    void edges_at_the_centre_are_symmetric() {
        Fixture f;
        auto* other = new QLabel(f.form.get());
        set_bounds(other, 0, 0, 200, 500);
        // The two controls end up one whole gap apart, with half of it on either side of the
        // reference's centre.
        place_relative(f.ctl, f.ref, kRightAtCentre, kTopsAligned, 1, 1);
        place_relative(other, f.ref, kLeftAtCentre, kTopsAligned, 1, 1);
        const double centre = left(f.ref) + width(f.ref) / 2;
        QCOMPARE(centre - (left(f.ctl) + width(f.ctl)), 30.0);
        QCOMPARE(left(other) - centre, 30.0);
    }

    void short_forms() {
        Fixture f;
        // Each short form fixes the rule on one axis. The code names the alignment on the other
        // axis, and the number is the factor for the distance.
        place_below(f.ctl, f.ref, kLeftsAligned, 1);
        QCOMPARE(left(f.ctl), 2000.0);
        QCOMPARE(top(f.ctl), 1000.0 + 300 + 60);
        place_below(f.ctl, f.ref, kLeftsAligned, 0);
        QCOMPARE(top(f.ctl), 1300.0);
        place_below(f.ctl, f.ref, kLeftsAligned, -1);
        QCOMPARE(top(f.ctl), 1240.0);
        place_right_of(f.ctl, f.ref, kTopsAligned, 1);
        // The aligned axis is flush, with no gap added, while the distance goes to the other axis.
        QCOMPARE(top(f.ctl), 1000.0);
        QCOMPARE(left(f.ctl), 2000.0 + 1200 + 60);
        place_above(f.ctl, f.ref, kLeftsAligned, 1);
        QCOMPARE(top(f.ctl), 1000.0 - 200 - 60);
        QCOMPARE(left(f.ctl), 2000.0);
        place_left_of(f.ctl, f.ref, kBottomsAligned, 2);
        QCOMPARE(top(f.ctl), 1100.0);
        QCOMPARE(left(f.ctl), 2000.0 - 500 - 120);
    }

    void unknown_codes_say_oops() {
        Fixture f;
        vrk::test::ScriptedPrompter p;
        // One answer has to be queued for each message expected, here one per axis.
        p.message_answers = {platform::MsgAnswer::Ok, platform::MsgAnswer::Ok};
        place_relative(f.ctl, f.ref, 5, 99999, 1, 1);
        QCOMPARE(p.messages.size(), size_t(2));
        // The vertical code is looked at first, so its message comes before the horizontal one.
        QCOMPARE(p.messages[0].text, QStringLiteral("OOPS:JUSTIFTTB=99999"));
        QCOMPARE(p.messages[1].text, QStringLiteral("OOPS:JUSTIFTLR=5"));
        QCOMPARE(p.messages[0].buttons, platform::MsgButtons::Ok);
        QCOMPARE(p.messages[0].title, QString());
        // An unknown code still moves the control: it lands flush with the reference's top and
        // left, not at its old 77.
        QCOMPARE(top(f.ctl), 1000.0);
        QCOMPARE(left(f.ctl), 2000.0);
        VERIFY_PROMPTER_DONE(p);
        // A vertical code of the horizontal table is just as wrong.
        p.message_answers = {platform::MsgAnswer::Ok};
        // The same number is valid across and invalid down, so one message is enough. The
        // horizontal rule still applies and gives 2000 - 500 - 60 = 1440.
        place_relative(f.ctl, f.ref, kLeftOf, kLeftOf, 1, 1);
        // The messages of the first call are still in the list, so the new one is read from its
        // end.
        QCOMPARE(p.messages.back().text, QStringLiteral("OOPS:JUSTIFTTB=12803"));
        QCOMPARE(left(f.ctl), 1440.0);
        VERIFY_PROMPTER_DONE(p);
    }

    void bounds_and_sizes() {
        Fixture f;
        // A height or width of zero or less keeps the present size. Top and left are set in any
        // case.
        set_bounds(f.ctl, 10, 20, 0, -1);
        QCOMPARE(top(f.ctl), 10.0);
        QCOMPARE(left(f.ctl), 20.0);
        QCOMPARE(height(f.ctl), 200.0);
        QCOMPARE(width(f.ctl), 500.0);
        copy_size(f.ctl, f.ref);
        QCOMPARE(height(f.ctl), 300.0);
        QCOMPARE(width(f.ctl), 1200.0);
        set_bounds(f.ctl, 0, 0, 201, 333);
        scale_width_from(f.ref, f.ctl, 2);
        // Room for two controls of 333 and the single gap between them: the gap is counted factor
        // - 1 times.
        QCOMPARE(width(f.ref), 2.0 * 333 + 60);
        scale_height_from(f.ref, f.ctl, 1.5);
        QCOMPARE(height(f.ref), 331.0); // floor(301.5 + 30)
        // With factor 1 no gap is added and the width is a plain copy.
        scale_width_from(f.ref, f.ctl, 1);
        QCOMPARE(width(f.ref), 333.0);
    }

    void fit_form_leaves_one_gap() {
        // The second round repeats the fit with a fixed border, which must leave the same margins.
        for (bool fixed : {false, true}) {
            QWidget form;
            if (fixed) tw::set_fixed_border(&form);
            auto* a = new QLabel(&form);
            auto* b = new QLabel(&form);
            auto* c = new QLabel(&form);
            set_bounds(a, 0, 0, 317, 1000);
            set_bounds(b, 0, 0, 250, 2222);
            set_bounds(c, 0, 0, 250, 400);
            // c has to be placed first, since both other labels take their position from it.
            start_layout(c, -1, -1, -1);
            place_right_of(b, c, kTopsAligned, 1);
            place_below(a, c, kLeftsAligned, 2);
            // The first control sets the form's height and the second its width. Here a ends at 60
            // + 250 + 120 + 317 = 747, so the inside height is 807, and b ends at 2742, which
            // makes the inside width 2802.
            fit_form(&form, a, b);
            QCOMPARE(scale_height(&form) - (top(a) + height(a)), 60.0);
            QCOMPARE(scale_width(&form) - (left(b) + width(b)), 60.0);
            QCOMPARE(height(&form) - scale_height(&form), 0.0); // no frame offscreen
            // Docking reads the form's inside size, so it has to follow the fit.
            dock_bottom_right(c, &form);
            QCOMPARE(left(c) + width(c), scale_width(&form) - 60);
            QCOMPARE(top(c) + height(c), scale_height(&form) - 60);
        }
    }

    void fit_form_called_from_its_own_resize() {
        // The form's resize handling lays it out again: the inner call returns.
        struct Form : QDialog {
            QLabel* a = new QLabel(this);
            int resizes = 0;
            void resizeEvent(QResizeEvent*) override {
                ++resizes;
                // Resizing the form from here raises another resize event. Without a guard in
                // fit_form the two would call each other again and again.
                fit_form(this, a, a);
            }
        } form;
        // Showing the form first gets its initial resize events out of the way before the label
        // has its final bounds.
        form.show();
        set_bounds(form.a, 60, 60, 500, 900);
        fit_form(&form, form.a, form.a);
        // One gap on both sides of the label: 60 + 900 + 60 across, and 60 + 500 + 60 down.
        QCOMPARE(scale_width(&form), 1020.0);
        QCOMPARE(scale_height(&form), 620.0);
        // The bound only has to tell a few nested events from endless recursion. The exact number
        // may depend on the platform.
        QVERIFY(form.resizes < 10);
        // Later resizes run it for real.
        form.resize(50, 50);
        QCOMPARE(scale_width(&form), 1020.0);
    }

    void fonts_and_measuring() {
        // QFontInfo names the face really used, while font().family() further down returns the
        // name asked for. The measurements need these substitute fonts to be installed.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Courier New"))).family(),
                 QStringLiteral("Liberation Mono"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(),
                 QStringLiteral("Liberation Sans"));
        QWidget form;
        auto* c = new QLabel(&form);
        // The extra bit 8 must not disturb the three attributes checked below.
        set_font(c, QStringLiteral("Courier New"), 12, kFontBold | kFontUnderline | 8);
        QCOMPARE(c->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(c->font().pointSizeF(), 12.0);
        QVERIFY(c->font().bold());
        QVERIFY(!c->font().italic());
        QVERIFY(c->font().underline());
        auto* d = new QLabel(&form);
        set_font(d, QStringLiteral("MS Sans Serif"), 9, kFontItalic);
        // d starts out italic, so the copy has to clear attributes as well as set them.
        copy_font(d, c);
        QCOMPARE(d->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(d->font().pointSizeF(), 12.0);
        QVERIFY(d->font().bold() && !d->font().italic() && d->font().underline());
        set_tool_tip(d, QStringLiteral("tip"));
        QCOMPARE(d->toolTip(), QStringLiteral("tip"));

        // Measuring: the widest line, all the lines' height; a fixed-pitch
        // face makes the widths exact multiples of one character.
        set_font(&form, QStringLiteral("Courier New"), 10, 0);
        const double one = text_width_of(&form, QStringLiteral("M"));
        QVERIFY(one > 0);
        // Both kinds of line break split the text, and the longest line has six characters.
        QCOMPARE(text_width_of(&form, QStringLiteral("abc\r\nabcdef\nab")), 6 * one);
        const double line = text_height_of(&form, QStringLiteral("x"));
        // A carriage return with a line feed counts as one break and a lone carriage return as
        // another, which makes three lines.
        QCOMPARE(text_height_of(&form, QStringLiteral("a\r\nb\rc")), 3 * line);
        // Empty text still takes up one line.
        QCOMPARE(text_height_of(&form, QString()), line);
        // The tab fills columns 0 to 7 and the x takes the ninth.
        QCOMPARE(text_width_of(&form, QStringLiteral("\tx")), 9 * one); // tab stops of 8
        double h = 0, w = 0;
        // The height and width come back through the last two arguments, height first.
        measure_text_in_font(&form, c, QStringLiteral("abcdef"), h, w);
        QCOMPARE(w, tw::text_width(c->font(), QStringLiteral("abcdef")));
        // The size ratio promises a factor of about 1.2. Asking for 1.1 leaves room for rounding
        // of glyph widths.
        QVERIFY(w > 6 * one * 1.1); // 12 points against 10
        QVERIFY(h > line);
        QCOMPARE(form.font().pointSizeF(), 10.0); // the form keeps its own font
        QVERIFY(!form.font().bold());
    }

    void colours() {
        // Red sits in the lowest byte and blue in the highest, the reverse of the usual RRGGBB
        // notation.
        QCOMPARE(tw::color_from_bgr(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(tw::color_from_bgr(0x20E0E0), QColor(0xE0, 0xE0, 0x20));
        QCOMPARE(tw::bgr_from_color(QColor(1, 2, 3)), int32_t(0x030201));
        QCOMPARE(tw::rgb(0, 255, 0), int32_t(0x00FF00));
        QCOMPARE(color_or_default(-1, 5), Long(5));
        // Black is a colour of its own, so 0 must not be taken for "none". Only -1 selects the
        // default here.
        QCOMPARE(color_or_default(0, 5), Long(0));
        QCOMPARE(color_or_default(0xFF, 5), Long(0xFF));
    }

    void check_flags_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("on");
        QTest::newRow("clear") << int(Qt::Unchecked) << false;
        QTest::newRow("ticked") << int(Qt::Checked) << true;
        // The undecided state counts as on for all three readers.
        QTest::newRow("grey") << int(Qt::PartiallyChecked) << true;
    }
    void check_flags() {
        QFETCH(int, state);
        QFETCH(bool, on);
        QCheckBox box;
        box.setTristate(true);
        box.setCheckState(static_cast<Qt::CheckState>(state));
        QCOMPARE(check_is_on(&box), on);
        QCOMPARE(check_bit(&box), Integer(on ? 1 : 0));
        QCOMPARE(check_value_if(&box, 0x40000), Long(on ? 0x40000 : 0));
        // The value passes through with its sign when the box is on. Off gives 0, not -1.
        QCOMPARE(check_value_if(&box, -7), Long(on ? -7 : 0));
    }

    void check_writers_store_0_or_1() {
        QCheckBox box;
        box.setTristate(true);
        for (Integer flag : {Integer(-1), Integer(2), Integer(1), Integer(-32768)}) {
            // Clearing the box before each flag keeps a tick from the previous round from hiding a
            // failure.
            box.setCheckState(Qt::Unchecked);
            set_check_int(&box, flag);
            QCOMPARE(box.checkState(), Qt::Checked);
        }
        set_check_int(&box, 0);
        QCOMPARE(box.checkState(), Qt::Unchecked);
        // The low 16 bits of this value are all zero, so narrowing it to an Integer on the way
        // would wrongly clear the box.
        set_check_long(&box, 0x10000); // beyond 16 bits still counts
        QCOMPARE(box.checkState(), Qt::Checked);
        set_check_long(&box, 0);
        QCOMPARE(box.checkState(), Qt::Unchecked);
    }

    void control_arrays() {
        QWidget form;
        // The vector holds plain pointers, and the labels belong to the form as their parent.
        std::vector<QLabel*> lbl{new QLabel(&form)};
        lbl[0]->setObjectName(QStringLiteral("lbl_chan_0"));
        set_font(lbl[0], QStringLiteral("Courier New"), 11, kFontItalic);
        set_bounds(lbl[0], 100, 200, 301, 999);
        lbl[0]->setText(QStringLiteral("design"));
        // A child reports itself visible only while its parent is shown, so the form must be up
        // before the check on the new label.
        form.show();
        QLabel* third = load_show_label(&form, lbl, 3);
        QVERIFY(third);
        QCOMPARE(lbl.size(), size_t(4));
        // The vector grows to reach index 3, and the skipped places hold null. Code that walks
        // such an array has to test each entry.
        QVERIFY(!lbl[1] && !lbl[2]);
        QCOMPARE(third, lbl[3]);
        // The index at the end of the first member's name is replaced, so "lbl_chan_0" leads to
        // "lbl_chan_3".
        QCOMPARE(third->objectName(), QStringLiteral("lbl_chan_3"));
        QCOMPARE(third->parentWidget(), &form);
        QCOMPARE(third->font(), lbl[0]->font());
        QCOMPARE(height(third), 301.0);
        QCOMPARE(width(third), 999.0);
        QVERIFY(third->isVisible());
        QCOMPARE(load_show_label(&form, lbl, 3), third); // made once
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lbl_chan_3")), third);
        // load_member alone leaves the new member hidden.
        std::vector<QPushButton*> btn{new QPushButton(&form)};
        btn[0]->setObjectName(QStringLiteral("btn_x_0"));
        QPushButton* one = load_member(btn, 1);
        QVERIFY(one && !one->isVisible());
        QCOMPARE(one->objectName(), QStringLiteral("btn_x_1"));
        // A negative index gives null and creates nothing.
        QVERIFY(!load_member(btn, -1));
    }

    void cycle_caption_data() {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("colour"); // -1 plain
        const int red = tw::rgb(255, 0, 0), green = tw::rgb(0, 255, 0);
        // The caption moves to the next character of the cycle and wraps at the end: 0, -, 1, 0.
        // The colour follows the new caption: red for 1, green for 0, plain for the dash.
        QTest::newRow("0-1: 0") << "0-1"
                                << "0"
                                << "-" << -1;
        QTest::newRow("0-1: -") << "0-1"
                                << "-"
                                << "1" << red;
        QTest::newRow("0-1: 1") << "0-1"
                                << "1"
                                << "0" << green;
        // A caption that is not part of the cycle starts it at its first character.
        QTest::newRow("0-1: absent") << "0-1"
                                     << "x"
                                     << "0" << green;
        // An empty caption acts as if the first character had been found, so it moves on to the
        // second. This differs from an unknown caption.
        QTest::newRow("0-1: empty") << "0-1"
                                    << ""
                                    << "-" << -1;
        QTest::newRow("-1: -") << "-1"
                               << "-"
                               << "1" << red;
        QTest::newRow("-1: 1") << "-1"
                               << "1"
                               << "-" << -1;
        // A cycle of one character leads back to itself whatever the caption was.
        QTest::newRow("1: any") << "1"
                                << "0"
                                << "1" << red;
        QTest::newRow("0: any") << "0"
                                << "1"
                                << "0" << green;
        QTest::newRow("-: any") << "-"
                                << "1"
                                << "-" << -1;
    }
    void cycle_caption() {
        QFETCH(QString, cycle);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, colour);
        // The colour must show whatever the style draws buttons with.
        for (const QString& style : QStyleFactory::keys()) {
            // The button does not take ownership of its style. Declaring the style first makes it
            // outlive the button, as locals are destroyed in reverse order.
            std::unique_ptr<QStyle> s(QStyleFactory::create(style));
            QPushButton b;
            b.setStyle(s.get());
            b.resize(40, 25);
            b.setText(QStringLiteral("1")); // coloured before: the colour must go again
            iobtnsiz::cycle_caption(&b, QStringLiteral("1"));
            b.setText(before);
            iobtnsiz::cycle_caption(&b, cycle);
            QCOMPARE(b.text(), after);
            // The point lies at the left, halfway down the 40 by 25 button, away from the centred
            // caption, so it shows the background.
            const QColor seen = pixel(&b, 5, 12);
            if (colour == -1) {
                // The empty optional proves that the earlier red was removed, not just painted
                // over.
                QVERIFY(!back_color(&b));
                QVERIFY2(seen != QColor(255, 0, 0) && seen != QColor(0, 255, 0), qPrintable(style));
            } else {
                QCOMPARE(back_color(&b), std::optional<Long>(colour));
                QCOMPARE(seen, tw::color_from_bgr(colour));
            }
        }
    }

    void cycle_caption_with_empty_cycle_does_nothing() {
        QPushButton b(QStringLiteral("1"));
        iobtnsiz::cycle_caption(&b, QString());
        // The call returns before it touches either caption or colour, although "1" would be red
        // in a normal cycle.
        QCOMPARE(b.text(), QStringLiteral("1"));
        QVERIFY(!back_color(&b));
    }

    void drawing_is_kept() {
        QFrame box;
        box.resize(100, 20);
        box.setFrameStyle(QFrame::Box | QFrame::Plain);
        set_drawing_scale(&box, 0, 1, 1, 0);
        // The scale runs from 0 to 1 across the box, so the fill ends in the middle: pixel 20 of
        // 100 is black and pixel 80 is not.
        fill_box(&box, 0, 0, 0.5, 1, 0x000000);
        QImage img = box.grab().toImage();
        QCOMPARE(img.pixelColor(20, 10), QColor(0, 0, 0));
        QVERIFY(img.pixelColor(80, 10) != QColor(0, 0, 0));
        box.resize(120, 20); // the drawing survives a resize
        QCOMPARE(pixel(&box, 20, 10), QColor(0, 0, 0));

        QWidget form;
        form.resize(200, 100);
        QPalette p = form.palette();
        // An unusual text colour makes the default recognisable: the frame below gets -1 for its
        // colour and must take this blue.
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        form.setPalette(p);
        draw_frame(&form, 150, 150, 2850, 1350, -1, 3); // twips: 10,10 to 190,90
        img = form.grab().toImage();
        // One point on the left edge, one on the bottom edge and one in the middle show that an
        // outline is drawn and its inside stays unfilled.
        QCOMPARE(img.pixelColor(10, 50), QColor(0, 0, 255));
        QCOMPARE(img.pixelColor(100, 90), QColor(0, 0, 255));
        QVERIFY(img.pixelColor(100, 50) != QColor(0, 0, 255));
    }

    void renders_a_laid_out_form() {
        QDialog form;
        form.setWindowTitle(QStringLiteral("Layout"));
        // The form's font has to be set before the loop copies it to the controls.
        set_font(&form, QStringLiteral("MS Sans Serif"), 8, 0);
        auto* lbl = new QLabel(QStringLiteral("Port Number:"), &form);
        auto* txt = new QLineEdit(QStringLiteral("COM1"), &form);
        auto* chk = new QCheckBox(QStringLiteral("Log to file"), &form);
        auto* pic = new QFrame(&form);
        auto* ok = new QPushButton(QStringLiteral("OK"), &form);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
        for (QWidget* w : std::initializer_list<QWidget*>{lbl, txt, chk, pic, ok, cancel})
            copy_font(w, &form);
        // Sizes come before any placement, because centring and right alignment calculate with
        // them. The zeros for top and left are replaced later.
        set_bounds(lbl, 0, 0, 285, 1200);
        set_bounds(txt, 0, 0, 315, 1500);
        set_bounds(chk, 0, 0, 285, 1800);
        set_bounds(pic, 0, 0, 300, 2760);
        set_bounds(ok, 0, 0, 375, 1000);
        copy_size(cancel, ok);
        start_layout(lbl, -1, -1, -1);
        place_right_of(txt, lbl, kCentredDown, 1);
        place_below(chk, lbl, kLeftsAligned, 1);
        place_below(pic, chk, kLeftsAligned, 1);
        pic->setFrameStyle(QFrame::Box | QFrame::Plain);
        // The buttons are placed from the right: Cancel lines up with the picture's right edge, at
        // 60 + 2760 - 1000 = 1820, and OK then goes one gap to its left, at 760.
        place_below(cancel, pic, kRightsAligned, 1);
        place_left_of(ok, cancel, kTopsAligned, 1);
        // Cancel is the lowest control. The text box ends at 1320 + 1500 = 2820, level with the
        // picture, so it can stand for the right side.
        fit_form(&form, cancel, txt);
        set_drawing_scale(pic, 0, 1, 1, 0);
        fill_box(pic, 0, 0, 0.4, 1, tw::rgb(0, 128, 0));
        // The frame is taken from the form's final size and so must follow the fit. 15 twips keep
        // it one pixel inside the edge.
        draw_frame(&form, 15, 15, width(&form) - 30, height(&form) - 30, tw::rgb(255, 0, 0), 1);
        QCOMPARE(left(cancel) + width(cancel), left(pic) + width(pic));
        QCOMPARE(left(txt), 60.0 + 1200 + 60);
        // The box is 30 taller than the label, so centring it moves its top 15 above the label's.
        QCOMPARE(top(txt), 60.0 - 15); // centred on the label, rounded down
        QVERIFY(form.grab().save(vrk::test::output_dir() + QStringLiteral("/layout_form.png")));
    }
};

VRK_TEST_CLASS(TestLayout)
#include "tst_layout.moc"

/*
 * Exercises the message box in three ways. Some cases show a real box: `on_box` arms a timer, a
 * blocking call to `show` opens the box, and the timer then checks and clicks it from inside the
 * box's own event loop. Others build a `frm_gib` directly with `gmb_init` and then `build_box`,
 * and read its text, font size and colours without showing it. The rest place a `ScriptedPrompter`
 * on the stack, which answers in the box's place and records the requests. Since boxes and the
 * layout gap are state shared between calls, `cleanup` takes down whatever a case leaves behind.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/frm_gib.h"
#include "common/gib.h"
#include "common/layout.h"
#include "platform/twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace tw = platform::twips;
using layout::height;
using layout::left;
using layout::top;
using layout::width;

namespace {

// Passed by `show` in every call, and also the font that an empty font name turns into, as the
// write-back case checks.
const QString kCourier = QStringLiteral("Courier New");

// Tries the active modal widget first, then every top-level widget, since a modeless box is never
// the active modal one. Hidden boxes are passed over because a box that was taken down can still
// exist while it waits for deletion.
frm_gib* shown_box() {
    auto* box = qobject_cast<frm_gib*>(QApplication::activeModalWidget());
    if (box && box->isVisible()) return box;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<frm_gib*>(w); b && b->isVisible()) return b;
    return nullptr;
}

// Runs `act` on the box as soon as it shows (from within its own event loop).
// A box the action leaves open is taken down, so a failing case cannot hang.
void on_box(std::function<void(frm_gib*)> act, bool may_stay_open = false) {
    // Call `on_box` before the show call, which blocks until the box is gone. Timer and clock live
    // on the heap because this function returns long before the first tick; the handler frees
    // both, whether it finds a box or gives up.
    auto* t = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, clock, act, may_stay_open] {
        frm_gib* box = shown_box();
        if (!box) {
            // The 5000 ms count from the arming of the timer, not from the show call. Until then a
            // tick without a box just waits for the next one, 5 ms later.
            if (clock->elapsed() > 5000) {
                t->stop();
                t->deleteLater();
                delete clock;
                QFAIL("no message box appeared");
            }
            return;
        }
        // Stopped before `act` runs: an action may spin the event loop itself, with `qWait` or a
        // `QTRY_` macro, and a further tick would run it a second time on a freed clock. The timer
        // goes through `deleteLater` because this code runs inside its own signal.
        t->stop();
        t->deleteLater();
        delete clock;
        // The action usually ends the box, which may destroy it, so the pointer is looked at again
        // only through this guard.
        QPointer<frm_gib> guard = box;
        act(box);
        // A failed check inside `act` returns from the action alone, leaving the box open and the
        // caller blocked in its show call. Taking the box down here lets that call return. Actions
        // that wait for a count-down to finish pass `may_stay_open`.
        if (!may_stay_open && guard && guard->isVisible()) {
            gib::gmb_unload();
            QFAIL("the message box stayed open");
        }
    });
    t->start();
}

// Wraps `gmb_show` with the usual defaults: style 0, no title, no wait, sizes 8 to 36. The result
// is the index of the clicked button, 0 when a count-down runs out, or -1 when the box ends
// without an answer. Cases that check what is written back call `gmb_show` with their own
// variables instead.
Integer show(const QString& prompt, const QString& buttons, Long style = 0,
             const QString& title = QString(), double wait = 0, Long min_size = 8,
             Long max_size = 36) {
    return gib::gmb_show(prompt, buttons, style, title, kCourier, wait, min_size, max_size);
}

// `at` checks the index against the array, not against `button_count()`. The two differ: a box
// with no buttons still has an element 0.
QPushButton* button(frm_gib* box, int j) {
    return box->btn_arr.at(static_cast<size_t>(j));
}

// Sends the key where a real keyboard would, to the focused widget, so that a focused button gets
// its chance at Enter before the box does.
void press(frm_gib* box, Qt::Key key) {
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}

// Reads the colour actually painted, not the one set in the palette. `dx` moves the sample
// sideways from the centre, for instance to miss the caption.
QColor centre_pixel_of(QWidget* w, int dx = 0) {
    const QImage img = w->grab().toImage();
    return img.pixelColor(img.width() / 2 + dx, img.height() / 2);
}

// A failed save marks the test as failed but returns from this helper alone, so the caller still
// goes on to click the box away.
void save_picture(frm_gib* box, const QString& name) {
    QVERIFY(box->grab().save(vrk::test::output_dir() + u'/' + name));
}

} // namespace

// Qt Test runs each private slot as a case. A slot ending in `_data` fills the rows for the slot
// of the same name, which then runs once per row and reads its values with `QFETCH`.
class TestGib : public QObject {
    Q_OBJECT
private slots:
    // Runs after every case and every data row. The deferred deletes are sent by hand because a
    // box released with `deleteLater` would otherwise linger until some event loop handles them,
    // and the next case could meet it among the top-level widgets.
    void cleanup() {
        gib::gmb_unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rows fix how a list is split. Codes count only at the head of an entry, and an unknown
    // one such as `?x` stays in the caption. An empty entry takes no index, so in `Yes||No` the
    // second button is 1, while a hidden spacer does take one, so in `?iX|OK` the OK button is 1.
    void clicked_button_gives_its_index_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("click");
        QTest::addColumn<QStringList>("captions"); // of every button, spacers included
        QTest::addColumn<int>("hidden");           // the spacer's index, or -1
        QTest::newRow("empty entry dropped") << "Yes||No" << 1 << QStringList{"Yes", "No"} << -1;
        QTest::newRow("spacer counts") << "?iX|OK" << 1 << QStringList{"X", "OK"} << 0;
        QTest::newRow("not a code") << "?xyz|?" << 0 << QStringList{"?xyz", "?"} << -1;
        QTest::newRow("codes then caption")
            << "?/?gA|?r?y?bB|C" << 2 << QStringList{"A", "B", "C"} << -1;
        QTest::newRow("code after the caption stays")
            << "A?g|B" << 0 << QStringList{"A?g", "B"} << -1;
    }
    void clicked_button_gives_its_index() {
        QFETCH(QString, list);
        QFETCH(int, click);
        QFETCH(QStringList, captions);
        QFETCH(int, hidden);
        // Capturing locals by reference works here because `show` below does not return before the
        // box is gone, so they outlive the action.
        on_box([&](frm_gib* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("GIB"));
            QCOMPARE(int(box->button_count()), captions.size());
            for (int j = 0; j < captions.size(); ++j) {
                QCOMPARE(button(box, j)->text(), captions[j]);
                QCOMPARE(button(box, j)->objectName(), QStringLiteral("btn_arr_%1").arg(j));
                // `isVisible` is true only while the parent box is on screen too, so this can be
                // checked only from inside the running box.
                QCOMPARE(button(box, j)->isVisible(), j != hidden);
                QVERIFY(button(box, j)->font().bold());
            }
            QTest::mouseClick(button(box, click), Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("Pick one"), list), Integer(click));
    }

    // The list is `?g?_Go?:Starts it ?: now|?/?r?bB|C`. The first `?:` ends the caption and starts
    // the tooltip, where the second is plain text. In the next entry `?r` is followed by `?b`, and
    // the later colour wins, so B is blue.
    void codes_colour_disable_italic_and_tooltip() {
        on_box([](frm_gib* box) {
            QPushButton* go = button(box, 0);
            QCOMPARE(go->text(), QStringLiteral("Go"));
            QVERIFY(!go->isEnabled());
            QCOMPARE(go->toolTip(), QStringLiteral("Starts it ?: now"));
            QCOMPARE(layout::back_color(go), std::optional<Long>(tw::rgb(0, 255, 0)));
            // The offset cancels the half width and leaves x = 4, close to the left edge and clear
            // of the caption. It shows that a disabled button is still painted in its full colour.
            QCOMPARE(centre_pixel_of(go, -go->width() / 2 + 4), QColor(0, 255, 0));
            QPushButton* b = button(box, 1);
            QCOMPARE(layout::back_color(b), std::optional<Long>(tw::rgb(0, 0, 255)));
            QVERIFY(b->font().italic() && b->font().bold());
            QVERIFY(!layout::back_color(button(box, 2))); // default face
            QVERIFY(!button(box, 2)->font().italic());
            // Had this click counted, the box would close with 0 and both the next check and the
            // final result of 2 would fail.
            QTest::mouseClick(go, Qt::LeftButton); // disabled: nothing
            QVERIFY(box->isVisible());
            QTest::mouseClick(button(box, 2), Qt::LeftButton);
        });
        QCOMPARE(
            show(QStringLiteral("Codes"), QStringLiteral("?g?_Go?:Starts it ?: now|?/?r?bB|C")),
            Integer(2));
    }

    // Positions are in twips, and `g` is the gap of 60 between controls. `?<` at the head of the
    // first entry aligns the row without adding an empty one above it, while `?.` before C starts
    // a new row.
    void rows_and_alignment() {
        on_box([](frm_gib* box) {
            QPushButton *a = button(box, 0), *b = button(box, 1), *c = button(box, 2);
            const double g = 60, h = height(a);
            // A and B left-aligned in the first row, C centred in the second.
            QCOMPARE(left(a), g);
            QCOMPARE(top(b), top(a));
            QCOMPARE(left(b), left(a) + width(a) + g);
            QVERIFY(qAbs(top(c) - (top(a) + g + h)) <= 1);
            const double centre = layout::scale_width(box) / 2;
            // Widgets sit on whole pixels, and at 96 dpi one pixel is 15 twips, so a centred
            // control may be off by about that much.
            QVERIFY2(qAbs(left(c) + width(c) / 2 - centre) <= 16,
                     qPrintable(QString::number(left(c) + width(c) / 2 - centre)));
            // The first row starts one gap below the text.
            QVERIFY(qAbs(top(a) - (top(box->txt_mssga) + height(box->txt_mssga) + g)) <= 1);
            // One gap right of and below the furthest controls.
            QCOMPARE(layout::scale_height(box), top(c) + height(c) + g);
            QTest::mouseClick(c, Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("Rows"), QStringLiteral("?<A|B|?.C")), Integer(2));
    }

    // The list is `?>A|? B|?.C|?.?<D`. With a button height of 400 the step is 460: B lies 460
    // below A, C another 230 because the row opened by `? ` has half height, and D another 920
    // because `?.` and `?<` each start a row.
    void row_codes_make_rows() {
        on_box([](frm_gib* box) {
            QPushButton *a = button(box, 0), *b = button(box, 1), *c = button(box, 2),
                        *d = button(box, 3);
            const double step = 60 + height(a);
            QVERIFY(qAbs(top(b) - (top(a) + step)) <= 1);
            QVERIFY(qAbs(top(c) - (top(b) + step / 2)) <= 1); // B's row is a half row
            QVERIFY(qAbs(top(d) - (top(c) + 2 * step)) <= 1); // two codes: an empty row
            // Right-aligned first row: one gap from the right edge.
            QVERIFY(qAbs(left(a) + width(a) - (layout::scale_width(box) - 60)) <= 1);
            QTest::mouseClick(d, Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("A prompt wide enough for the rows to differ"),
                      QStringLiteral("?>A|? B|?.C|?.?<D")),
                 Integer(3));
    }

    // Splitting stops at the hundredth entry, which keeps the rest of the list, separator
    // included. No text is lost, and the highest index a click can give is 99.
    void hundred_entries_at_most() {
        QStringList entries;
        for (int i = 1; i <= 101; ++i)
            entries << QStringLiteral("e%1").arg(i);
        on_box([](frm_gib* box) {
            QCOMPARE(int(box->button_count()), 100);
            QCOMPARE(button(box, 99)->text(), QStringLiteral("e100|e101"));
            QTest::mouseClick(button(box, 99), Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("Many"), entries.join(u'|')), Integer(99));
    }

    // Enter goes to the button with the focus, even when that is Cancel, as in `Cancel|OK`; a `?!`
    // mark moves it, so `A|?!OK|Cancel` gives 1. Escape goes to the Cancel button, or to a lone
    // OK.
    void enter_and_escape_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("OK, Enter") << "OK" << int(Qt::Key_Return) << 0;
        QTest::newRow("OK, Esc") << "OK" << int(Qt::Key_Escape) << 0;
        QTest::newRow("OK|Cancel, Enter") << "OK|Cancel" << int(Qt::Key_Return) << 0;
        QTest::newRow("OK|Cancel, Esc") << "OK|Cancel" << int(Qt::Key_Escape) << 1;
        QTest::newRow("Cancel|OK, Enter on focus") << "Cancel|OK" << int(Qt::Key_Enter) << 0;
        QTest::newRow("A|?!OK|Cancel, Enter") << "A|?!OK|Cancel" << int(Qt::Key_Return) << 1;
        QTest::newRow("Yes|No, Enter") << "Yes|No" << int(Qt::Key_Return) << 0;
    }
    void enter_and_escape() {
        QFETCH(QString, list);
        QFETCH(int, key);
        QFETCH(int, result);
        // No click follows, so a key that failed to end the box would be reported by `on_box` as a
        // box left open.
        on_box([&](frm_gib* box) { press(box, static_cast<Qt::Key>(key)); });
        QCOMPARE(show(QStringLiteral("Keys"), list), Integer(result));
    }

    // With `Yes|No` there is no caption that Escape could stand for, so both the key and `close()`
    // must be refused: the caller has to get a real choice. The click on No then ends the box with
    // 1.
    void escape_without_cancel_button_keeps_the_box() {
        on_box([](frm_gib* box) {
            QVERIFY(!box->cancel_button());
            press(box, Qt::Key_Escape);
            QVERIFY(box->isVisible());
            box->close(); // no close button: the window system cannot take it either
            QVERIFY(box->isVisible());
            QTest::mouseClick(button(box, 1), Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("Keep?"), QStringLiteral("Yes|No")), Integer(1));
    }

    void box_without_buttons_can_be_closed() {
        on_box([](frm_gib* box) {
            QCOMPARE(int(box->button_count()), 0);
            // The array keeps its first button even when the list is empty; it must stay hidden.
            QVERIFY(!box->btn_arr[0]->isVisible());
            press(box, Qt::Key_Escape);
        });
        QCOMPARE(show(QStringLiteral("Nothing to click"), QString()), Integer(-1));
        // The second list has two entries, but one is a spacer and the other disabled. Since
        // neither can be clicked, the box must accept being closed and give -1, or nobody could
        // leave it.
        on_box([](frm_gib* box) { box->close(); });
        QCOMPARE(show(QStringLiteral("Only a spacer"), QStringLiteral("?iX|?_Y")), Integer(-1));
    }

    // The search starts at the button marked `?!`, or at the first one, and moves forward past
    // spacers and disabled buttons. In `A|B|?!?_C` the mark is on disabled button 2, so it wraps
    // round to 0.
    void focus_goes_to_the_first_usable_button_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("focus");
        QTest::newRow("default") << "A|B|C" << 0;
        QTest::newRow("marked") << "A|?!B|C" << 1;
        QTest::newRow("marked disabled") << "A|?!?_B|C" << 2;
        QTest::newRow("wraps") << "A|B|?!?_C" << 0;
        QTest::newRow("skips spacer") << "?iA|B" << 1;
    }
    void focus_goes_to_the_first_usable_button() {
        QFETCH(QString, list);
        QFETCH(int, focus);
        on_box([&](frm_gib* box) {
            // The cast is there because `QCOMPARE` needs both sides to have the same type.
            QCOMPARE(box->focusWidget(), static_cast<QWidget*>(button(box, focus)));
            QTest::mouseClick(button(box, focus), Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("Focus"), list), Integer(focus));
    }

    // A wait of 4.0 seconds becomes 40 tenths, counted down by one per tick. After the first tick
    // 39 remain, which the caption shows as 3.9 followed by the current date and time.
    void count_down_caption_and_bar() {
        // Kept in variables because this case checks what the call writes back, which `show` would
        // hide.
        QString buttons = QStringLiteral("A|B");
        QString font = kCourier;
        const QRegularExpression caption(
            QStringLiteral("^<= 3\\.9 seconds left \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
        QString seen;
        on_box(
            [&](frm_gib* box) {
                QCOMPARE(int(box->button_count()), 0);
                QVERIFY(box->pic_timeline->isVisible());
                QCOMPARE(box->tenths(), Long(40));
                // Spins the event loop from inside the action so the box's own timer can run; a
                // plain loop here would block the count-down.
                QTRY_VERIFY_WITH_TIMEOUT(box->tenths() == 39, 1000);
                seen = box->windowTitle();
                gib::gmb_unload();
            },
            true);
        // Ending early gives -1, which keeps it apart from the 0 of a count-down that ran out.
        QCOMPARE(gib::gmb_show(QStringLiteral("Counting"), buttons, 0, QString(), font, 4.0, 8, 36),
                 Integer(-1)); // taken down before the end
        QVERIFY2(caption.match(seen).hasMatch(), qPrintable(seen));
        QCOMPARE(buttons, QString()); // a timed box has no buttons
    }

    void count_down_ends_with_0() {
        QElapsedTimer t;
        t.start();
        QString seen;
        on_box(
            [&](frm_gib* box) {
                // Starting from 6 tenths, one tick leaves 5. The caption then reads `.5`, without
                // a zero before the point.
                QTRY_VERIFY_WITH_TIMEOUT(box->tenths() == 5, 1000);
                seen = box->windowTitle();
            },
            true);
        QCOMPARE(show(QStringLiteral("Short"), QStringLiteral("A|B"), 0, QString(), 0.6),
                 Integer(0));
        // 5 * 102 is 510 ms, somewhat below the 600 ms asked for. The check therefore catches a
        // box that ends early without depending on exact timer steps.
        QVERIFY(t.elapsed() >= 5 * 102);
        QVERIFY2(seen.startsWith(QStringLiteral("<= .5 seconds left ")), qPrintable(seen));
        // With a title the caption keeps it.
        on_box(
            [&](frm_gib* box) {
                // With a title, the caption is the title and the time of day, with no seconds
                // left. The wait of 0.3 gives 3 tenths, and the text is taken at the last one.
                QTRY_VERIFY_WITH_TIMEOUT(box->tenths() == 1, 1000);
                seen = box->windowTitle();
            },
            true);
        QCOMPARE(show(QStringLiteral("Titled"), QString(), 0, QStringLiteral("Setup"), 0.3),
                 Integer(0));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^Setup \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                .match(seen)
                .hasMatch(),
            qPrintable(seen));
        // A wait too short for a tenth still ends by itself.
        on_box([](frm_gib* box) { QCOMPARE(box->tenths(), Long(1)); }, true);
        QCOMPARE(show(QStringLiteral("Blink"), QStringLiteral("A"), 0, QString(), 0.01),
                 Integer(0));
        // A negative wait normally asks for an endless bar, but -0.04 seconds is -0.4 tenths and
        // rounds to zero. It is then treated like 0.01: one tenth, ending by itself with 0.
        on_box([](frm_gib* box) { QCOMPARE(box->tenths(), Long(1)); }, true);
        QCOMPARE(show(QStringLiteral("Blink"), QString(), 0, QString(), -0.04), Integer(0));
    }

    // A negative wait keeps its sign in `tenths()`, here -5 for -0.5 seconds, and the bar sweeps
    // without an end. The caption stays as it was, and Escape is accepted because there are no
    // buttons, giving -1.
    void endless_bar_sweeps() {
        on_box(
            [](frm_gib* box) {
                QCOMPARE(box->tenths(), Long(-5));
                QVERIFY(box->pic_timeline->isVisible());
                const QString before = box->windowTitle();
                // 346 ms, enough for the sweep to pass the left end, where the pixel at x = 3 is
                // read.
                QTest::qWait(3 * 102 + 40);
                // Half a sweep: the left part of the bar is in the text colour.
                const QImage img = box->pic_timeline->grab().toImage();
                QCOMPARE(img.pixelColor(3, img.height() / 2),
                         box->palette().color(QPalette::WindowText));
                QCOMPARE(box->windowTitle(), before);
                press(box, Qt::Key_Escape); // no buttons, no count-down
            },
            true);
        QCOMPARE(show(QStringLiteral("Working..."), QString(), 0, QString(), -0.5), Integer(-1));
    }

    // A modeless show returns -1 at once instead of blocking, so the checks follow it directly and
    // `on_box` is not needed.
    void modeless_boxes() {
        QCOMPARE(show(QStringLiteral("Please wait -- Collecting Data..."), QStringLiteral("A|B"),
                      gib::kStyleModeless),
                 Integer(-1));
        frm_gib* box = shown_box();
        QVERIFY(box);
        QCOMPARE(int(box->button_count()), 0); // the exact modeless style has no buttons
        QVERIFY(!box->isModal());
        QPointer<frm_gib> first = box;
        // Adding 48 keeps the box modeless but makes the style differ from `kStyleModeless` alone,
        // so this one keeps its two buttons and takes the yellow scheme.
        QCOMPARE(show(QStringLiteral("Warning"), QStringLiteral("A|B"), gib::kStyleModeless + 48),
                 Integer(-1));
        // The old box may be deleted already or just hidden and waiting for it; either will do.
        QVERIFY(!first || !first->isVisible()); // the next box takes it down
        box = shown_box();
        QVERIFY(box && box != first);
        QCOMPARE(int(box->button_count()), 2);
        QCOMPARE(box->palette().color(QPalette::Window), QColor(255, 255, 0));
        Integer stored = -2;
        // The show call has long returned, so the answer is read from the box while `finished` is
        // being emitted. The starting value -2 is neither a button index nor -1, so a handler that
        // never ran would be noticed.
        QObject::connect(box, &QDialog::finished, [&stored, box] { stored = box->gmb_ret(); });
        QTest::mouseClick(button(box, 1), Qt::LeftButton); // nobody collects it
        QCOMPARE(stored, Integer(1));
        gib::gmb_unload(); // nothing left to take down
        QVERIFY(!shown_box());
    }

    // The inner call runs on top of the outer one's event loop, so the outer cannot return until
    // the inner has. That is why `inner` is set by the time it is compared, and why the captured
    // locals stay valid. The outer gets -1 and the inner 1: the answers do not mix.
    void nested_box_keeps_each_answer() {
        Integer inner = -2;
        QPointer<frm_gib> outer;
        on_box(
            [&](frm_gib* box) {
                outer = box;
                // A handler run while the outer box waits shows another box.
                QTimer::singleShot(0, [&] {
                    on_box([&](frm_gib* b) {
                        QVERIFY(b != outer);
                        QVERIFY(!outer || !outer->isVisible()); // the inner took it down
                        QCOMPARE(b->prompt(), QStringLiteral("Inner"));
                        QTest::mouseClick(button(b, 1), Qt::LeftButton);
                    });
                    inner = show(QStringLiteral("Inner"), "X|Y");
                });
            },
            true);
        QCOMPARE(show(QStringLiteral("Outer"), QStringLiteral("A|B")), Integer(-1));
        QCOMPARE(inner, Integer(1));
        QVERIFY(!shown_box());
    }

    // While `p` exists, calls take their results from `gmb_answers` in order, and each request
    // lands in `gmbs`. The values passed by variable are changed all the same: an empty font
    // becomes Courier New, and a wait other than 0 empties the button list.
    void parameters_written_back() {
        ::vrk::test::ScriptedPrompter p;
        p.gmb_answers = {0, 1, 2};
        QString buttons = QStringLiteral("A|B");
        QString font;
        QCOMPARE(gib::gmb_show(QStringLiteral("x"), buttons, 0, QString(), font, 0, 0, 0),
                 Integer(0));
        QCOMPARE(font, kCourier);
        QCOMPARE(buttons, QStringLiteral("A|B")); // no wait: the list stays
        QCOMPARE(gib::gmb_show(QStringLiteral("x"), buttons, 0, QString(), font, 2.5, 0, 0),
                 Integer(1));
        QCOMPARE(buttons, QString());
        // Literals and constants are accepted and left alone.
        const QString fixed = QStringLiteral("Yes|No");
        // The wait of -1 empties the list in the recorded request, yet the caller's constant keeps
        // its text.
        QCOMPARE(gib::gmb_show(QStringLiteral("x"), fixed, 16, "T", "", -1, 8, 36), Integer(2));
        QCOMPARE(fixed, QStringLiteral("Yes|No"));
        QCOMPARE(p.gmbs.size(), size_t(3));
        QCOMPARE(p.gmbs[2].buttons, QString());
        QCOMPARE(p.gmbs[2].font, kCourier);
        QCOMPARE(p.gmbs[2].style, int32_t(16));
        QCOMPARE(p.gmbs[2].title, QStringLiteral("T"));
        QCOMPARE(p.gmbs[2].wait_s, -1.0);
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(gib::gmb_has_title());
    }

    void scripted_prompter_answers_instead_of_the_box() {
        ::vrk::test::ScriptedPrompter p;
        p.gmb_answers = {3};
        QCOMPARE(show(QStringLiteral("Asked"), QStringLiteral("A|B|C|D"), 0x3000000,
                      QStringLiteral("Title")),
                 Integer(3));
        QVERIFY(!shown_box());
        QCOMPARE(p.gmbs.back().prompt, QStringLiteral("Asked"));
        QCOMPARE(p.gmbs.back().buttons, QStringLiteral("A|B|C|D"));
        QCOMPARE(p.gmbs.back().style, int32_t(0x3000000));
        QCOMPARE(p.gmbs.back().min_font, int32_t(8));
        QCOMPARE(p.gmbs.back().max_font, int32_t(36));
        // The warning: yellow, Courier New, 8 to 36, no wait.
        p.gmb_answers = {0};
        QCOMPARE(gib::gmb_warn(QStringLiteral("Careful"), QStringLiteral("OK"), QString()),
                 Integer(0));
        const platform::GmbRequest& w = p.gmbs.back();
        QCOMPARE(w.style, int32_t(48));
        QCOMPARE(w.font, kCourier);
        QCOMPARE(w.min_font, int32_t(8));
        QCOMPARE(w.max_font, int32_t(36));
        QCOMPARE(w.wait_s, 0.0);
        // The first call had a title and the warning had none, so the answer follows the latest
        // box.
        QVERIFY(!gib::gmb_has_title());
        // An empty warning asks nothing.
        QCOMPARE(gib::gmb_warn(QString(), QStringLiteral("OK"), QStringLiteral("T")), Integer(-1));
        QCOMPARE(p.gmbs.size(), size_t(2));
        VERIFY_PROMPTER_DONE(p);
    }

    // Fields left out of the struct take the same defaults as `show`, and its sixth field is the
    // wait in seconds.
    void request_struct_gives_the_usual_box() {
        ::vrk::test::ScriptedPrompter p;
        p.gmb_answers = {1};
        QCOMPARE(gib::gmb_show({QStringLiteral("Go on?"), QStringLiteral("Yes|No")}), Integer(1));
        const platform::GmbRequest& r = p.gmbs.back();
        QCOMPARE(r.prompt, QStringLiteral("Go on?"));
        QCOMPARE(r.buttons, QStringLiteral("Yes|No"));
        QCOMPARE(r.style, int32_t(0));
        QCOMPARE(r.title, QString());
        QCOMPARE(r.font, kCourier); // the empty font becomes Courier New
        QCOMPARE(r.wait_s, 0.0);
        QCOMPARE(r.min_font, int32_t(8));
        QCOMPARE(r.max_font, int32_t(36));
        // A timed box has no buttons, whatever the struct held.
        p.gmb_answers = {0};
        gib::gmb_show({QStringLiteral("Wait"), QStringLiteral("OK"), 0, QString(), QString(), 4});
        QCOMPARE(p.gmbs.back().buttons, QString());
        VERIFY_PROMPTER_DONE(p);
    }

    void a_box_lays_out_with_its_own_gap() {
        // A caller in the middle of a pass with another gap: the box keeps
        // 60 twips, and the caller's gap is there again afterwards.
        QWidget form;
        QWidget first(&form);
        // The gap is shared by all layout code, so a box built during another caller's pass must
        // put it back. 244 is unlike the box's own 60, which makes a mix-up show in the positions
        // below.
        layout::start_layout(&first, 244, -1, -1);
        on_box([](frm_gib* box) {
            QCOMPARE(left(box->txt_mssga), 60.0);
            QCOMPARE(top(box->txt_mssga), 60.0);
            QPushButton *a = button(box, 0), *b = button(box, 1);
            QCOMPARE(left(b), left(a) + width(a) + 60);
            QVERIFY(qAbs(top(a) - (top(box->txt_mssga) + height(box->txt_mssga) + 60)) <= 1);
            QTest::mouseClick(a, Qt::LeftButton);
        });
        QCOMPARE(show(QStringLiteral("Gap"), QStringLiteral("Yes|No")), Integer(0));
        QCOMPARE(int(layout::layout_gap()), 244);
        // Starts a fresh pass with -1 in place of the gap, because the layout state outlives this
        // case.
        layout::start_layout(&first, -1, -1, -1);
    }

    void prompt_text_is_prepared() {
        frm_gib box;
        // The literal is split after `\x0B` because a hex escape takes in all hex digits that
        // follow, and `c` is one. The typed `\n` becomes a line break, the typed `\v` and the real
        // vertical tab vanish, and line ends at the close of the text are cut.
        box.gmb_init(QStringLiteral("a\\nb\\v\x0B"
                                    "c\r\n\n"),
                     QString(), 0, QString(), kCourier, 0, 0, 0);
        QCOMPARE(box.prompt(), QStringLiteral("a\nbc"));
        // The verbatim style leaves the typed `\n` as two characters, but the vertical tab and the
        // closing carriage return still go.
        box.gmb_init(QStringLiteral("a\\nb\x0B\r"), QString(), gib::kStyleVerbatim, QString(),
                     kCourier, 0, 0, 0);
        QCOMPARE(box.prompt(), QStringLiteral("a\\nb"));
        // 0.25 seconds is 2.5 tenths and gives 2, where rounding halves up would give 3. 0.75 is
        // 7.5 and gives 8.
        box.gmb_init(QString(), QString(), 0, QString(), kCourier, 0.25, 0, 0);
        QCOMPARE(box.tenths(), Long(2)); // halves to the even neighbour
        box.gmb_init(QString(), QString(), 0, QString(), kCourier, 0.75, 0, 0);
        QCOMPARE(box.tenths(), Long(8));
    }

    // `gmb_init` sets the request and `build_box` then searches for the size, so they are called
    // in that order each time; one box can be used again for the next request.
    void font_size_search() {
        frm_gib box;
        box.gmb_init(QStringLiteral("Hi"), QStringLiteral("OK"), 0, QString(), kCourier, 0, 0, 0);
        box.build_box();
        QCOMPARE(box.font_size(), Long(36)); // everything fits at the largest
        QCOMPARE(box.font().pointSizeF(), 36.0);
        QVERIFY(box.font().bold());
        box.gmb_init(QStringLiteral("Hi"), QStringLiteral("OK"), 0, QString(), kCourier, 0, 12, 10);
        box.build_box();
        QCOMPARE(box.font_size(), Long(12)); // smallest above largest: used as it is
        // A line too wide for the screen at 36 points stops the search below it.
        const QString line(60, u'W');
        box.gmb_init(line, QStringLiteral("OK"), 0, QString(), kCourier, 0, 6, 36);
        box.build_box();
        QVERIFY(box.font_size() > 6 && box.font_size() < 36);
        QVERIFY(!box.text_scrolls());
        QVERIFY(layout::width(&box) <= 0.9 * tw::screen_width() + 240);
        // Not even the smallest fits: the smallest size, and the text scrolls.
        box.gmb_init(QString(400, u'W'), QStringLiteral("OK"), 0, QString(), kCourier, 0, 6, 36);
        box.build_box();
        QCOMPARE(box.font_size(), Long(6));
        QVERIFY(box.text_scrolls());
        // Two text controls share the work: `txt_mssga` for text that fits, `txt_mssgb` for text
        // that scrolls. The box was never shown, so `isVisible` would be false for both;
        // `isVisibleTo` tells which one would appear with it.
        QVERIFY(box.txt_mssgb->isVisibleTo(&box));
        QVERIFY(!box.txt_mssga->isVisibleTo(&box));
        QVERIFY(layout::width(&box) <= tw::screen_width());
    }

    // A scheme is chosen by its exact number: 17 is not read as 16 with something added but falls
    // back to the application's own colours. The border flag is set apart first, so 16 with a
    // border is still red. In 96 the text area is a lighter red than the window around it.
    void colour_schemes_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("text");
        QTest::newRow("16") << 16 << QColor(255, 0, 0) << QColor(255, 0, 0) << QColor(Qt::white);
        QTest::newRow("48") << 48 << QColor(255, 255, 0) << QColor(255, 255, 0)
                            << QColor(Qt::black);
        QTest::newRow("64") << 64 << QColor(0, 255, 0) << QColor(0, 255, 0) << QColor(Qt::black);
        QTest::newRow("96") << 96 << QColor(255, 0, 0) << QColor(255, 63, 63)
                            << QColor(255, 255, 0);
        const QPalette p = QApplication::palette();
        QTest::newRow("17 (none)") << 17 << p.color(QPalette::Window) << p.color(QPalette::Window)
                                   << p.color(QPalette::WindowText);
        QTest::newRow("16 + border") << int(16 + gib::kStyleBorder) << QColor(255, 0, 0)
                                     << QColor(255, 0, 0) << QColor(Qt::white);
    }
    void colour_schemes() {
        QFETCH(int, style);
        QFETCH(QColor, window);
        QFETCH(QColor, back);
        QFETCH(QColor, text);
        frm_gib box;
        box.gmb_init(QStringLiteral("Scheme"), QStringLiteral("OK"), style, QString(), kCourier, 0,
                     8, 36);
        box.build_box();
        QCOMPARE(box.palette().color(QPalette::Window), window);
        QCOMPARE(box.txt_mssga->palette().color(QPalette::Base), back);
        QCOMPARE(box.txt_mssga->palette().color(QPalette::Text), text);
        QCOMPARE(box.palette().color(QPalette::WindowText), text);
        QVERIFY(!layout::back_color(button(&box, 0))); // the scheme leaves buttons alone
        const QImage img = box.grab().toImage();
        // Reads a painted corner pixel, since a palette entry alone does not prove that the colour
        // reaches the screen.
        QCOMPARE(img.pixelColor(1, 1), window);
        QCOMPARE(box.txt_mssga->frameShape(),
                 (style & gib::kStyleBorder) ? QFrame::Box : QFrame::NoFrame);
    }

    // The results of the show calls are ignored: the cases exist for the pictures they save, and
    // each action clicks button 0 so that the call returns.
    void renders_three_boxes() {
        on_box([](frm_gib* box) {
            save_picture(box, QStringLiteral("gib_yes_no.png"));
            QTest::mouseClick(button(box, 0), Qt::LeftButton);
        });
        show(QStringLiteral("Save the changed configuration\nto the instrument?"),
             QStringLiteral("Yes|No"), 0, QStringLiteral("Setup"));

        on_box([](frm_gib* box) {
            save_picture(box, QStringLiteral("gib_colours.png"));
            QTest::mouseClick(button(box, 0), Qt::LeftButton);
        });
        show(QStringLiteral("Communication with the instrument failed.\n\n"
                            "Check the cable and the port, then choose:"),
             QStringLiteral("?g?!Retry|?rAbort|?yIgnore|?<?bDetails?:Show the last exchange|"
                            "?/Help|?_Later|?>Cancel"),
             96 + gib::kStyleCentred + gib::kStyleBorder, QStringLiteral("Link"));

        QStringList lines;
        // Fixed field widths keep the columns aligned in Courier New; the first row reads `  1
        // CH2     0.125 V   offset    -1   gain 1.0001`. At the smallest size of 8 points, 120
        // rows need some 960 points of height or more, which is meant to force scrolling.
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("%1  CH%2  %3 V   offset %4   gain 1.%5")
                         .arg(i, 3)
                         .arg(i % 3 + 1)
                         .arg(i * 0.125, 8, 'f', 3)
                         .arg(-i, 5)
                         .arg(i, 4, 10, QChar(u'0'));
        lines << QStringLiteral("A line much longer than the others, to show the horizontal "
                                "scroll bar when the report does not fit the screen across.");
        on_box([](frm_gib* box) {
            QVERIFY(box->text_scrolls());
            save_picture(box, QStringLiteral("gib_report.png"));
            QTest::mouseClick(button(box, 0), Qt::LeftButton);
        });
        show(lines.join(QStringLiteral("\r\n")), QStringLiteral("OK"), 0, QStringLiteral("Report"));
    }
};

// The moc output is included after the class because `Q_OBJECT` is used in a source file, and the
// generated code needs the full class definition.
VRK_TEST_CLASS(TestGib)
#include "tst_gib.moc"

// The one list-choice signal: what the user chooses by mouse or keyboard is
// reported with the row chosen, already selected; what the program selects
// is not. And input that comes while a choice is handled waits for the
// handler, except in a modal window the handler opens.
#include "tests/support/real_input.h"
#include "tests/support/registry.h"

#include "common/list_choice.h"
#include "platform/clock.h"

#include <QDialog>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

namespace lc = list_choice;

namespace {

// A list of five rows in a shown dialog, recording each choice with the row
// selected when it was reported.
struct Shown {
    Shown() {
        list = new QListWidget(&dialog);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->addItems({"zero", "one", "two", "three", "four"});
        list->setGeometry(0, 0, 200, 200);
        dialog.resize(220, 220);
        lc::on_chosen(list, &dialog, [this](int row) {
            chosen.push_back(row);
            selected_then.push_back(lc::selected_row(list));
        });
        lc::select_row(list, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        list->setFocus();
    }
    QDialog dialog;
    QListWidget* list;
    std::vector<int> chosen;
    std::vector<int> selected_then;
};

} // namespace

class TestListChoice : public QObject {
    Q_OBJECT
private slots:
    void a_click_reports_the_row_clicked_already_selected() {
        Shown s;
        QVERIFY(vrk::test::click_row(s.list, 3));
        // The item already selected counts as a choice too.
        QVERIFY(vrk::test::click_row(s.list, 3));
        QCOMPARE(s.chosen, (std::vector<int>{3, 3}));
        QCOMPARE(s.selected_then, (std::vector<int>{3, 3}));
        // Below the last item: no row, no choice.
        QVERIFY(vrk::test::click(s.list->viewport(), QPoint(10, 195)));
        QCOMPARE(s.chosen.size(), size_t(2));
    }

    void each_click_of_a_double_click_is_a_choice() {
        Shown s;
        const QPoint at = s.list->visualItemRect(s.list->item(2)).center();
        QVERIFY(vrk::test::double_click(s.list->viewport(), at));
        QCOMPARE(s.chosen, (std::vector<int>{2, 2}));
        QCOMPARE(s.selected_then, (std::vector<int>{2, 2}));
    }

    void a_press_dragged_to_another_row_chooses_that_row_once() {
        Shown s;
        QWidget* v = s.list->viewport();
        const auto centre = [&](int row) {
            return s.list->visualItemRect(s.list->item(row)).center();
        };
        QTest::mousePress(v, Qt::LeftButton, {}, centre(0));
        QTest::mouseMove(v, centre(1));
        QTest::mouseMove(v, centre(2));
        QTest::mouseRelease(v, Qt::LeftButton, {}, centre(2));
        QCOMPARE(s.chosen, (std::vector<int>{2}));
        QCOMPARE(s.selected_then, (std::vector<int>{2}));
    }

    void the_keyboard_chooses_each_row_it_moves_to() {
        Shown s;
        QTest::keyClick(s.list, Qt::Key_Down);
        QTest::keyClick(s.list, Qt::Key_End);
        // At the end already: nothing moves, nothing is chosen.
        QTest::keyClick(s.list, Qt::Key_Down);
        QCOMPARE(s.chosen, (std::vector<int>{1, 4}));
        QCOMPARE(s.selected_then, (std::vector<int>{1, 4}));
        // A key the list leaves goes on to the window: Esc closes it.
        QTest::keyClick(s.list, Qt::Key_Escape);
        QVERIFY(!s.dialog.isVisible());
    }

    void rows_the_program_sets_are_no_choice() {
        Shown s;
        lc::select_row(s.list, 2);
        QCOMPARE(lc::selected_row(s.list), 2);
        // A stored value the list has no item for selects nothing.
        lc::select_row(s.list, 7);
        QCOMPARE(lc::selected_row(s.list), -1);
        s.list->setCurrentRow(4);
        s.list->clear();
        QVERIFY(s.chosen.empty());
        QCOMPARE(lc::of(s.list), lc::of(s.list));
    }

    void input_waits_for_the_handler_it_came_during() {
        // The first choice's handler yields as an exchange does; the second
        // click, queued behind it, is handled after it returns, and its
        // press before its release.
        Shown s;
        int depth = 0, deepest = 0;
        std::vector<int> order;
        lc::on_chosen(s.list, &s.dialog, [&](int row) {
            ++depth;
            deepest = std::max(deepest, depth);
            order.push_back(row);
            platform::clock::process_pending_events();
            platform::clock::sleep_with_events(30);
            --depth;
        });
        const auto centre = [&](int row) {
            return s.list->visualItemRect(s.list->item(row)).center();
        };
        vrk::test::queue_click(s.list->viewport(), centre(1));
        QVERIFY(vrk::test::click(s.list->viewport(), centre(2)));
        QTRY_COMPARE(order, (std::vector<int>{1, 2}));
        QCOMPARE(deepest, 1);
        QCOMPARE(s.selected_then, (std::vector<int>{1, 2}));
    }

    void a_wait_that_holds_input_keeps_it_through_its_timers() {
        // An exchange's wait runs timers; one that yields inside it must not
        // deliver the input the wait holds back.
        Shown s;
        vrk::test::queue_click(s.list->viewport(),
                               s.list->visualItemRect(s.list->item(1)).center());
        size_t during = 99;
        QTimer yielder;
        yielder.setSingleShot(true);
        QObject::connect(&yielder, &QTimer::timeout, [&] {
            platform::clock::process_pending_events();
            during = s.chosen.size();
        });
        yielder.start(0);
        QEventLoop wait;
        platform::clock::run_loop_for(wait, 40, QEventLoop::ExcludeUserInputEvents);
        QCOMPARE(during, size_t(0));
        QVERIFY(s.chosen.empty());
        QTRY_COMPARE(s.chosen, (std::vector<int>{1}));
    }

    void a_modal_window_opened_by_a_handler_takes_input() {
        // As the wait window does: a timer of the modal window's own loop
        // yields between exchanges, and the user's click is taken there.
        Shown s;
        bool taken_in_yield = false;
        lc::on_chosen(s.list, &s.dialog, [&](int) {
            QDialog box(&s.dialog);
            auto* ok = new QPushButton(QStringLiteral("OK"), &box);
            ok->setGeometry(10, 10, 80, 30);
            QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
            QTimer::singleShot(0, &box, [&] {
                QVERIFY(QTest::qWaitForWindowExposed(&box));
                vrk::test::queue_click(ok);
                platform::clock::process_pending_events();
                taken_in_yield = box.result() == QDialog::Accepted;
                box.done(QDialog::Accepted);
            });
            box.exec();
        });
        QVERIFY(vrk::test::click_row(s.list, 2));
        QVERIFY(taken_in_yield);
    }
};

VRK_TEST_CLASS(TestListChoice)
#include "tst_list_choice.moc"

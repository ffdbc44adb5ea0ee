// The task queue and the graphing gate as plain state: wrap-around, peek,
// the full queue and its shutdown slot, and the gate's operation sequences.
#include "tests/support/registry.h"

#include "common/tolz_time.h"
#include "mainwin/task_queue.h"

#include <QStringList>
#include <vector>

using mainwin::GraphingGate;
using mainwin::TaskQueue;
namespace task = mainwin::task;

class TestTaskQueue : public QObject {
    Q_OBJECT
private slots:
    void posts_come_back_in_order() {
        TaskQueue q;
        QVERIFY(q.empty());
        QCOMPARE(q.next(), task::kNone);
        for (Long c : {1, 2, 3})
            QVERIFY(q.post(c));
        QCOMPARE(q.waiting(), 3);
        QCOMPARE(q.next(), 1);
        QCOMPARE(q.next(), 2);
        QCOMPARE(q.next(), 3);
        QCOMPARE(q.next(), task::kNone);
        QCOMPARE(q.read_position(), Integer(3));
    }

    void peek_leaves_the_queue_alone() {
        TaskQueue q;
        QCOMPARE(q.peek(), task::kNone);
        q.post(task::kRelayout);
        QCOMPARE(q.peek(), task::kRelayout);
        QCOMPARE(q.peek(), task::kRelayout);
        QCOMPARE(q.waiting(), 1);
        QCOMPARE(q.next(), task::kRelayout);
        QCOMPARE(q.peek(), task::kNone);
    }

    void positions_wrap_at_200() {
        QCOMPARE(TaskQueue::advance(0), Integer(1));
        QCOMPARE(TaskQueue::advance(1), Integer(2));
        QCOMPARE(TaskQueue::advance(199), Integer(200));
        QCOMPARE(TaskQueue::advance(200), Integer(1));
        QCOMPARE(TaskQueue::advance(-5), Integer(1));
        QCOMPARE(TaskQueue::advance(201), Integer(1));

        TaskQueue q;
        for (int i = 1; i <= 200; ++i) {
            QVERIFY(q.post(i));
            QCOMPARE(q.next(), Long(i));
        }
        QCOMPARE(q.write_position(), Integer(200));
        QCOMPARE(q.read_position(), Integer(200));
        QVERIFY(q.empty());
        q.post(77);
        QCOMPARE(q.write_position(), Integer(1));
        QCOMPARE(q.peek(), 77);
        QCOMPARE(q.waiting(), 1);
        QCOMPARE(q.next(), 77);
        QCOMPARE(q.read_position(), Integer(1));
    }

    void waiting_codes_survive_wrap_and_interleaving() {
        // Posts and takes that cross slot 200 several times keep the order.
        TaskQueue q;
        std::vector<Long> expected;
        Long next_code = 1;
        size_t taken = 0;
        for (int round = 0; round < 700; ++round) {
            for (int k = 0; k < (round % 5) + 1; ++k) {
                if (q.waiting() >= 150) break;
                q.post(next_code);
                expected.push_back(next_code++);
            }
            for (int k = 0; k < (round % 4) + 1 && !q.empty(); ++k)
                QCOMPARE(q.next(), expected[taken++]);
        }
        while (!q.empty())
            QCOMPARE(q.next(), expected[taken++]);
        QCOMPARE(taken, expected.size());
        QVERIFY(next_code > 600); // the positions went round several times
    }

    void full_queue_refuses_but_keeps_the_shutdown_slot() {
        QStringList trace;
        const auto old = tolz::set_trace_sink([&](const QString& t, bool) { trace << t; });
        TaskQueue q;
        for (int i = 0; i < 198; ++i)
            QVERIFY(q.post(1000 + i));
        QCOMPARE(q.waiting(), 198);
        // An ordinary code finds no room: the waiting ones are kept.
        QVERIFY(!q.post(5));
        QCOMPARE(trace.last(), QStringLiteral("TASK REFUSED=5 WAITING=198"));
        // The shutdown code takes the slot kept for it.
        QVERIFY(q.post(task::kShutdown));
        QCOMPARE(q.waiting(), 199);
        QVERIFY(!q.empty());
        QVERIFY(!q.post(task::kShutdown));
        // All 198 come back in order, then the shutdown.
        for (int i = 0; i < 198; ++i)
            QCOMPARE(q.next(), Long(1000 + i));
        QCOMPARE(q.next(), task::kShutdown);
        QVERIFY(q.empty());
        tolz::set_trace_sink(old);
    }

    void post_traces_positions() {
        QStringList trace;
        const auto old = tolz::set_trace_sink([&](const QString& t, bool) { trace << t; });
        TaskQueue q;
        q.post(900);
        q.next();
        q.post(1100);
        tolz::set_trace_sink(old);
        QCOMPARE(trace, QStringList({"TASK(1)=900 CURR=0", "TASK(2)=1100 CURR=1"}));
    }

    void gate_sequences_data() {
        QTest::addColumn<std::vector<Long>>("ops");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("depth");
        QTest::newRow("start") << std::vector<Long>{} << false << 0;
        QTest::newRow("0 3 3 2 2") << std::vector<Long>{0, 3, 3, 2, 2} << true << 0;
        QTest::newRow("1 3 2") << std::vector<Long>{1, 3, 2} << false << 0;
        QTest::newRow("0 3") << std::vector<Long>{0, 3} << false << 1;
        QTest::newRow("0 3 0 3 2") << std::vector<Long>{0, 3, 0, 3, 2} << true << 1;
        QTest::newRow("0 3 1 2") << std::vector<Long>{0, 3, 1, 2} << true << 0;
        QTest::newRow("other values do nothing") << std::vector<Long>{0, 4, -1, 99} << true << 0;
        // A restore with nothing saved leaves the gate as it is.
        QTest::newRow("2 on empty, open") << std::vector<Long>{0, 2} << true << 0;
        QTest::newRow("2 on empty, closed") << std::vector<Long>{2} << false << 0;
    }
    void gate_sequences() {
        QFETCH(std::vector<Long>, ops);
        QFETCH(bool, open);
        QFETCH(int, depth);
        GraphingGate g;
        for (Long op : ops)
            g.apply(op);
        QCOMPARE(g.is_open(), open);
        QCOMPARE(g.depth(), Integer(depth));
    }

    void gate_stack_overflow_is_safe() {
        GraphingGate g;
        g.apply(GraphingGate::kOpen);
        // Eleven saves fit; the twelfth and thirteenth remember nothing.
        for (int i = 0; i < 13; ++i) {
            g.apply(GraphingGate::kSaveAndClose);
            if (i == 5) g.apply(GraphingGate::kOpen); // the seventh save finds it open
        }
        QCOMPARE(g.depth(), Integer(GraphingGate::kStackSize));
        // Their restores keep the gate closed: nothing polls on a lost state.
        g.apply(GraphingGate::kRestore);
        QVERIFY(!g.is_open());
        g.apply(GraphingGate::kRestore);
        QVERIFY(!g.is_open());
        QCOMPARE(g.depth(), Integer(11));
        // The eleven saved states come back in order.
        for (int i = 10; i >= 0; --i) {
            g.apply(GraphingGate::kRestore);
            QCOMPARE(g.is_open(), i == 0 || i == 6);
        }
        QCOMPARE(g.depth(), Integer(0));
    }
};

VRK_TEST_CLASS(TestTaskQueue)
#include "tst_task_queue.moc"

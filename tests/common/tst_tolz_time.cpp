/*
 * Covers time stamps, the millisecond clock, waiting, the trace hook and the temporary change of
 * the regional number settings. The clock tests install a counter of their own as tick source, so
 * wraps that take weeks can be played through at once. The waiting tests run in real time and
 * compare elapsed time, delivered events and CPU time with limits. Tick source, clock state and
 * regional settings belong to the whole process, so cleanup() puts them back after each test.
 */
#include "tests/support/registry.h"

#include "common/i18n.h"
#include "common/tolz_text.h"
#include "common/tolz_time.h"
#include "platform/clock.h"
#include "platform/regional.h"

#include <QElapsedTimer>
#include <QTimer>
#include <ctime>

using namespace tolz;

namespace {
// CPU time used by the whole process, in milliseconds. Time spent asleep does not count, which
// tells a sleeping wait from a spinning one.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
} // namespace

class TestTolzTime : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // The counter read by the test's tick source is a local variable of a function that has
        // ended, so the source must be replaced before anything reads the clock again.
        platform::clock::set_tick_source({});
        reset_ms_clock();
        platform::regional::reset_from_system();
    }

    void stamps() {
        const QDateTime morning(QDate(2024, 5, 5), QTime(7, 8, 9));
        QCOMPARE(date_time_stamp(morning, "T"), QString("2024-05-05T07:08:09"));
        const QDateTime afternoon(QDate(2009, 3, 1), QTime(13, 0, 0));
        QCOMPARE(date_time_stamp(afternoon, " "), QString("2009-03-01 13:00:00"));
    }

    // The tick counter has 32 bits and starts again at 0 after 4294967295; the clock must go on
    // rising by adding 4294967296 for each wrap.
    void clock_survives_wraps() {
        uint32_t counter = 0;
        platform::clock::set_tick_source([&] { return counter; });
        // The first reading above 2^31 already counts one wrap.
        counter = 3000000000u;
        reset_ms_clock();
        QCOMPARE(ms_clock(), 3000000000.0);
        counter = 4294967295u;
        QCOMPARE(ms_clock(), 4294967295.0);
        // The counter fell from 4294967295 to 5, so one wrap is added: 4294967296 + 5 =
        // 4294967301.
        counter = 5; // past the unsigned wrap
        QCOMPARE(ms_clock(), 4294967301.0);
        counter = 2147483647u;
        QCOMPARE(ms_clock(), 4294967296.0 + 2147483647.0);
        // Read as a signed number the counter jumps here from 2147483647 to -2147483648. The clock
        // must rise by just 1 and add no further wrap.
        counter = 2147483648u; // the signed wrap
        QCOMPARE(ms_clock(), 4294967296.0 + 2147483648.0);
        // Forgets the wraps counted so far; otherwise the reading of 10 would come out as
        // 4294967306 or more.
        reset_ms_clock();
        counter = 10;
        QCOMPARE(ms_clock(), 10.0);
    }

    void real_clock_rises() {
        const double a = ms_clock();
        platform::clock::sleep_ms(20);
        const double b = ms_clock();
        // One millisecond less than the sleep is allowed, for rounding between the two readings.
        QVERIFY(b - a >= 19);
        QVERIFY(b - a < 1000);
    }

    // A sliced wait is made of equal pauses repeated until the time is covered, so it can last
    // longer than asked. For 1000 in 3, three pauses of 333 give 999, so a fourth follows and the
    // total is 1332. The most column leaves room for a busy machine.
    void sliced_waits_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("slices");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("one piece") << 100 << 0 << 100 << 190;
        QTest::newRow("95 in 10") << 95 << 10 << 100 << 190;     // 10 pauses of 10
        QTest::newRow("30 in 10") << 30 << 10 << 30 << 110;      // 3 pauses of 10
        QTest::newRow("1000 in 3") << 1000 << 3 << 1332 << 1450; // 4 pauses of 333
        // A negative time must return almost at once; the 40 is only slack.
        QTest::newRow("negative") << -5 << 4 << 0 << 40;
    }
    void sliced_waits() {
        QFETCH(int, ms);
        QFETCH(int, slices);
        QFETCH(int, least);
        QFETCH(int, most);
        QElapsedTimer t;
        t.start();
        wait_ms(ms, slices);
        QVERIFY2(t.elapsed() >= least && t.elapsed() <= most,
                 qPrintable(QString::number(t.elapsed())));
    }

    // A timer fires only when events are processed. The wait in one piece blocks, so the timer
    // that is already due stays pending until the sliced wait runs; pause_ms() delivers events
    // too.
    void waits_deliver_events_only_when_sliced() {
        int fired = 0;
        QTimer::singleShot(0, this, [&] { ++fired; });
        wait_ms(50, 1);
        QCOMPARE(fired, 0);
        wait_ms(50, 5);
        QCOMPARE(fired, 1);
        QTimer::singleShot(20, this, [&] { ++fired; });
        pause_ms(60);
        QCOMPARE(fired, 2);
    }

    void waiting_costs_no_cpu() {
        const double before = cpu_ms();
        QElapsedTimer t;
        t.start();
        // A spinning wait would use about all of its time.
        wait_ms(600, 15);
        const double used = cpu_ms() - before;
        QVERIFY(t.elapsed() >= 600);
        QVERIFY2(used < 50, qPrintable(QString("%1 ms of CPU").arg(used)));
        const double before2 = cpu_ms();
        pause_ms(400);
        QVERIFY2(cpu_ms() - before2 < 25, "pause_ms spun");
    }

    void trace_hook_accepts_anything() {
        debug_trace("", false);
        debug_trace("a\r\nb", true);
        QStringList seen;
        auto old = set_trace_sink([&](const QString& t, bool) { seen << t; });
        debug_trace("RS232 REPT", false);
        // The sink writes into a local list, so the former one must be back before this function
        // ends. Only the text sent in between is recorded.
        set_trace_sink(old);
        QCOMPARE(seen, QStringList{"RS232 REPT"});
    }

    void number_format_override() {
        using namespace platform::regional;
        // A user with a decimal comma and a thousands full stop.
        set_locale_info(LOCALE_SDECIMAL, ",");
        set_locale_info(LOCALE_SLIST, ";");
        set_locale_info(LOCALE_STHOUSAND, ".");
        // Sets the decimal mark to a full stop and the other two to commas, and remembers the
        // user's values so that they can be restored. Number 0 holds the decimal mark, here the
        // user's comma.
        i18n::force_number_format();
        QCOMPARE(get_locale_info(LOCALE_SDECIMAL), QString("."));
        QCOMPARE(get_locale_info(LOCALE_SLIST), QString(","));
        QCOMPARE(get_locale_info(LOCALE_STHOUSAND), QString(","));
        QCOMPARE(i18n::remembered_text(0), QString(","));
        i18n::restore_number_format();
        QCOMPARE(get_locale_info(LOCALE_SDECIMAL), QString(","));
        QCOMPARE(get_locale_info(LOCALE_SLIST), QString(";"));
        QCOMPARE(get_locale_info(LOCALE_STHOUSAND), QString("."));
        i18n::restore_number_format(); // twice writes the same values
        QCOMPARE(get_locale_info(LOCALE_SDECIMAL), QString(","));
        // The suite's number texts do not follow the user's separators.
        QCOMPARE(double_text(2.5), QString("2.5"));
    }

    void override_changes_nothing_when_already_set() {
        using namespace platform::regional;
        set_locale_info(LOCALE_SDECIMAL, ".");
        set_locale_info(LOCALE_SLIST, ",");
        set_locale_info(LOCALE_STHOUSAND, ",");
        // Forget earlier runs' remembered values: a fresh item stays empty.
        i18n::set_locale_item(LOCALE_SDECIMAL, ".", 5);
        QCOMPARE(i18n::remembered_text(5), QString());
        // The old value is remembered only when the item really changes: writing "." over "." left
        // number 5 empty, and writing ";" now stores the "." it replaces.
        i18n::set_locale_item(LOCALE_SDECIMAL, ";", 5);
        QCOMPARE(i18n::remembered_text(5), QString("."));
        QCOMPARE(get_locale_info(LOCALE_SDECIMAL), QString(";"));
    }
};

VRK_TEST_CLASS(TestTolzTime)
#include "tst_tolz_time.moc"

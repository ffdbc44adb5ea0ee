// The noise-test statistics: the running update, the decimals of a column,
// the report texts to the character and the log summary.
#include "tests/support/registry.h"

#include "mainwin/stats.h"
#include "platform/clipboard.h"

using namespace stats;

namespace {

StatsRecord of(std::initializer_list<double> xs) {
    StatsRecord r = stats_empty();
    for (double x : xs)
        stats_add(r, x);
    return r;
}

// Raw counts, pounds and percent of full scale, as the raw noise test uses
// them; the offsets of the second and third unit as given.
Units raw_units(double offset) {
    return {Unit{QStringLiteral("Raw A/D"), 1.0, 0.0}, Unit{QStringLiteral("lb"), 0.5, offset},
            Unit{QStringLiteral("% FS"), 0.005, offset}, Unit{}};
}

} // namespace

class TestStats : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { set_extended_stats(0); }

    void running_update() {
        StatsRecord r = stats_empty();
        QCOMPARE(stats_count(r), 0.0);
        QCOMPARE(stats_mean(r), 0.0);
        QCOMPARE(stats_min(r), 1.0);
        QCOMPARE(stats_max(r), 0.0);
        QCOMPARE(stats_stddev(r), 0.0);
        QCOMPARE(stats_range_ratio(r), 0.0);

        // The first sample sets the range whatever the empty record held.
        QCOMPARE(stats_add(r, -7.5), -7.5);
        QCOMPARE(stats_count(r), 1.0);
        QCOMPARE(stats_mean(r), -7.5);
        QCOMPARE(stats_min(r), -7.5);
        QCOMPARE(stats_max(r), -7.5);
        QCOMPARE(r.m2, 0.0);
        QCOMPARE(stats_stddev(r), 0.0);

        r = of({1, 2, 3});
        QCOMPARE(stats_mean(r), 2.0);
        QCOMPARE(r.m2, 2.0);
        QCOMPARE(stats_stddev(r), 1.0);
        QCOMPARE(stats_spread(r), 2.0);
        QCOMPARE(stats_min(r), 1.0);
        QCOMPARE(stats_max(r), 3.0);
        // The result is the distance from the mean before the sample.
        QCOMPARE(stats_add(r, 10), 8.0);
        QCOMPARE(stats_mean(r), 4.0);

        // A made record without a valid range (min above max) takes its
        // range from the next sample, but keeps its count and mean.
        StatsRecord m = stats_make(4, 10, 2, 1, 0);
        QCOMPARE(m.m2, 6.0);
        stats_add(m, 20);
        QCOMPARE(stats_count(m), 5.0);
        QCOMPARE(stats_mean(m), 12.0);
        QCOMPARE(stats_min(m), 20.0);
        QCOMPARE(stats_max(m), 20.0);
        QCOMPARE(stats_make(-3, 0, 5, 0, 0).m2, 10.0);
        // A negative m2 (a made record) gives no deviation rather than NaN.
        QCOMPARE(stats_stddev(stats_make(3, 0, -1, 0, 0)), 0.0);
    }

    void decimals_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("reference");
        QTest::addColumn<int>("decimals");
        QTest::newRow("equal") << 1.0 << 1.0 << 4;
        QTest::newRow("a decade above") << 10.0 << 1.0 << 3;
        QTest::newRow("a decade below") << 0.1 << 1.0 << 5;
        QTest::newRow("just under the step") << 1.99 << 1.0 << 4;
        QTest::newRow("at the step") << 2.0 << 1.0 << 3;
        QTest::newRow("sign ignored") << -10.0 << 1.0 << 3;
        QTest::newRow("scale 0") << 0.0 << 1.0 << 4;
        QTest::newRow("reference 0") << 5.0 << 0.0 << 4;
        QTest::newRow("held at 9") << 1e-12 << 1.0 << 9;
        QTest::newRow("held at 0") << 1e12 << 1.0 << 0;
        QTest::newRow("beyond a double") << 1e300 << 1e-300 << 0;
    }
    void decimals() {
        QFETCH(double, scale);
        QFETCH(double, reference);
        QFETCH(int, decimals);
        QCOMPARE(int(stats_decimals(scale, reference)), decimals);
    }

    void cells_and_rows() {
        QCOMPARE(stats_cell(2, 0, 0, 4), QString());
        QCOMPARE(stats_cell(2, 0.5, 1, 2), QStringLiteral("       0.50"));
        QCOMPARE(stats_cell(-1234.5, 1, 0, 1), QStringLiteral("    -1234.5"));
        // Units 2 to 4 with scale 0 have no cells; the third scale sets the
        // decimals of the others.
        const Units u = raw_units(1);
        QCOMPARE(stats_row(2, u), QStringLiteral("        2.0       0.50     0.0050"));
        QCOMPARE(stats_delta_row(2, u), QStringLiteral("        2.0       1.00     0.0100"));
    }

    void report_of_three_samples() {
        const ReportText r = report_text(of({1, 2, 3}), raw_units(0), false);
        QCOMPARE(r.text,
                 QStringLiteral("         3:    Raw A/D         lb       % FS     Ratios\r\n"
                                "      MEAN:        2.0       1.00     0.0100      14100\r\n"
                                "    STDDEV:        1.0       0.50     0.0050\r\n"
                                "    SPREAD:        2.0       1.00     0.0100      1.182\r\n"));
        // "Raw A/D" is not one of the raw units (entries match whole), so
        // the first unit's mean is copied.
        QCOMPARE(r.clipboard, QStringLiteral("2.000"));
    }

    void extended_report_with_offsets() {
        const Units u = {Unit{QStringLiteral("A/D"), 1.0, 0.0}, Unit{QStringLiteral("lb"), 0.5, 1},
                         Unit{QStringLiteral("% FS"), 0.005, 1}, Unit{}};
        const ReportText r = report_text(of({1, 2, 3}), u, true);
        QCOMPARE(r.text,
                 QStringLiteral("         3:        A/D        dlb      d% FS     Ratios\r\n"
                                "      MEAN:        2.0       0.50     0.0050\r\n"
                                " MUnc(k=2):        1.4       0.71     0.0071      14100\r\n"
                                "    STDDEV:        1.0       0.50     0.0050\r\n"
                                " SUnc(k=2):        0.7       0.36     0.0036\r\n"
                                "    SPREAD:        2.0       1.00     0.0100      1.182\r\n"));
        // A raw first unit gives way to the second.
        QCOMPARE(r.clipboard, QStringLiteral("0.5000"));
    }

    void report_of_one_sample_and_of_none() {
        const StatsRecord one = of({5});
        QCOMPARE(report_text(one, raw_units(0), false).text,
                 QStringLiteral("         1:    Raw A/D         lb       % FS\r\n"
                                "      MEAN:        5.0       2.50     0.0250\r\n"
                                "    STDDEV:        0.0       0.00     0.0000\r\n"));
        // The flag forces the Ratios header; the uncertainties need n > 1.
        QCOMPARE(report_text(one, raw_units(0), true).text,
                 QStringLiteral("         1:    Raw A/D         lb       % FS     Ratios\r\n"
                                "      MEAN:        5.0       2.50     0.0250\r\n"
                                "    STDDEV:        0.0       0.00     0.0000\r\n"));
        // No samples and a first unit switched off: its header stays, its
        // cells are empty; units without a scale vanish.
        const Units off = {Unit{QStringLiteral("V"), 0, 0}, Unit{QStringLiteral("x"), 0, 0},
                           Unit{QStringLiteral("% FS"), 2, 0}, Unit{}};
        const ReportText r = report_text(stats_empty(), off, false);
        QCOMPARE(r.text, QStringLiteral("         0:          V       % FS\r\n"
                                        "      MEAN:     0.0000\r\n"
                                        "    STDDEV:     0.0000\r\n"));
        QCOMPARE(r.clipboard, QString());
    }

    void identical_samples_have_no_ratio() {
        // s = 0: no MUnc ratio and no range ratio, but the spread line stays.
        const ReportText r = report_text(of({4, 4, 4, 4}), raw_units(0), false);
        QCOMPARE(r.text,
                 QStringLiteral("         4:    Raw A/D         lb       % FS     Ratios\r\n"
                                "      MEAN:        4.0       2.00     0.0200\r\n"
                                "    STDDEV:        0.0       0.00     0.0000\r\n"
                                "    SPREAD:        0.0       0.00     0.0000\r\n"));
    }

    void report_copies_the_mean_under_the_module_flag() {
        set_extended_stats(-1);
        QVERIFY(extended_stats());
        const QString text = stats_report(of({1, 2, 3}), raw_units(0));
        QVERIFY(text.contains(QStringLiteral(" MUnc(k=2):")));
        QCOMPARE(platform::clipboard::text(), QStringLiteral("2.000"));
        set_extended_stats(0);
        QVERIFY(!stats_report(of({1, 2, 3}), raw_units(0)).contains(QStringLiteral("MUnc")));
    }

    void summary() {
        QCOMPARE(stats_summary(of({1, 2, 3}), QStringLiteral(" ")),
                 QStringLiteral("         3 2.0000000000 1.0000000000 3.0000000000 1.0000000000 "
                                "1.1824949312"));
        QCOMPARE(stats_summary(stats_empty(), QStringLiteral("|")),
                 QStringLiteral("         0|0.0000000000|0.0000000000|0.0000000000|1.0000000000|"
                                "0.0000000000"));
        // Wide figures are cut to 12 characters.
        QCOMPARE(stats_summary(of({-123456789.25}), QStringLiteral(";")).section(u';', 1, 1),
                 QStringLiteral("-123456789.2"));
    }
};

VRK_TEST_CLASS(TestStats)
#include "tst_stats.moc"

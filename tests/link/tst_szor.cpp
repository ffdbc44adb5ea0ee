/*
 * Exercises the stored serial port settings: loading them, replacing unusable values with
 * defaults, and changing them through setters that report success. Each test begins with an empty
 * Communications section. Most then call load_comm_settings, which also writes back to the store,
 * so the checks read both the getters and the stored texts. The table-driven test puts one value
 * in the store before loading and looks at what is left there afterwards.
 */
#include "tests/support/registry.h"

#include "common/tolz_settings.h"
#include "link/szor.h"
#include "platform/settings_store.h"

namespace {
const QString kApp = "MZorPlus";
const QString kSec = "Communications";
QString stored(const QString& key) {
    return platform::settings::get(kApp, kSec, key).value_or("<none>");
}
} // namespace

class TestSzor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so a bad value
    // stored by one row cannot reach the next.
    void init() { platform::settings::delete_section(kApp, kSec); }

    void fresh_store_gets_defaults() {
        szor::load_comm_settings();
        QCOMPARE(szor::comm_port(), Integer(1));
        QCOMPARE(szor::comm_baud(), QString("38400"));
        QCOMPARE(szor::comm_parity_bits(), QString("n,8"));
        QCOMPARE(szor::comm_id(), QString("A"));
        QCOMPARE(stored("Port Number"), QString("1"));
        QCOMPARE(stored("Baud"), QString("38400"));
        QCOMPARE(stored("Parity-Bits"), QString("n,8"));
        QCOMPARE(stored("ID"), QString("A"));
    }

    // Each row stores `value` under `key`; `after` is the text the store must hold once loading is
    // done. A refused value is overwritten with the default, an accepted one stays as written.
    void invalid_stored_values_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        QTest::newRow("port 0") << "Port Number"
                                << "0"
                                << "1";
        QTest::newRow("port 300") << "Port Number"
                                  << "300"
                                  << "1";
        QTest::newRow("port word") << "Port Number"
                                   << "x"
                                   << "1";
        QTest::newRow("port 12") << "Port Number"
                                 << "12"
                                 << "12";
        QTest::newRow("baud 250") << "Baud"
                                  << "250"
                                  << "38400";
        QTest::newRow("baud 38400x") << "Baud"
                                     << "38400x"
                                     << "38400";
        QTest::newRow("baud fraction") << "Baud"
                                       << "9600.5"
                                       << "38400";
        QTest::newRow("baud 256000") << "Baud"
                                     << "256000"
                                     << "256000";
        // The row above and this one pin the upper limit: 256000 is kept, one more falls back to
        // 38400.
        QTest::newRow("baud 256001") << "Baud"
                                     << "256001"
                                     << "38400";
        QTest::newRow("parity N,8") << "Parity-Bits"
                                    << "N,8"
                                    << "n,8";
        QTest::newRow("parity e,7") << "Parity-Bits"
                                    << "e,7"
                                    << "e,7";
        QTest::newRow("parity ,8o") << "Parity-Bits"
                                    << ",8o"
                                    << "n,8";
        QTest::newRow("id AB") << "ID"
                               << "AB"
                               << "A";
        QTest::newRow("id 5") << "ID"
                              << "5"
                              << "A";
        // A lower-case letter is accepted and keeps its case.
        QTest::newRow("id b") << "ID"
                              << "b"
                              << "b";
    }
    void invalid_stored_values() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);
        // The value has to be in the store before the load, because the load is what checks and
        // corrects it.
        platform::settings::save(kApp, kSec, key, value);
        szor::load_comm_settings();
        QCOMPARE(stored(key), after);
    }

    // A refused setter returns false and leaves the loaded settings in force: after 256 the stored
    // port is still 1. An accepted one writes at once, and port 12 also changes the per-port
    // section owner to "MZorPlus-COM12".
    void setters_refuse_without_writing() {
        szor::load_comm_settings();
        QVERIFY(!szor::set_comm_port(256));
        QVERIFY(!szor::set_comm_baud(""));
        QVERIFY(!szor::set_comm_parity_bits("n,8,1"));
        QVERIFY(!szor::set_comm_id("*"));
        QCOMPARE(stored("Port Number"), QString("1"));
        QCOMPARE(szor::comm_id(), QString("A"));
        QVERIFY(szor::set_comm_port(12));
        QCOMPARE(szor::port_settings_app(), QString("MZorPlus-COM12"));
        QCOMPARE(stored("Port Number"), QString("12"));
    }
};

VRK_TEST_CLASS(TestSzor)
#include "tst_szor.moc"

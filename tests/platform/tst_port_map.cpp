/*
 * Checks how a COM number is resolved to a device path: first from the environment variable
 * VRK_COM<n>, then from the stored Ports section, and last from a default map built out of the
 * machine's device list. A fake device list replaces the real one, and the tests change it between
 * lookups to act out adapters being plugged in and removed. Lookups can write to the section, so
 * the order of saves and lookups within a test matters, and init() resets all three sources before
 * each test.
 */
#include "tests/support/registry.h"

#include "platform/port_map.h"
#include "platform/settings_store.h"

namespace {
const QString kApp = QStringLiteral("VRK-Platform");
const QString kPorts = QStringLiteral("Ports");

// Reads the section directly, without a lookup that could fill it. The marker tells a missing key
// from one stored with an empty value.
QString stored(int n) {
    return platform::settings::get(kApp, kPorts, platform::ports::port_name(n))
        .value_or(QStringLiteral("<none>"));
}
} // namespace

class TestPortMap : public QObject {
    Q_OBJECT
    QStringList devices_; // what the fake machine has

private slots:
    void init() {
        platform::settings::delete_section(kApp, kPorts);
        devices_.clear();
        // The source reads devices_ at each call, so a test only has to assign a new list for
        // later lookups to see it.
        platform::ports::set_device_source([this] { return devices_; });
        // Variables last as long as the process, so one left set by an earlier test, such as
        // VRK_COM3, would override the section in the next.
        for (int n = 1; n <= 40; ++n)
            qunsetenv(qPrintable(QStringLiteral("VRK_COM%1").arg(n)));
    }
    // The installed source captures this object and must not outlive it.
    void cleanup() { platform::ports::set_device_source({}); }

    void names_ports() {
        QCOMPARE(platform::ports::port_name(1), QStringLiteral("COM1"));
        QCOMPARE(platform::ports::port_name(12), QStringLiteral("COM12"));
    }

    void environment_wins_over_the_section() {
        using namespace platform::ports;
        platform::settings::save(kApp, kPorts, "COM2", "/dev/ttyUSB7");
        qputenv("VRK_COM2", "/dev/pts/42");
        QCOMPARE(device_for(2), QStringLiteral("/dev/pts/42"));
        // An empty variable counts as unset.
        qputenv("VRK_COM2", "");
        QCOMPARE(device_for(2), QStringLiteral("/dev/ttyUSB7"));
        qunsetenv("VRK_COM2");
        QCOMPARE(device_for(2), QStringLiteral("/dev/ttyUSB7"));
        // The variable of one number says nothing about another.
        qputenv("VRK_COM3", "/dev/pts/43");
        // VRK_COM3 is set and its name is the beginning of VRK_COM30, so a match by prefix would
        // wrongly answer here.
        QCOMPARE(device_for(30), QString());
    }

    void section_wins_over_the_default_map() {
        using namespace platform::ports;
        platform::settings::save(kApp, kPorts, "COM1", "/dev/ttyUSB3");
        devices_ = {"/dev/ttyS0"};
        QCOMPARE(device_for(1), QStringLiteral("/dev/ttyUSB3"));
        // A key whose value is empty keeps its number from the default map.
        platform::settings::save(kApp, kPorts, "COM2", "");
        QCOMPARE(device_for(2), QString());
        // Numbers 1 and 2 both have a key, so the only device lands on 3.
        QCOMPARE(device_for(3), QStringLiteral("/dev/ttyS0"));
    }

    void sorts_devices_by_group_then_number() {
        // Four of the twelve names must disappear: the second ttyUSB2, ttyAMA0 from a group that
        // is not listed, ttyS without a number and ttyS1x with text after it. Numbers compare by
        // value, so ttyS10 follows ttyS2.
        const QStringList in = {"/dev/ttyACM0", "/dev/ttyUSB10", "/dev/ttyS1",  "/dev/ttyUSB2",
                                "/dev/ttyS0",   "/dev/ttyS10",   "/dev/ttyS2",  "/dev/ttyAMA0",
                                "/dev/ttyUSB2", "/dev/ttyS",     "/dev/ttyS1x", "/dev/ttyACM1"};
        const QStringList want = {"/dev/ttyS0",   "/dev/ttyS1",    "/dev/ttyS2",   "/dev/ttyS10",
                                  "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyACM1"};
        QCOMPARE(platform::ports::sort_serial_devices(in), want);
    }

    void default_map_fills_numbers_from_one_and_keeps_them() {
        using namespace platform::ports;
        devices_ = {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0"};
        // Asking for one number stores the whole map: COM2 and COM3 are in the section before
        // anyone looks them up.
        QCOMPARE(device_for(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(stored(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(stored(2), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(stored(3), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(device_for(4), QString());
        QCOMPARE(stored(4), QStringLiteral("<none>"));

        // A new adapter that sorts first takes the next free number; the
        // others keep theirs, also when one of them is unplugged.
        devices_ = {"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyUSB0"};
        // By sort order ttyUSB1 comes third, but 3 is still stored for the absent ttyACM0, so it
        // gets 4.
        QCOMPARE(device_for(4), QStringLiteral("/dev/ttyUSB1"));
        devices_ = {"/dev/ttyUSB1"};
        QCOMPARE(device_for(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(device_for(2), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(device_for(3), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(device_for(4), QStringLiteral("/dev/ttyUSB1"));
    }

    void default_map_skips_numbers_taken_by_hand() {
        using namespace platform::ports;
        platform::settings::save(kApp, kPorts, "COM1", "/dev/pts/7");
        platform::settings::save(kApp, kPorts, "COM3", "/dev/ttyUSB4");
        devices_ = {"/dev/ttyUSB4", "/dev/ttyS1", "/dev/ttyS0"};
        // In sorted order ttyS0 and ttyS1 come first. With 1 and 3 taken they receive 2 and 4.
        QCOMPARE(device_for(2), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(device_for(4), QStringLiteral("/dev/ttyS1"));
        // Already named under COM3: not given a second number.
        QCOMPARE(device_for(5), QString());
        QCOMPARE(device_for(3), QStringLiteral("/dev/ttyUSB4"));
    }

    void lists_the_mapped_numbers() {
        using namespace platform::ports;
        devices_ = {"/dev/ttyS0", "/dev/ttyUSB0"};
        platform::settings::save(kApp, kPorts, "COM5", "/dev/ttyACM9");
        platform::settings::save(kApp, kPorts, "COM40", "/dev/ttyACM8");
        qputenv("VRK_COM32", "/dev/pts/3");
        // The list merges the sources: 1 and 2 from the default map, 5 from the section and 32
        // from the environment. COM40 is stored too, but lies above the default limit. An explicit
        // limit of 4 also cuts off 5 and 32.
        QCOMPARE(mapped_ports(), (QList<int>{1, 2, 5, 32}));
        QCOMPARE(mapped_ports(4), (QList<int>{1, 2}));
    }
};

VRK_TEST_CLASS(TestPortMap)
#include "tst_port_map.moc"

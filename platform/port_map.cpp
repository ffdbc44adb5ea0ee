/*
 * Turns a port number into a device path by asking the environment, then the stored settings, then
 * a scan of the machine. A scan's result is sorted, given free numbers and saved before the
 * settings are read again, so the stored section is the only record of the map and nothing is
 * cached here. A plain lookup can therefore write settings.
 */
#include "platform/port_map.h"

#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <set>

namespace platform::ports {
namespace {

// The settings module accepts port numbers up to 255; the default map never
// hands out a number nobody could select.
constexpr int kHighestPort = 255;

std::function<QStringList()>& device_source() {
    static std::function<QStringList()> s;
    return s;
}

const QRegularExpression& device_pattern() {
    static const QRegularExpression re(QStringLiteral("^/dev/(ttyS|ttyUSB|ttyACM)([0-9]+)$"));
    return re;
}

int group_of(const QString& kind) {
    if (kind == QLatin1String("ttyS")) return 0;
    if (kind == QLatin1String("ttyUSB")) return 1;
    return 2;
}

// The number of a "COM<n>" key, 0 for any other key.
int number_of_key(const QString& key) {
    // At most nine digits, so the conversion cannot overflow an int. "COM0" also gives 0 and so
    // reserves no number.
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,9})$"));
    const auto m = re.match(key);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString settings_app() {
    return QString::fromLatin1(kSettingsApp);
}
QString section() {
    return QString::fromLatin1(kSection);
}

// A ttyS node of the 8250 driver exists whether or not a UART answers at its
// address; the driver reports type 0 (unknown) for the empty ones.
bool is_placeholder_uart(const QString& name) {
    QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(name));
    // A node whose type cannot be read counts as real and stays in the list.
    if (!type.open(QIODevice::ReadOnly)) return false;
    return type.readAll().trimmed() == "0";
}

} // namespace

QString port_name(int n) {
    return QStringLiteral("COM") + QString::number(n);
}

QStringList machine_serial_devices() {
    QStringList out;
    const QDir dev(QStringLiteral("/dev"));
    // Device nodes are neither regular files nor folders, so the listing needs the System filter
    // to include them.
    const QStringList names = dev.entryList(
        {QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
        QDir::System);
    for (const QString& name : names) {
        const QString path = QStringLiteral("/dev/") + name;
        if (!device_pattern().match(path).hasMatch()) continue;
        if (name.startsWith(QLatin1String("ttyS")) && is_placeholder_uart(name)) continue;
        out << path;
    }
    return out;
}

void set_device_source(std::function<QStringList()> source) {
    device_source() = std::move(source);
}

QStringList sort_serial_devices(const QStringList& paths) {
    struct Entry {
        int group;
        int number;
        QString path;
    };
    std::vector<Entry> entries;
    for (const QString& p : paths) {
        const auto m = device_pattern().match(p);
        if (!m.hasMatch()) continue;
        bool ok = false;
        int number = m.captured(2).toInt(&ok);
        // A number too large for an int sorts last in its group instead of being read as 0.
        if (!ok) number = INT_MAX;
        entries.push_back({group_of(m.captured(1)), number, p});
    }
    // Numbers compare as integers, not as text: ttyUSB10, ttyS4, ttyUSB2 become ttyS4, ttyUSB2,
    // ttyUSB10. The stable sort keeps equal numbers, such as ttyS1 and ttyS01, in their given
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.number < b.number;
    });
    QStringList out;
    for (const Entry& e : entries)
        if (!out.contains(e.path)) out << e.path;
    return out;
}

void assign_free_numbers(const QStringList& devices) {
    std::set<int> taken;
    QStringList named;
    // Both halves of an entry matter: its key blocks the number, and its value marks the device as
    // already named, whatever key it stands under.
    for (const auto& [key, value] : settings::section_entries(settings_app(), section())) {
        if (const int n = number_of_key(key); n > 0) taken.insert(n);
        named << value;
    }
    // The search only moves upward, since the numbers below it are all taken. With COM1 and COM3
    // stored, two new devices get 2 and 4.
    int next = 1;
    for (const QString& device : devices) {
        if (named.contains(device)) continue;
        while (next <= kHighestPort && taken.count(next))
            ++next;
        if (next > kHighestPort) return;
        settings::save(settings_app(), section(), port_name(next), device);
        taken.insert(next);
        named << device;
    }
}

QString device_for(int n) {
    if (n < 1) return QString();
    const QByteArray env = (QStringLiteral("VRK_COM") + QString::number(n)).toLatin1();
    const QString from_env = qEnvironmentVariable(env.constData());
    if (!from_env.isEmpty()) return from_env;
    // Any value the store returns ends the search, even an empty one, so a stored key keeps the
    // default map away from its number.
    if (auto stored = settings::get(settings_app(), section(), port_name(n))) return *stored;
    // Higher numbers can still come from the environment or a stored key, but no scan would ever
    // assign one.
    if (n > kHighestPort) return QString();
    assign_free_numbers(
        sort_serial_devices(device_source() ? device_source()() : machine_serial_devices()));
    // Read again because the scan may have given n to a device, or run out of devices before
    // reaching it.
    return settings::get(settings_app(), section(), port_name(n)).value_or(QString());
}

QList<int> mapped_ports(int last) {
    QList<int> out;
    for (int n = 1; n <= last; ++n)
        if (!device_for(n).isEmpty()) out << n;
    return out;
}

} // namespace platform::ports

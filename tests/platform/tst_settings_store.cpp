#include "tests/support/registry.h"

#include "platform/settings_store.h"

#include <QProcess>

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void round_trips_awkward_names_and_values() {
        using namespace platform::settings;
        const QString app = QStringLiteral("RoundTrip");
        struct Case {
            QString section, key, value;
        } cases[] = {
            {"Directories", "Data Directory", "/home/u/data"},
            {"Graphing Settings", "a/b", "1,2,3"},
            {"Graphing Settings", "c\\d", "  blanks kept  "},
            {"Sect/ion", "100%", "@at sign"},
            {"General", "k", ""},
            {"Other", "semi;colon", "x=y;z"},
        };
        for (const auto& c : cases)
            save(app, c.section, c.key, c.value);
        for (const auto& c : cases) {
            auto v = get(app, c.section, c.key);
            QVERIFY2(v.has_value(), qPrintable(c.key));
            QCOMPARE(*v, c.value);
        }
        QVERIFY(!get(app, "Graphing Settings", "a").has_value());
        QVERIFY(!get("NoSuchApp", "x", "y").has_value());
        auto entries = section_entries(app, "Graphing Settings");
        QCOMPARE(entries.size(), size_t(2));
        QStringList keys;
        for (auto& e : entries)
            keys << e.first;
        QVERIFY(keys.contains("a/b"));
        QVERIFY(keys.contains("c\\d"));
        QVERIFY(sections(app).contains("Sect/ion"));
    }

    void deletes_keys_and_sections() {
        using namespace platform::settings;
        const QString app = QStringLiteral("Deleting");
        save(app, "S", "k1", "1");
        save(app, "S", "k2", "2");
        delete_key(app, "S", "k1");
        QVERIFY(!get(app, "S", "k1").has_value());
        QCOMPARE(*get(app, "S", "k2"), QStringLiteral("2"));
        QVERIFY(delete_section(app, "S"));
        QVERIFY(!get(app, "S", "k2").has_value());
        QVERIFY(!delete_section(app, "S"));
        QVERIFY(section_entries(app, "S").empty());
    }

    void another_process_sees_a_write_at_once() {
        // A second process reads the file right after the write returns.
        using namespace platform::settings;
        save("Shared", "Communications", "Port Number", "7");
        QProcess p;
        p.start("sh", {"-c", "cat \"$XDG_CONFIG_HOME/vrk/Shared.ini\""});
        QVERIFY(p.waitForFinished(5000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("Port%20Number=7") || text.contains("Port Number=7"),
                 qPrintable(text));
        // And this process sees what another one wrote.
        QProcess w;
        w.start("sh", {"-c", "printf '[Communications]\\nBaud=9600\\n' > "
                             "\"$XDG_CONFIG_HOME/vrk/Other.ini\""});
        QVERIFY(w.waitForFinished(5000));
        QCOMPARE(get("Other", "Communications", "Baud").value_or(""), QStringLiteral("9600"));
    }
};

VRK_TEST_CLASS(TestSettingsStore)
#include "tst_settings_store.moc"

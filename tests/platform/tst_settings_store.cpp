/*
 * Checks a per-application settings store from outside: values are saved, read back, listed and
 * deleted through its free functions, and the file on disk is also read or written without it.
 * Each test, and each data row of the failure test, uses application names of its own, so no test
 * depends on what another left behind. The failure test runs in a fixed order: save, snapshot the
 * file, block writing, try changes, unblock, then save again.
 */
#include "tests/support/registry.h"

#include "platform/settings_store.h"
#include "tests/support/file_size_limit.h"

#include <QFile>
#include <QProcess>
#include <memory>
#include <unistd.h>

using platform::settings::Deletion;

namespace {
// Reads the file without going through the store, so a check sees what is really on disk. A file
// that cannot be opened gives the same empty array as an empty one, so callers also look for
// expected content.
QByteArray disk_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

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
        // Everything is saved before anything is read, so a save that damaged an earlier entry
        // would show up below.
        for (const auto& c : cases)
            save(app, c.section, c.key, c.value);
        for (const auto& c : cases) {
            auto v = get(app, c.section, c.key);
            QVERIFY2(v.has_value(), qPrintable(c.key));
            QCOMPARE(*v, c.value);
        }
        // The slash in "a/b" belongs to the key and must not create a key "a". A missing entry
        // gives no value at all, unlike General/k above, which is present and empty.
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
        // Done is reported only for a section that was there; the second call below finds nothing
        // and reports Missing.
        QCOMPARE(delete_section(app, "S"), Deletion::Done);
        QVERIFY(!get(app, "S", "k2").has_value());
        QCOMPARE(delete_section(app, "S"), Deletion::Missing);
        QVERIFY(section_entries(app, "S").empty());
    }

    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row.
    void a_write_that_fails_is_reported_and_not_taken_as_done_data() {
        QTest::addColumn<bool>("full_disk");
        QTest::newRow("full disk") << true;
        QTest::newRow("read-only file") << false;
    }
    void a_write_that_fails_is_reported_and_not_taken_as_done() {
        QFETCH(bool, full_disk);
        using namespace platform::settings;
        const QString app = full_disk ? QStringLiteral("FullDisk") : QStringLiteral("ReadOnly");
        const QString path = file_path(app);
        QVERIFY(save(app, "S", "k", "old"));
        QVERIFY(save(app, "S", "k2", "x"));
        QVERIFY(save(app, "T", "t", "1"));
        const QByteArray before = disk_bytes(path);
        QVERIFY(before.contains("k=old"));

        // Declared outside the branch so the limit lasts through the checks below; it also ends if
        // a failed check returns early.
        std::unique_ptr<vrk::test::FileSizeLimit> limit;
        if (full_disk) {
            limit = std::make_unique<vrk::test::FileSizeLimit>(0);
        } else {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            // Root can write a file whatever its permission bits say, so the setup is tested
            // before relying on it. Write permission is put back first because QSKIP leaves the
            // function.
            if (::access(path.toLocal8Bit().constData(), W_OK) == 0) {
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
                QSKIP("permissions do not bind this user (root): the full disk stands for it");
            }
        }
        QVERIFY(!save(app, "S", "k", "new"));
        QVERIFY(!save(app, "S", "added", "v"));
        QVERIFY(!delete_key(app, "S", "k"));
        QCOMPARE(delete_section(app, "S"), Deletion::Failed);
        // The failed writes are not seen as done.
        QCOMPARE(get(app, "S", "k").value_or("<none>"), QStringLiteral("old"));
        QVERIFY(!get(app, "S", "added").has_value());
        // Still k and k2: neither the refused deletion nor the refused "added" may change the
        // count.
        QCOMPARE(section_entries(app, "S").size(), size_t(2));
        QVERIFY(sections(app).contains("S"));
        // A key that is not there needs no write.
        QVERIFY(delete_key(app, "S", "no such key"));
        QCOMPARE(delete_section(app, "No such section"), Deletion::Missing);
        limit.reset();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Byte for byte the same, so a failed write has not truncated or partly rewritten the
        // file.
        QCOMPARE(disk_bytes(path), before);

        // Once the file can be written again, a write leaves the failed ones out.
        QVERIFY(save(app, "T", "t", "2"));
        const QByteArray after = disk_bytes(path);
        QVERIFY2(after.contains("k=old") && after.contains("k2=x") && after.contains("t=2") &&
                     !after.contains("added") && !after.contains("new"),
                 after.constData());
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
        // The shell's printf turns the doubled-backslash n into line breaks. The directory exists
        // by now because the save above created a file in it.
        w.start("sh", {"-c", "printf '[Communications]\\nBaud=9600\\n' > "
                             "\"$XDG_CONFIG_HOME/vrk/Other.ini\""});
        QVERIFY(w.waitForFinished(5000));
        QCOMPARE(get("Other", "Communications", "Baud").value_or(""), QStringLiteral("9600"));
    }
};

VRK_TEST_CLASS(TestSettingsStore)
#include "tst_settings_store.moc"

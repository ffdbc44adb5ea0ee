/*
 * Checks the search for a release whose version differs from the running one. The settings hold a
 * list of folders separated by "?"; in each the check looks under the program's name and "latest"
 * for a file whose name is "version" followed by a number. An empty result means there is nothing
 * to tell, other text is a message, and the folder that answered replaces the list. The tests
 * build such folders in the work directory, store a list, run the check, then look at both the
 * result and the stored setting. init() clears settings, switches and folders first, so no test
 * sees another's.
 */
#include "tests/support/registry.h"

#include "common/tolz_settings.h"
#include "common/tolz_text.h"
#include "common/tolz_version_check.h"
#include "platform/env.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>

namespace {
const QString kShared = QStringLiteral("VRK-Shared");
const QString kDirs = QStringLiteral("Directories");
const QString kKey = QStringLiteral("Newer-Version-Directory");
const QString kProgram = QStringLiteral("vrk-mzorplus");

// The optional tells a key that was never written from one that holds empty text; several tests
// depend on the difference.
std::optional<QString> stored() {
    return platform::settings::get(kShared, kDirs, kKey);
}
void store(const QString& list) {
    platform::settings::save(kShared, kDirs, kKey, list);
}

// A release folder holding a version file of the program.
QString release(const QString& name, const QString& version_file) {
    const QString root = vrk::test::work_dir() + "/" + name;
    QDir().mkpath(root + "/" + kProgram + "/latest");
    // Without a file name the folder exists but holds no version. The file stays empty otherwise,
    // since the version is read from its name.
    if (!version_file.isEmpty()) {
        QFile f(root + "/" + kProgram + "/latest/" + version_file);
        f.open(QIODevice::WriteOnly);
    }
    // The list holds the folder above the program's own, so that one is returned.
    return root;
}

QString own_version() {
    return QString("%1.%2").arg(tolz::version_major()).arg(tolz::version_minor());
}
// One minor number higher, so it differs from the running version whatever that is.
QString other_version() {
    return QString("%1.%2").arg(tolz::version_major()).arg(tolz::version_minor() + 1);
}
} // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void init() {
        platform::settings::delete_section(kShared, kDirs);
        platform::app::set_command_line(QString());
        qunsetenv("VRK_NO_NEW_VERSION_CHECK");
        // The work directory may be the current one and is removed here, so it is created again
        // and entered afresh.
        QDir(vrk::test::work_dir()).removeRecursively();
        QDir().mkpath(vrk::test::work_dir());
        QDir::setCurrent(vrk::test::work_dir());
    }
    void cleanup() { qunsetenv("VRK_NO_NEW_VERSION_CHECK"); }

    void switches_turn_it_off_without_reading() {
        const QString rel = release("rel", "version" + other_version());
        // The switch is found anywhere in the command line, even inside a longer word as in the
        // last case.
        for (const QString& line :
             {QString("-nonewversioncheck"), QString("a -nonewversioncheck b"),
              QString("x-nonewversioncheckx")}) {
            platform::app::set_command_line(line);
            QCOMPARE(tolz::newer_version_check(kProgram), QString());
            // A normal run writes the key even when it was missing, so its absence shows that the
            // check stopped before it reached the settings.
            QVERIFY(!stored().has_value());
        }
        // Letter case counts: this one is no switch.
        store(rel);
        platform::app::set_command_line("-NoNewVersionCheck");
        QVERIFY(tolz::newer_version_check(kProgram).startsWith("This version of vrk-mzorplus,"));

        platform::app::set_command_line(QString());
        qputenv("VRK_NO_NEW_VERSION_CHECK", "1");
        platform::settings::delete_section(kShared, kDirs);
        QCOMPARE(tolz::newer_version_check(kProgram), QString());
        QVERIFY(!stored().has_value());
        store(rel);
        QCOMPARE(tolz::newer_version_check(kProgram), QString());
        // An empty value of the variable counts as not set, so the check runs again.
        qputenv("VRK_NO_NEW_VERSION_CHECK", "");
        QVERIFY(!tolz::newer_version_check(kProgram).isEmpty());
    }

    void empty_default_looks_nowhere() {
        QCOMPARE(tolz::newer_version_check(kProgram), QString());
        // The key was missing and now exists with empty text; the fallback "missing" would show if
        // it had not been written.
        QCOMPARE(stored().value_or("missing"), QString(""));
    }

    void same_version_keeps_the_answering_folder() {
        const QString a = release("a", QString());
        // Only major and minor are compared, so the third part, 99, makes no difference.
        const QString b = release("b", "version" + own_version() + ".99");
        // The first folder does not exist and the second has no version file, so the search
        // reaches the third. That one alone is stored, without its slashes at the end.
        store(vrk::test::work_dir() + "/missing?" + a + "?" + b + "//");
        QCOMPARE(tolz::newer_version_check(kProgram), QString());
        QCOMPARE(stored().value_or(""), b);
    }

    void newer_release_gives_the_message() {
        const QString rel = release("Rel-Mixed", "version" + other_version());
        store(rel + "/");
        // The file name has only major and minor, and the message fills in 0 for the third part.
        // The program's own version is given in full.
        const QString expected = "This version of vrk-mzorplus,\r\n    " + tolz::version_text() +
                                 ",\r\nis not the same as version\r\n    " + other_version() +
                                 ".0,\r\nwhich is in the directory\r\n    " + rel +
                                 "/vrk-mzorplus/latest\r\nContinue Anyway?";
        QCOMPARE(tolz::newer_version_check(kProgram), expected);
        // Letter case kept: the file system is case-sensitive.
        QCOMPARE(stored().value_or(""), rel);
    }

    void backslashes_separate_too() {
        const QString rel = release("bs/inner", "version" + other_version());
        // Only the separator before the last folder is turned into a backslash. The message shows
        // the path with slashes, while the setting keeps it as typed, less the one at the end.
        QString typed = rel;
        typed.replace(vrk::test::work_dir() + "/bs/", vrk::test::work_dir() + "/bs\\");
        store(typed + "\\");
        QVERIFY(tolz::newer_version_check(kProgram).contains("    " + rel +
                                                             "/vrk-mzorplus/latest\r\n"));
        QCOMPARE(stored().value_or(""), typed);
    }

    void short_and_unparsable_names() {
        // The name with the single digit 9 is passed over without a word, and the search goes on
        // to the next folder, whose "9.x" gives the message.
        const QString short_name = release("short", "version9");
        const QString bad = release("bad", "version9.x");
        store(short_name + "?" + bad);
        QCOMPARE(tolz::newer_version_check(kProgram), QString("Unable to parse 9.x"));
        QCOMPARE(stored().value_or(""), short_name + "?" + bad); // not changed

        // Two digits without a point are not passed over but reported.
        store(release("one", "version10"));
        QCOMPARE(tolz::newer_version_check(kProgram), QString("Unable to parse 10"));
    }

    // A version number this large gives neither a match nor a message; the next folder is asked,
    // and its answer is the one stored.
    void unreadable_version_moves_on() {
        const QString huge = release("huge", "version99999.1");
        const QString ok = release("ok", "version" + own_version());
        store(huge + "?" + ok);
        QCOMPARE(tolz::newer_version_check(kProgram), QString());
        QCOMPARE(stored().value_or(""), ok);
    }

    // The list is split into at most ten entries, and the tenth takes all that is left, including
    // any further "?". Nine missing folders come first, so the search has to reach that last
    // entry.
    void tenth_entry_keeps_the_rest() {
        QStringList list;
        for (int i = 1; i <= 9; ++i)
            list << vrk::test::work_dir() + QString("/none%1").arg(i);
        // The 10th entry is "x?y" as one folder name.
        const QString tenth = release("x?y", "version" + other_version());
        list << vrk::test::work_dir() + "/x"
             << "y";
        // Ten separators would make eleven entries if the list were split completely.
        QCOMPARE(list.join("?").count('?'), 10);
        store(list.join("?"));
        QVERIFY(tolz::newer_version_check(kProgram).contains(tenth + "/vrk-mzorplus/latest"));
        QCOMPARE(stored().value_or(""), tenth);
    }

    // Prefixes are found without regard to case, and the rest of each path keeps its case and its
    // separators. The table is applied one row after another, so a later row sees what earlier
    // ones wrote: "//H/R//h/r?X" becomes "/m/m?X" and then "/both?X".
    void share_prefixes_are_mapped_case_insensitively() {
        const std::vector<tolz::SharePrefix> table = {{"\\\\server\\Share", "/mnt/S"},
                                                      {"//host/rel", "/mnt/R"}};
        QCOMPARE(tolz::map_share_prefixes("\\\\SERVER\\share\\Builds?//Host/Rel/Mixed", table),
                 QString("/mnt/S\\Builds?/mnt/R/Mixed"));
        QCOMPARE(tolz::map_share_prefixes("a?b", {}), QString("a?b"));
        // Every occurrence, also one right after another, one prefix after the other.
        QCOMPARE(tolz::map_share_prefixes("//H/R//h/r?X", {{"//h/r", "/m"}, {"/m/m", "/both"}}),
                 QString("/both?X"));
        // The built-in table has no rows, so the folders used by the other tests are not changed
        // by it.
        QVERIFY(tolz::share_prefix_table().empty());
    }
};

VRK_TEST_CLASS(TestVersionCheck)
#include "tst_version_check.moc"

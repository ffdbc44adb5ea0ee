// What the limits dialogs do beyond a record's graph settings, without a
// window: the multiplier asked in the input box, the colour drawn for a
// ticked box, and the hand-off of an instrument to the main program, which a
// stand-in program plays here, against simulated instruments on one line.
#include "tests/support/registry.h"

#include "busmon/record_edits.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "link/modelzorp.h"
#include "link/szor.h"
#include "platform/env.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "tests/busmon/fake_line.h"
#include "tests/busmon/stand_in.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace demobuszor_bas;
using bustest::open_on;
using bustest::StandIn;
using bustest::tty_of;
using platform::MsgAnswer;

namespace {

QString base_executable() {
    return tolz::get_setting(names::kMZorPlus, kSettingsSection, kBaseExecutableKey, "<missing>");
}

// Instruments A and B on one line, connected through A; B's records follow A's.
struct Line {
    Line() {
        link.with_sim([](sim::Simulator& s) { s.add_instrument('B'); });
        link.connect();
        bustest::FakeLine fake;
        bustest::rebuild(table, "AB", true, fake);
        link.clear_log();
    }
    // The frames the instruments received since the log was cleared.
    QStringList frames() const {
        QStringList out;
        for (QByteArray f : link.sim.simulator().received())
            out << QString::fromLatin1(f.trimmed());
        return out;
    }
    vrk::test::SimLink link;
    RecordTable table;
};

} // namespace

class TestRecordEdits : public QObject {
    Q_OBJECT

private slots:
    void init() { platform::settings::delete_section(names::kMZorPlus, kSettingsSection); }

    void the_multiplier_prompt_data() {
        QTest::addColumn<QStringList>("answers"); // "<cancel>" for Cancel
        QTest::addColumn<int>("asked");
        QTest::addColumn<float>("multiplier");
        QTest::newRow("a number") << QStringList{"2.5"} << 1 << 2.5f;
        QTest::newRow("not a number asks again") << QStringList{"x", "1e40", "-0.5"} << 3 << -0.5f;
        QTest::newRow("empty keeps it") << QStringList{""} << 1 << 1.25f;
        QTest::newRow("cancel keeps it") << QStringList{"x", "<cancel>"} << 2 << 1.25f;
    }
    void the_multiplier_prompt() {
        QFETCH(QStringList, answers);
        QFETCH(int, asked);
        QFETCH(float, multiplier);
        vrk::test::ScriptedPrompter prompter;
        for (const QString& a : answers)
            prompter.input_answers.push_back(a == "<cancel>" ? std::nullopt
                                                             : std::optional<QString>(a));
        ChannelRecord r;
        r.id = "EFF";
        r.name = "B/A";
        r.multiplier = 1.25f;
        ask_multiplier(r);
        QCOMPARE(int(prompter.inputs.size()), asked);
        for (const auto& in : prompter.inputs) {
            QCOMPARE(in.title, QString("Multiplier"));
            QCOMPARE(in.prompt,
                     QString("What is (1 unit of CH3 on Zor+-B) / (\r\n1 unit of CH3 on Zor+-A?"));
            QCOMPARE(in.default_text, QString("1.25"));
        }
        QCOMPARE(r.multiplier, multiplier);
        VERIFY_PROMPTER_DONE(prompter);
    }

    void the_colour_draw_follows_a_seeded_source() {
        // 1 + 14 r to the nearest whole number, halves to even: both ends
        // half as likely as the others.
        const std::pair<double, int> table[] = {{0, 1},          {1.0 / 28, 2}, {3.0 / 28, 2},
                                                {5.0 / 28, 4},   {0.5, 8},      {27.0 / 28, 14},
                                                {0.99999999, 15}};
        for (const auto& [r, index] : table)
            QCOMPARE(int(colour_index_of(r)), index);
        seed_colour_draw(20240517);
        QRandomGenerator same(20240517);
        int counts[16] = {};
        for (int i = 0; i < 2800; ++i) {
            const Integer drawn = draw_colour_index();
            QCOMPARE(drawn, colour_index_of(same.generateDouble()));
            ++counts[drawn];
        }
        QCOMPARE(counts[0], 0);
        for (int i = 2; i < 15; ++i)
            QVERIFY2(counts[i] > 130 && counts[i] < 270, qPrintable(QString::number(counts[i])));
        QVERIFY(counts[1] < 150 && counts[15] < 150);
    }

    void the_hand_off_lends_the_instrument_and_takes_it_back() {
        Line line;
        StandIn stand_in(tty_of(line.link));
        vrk::test::ScriptedPrompter prompter;
        tolz::save_setting(names::kMZorPlus, kSettingsSection, kBaseExecutableKey, stand_in.path);
        const int open_before = open_on(tty_of(line.link));
        QVERIFY(open_before >= 2);                    // the simulator's and the program's
        edit_in_main_program(nullptr, line.table, 4); // B's channel 2
        // The main program ran once, with "-nologo" as its one argument,
        // found B as the communication ID and the port let go.
        QCOMPARE(stand_in.runs(), (QStringList{"args 1", "arg [-nologo]", "id B",
                                               QString("tty %1").arg(open_before - 1)}));
        QCOMPARE(szor::comm_id(), QString("B"));
        // Taken back: connected again to B, and nothing went out meanwhile.
        QVERIFY(modelzorp::MSComm1().port_open());
        QCOMPARE(open_on(tty_of(line.link)), open_before);
        QCOMPARE(line.frames().mid(0, 4), (QStringList{"BVR", "BTY1", "BTY2", "BTY3"}));
        QCOMPARE(base_executable(), stand_in.path);
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_failing_start_asks_for_the_program_once() {
        Line line;
        StandIn stand_in(tty_of(line.link));
        vrk::test::ScriptedPrompter prompter;
        const QString missing = vrk::test::path_of("no such mzorplus");
        tolz::save_setting(names::kMZorPlus, kSettingsSection, kBaseExecutableKey, missing);
        prompter.message_answers.push_back(MsgAnswer::Ok);
        prompter.file_answers.push_back(stand_in.path);
        edit_in_main_program(nullptr, line.table, 0);
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].text, "Error Can't find: \"" + missing + "\"");
        QCOMPARE(prompter.files.size(), size_t(1));
        const auto& dialog = prompter.files[0];
        QVERIFY(dialog.kind == platform::FileDialogRequest::Kind::Open && dialog.must_exist);
        QCOMPARE(dialog.title, QString("Read File"));
        QCOMPARE(dialog.initial_name, missing);
        QVERIFY(dialog.initial_dir.isEmpty());
        QCOMPARE(dialog.filters.size(), 1); // "All Files (*.*)" only
        // The chosen program is stored and run at once.
        QCOMPARE(base_executable(), stand_in.path);
        QCOMPARE(stand_in.runs().first(), QString("args 1"));
        QCOMPARE(szor::comm_id(), QString("A"));
        QVERIFY(modelzorp::MSComm1().port_open());
        VERIFY_PROMPTER_DONE(prompter);
    }

    void a_cancelled_or_repeated_choice_ends_the_hand_off_data() {
        QTest::addColumn<QString>("stored"); // "" for none: the default is tried
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("choice"); // "<cancel>", or "<same>" for the path tried
        QTest::newRow("fresh installation, cancelled") << ""
                                                       << "Can't find"
                                                       << "<cancel>";
        QTest::newRow("the same path again") << "no such mzorplus"
                                             << "Can't find"
                                             << "<same>";
        QTest::newRow("not a program") << "not executable"
                                       << "Running"
                                       << "<same>";
    }
    void a_cancelled_or_repeated_choice_ends_the_hand_off() {
        QFETCH(QString, stored);
        QFETCH(QString, stage);
        QFETCH(QString, choice);
        Line line;
        vrk::test::ScriptedPrompter prompter;
        const QString tried = stored.isEmpty() ? platform::app::program_dir() + "/vrk-mzorplus"
                                               : vrk::test::path_of(stored);
        if (stored == "not executable") vrk::test::write_bytes(tried, "plain text\n");
        if (!stored.isEmpty())
            tolz::save_setting(names::kMZorPlus, kSettingsSection, kBaseExecutableKey, tried);
        prompter.message_answers.push_back(MsgAnswer::Ok);
        prompter.file_answers.push_back(choice == "<cancel>" ? std::nullopt
                                                             : std::optional<QString>(tried));
        edit_in_main_program(nullptr, line.table, 2);
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.messages[0].text, "Error " + stage + ": \"" + tried + "\"");
        QCOMPARE(prompter.files.size(), size_t(1));
        QCOMPARE(prompter.files[0].initial_name, tried);
        // The default beside this program is written back on first use.
        QCOMPARE(base_executable(), tried);
        QVERIFY(modelzorp::MSComm1().port_open());
        QCOMPARE(line.frames().first(), QString("AVR"));
        VERIFY_PROMPTER_DONE(prompter);
    }
};

VRK_TEST_CLASS(TestRecordEdits)
#include "tst_record_edits.moc"

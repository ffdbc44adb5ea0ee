// The data logger's window against a simulated instrument that streams at
// 115200 baud: the stream set-ups on the wire, commands during a running
// stream that lose no character, the logic I/O set-up and its clearing, a
// set-up the instrument refuses, the message text, Erase and the exit paths.
#include "tests/support/registry.h"

#include "common/end_program.h"
#include "common/names.h"
#include "common/tolz_settings.h"
#include "platform/serial_port.h"
#include "sim/stream.h"
#include "tests/link/sim_link.h"
#include "tests/support/scripted_prompter.h"
#include "utilities/savedata/convert.h"
#include "utilities/savedata/frm_savedatazorplus.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

using sim::Fault;
using vrk::test::file_bytes;
using vrk::test::path_of;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;

namespace {

const QString kApp = names::kMZorPlus;

// Steps that run, one after the other, as soon as their condition holds,
// while the window runs its loops; like the user, only while the window is
// enabled (a click on a disabled button does nothing).
class Script {
public:
    explicit Script(const QWidget& window) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, &window] {
            while (at_ < steps_.size() && window.isEnabled() && steps_[at_].first()) {
                steps_[at_].second();
                ++at_;
            }
        });
        timer_.start();
    }
    Script& when(std::function<bool()> cond, std::function<void()> act) {
        steps_.emplace_back(std::move(cond), std::move(act));
        return *this;
    }
    bool done() const { return at_ == steps_.size(); }

private:
    QTimer timer_;
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
    size_t at_ = 0;
};

// A simulated instrument paced at the line's rate, a data folder of the
// test's own and the settings of the last run.
struct Logger {
    SimLink line;
    QString dir = path_of(QStringLiteral("data"));

    explicit Logger(const char* time = nullptr, const char* chn1 = nullptr,
                    const char* chn2 = nullptr, const char* message = nullptr) {
        line.with_sim([](sim::Simulator& s) { s.set_pacing_baud(sim::kLineBaud); });
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        tolz::save_setting(kApp, "Directories", "Data Directory", dir);
        tolz::delete_setting(kApp, "Savedata", "");
        const auto put = [](const char* key, const char* v) {
            if (v) tolz::save_setting(kApp, "Savedata", key, v);
        };
        put("TIME", time);
        put("CHN1", chn1);
        put("CHN2", chn2);
        put("Message", message);
    }

    // The commands after the connection's identity and channel types.
    QByteArrayList commands_after_connect() const {
        const QByteArrayList all = line.commands();
        return all.mid(all.lastIndexOf("TY3") + 1);
    }
    // The stream lines the instrument sent, in order.
    QByteArray stream_sent() const {
        QByteArray s;
        for (const QByteArray& piece : line.sim.simulator().sent())
            if (piece.endsWith('\n') && !piece.contains('\r')) s += piece;
        return s;
    }
};

QByteArray crlf(QByteArray s) {
    return s.replace("\n", "\r\n");
}

QList<QByteArray> lines_of(const QByteArray& s) {
    QList<QByteArray> l = s.split('\n');
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

int lines_with_fields(const QByteArray& stream, int fields) {
    int n = 0;
    for (const QByteArray& l : lines_of(stream))
        n += l.count(',') + 1 == fields;
    return n;
}

// The converted text of one stream line, channel values at full scale 10000.
QByteArray converted(const QByteArray& line, const savedata::StreamChoices& c) {
    const QList<QByteArray> f = line.split(',');
    QStringList out;
    int i = 0;
    const Single scale = savedata::channel_scale(10000);
    if (c.time_stamp) out << savedata::seconds_text(Long(f[i++].toUInt(nullptr, 16)));
    for (bool on : {c.channel1, c.channel2})
        if (on)
            out << savedata::value_text(
                static_cast<Single>(double(Long(f[i++].toUInt(nullptr, 16))) * double(scale)));
    return out.join(u',').toLatin1() + "\r\n";
}

QByteArrayList logic_io_clearing(bool counter_on_3) {
    QByteArrayList c;
    for (int p = 0; p < 32; ++p)
        c << "SP" + QByteArray(1, char('A' + p)) + "0000";
    for (int ch = 1; ch <= 3; ++ch) {
        for (char row = 'A'; row <= 'J'; ++row) {
            c << "IA" + QByteArray::number(ch) + row + "0000";
            c << "OE" + QByteArray::number(ch) + row + "0000";
        }
        if (ch == 3 && counter_on_3) c << "IA3K0000";
    }
    return c;
}

// The stream set up again, then pattern 1 as the logic-input-3 gate and
// test mode on.
QByteArrayList gate_programming(const QByteArray& stream_setup) {
    return {"T0", stream_setup, "SPA4000", "SPB4000", "SPC0100", "SPD0000", "T1"};
}

const QString kConfirm = QStringLiteral("This command erases all logic I/O stored in the zor!!");
const QString kConfirmEnd =
    names::kCrLf + names::kCrLf + QStringLiteral("Are you sure you want to do this?");
const QString kConfirmMessage =
    names::kCrLf + names::kCrLf +
    QStringLiteral("Also, since the 'Message to send to zor' text box is not empty,") +
    names::kCrLf + QStringLiteral("    the data file WILL NOT be converted to engineering units");

// The instrument starts streaming channel 1 by itself, as one still set up
// by an earlier run does (when its logic input opens the gate, say).
void stream_unasked(Logger& lg) {
    lg.line.with_sim([](sim::Simulator& s) {
        sim::Instrument& in = s.instrument();
        sim::StreamState st = *sim::parse_stream_setup("XC1");
        st.on = true;
        st.tick0_ms = sim::now_ms();
        st.last_sample_ms = st.tick0_ms;
        in.stream() = st;
        // The first line; the rest follow by themselves.
        s.inject(sim::stream_line(in, st, st.tick0_ms));
    });
}

void save_picture(QWidget& w, const char* name) {
    w.grab().save(vrk::test::output_dir() + u'/' + QString::fromLatin1(name));
}

} // namespace

class TestLogger : public QObject {
    Q_OBJECT
private slots:
    void stream_setups_follow_the_boxes_and_the_stream_is_kept_whole() {
        Logger lg("1", nullptr, "1");
        ScriptedPrompter p;
        p.gmb_answers = {0, 0};
        frm_savedatazorplus form;
        bool enabled_at_start = false;
        Script script(form);
        script
            .when(
                [&] {
                    return form.capturing() && form.chars_saved() > 300 &&
                           lines_with_fields(lg.stream_sent(), 2) > 15;
                },
                [&] {
                    enabled_at_start = form.cb_time->isEnabled() && form.cb_chn[1]->isChecked();
                    save_picture(form, "frm_savedatazorplus_setup.png");
                    form.cb_time->click();
                })
            // Lines that left before the new set-up took effect still have
            // the old fields, so count the new ones (under load many can be
            // in flight at the click).
            .when([&] { return lines_with_fields(lg.stream_sent(), 1) > 15; },
                  [&] { form.btn_exit->click(); });
        QCOMPARE(form.run(), 0);
        QVERIFY(script.done());
        QVERIFY(enabled_at_start);
        QCOMPARE(form.windowTitle(), QStringLiteral("Writing ") + form.converted_path());

        // Restoring the time stamp sets up "ZZ" alone (no channel yet), then
        // channel 2; unticking the time stamp gives the stream without it.
        QCOMPARE(lg.commands_after_connect(),
                 (QByteArrayList{"T0", "ZZ", "T0", "ZZYC2", "T0", "ZZXC2", "ZZ", "FS1", "FS2"}));
        QCOMPARE(form.data_path(), lg.dir + QStringLiteral("/sda0001.dat"));
        QCOMPARE(form.lb_global_title->text(), QStringLiteral("Channels/Data To Save (COM1)"));

        // Every stream character is in the file, and nothing else.
        const QByteArray stream = lg.stream_sent();
        QCOMPARE(file_bytes(form.data_path()), crlf(stream));
        QCOMPARE(form.chars_saved(), qint64(stream.size()));
        QCOMPARE(form.chars_read(), qint64(stream.size()));

        // Converted by the boxes at exit (channel 2 alone): the lines with a
        // time stamp are bad.
        const int good = lines_with_fields(stream, 1);
        const int bad = lines_with_fields(stream, 2);
        QVERIFY(good > 10 && bad > 10);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QCOMPARE(p.gmbs[0].prompt, savedata::bad_lines_text(bad));
        QCOMPARE(p.gmbs[0].style, 0);
        QCOMPARE(p.gmbs[0].font, QStringLiteral("Courier New"));
        QCOMPARE(p.gmbs[1].prompt, savedata::data_location_text(form.converted_path(), good));
        QCOMPARE(p.gmbs[1].buttons, QStringLiteral("OK"));
        VERIFY_PROMPTER_DONE(p);
        QByteArray expected;
        for (const QByteArray& l : lines_of(stream))
            if (!l.contains(',')) expected += converted(l, {false, false, true});
        QCOMPARE(file_bytes(form.converted_path()), expected);
        QCOMPARE(form.converted_path(), lg.dir + QStringLiteral("/sda0001.txt"));

        // The boxes at exit are kept for the next run.
        QCOMPARE(tolz::get_setting(kApp, "Savedata", "TIME", ""), QString("0"));
        QCOMPARE(tolz::get_setting(kApp, "Savedata", "CHN1", ""), QString("0"));
        QCOMPARE(tolz::get_setting(kApp, "Savedata", "CHN2", ""), QString("1"));
        QVERIFY(!modelzorp::MSComm1().port_open());
    }

    void the_logic_io_setup_during_a_stream_loses_nothing_and_is_cleared_on_exit() {
        Logger lg("1", "1", "1");
        lg.line.with([](sim::Instrument& in) {
            in.set_channel_type(3, "UDCA");
            in.store("SS2400");
            in.store("SPE1234");
            in.store("IA3K8000");
            in.store("OE2J0201");
        });
        ScriptedPrompter p;
        p.gmb_answers = {0, 0, 0}; // Yes; the bad lines, if any; the data box
        frm_savedatazorplus form;
        qint64 at_setup = 0;
        Script script(form);
        script
            .when([&] { return form.capturing() && form.chars_saved() > 300; },
                  [&] {
                      at_setup = form.chars_saved();
                      form.btn_setup->click();
                  })
            .when([&] { return form.logic_io_set() && form.chars_saved() > at_setup + 600; },
                  [&] {
                      save_picture(form, "frm_savedatazorplus_capture.png");
                      QVERIFY(form.btn_erase->isVisible() && form.lb_data->isVisible());
                      QVERIFY(!form.cb_time->isVisible() && !form.btn_setup->isVisible());
                      QCOMPARE(form.lb_ins->text(),
                               QStringLiteral("TURN ON LOGIC INPUT 3 TO SAVE DATA TO DISK"));
                      form.btn_exit->click();
                  });
        QCOMPARE(form.run(), 0);
        QVERIFY(script.done());

        QCOMPARE(p.gmbs[0].prompt, kConfirm + kConfirmEnd);
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("Yes|?!No"));
        QCOMPARE(p.gmbs[0].font, QStringLiteral("Courier New"));
        QCOMPARE(p.gmbs[0].min_font, 8);
        QCOMPARE(p.gmbs[0].max_font, 36);

        // The set-up stops the running stream before it asks for "SS" (whose
        // reply could pass for a stream line), clears everything, starts the
        // stream again and programs the gate; the exit stops the stream and
        // clears everything again.
        QByteArrayList expected = {"T0", "ZZ", "T0", "ZZYC1", "T0", "ZZYC0"};
        expected << "T0"
                 << "ZZ"
                 << "SS"
                 << "SS0400" << logic_io_clearing(true);
        expected << gate_programming("ZZYC0");
        expected << "ZZ"
                 << "T0"
                 << "SS"
                 << "SS0400" << logic_io_clearing(true);
        expected << "FS1"
                 << "FS2";
        QCOMPARE(lg.commands_after_connect(), expected);
        // Everything cleared; the exit leaves test mode off.
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"SS", "0400"},
                                         {"SPA", "0000"},
                                         {"SPE", "0000"},
                                         {"IA3K", "0000"},
                                         {"OE2J", "0000"},
                                         {"T?", "0"}})
            QCOMPARE(
                lg.line.sim.get([k = key](sim::Simulator& s) { return s.instrument().value(k); }),
                QByteArray(value));

        // Some 150 exchanges amid the stream, and the file holds the stream
        // exactly. The lines of the three fields are converted; the few of
        // the restored set-ups before it (two fields) are counted bad.
        const QByteArray stream = lg.stream_sent();
        QCOMPARE(file_bytes(form.data_path()), crlf(stream));
        QByteArray expected_txt;
        for (const QByteArray& l : lines_of(stream))
            if (l.count(',') == 2) expected_txt += converted(l, {true, true, true});
        QCOMPARE(file_bytes(form.converted_path()), expected_txt);
        const int good = lines_with_fields(stream, 3);
        const int bad = int(lines_of(stream).size()) - good;
        QVERIFY(good > 50);
        QCOMPARE(p.gmbs.back().prompt, savedata::data_location_text(form.converted_path(), good));
        QCOMPARE(p.gmbs.size(), size_t(bad > 0 ? 3 : 2));
        if (bad > 0) QCOMPARE(p.gmbs[1].prompt, savedata::bad_lines_text(bad));
        QVERIFY(form.logic_io_set());
    }

    void the_logic_io_setup_stops_a_stream_it_did_not_start() {
        // Nothing ticked, so the program starts no stream of its own; the
        // instrument streams all the same. Its lines must go to the file,
        // never back to the instrument as its settings word; a reply that
        // is no settings word stops the set-up before anything is written.
        for (const bool refused : {false, true}) {
            Logger lg;
            lg.line.with([](sim::Instrument& in) { in.store("SS2400"); });
            if (refused)
                lg.line.with_sim(
                    [](sim::Simulator& s) { s.add_fault(Fault::refuse("SS").count(3)); });
            ScriptedPrompter p;
            p.gmb_answers = {0, 0, 0, 0}; // Yes; the error box; the bad lines; the data box
            frm_savedatazorplus form;
            Script script(form);
            script.when([&] { return form.capturing(); }, [&] { stream_unasked(lg); })
                .when([&] { return form.chars_saved() > 300; }, [&] { form.btn_setup->click(); })
                .when([&] { return form.logic_io_set() || p.gmbs.size() == 2; },
                      [&] { form.btn_exit->click(); });
            QCOMPARE(form.run(), 0);
            QVERIFY(script.done());
            QByteArrayList expected = {"T0", "ZZ", "SS"};
            if (refused) {
                // Three tries, the box, and nothing more until the exit.
                expected << "SS"
                         << "SS"
                         << "ZZ";
                QCOMPARE(p.gmbs[1].prompt,
                         QStringLiteral("The system settings word could not be read (\"SS\" gave "
                                        "\"?\"):\r\nthe logic I/O stays as it was."));
                QCOMPARE(p.gmbs[1].style, 16);
                QCOMPARE(p.gmbs[1].buttons, QStringLiteral("OK"));
                QVERIFY(!form.logic_io_set());
                QVERIFY(form.btn_setup->isVisible());
            } else {
                expected << "SS0400" << logic_io_clearing(false);
                expected << gate_programming("ZZ");
                expected << "ZZ"
                         << "T0"
                         << "SS"
                         << "SS0400" << logic_io_clearing(false);
            }
            expected << "FS1"
                     << "FS2";
            QCOMPARE(lg.commands_after_connect(), expected);
            QCOMPARE(lg.line.sim.get([](sim::Simulator& s) { return s.instrument().value("SS"); }),
                     QByteArray(refused ? "2400" : "0400"));
            // Every line of the stream is in the file, and nothing else.
            QCOMPARE(file_bytes(form.data_path()), crlf(lg.stream_sent()));
        }
    }

    void an_exit_that_cannot_read_the_settings_word_clears_nothing_and_fails() {
        Logger lg;
        // The set-up reads and writes "SS"; the exit's three tries are refused.
        lg.line.with_sim(
            [](sim::Simulator& s) { s.add_fault(Fault::refuse("SS").after(2).count(3)); });
        ScriptedPrompter p;
        p.gmb_answers = {0, 0}; // Yes; the error box
        frm_savedatazorplus form;
        Script script(form);
        script.when([&] { return form.capturing(); }, [&] { form.btn_setup->click(); })
            .when([&] { return form.logic_io_set(); }, [&] { form.btn_exit->click(); });
        QCOMPARE(form.run(), 1);
        QByteArrayList expected = {"T0", "ZZ", "SS", "SS0400"};
        expected << logic_io_clearing(false) << gate_programming("ZZ");
        expected << "ZZ"
                 << "T0"
                 << "SS"
                 << "SS"
                 << "SS";
        QCOMPARE(lg.commands_after_connect(), expected);
        QCOMPARE(p.gmbs.size(), size_t(2));
        QVERIFY(p.gmbs[1].prompt.startsWith(
            QStringLiteral("The system settings word could not be read")));
        VERIFY_PROMPTER_DONE(p);
    }

    void a_setup_the_instrument_refuses_ends_the_program() {
        Logger lg(nullptr, "1");
        lg.line.with_sim([](sim::Simulator& s) { s.add_fault(Fault::refuse("ZZXC1").count(-1)); });
        ScriptedPrompter p;
        p.gmb_answers = {0};
        std::optional<int> ended;
        QString path;
        {
            frm_savedatazorplus form;
            try {
                form.run();
            } catch (const tolz::ProgramEnded& e) {
                ended = e.code;
            }
            path = form.data_path();
        }
        QCOMPARE(ended, std::optional<int>(1));
        QCOMPARE(p.gmbs.size(), size_t(1));
        QCOMPARE(p.gmbs[0].prompt, QStringLiteral("Error setting up ZZ command: ?"));
        QCOMPARE(p.gmbs[0].style, 16);
        QCOMPARE(p.gmbs[0].buttons, QStringLiteral("OK"));
        VERIFY_PROMPTER_DONE(p);
        // Three tries, then the stop, best effort, and the program's last
        // word on its way out: the stop once more, straight to the port.
        QTRY_COMPARE(lg.commands_after_connect(),
                     (QByteArrayList{"T0", "ZZXC1", "ZZXC1", "ZZXC1", "ZZ", "ZZ"}));
        // The capture file stays as it was, no conversion, no settings.
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(file_bytes(path), QByteArray());
        QVERIFY(!QFileInfo::exists(savedata::converted_path_for(path)));
        QCOMPARE(tolz::get_setting(kApp, "Savedata", "CHN1", ""), QString("1"));
        QCOMPARE(tolz::get_setting(kApp, "Savedata", "TIME", "none"), QString("none"));
    }

    void a_message_is_sent_only_when_the_logic_io_setup_is_confirmed() {
        struct Case {
            const char* message;
            const char* setup;
            bool refused;
        };
        for (const Case& c : {Case{"XC2", "ZZXC2", false}, Case{"abc", "ZZabc", true}}) {
            // The boxes are restored first, and set up their stream: the
            // message comes last.
            Logger lg("1", "1", "1", c.message);
            ScriptedPrompter p;
            p.gmb_answers = {1, 0, 0}; // No; Yes; the error box
            frm_savedatazorplus form;
            bool boxes_disabled = false;
            bool nothing_before_yes = false;
            Script script(form);
            script
                .when([&] { return form.capturing(); },
                      [&] {
                          boxes_disabled = !form.cb_time->isEnabled() &&
                                           !form.cb_chn[0]->isEnabled() &&
                                           form.txt_mess->text() == QLatin1String(c.message);
                          form.btn_setup->click();
                      })
                .when([&] { return p.gmbs.size() == 1; },
                      [&] {
                          nothing_before_yes = !lg.commands_after_connect().contains(c.setup);
                          form.btn_setup->click();
                      })
                .when([&] { return form.logic_io_set() && form.chars_saved() > 200; },
                      [&] { form.btn_exit->click(); });
            std::optional<int> ended;
            try {
                form.run();
            } catch (const tolz::ProgramEnded& e) {
                ended = e.code;
            }
            QVERIFY(boxes_disabled);
            QVERIFY(nothing_before_yes);
            QCOMPARE(p.gmbs[0].prompt, kConfirm + kConfirmMessage + kConfirmEnd);
            QCOMPARE(p.gmbs[1].prompt, p.gmbs[0].prompt);
            const QByteArrayList sent = lg.commands_after_connect();
            QCOMPARE(sent.count(c.setup), c.refused ? 3 : 1);
            QCOMPARE(sent.indexOf(c.setup), sent.indexOf("SS0400") + 1 + 32 + 60 + 1);
            if (c.refused) {
                QCOMPARE(ended, std::optional<int>(1));
                QCOMPARE(p.gmbs.back().prompt, QStringLiteral("Error setting up ZZ command: ?"));
                continue;
            }
            // With a message the capture stays as it came: no conversion.
            QVERIFY(!ended);
            QVERIFY(form.chars_saved() > 0);
            QVERIFY(!sent.contains("FS1"));
            QVERIFY(!QFileInfo::exists(savedata::converted_path_for(form.data_path())));
            QCOMPARE(file_bytes(form.data_path()), crlf(lg.stream_sent()));
            QCOMPARE(tolz::get_setting(kApp, "Savedata", "Message", ""), QString(c.message));
        }
    }

    void erase_starts_the_file_again() {
        Logger lg("1", "1", "1");
        ScriptedPrompter p;
        p.gmb_answers = {0, 0, 0}; // Yes; perhaps a bad first line; the data box
        frm_savedatazorplus form;
        qint64 before = 0;
        Script script(form);
        script
            .when([&] { return form.capturing() && form.chars_saved() > 300; },
                  [&] { form.btn_setup->click(); })
            .when([&] { return form.logic_io_set() && form.chars_saved() > 300; },
                  [&] {
                      before = form.chars_saved();
                      form.btn_erase->click();
                  })
            .when([&] { return form.chars_saved() < before; }, [] {})
            .when([&] { return form.chars_saved() > 400; }, [&] { form.btn_exit->click(); });
        QCOMPARE(form.run(), 0);
        QVERIFY(script.done());
        const QByteArray kept = file_bytes(form.data_path());
        QByteArray as_received = kept;
        as_received.replace("\r\n", "\n");
        const QByteArray stream = lg.stream_sent();
        QVERIFY(as_received.size() < stream.size() - 300);
        QVERIFY(stream.endsWith(as_received));
        QCOMPARE(form.chars_saved(), qint64(as_received.size()));
        QCOMPARE(p.gmbs.back().prompt,
                 savedata::data_location_text(form.converted_path(),
                                              Long(file_bytes(form.converted_path()).count('\n'))));
    }

    void exit_paths() {
        // Nothing arrived: the empty file is deleted and nothing converted.
        {
            Logger lg;
            ScriptedPrompter p;
            frm_savedatazorplus form;
            Script script(form);
            script.when([&] { return form.capturing(); }, [&] { form.btn_exit->click(); });
            QCOMPARE(form.run(), 0);
            QCOMPARE(form.chars_saved(), 0);
            QVERIFY(!QFileInfo::exists(form.data_path()));
            QVERIFY(!QFileInfo::exists(savedata::converted_path_for(form.data_path())));
            QVERIFY(p.gmbs.empty());
            QCOMPARE(form.lb_ins->text(), QStringLiteral("WRITING REGISTRY ENTRIES..."));
            QCOMPARE(lg.commands_after_connect(), QByteArrayList{"ZZ"});
            QCOMPARE(tolz::get_setting(kApp, "Savedata", "TIME", ""), QString("0"));
            QCOMPARE(tolz::get_setting(kApp, "Savedata", "Message", "x"), QString());
        }
        // Text that comes in two reads: each LF becomes CR LF, the line cut
        // between the reads stays one line.
        {
            Logger lg;
            ScriptedPrompter p;
            p.gmb_answers = {0, 0};
            frm_savedatazorplus form;
            Script script(form);
            script
                .when([&] { return form.capturing(); },
                      [&] {
                          lg.line.with_sim([](sim::Simulator& s) {
                              s.inject("1,2\n3,");
                              s.inject("4\n", 150);
                          });
                      })
                .when([&] { return form.chars_saved() == 6; },
                      [&] { QCOMPARE(form.chars_read(), 6); })
                .when([&] { return form.chars_saved() == 8; }, [&] { form.btn_exit->click(); });
            QCOMPARE(form.run(), 0);
            QVERIFY(script.done());
            QCOMPARE(file_bytes(form.data_path()), QByteArray("1,2\r\n3,4\r\n"));
            // No box ticked: both lines are bad, and the converted file is empty.
            QCOMPARE(p.gmbs.size(), size_t(2));
            QCOMPARE(p.gmbs[0].prompt, QStringLiteral("2 Bad lines in output file"));
            QCOMPARE(p.gmbs[1].prompt, QStringLiteral("Your data is in the file\r\n   ") +
                                           form.converted_path() + QStringLiteral("\r\n0 samples"));
            QCOMPARE(file_bytes(form.converted_path()), QByteArray());
            VERIFY_PROMPTER_DONE(p);
        }
        // A chosen channel without a numeric full scale: no conversion, the
        // capture stays, and the program says it did not finish its job.
        {
            Logger lg(nullptr, nullptr, "1");
            lg.line.with_sim(
                [](sim::Simulator& s) { s.add_fault(Fault::refuse("FS2").count(-1)); });
            ScriptedPrompter p;
            p.gmb_answers = {0};
            frm_savedatazorplus form;
            Script script(form);
            script.when([&] { return form.capturing() && form.chars_saved() > 100; },
                        [&] { form.btn_exit->click(); });
            QCOMPARE(form.run(), 1);
            QCOMPARE(p.gmbs.size(), size_t(1));
            QCOMPARE(p.gmbs[0].prompt,
                     QStringLiteral("The full scale of channel 2 is not a number (\"?\"):\r\n"
                                    "the data stays unconverted in ") +
                         form.data_path());
            QCOMPARE(p.gmbs[0].style, 16);
            QCOMPARE(file_bytes(form.data_path()), crlf(lg.stream_sent()));
            QVERIFY(!QFileInfo::exists(savedata::converted_path_for(form.data_path())));
            QCOMPARE(lg.commands_after_connect(),
                     (QByteArrayList{"T0", "ZZXC2", "ZZ", "FS1", "FS2"}));
        }
    }
};

VRK_TEST_CLASS(TestLogger)
#include "tst_logger.moc"

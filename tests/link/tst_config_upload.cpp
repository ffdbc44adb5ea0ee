// The configuration file uploader: round trips between two simulated
// instruments, and every way an upload stops. The whole file is read before
// its first frame: only the writer's own commands, within bounds. A refused
// file sends nothing at all, not even the channel type check, the restart
// or the save; a file the writer made, of any module type and with the
// trims, goes out whole.
#include "tests/support/registry.h"

#include "link/zorp_config.h"
#include "tests/link/sim_link.h"
#include "tests/support/peak_memory.h"
#include "tests/support/scripted_prompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

using platform::MsgAnswer;
using vrk::test::file_bytes;
using vrk::test::path_of;
using vrk::test::ScriptedPrompter;
using vrk::test::SimLink;
using vrk::test::write_bytes;

namespace {

// Blanks out the time a configuration file was written, so two downloads made at different moments
// can be compared byte for byte. Going through Latin-1 both ways maps each byte to one character
// and back, so a byte such as 0xB5 in a unit name survives the trip.
QByteArray without_stamp(QByteArray file) {
    static const QRegularExpression stamp(QStringLiteral("written at [0-9T:-]+\r\n"));
    return QString::fromLatin1(file)
        .replace(stamp, QStringLiteral("written at STAMP\r\n"))
        .toLatin1();
}

// The frames of an upload that follow the identity check.
QByteArrayList after_types(const QByteArrayList& sent) {
    // TY3 is the last of the three type queries, so the frames behind it are the file's own. A log
    // without TY3 comes back whole, which lets a failing comparison show everything that was sent.
    const qsizetype i = sent.indexOf("TY3");
    return i < 0 ? sent : sent.mid(i + 1);
}

const QByteArray kHeader = ";; Zor Series configuration file Version 1.0.0\r\n"
                           ";; ID:\"A\"  COM1:115200,n,8,1  Model 1200+ v1.32  DCSB,ACUA,CALC\r\n";

// A stand-in for the instrument and the user, for the loop alone.
struct FakePeer : modelzorp::UploadPeer {
    // Holds every command handed to send_line, the refused one included, because it is recorded
    // before the answer is chosen.
    QStringList sent;
    // Looked up by the last digit of the query less one: "TY2" gives index 1, "ACUA". A query that
    // ends in no digit, or in one past the list, yields an empty string rather than a failure.
    QStringList types = {"DCSB", "ACUA", "CALC"};
    // Must equal the whole command text, value included, as in "HL1500". Left empty, it matches no
    // command the tests send.
    QString refuse;
    // Counts the trim questions, so a test can tell a question asked once from one asked for each
    // trim line.
    int asked = 0;
    bool answer = true;
    QStringList mismatches;
    QString send_line(const QString& c) override {
        sent << c;
        return c == refuse ? QStringLiteral("?") : QStringLiteral("OK");
    }
    QString query_type(const QString& c) override { return types.value(c.right(1).toInt() - 1); }
    bool ask_trims() override {
        ++asked;
        return answer;
    }
    void show_mismatch(const QString& t) override { mismatches << t; }
};

// Plays a list of lines as a file, ending either in a normal end or in a read failure. The
// position sits behind a shared pointer, so copies of the reader advance together, and the lines
// are captured by value, so a temporary list may be passed.
modelzorp::LineReader reader_of(const QStringList& lines, bool fail_at_end = false) {
    auto i = std::make_shared<qsizetype>(0);
    return [lines, i, fail_at_end](QString& line) {
        // Once the lines run out, each further call gives the same status again and leaves the
        // caller's line as it was.
        if (*i >= lines.size())
            return fail_at_end ? modelzorp::ReadStatus::Failed : modelzorp::ReadStatus::End;
        line = lines[(*i)++];
        return modelzorp::ReadStatus::Line;
    };
}

// Good lines around the faults: a trim, a channel setting, settings lines.
const QByteArray kGoodLines = "AT1A\t11000\t\t;; DAC@-10V\r\n"
                              "FS1\t5\t\t;; Full scale\r\n"
                              ";;REG\tGraphing Settings\tY Max/1\t9\r\n";

// The full-file check adds this sentence to the bare fault. Errors raised after sending has begun
// come without it, so comparing whole texts also tells the two stages apart.
QString refusal(const QString& fault) {
    return fault + QStringLiteral(" Nothing was sent.");
}

// One line of `bytes` characters, without a line end, written a block at a
// time so the test itself never holds it.
void write_one_line_file(const QString& path, qint64 bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write("FS1\t"), qint64(4));
    // Blocks of 1 MiB. For a file of 100 MiB the loop writes 99 full blocks and then 1048572
    // bytes, which with the four bytes of the head make the exact size.
    const QByteArray block(1 << 20, '7');
    // The last pass takes a whole block off although it may write less, so `left` drops to zero or
    // below and the loop ends.
    for (qint64 left = bytes - 4; left > 0; left -= block.size())
        QVERIFY(f.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
    // Closing flushes what QFile still buffers; asked before that, the size on disk could fall
    // short.
    f.close();
    QCOMPARE(QFileInfo(path).size(), bytes);
}

// What the instrument holds that a refused file would have changed.
struct Untouched {
    // kGoodLines sets both of these commands, one a plain setting and one a trim, so a file that
    // was sent in part before its refusal would show up here.
    QByteArray fs1, at1a;
    // An upload that has begun ends with a restart and a save, even when it stops early. Counting
    // both catches a refusal that skips the settings but still runs that ending.
    int restarts = 0, saves = 0;
    // All four are read within one callback, so a snapshot is not pieced together from several
    // calls.
    static Untouched of(SimLink& link) {
        Untouched u;
        link.with([&](sim::Instrument& in) {
            u.fs1 = in.value("FS1");
            u.at1a = in.value("AT1A");
            u.restarts = in.restart_count();
            u.saves = in.save_count();
        });
        return u;
    }
    // Compares member by member, so a field added to the struct joins the check without further
    // work.
    bool operator==(const Untouched&) const = default;
};

// The frames a file's data lines make: the command text before its
// comment, the first TAB taken out.
QByteArrayList frames_of(const QByteArray& file) {
    // Works out the expected frames from the file's bytes without the uploader's own parser, so an
    // error in that parser cannot hide in both sides of a comparison. It knows `;;` comments but
    // not lines that start with `#`, which would come through as frames.
    QByteArrayList out;
    for (QByteArray line : file.split('\n')) {
        // Splitting at LF leaves the CR of a CR LF pair at the end of the line; without this it
        // would stay on any line that has no comment.
        line.chop(line.endsWith('\r') ? 1 : 0);
        const qsizetype comment = line.indexOf(";;");
        // Leaves the TABs before the comment in place, because the uploader sends them too.
        if (comment >= 0) line.truncate(comment);
        // Drops comment lines, which are empty after the cut, as well as the empty piece that
        // follows the last line end.
        if (line.trimmed().isEmpty()) continue;
        // Joins name and value: "FS1\t2500.5\t\t" becomes "FS12500.5\t\t". The later TABs stay.
        out << line.remove(line.indexOf('\t'), 1);
    }
    return out;
}

} // namespace

// Some tests drive the line functions and the loop on their own, with FakePeer or with plain text;
// the others run whole uploads against a SimLink and judge them by the frames the simulator logged
// and by the values it holds afterwards.
class TestConfigUpload : public QObject {
    Q_OBJECT
private slots:
    // Fixes how a line becomes a frame. The first TAB goes, so name and value join; blanks around
    // the command go, but TABs behind the value stay.
    void lines_split_into_command_and_comment() {
        using K = modelzorp::UploadLine::Kind;
        // A `#` makes a comment just in the first column: behind a blank it is taken as part of a
        // command. ESC makes a line unsendable while DEL (0x7f) passes, and a line of letters
        // beyond ASCII ends as unsendable with an empty command, not as a blank line.
        struct Case {
            QString line;
            K kind;
            QString command, comment;
        } cases[] = {
            {"", K::Blank, "", ""},
            {"   ", K::Blank, "", ""},
            {"FS1\t10000\t\t;; Full scale", K::Command, "FS110000\t\t", ";; Full scale"},
            {"  HL1\t5  ;;x", K::Command, "HL15", ";;x"},
            {"LL1\t-5\t\t\t", K::Command, "LL1-5\t\t\t", ""},
            {"\tFS1", K::Command, "FS1", ""},
            {"#FS1\t1", K::Comment, "", "#FS1\t1"},
            {"#FS1\t1;;x", K::Comment, "", "#FS1\t1;;x"},
            {" #FS1\t1", K::Command, "#FS11", ""},
            {";;REG\tDirectories\tData Directory\t/x", K::Comment, "",
             ";;REG\tDirectories\tData Directory\t/x"},
            {"UN1\tk\x1bm", K::Unsendable, "UN1k\x1bm", ""},
            {"UN1\tk\x7fm", K::Command, "UN1k\x7fm", ""},
            {QString::fromLatin1("\xc4\xd6"), K::Unsendable, "", ""},
        };
        for (const auto& c : cases) {
            const auto u = modelzorp::split_upload_line(c.line);
            QCOMPARE(int(u.kind), int(c.kind));
            QCOMPARE(u.command, c.command);
            QCOMPARE(u.comment, c.comment);
        }
        // The blank between the comment mark and `ID:` is required, with either mark.
        QVERIFY(modelzorp::is_identity_comment(QStringLiteral(";; ID:\"A\"")));
        QVERIFY(modelzorp::is_identity_comment(QStringLiteral("# ID:\"A\"")));
        QVERIFY(!modelzorp::is_identity_comment(QStringLiteral(";;ID:\"A\"")));
        // Control characters show as two hex digits in angle brackets so that an error text can
        // name them; a TAB is left as it is.
        QCOMPARE(modelzorp::visible_command(QString::fromLatin1("A\tB\x01\x1f")),
                 QStringLiteral("A\tB<01><1F>"));
    }

    // Runs upload_lines with a fake peer, so what is tested is the loop's own decisions, without a
    // port or an instrument.
    void the_loop_stops_at_the_first_refusal_and_asks_once_for_trims() {
        FakePeer peer;
        // The fourth data line. The fifth, LL1, must then be missing from the sent list, while the
        // refused command itself is in it.
        peer.refuse = QStringLiteral("HL1500");
        const QStringList lines = {";; ID:\"A\"  COM1  x  DCSB,ACUA,CALC",
                                   "AT1A\t1",
                                   "AT1B\t2",
                                   "FS1\t100",
                                   "HL1\t500",
                                   "LL1\t-5"};
        auto r = modelzorp::upload_lines(reader_of(lines), peer, true);
        QCOMPARE(int(r.end), int(modelzorp::UploadOutcome::End::Stopped));
        QCOMPARE(r.error, QStringLiteral("Error sending \"HL1500\" to Zor series"));
        QCOMPARE(peer.sent, (QStringList{"AT1A1", "AT1B2", "FS1100", "HL1500"}));
        // Two trim lines, one question: the first answer holds for the rest of the file.
        QCOMPARE(peer.asked, 1);

        // A No drops both trim lines, not just the one that raised the question, and the upload
        // still runs to the end of the file.
        FakePeer no;
        no.answer = false;
        r = modelzorp::upload_lines(reader_of(lines), no, true);
        QCOMPARE(no.sent, (QStringList{"FS1100", "HL1500", "LL1-5"}));
        QCOMPARE(no.asked, 1);
        QCOMPARE(int(r.end), int(modelzorp::UploadOutcome::End::FileEnd));

        // With trims not allowed the user is not asked at all; the three commands left are FS1,
        // HL1 and LL1.
        FakePeer never;
        modelzorp::upload_lines(reader_of(lines), never, false);
        QCOMPARE(never.asked, 0);
        QCOMPARE(never.sent.size(), 3);

        // A line of nothing but foreign characters is not sent as a bare
        // frame; nor is a command the writer never writes, should the file
        // change after its check.
        FakePeer foreign;
        // The loop judges each line again as it sends. Its error counts lines from 1 like the
        // check's, but the line before the fault has already gone out.
        r = modelzorp::upload_lines(
            reader_of({"FS1\t1", QString::fromLatin1("\xc4\xd6"), "HL1\t2"}), foreign, false);
        QCOMPARE(r.error,
                 QString::fromLatin1("Line 2: \"\xc4\xd6\" is not a configuration command."));
        QCOMPARE(foreign.sent, QStringList{"FS11"});
        FakePeer readdress;
        r = modelzorp::upload_lines(reader_of({"FS1\t1", "ID\tB", "HL1\t2"}), readdress, false);
        // ID counts as a stop just as a refused command does, so HL1 behind it is not sent.
        QCOMPARE(int(r.end), int(modelzorp::UploadOutcome::End::Stopped));
        QCOMPARE(r.error, QStringLiteral("Line 2: \"ID\" is not a configuration command."));
        QCOMPARE(readdress.sent, QStringList{"FS11"});

        // A read failure ends the loop at once, with no text of its own.
        FakePeer failing;
        // The second argument makes the reader fail where the file would otherwise end, after FS1
        // has been sent.
        r = modelzorp::upload_lines(reader_of({"FS1\t1"}, true), failing, false);
        QCOMPARE(int(r.end), int(modelzorp::UploadOutcome::End::ReadFailed));
        QCOMPARE(failing.sent, QStringList{"FS11"});
    }

    void round_trip_between_two_instruments_data() {
        QTest::addColumn<bool>("with_trims");
        QTest::newRow("plain") << false;
        QTest::newRow("with trims") << true;
    }
    // Downloads from one instrument, uploads to a second one that holds other values, downloads
    // from that and compares the two files. A setting that is lost or altered on the way, in
    // either direction, makes them differ.
    void round_trip_between_two_instruments() {
        QFETCH(bool, with_trims);
        const QString first = path_of(QStringLiteral("first.zorp"));
        const QString second = path_of(QStringLiteral("second.zorp"));
        {
            // The transfer functions take no link as an argument, so just one instrument may be up
            // at a time. The block ends the first before the second begins.
            SimLink a;
            a.with([](sim::Instrument& in) {
                // Channel 3 is set to the same type on both instruments; otherwise the type check
                // would stop the upload before the first setting. This type is also the one whose
                // file carries an IA3K line.
                in.set_channel_type(3, "UDCA");
                in.set_value("FS1", "2500.5");
                // The literal is split because a hex escape takes in every hex digit that follows:
                // in one piece, the `e` would become part of the escape. The byte itself lies
                // outside ASCII, so it also tests that such a unit name survives.
                in.set_value("UN2", "\xB5"
                                    "e");
                in.set_value("SP_", "1234");
                in.set_value("IA3K", "0C00");
                in.set_value("AT2F", "55000.1");
                // Four hex digits and 36 zeros make a value of 40 characters, the longest one set
                // here.
                in.set_value("@B3", "4142" + QByteArray(36, '0'));
            });
            a.connect();
            QCOMPARE(modelzorp::download_configuration(first, with_trims), QString());
        }
        SimLink b;
        b.with([](sim::Instrument& in) {
            in.set_channel_type(3, "UDCA");
            // Values that differ from the first instrument's. CT and GN2C were not set there, so
            // the upload has to bring back what that instrument held by default.
            in.set_value("FS1", "7777");
            in.set_value("CT", "10");
            in.set_value("IA3K", "0001");
            in.set_value("GN2C", "1");
        });
        b.connect();
        // Drops the frames of the connection, so the log starts with the upload's own type
        // queries.
        b.clear_log();
        ScriptedPrompter p;
        // A question comes up when trims are allowed and the file holds some. In the plain run the
        // prompter has no answer ready.
        if (with_trims) p.message_answers = {MsgAnswer::Yes};
        QCOMPARE(modelzorp::upload_configuration(first, with_trims), QString());
        VERIFY_PROMPTER_DONE(p);
        if (with_trims)
            QVERIFY(p.messages[0].text.startsWith(QStringLiteral("This configuration contains\r\n"
                                                                 "   Techs Analog Output")));

        // Every data line went out as command and reply, the TABs before a
        // description still attached; then the restart and the save.
        const QByteArrayList sent = b.commands();
        QCOMPARE(sent.mid(0, 3), (QByteArrayList{"TY1", "TY2", "TY3"}));
        // FS1, the value 2500.5 and the two TABs that stood before the description.
        QVERIFY(sent.contains("FS12500.5\t\t"));
        QVERIFY(sent.contains("LC100"));
        QVERIFY(sent.contains("IA3K0C00"));
        // The trim was set on the first instrument in both runs, but it reaches the second just
        // when trims are allowed.
        QCOMPARE(sent.contains("AT2F55000.1\t\t"), with_trims);
        const qsizetype rs = sent.indexOf("RS");
        QVERIFY(rs > 0);
        // The save must come directly after the restart.
        QCOMPARE(sent.value(rs + 1), QByteArray("@@"));
        int restarts = 0, saves = 0;
        b.with([&](sim::Instrument& in) {
            restarts = in.restart_count();
            saves = in.save_count();
        });
        QCOMPARE(restarts, 1);
        QCOMPARE(saves, 1);

        QCOMPARE(modelzorp::download_configuration(second, with_trims), QString());
        const QByteArray one = file_bytes(first), two = file_bytes(second);
        // Guards the comparison below: two files that were both nearly empty would match as well.
        QVERIFY(one.size() > 3000);
        QCOMPARE(without_stamp(two), without_stamp(one));
    }

    // The connection is up and working, so the empty log comes from the missing file and not from
    // a dead link.
    void a_file_that_cannot_be_opened_sends_nothing() {
        SimLink link;
        link.connect();
        link.clear_log();
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Cancel};
        const QString fn = path_of(QStringLiteral("missing.zorp"));
        QCOMPARE(modelzorp::upload_configuration(fn, false),
                 QStringLiteral("Error opening \"") + fn + u'"');
        VERIFY_PROMPTER_DONE(p);
        QVERIFY(link.commands().isEmpty());
    }

    void other_channel_types_stop_before_any_setting() {
        SimLink link;
        // The header lists CALC as the third type; the instrument now reports UDCA there, while
        // the first two agree.
        link.with([](sim::Instrument& in) { in.set_channel_type(3, "UDCA"); });
        link.connect();
        link.clear_log();
        const QString fn = path_of(QStringLiteral("types.zorp"));
        write_bytes(fn, kHeader + "FS1\t5\t\t;; Full scale\r\n");
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Ok};
        const QString expected = QStringLiteral("The channels stored in the disk file "
                                                "(DCSB,ACUA,CALC)\r\ndo not match the channels in "
                                                "the Model Zor+ (DCSB,ACUA,UDCA)");
        // The same text is both returned and shown, with the file's types first and the
        // instrument's second.
        QCOMPARE(modelzorp::upload_configuration(fn, false), expected);
        VERIFY_PROMPTER_DONE(p);
        QCOMPARE(p.messages[0].text, expected);
        QCOMPARE(int(p.messages[0].icon), int(platform::MsgIcon::Critical));
        QCOMPARE(p.messages[0].title, QString());
        const QByteArrayList sent = link.commands();
        // All three types are read before the verdict, and the restart and save still follow. What
        // a mismatch holds back is the settings.
        QCOMPARE(sent.mid(0, 5), (QByteArrayList{"TY1", "TY2", "TY3", "RS", "@@"}));
        QVERIFY(!sent.contains("FS15"));
    }

    void a_refused_set_stops_the_upload_but_still_restarts_and_saves() {
        SimLink link;
        link.connect();
        // The fault is given by the start of the command, so it meets "HL16\t\t" whatever the
        // value.
        link.with_sim([](sim::Simulator& s) { s.add_fault(sim::Fault::refuse("HL1")); });
        link.clear_log();
        const QString fn = path_of(QStringLiteral("refused.zorp"));
        write_bytes(fn, kHeader + "FS1\t5\t\t;; Full scale\r\nHL1\t6\t\t;; Hi Limit\r\n"
                                  "LL1\t-6\t\t;; Lo Limit\r\n");
        // The error quotes the frame as it was sent, TABs included: HL1, 6 and two TABs.
        QCOMPARE(modelzorp::upload_configuration(fn, false),
                 QStringLiteral("Error sending \"HL16\t\t\" to Zor series"));
        const QByteArrayList sent = after_types(link.commands());
        // The restart and save come right behind the refused frame, and LL1, which follows it in
        // the file, is left out.
        QCOMPARE(sent.mid(0, 4), (QByteArrayList{"FS15\t\t", "HL16\t\t", "RS", "@@"}));
        QVERIFY(!sent.contains("LL1-6\t\t"));
        QByteArray fs1;
        link.with([&](sim::Instrument& in) { fs1 = in.value("FS1"); });
        QCOMPARE(fs1, QByteArray("5")); // the lines before the refusal stay applied
    }

    void comments_blanks_and_trailing_tabs() {
        SimLink link;
        link.connect();
        link.clear_log();
        const QString fn = path_of(QStringLiteral("comments.zorp"));
        // The file has no identity line, so no types are queried and FS1 is the first frame. The
        // value 999 appears in comment lines alone; reading it back later would mean that a
        // comment had been sent.
        write_bytes(fn, "\r\n"
                        "# FS1\t999\r\n"
                        "#HL1\t999\r\n"
                        ";; HL1\t999\r\n"
                        "   \r\n"
                        "  FS1\t1234\t\t;; Full scale\r\n"
                        "HL1\t500   ;; blanks before the comment\r\n"
                        "LL1\t-5\t\t\t\r\n"
                        ";;REG\tDirectories\tData Directory\t/tmp\r\n"
                        "\r\n");
        ScriptedPrompter p;
        QCOMPARE(modelzorp::upload_configuration(fn, false), QString());
        VERIFY_PROMPTER_DONE(p);
        const QByteArrayList sent = link.commands();
        // Blanks before a comment are cut, as in "HL1500", while the three TABs behind -5 go out
        // with the frame.
        QCOMPARE(sent.mid(0, 5),
                 (QByteArrayList{"FS11234\t\t", "HL1500", "LL1-5\t\t\t", "RS", "@@"}));
        QByteArray fs1, hl1, ll1;
        link.with([&](sim::Instrument& in) {
            fs1 = in.value("FS1");
            hl1 = in.value("HL1");
            ll1 = in.value("LL1");
        });
        // The instrument stores the values without the TABs that came with them.
        QCOMPARE(fs1, QByteArray("1234"));
        QCOMPARE(hl1, QByteArray("500"));
        QCOMPARE(ll1, QByteArray("-5"));
    }

    void line_breaks_and_control_characters_never_share_a_frame() {
        SimLink link;
        link.connect();
        link.clear_log();
        const QString fn = path_of(QStringLiteral("controls.zorp"));
        // LF-only line ends and a lone CR end lines of their own; an ESC in a
        // value refuses the whole file before its first frame.
        write_bytes(fn, "FS1\t11\nHL1\t12\rLL1\t-13\r\n"
                        "UN1\tk\x1b[2Jg\t\t;; Unit Name\r\n"
                        "LH1\t1\r\n");
        bool refused = false;
        const QString result = modelzorp::upload_configuration(fn, false, &refused);
        QCOMPARE(result, refusal("Line 4: the value of \"UN1\" holds a control character."));
        QVERIFY(refused);
        // Looks at the raw log, so a type query or a restart would be seen here too.
        QVERIFY(link.sim.simulator().received().isEmpty());
        // Without the ESC the same lines go out one frame each.
        write_bytes(fn, "FS1\t11\nHL1\t12\rLL1\t-13\r\n"
                        "UN1\tkg\t\t;; Unit Name\r\n"
                        "LH1\t1\r\n");
        QCOMPARE(modelzorp::upload_configuration(fn, false), QString());
        QCOMPARE(link.commands().mid(0, 7),
                 (QByteArrayList{"FS111", "HL112", "LL1-13", "UN1kg\t\t", "LH11", "RS", "@@"}));
        // The last byte of each frame is its terminator and is left out; a line end before it
        // would split one line into two commands at the instrument.
        for (const QByteArray& f : link.sim.simulator().received()) {
            const QByteArray body = f.left(f.size() - 1);
            QVERIFY2(!body.contains('\r') && !body.contains('\n'), f.toHex().constData());
        }
    }

    void analog_output_trims_ask_once_or_are_skipped() {
        SimLink link;
        link.connect();
        const QString fn = path_of(QStringLiteral("trims.zorp"));
        // A plain setting stands between two trims, so the test shows that a No skips the trims
        // alone and that a Yes is not asked for again at the second one.
        write_bytes(fn, "AT1A\t11000\t\t;; DAC@-10V\r\nFS1\t5\r\nAT2F\t55000\t\t;; DAC@20mA\r\n");

        struct Case {
            bool allow;
            std::optional<MsgAnswer> answer;
            QByteArrayList expected;
        } cases[] = {
            {true, MsgAnswer::Yes, {"AT1A11000\t\t", "FS15", "AT2F55000\t\t", "RS"}},
            {true, MsgAnswer::No, {"FS15", "RS"}},
            {false, std::nullopt, {"FS15", "RS"}},
        };
        for (const auto& c : cases) {
            link.clear_log();
            ScriptedPrompter p;
            // The case that forbids trims leaves the prompter without any answer, since no
            // question may come.
            if (c.answer) p.message_answers = {*c.answer};
            QCOMPARE(modelzorp::upload_configuration(fn, c.allow), QString());
            VERIFY_PROMPTER_DONE(p);
            if (c.answer) {
                QCOMPARE(int(p.messages[0].buttons), int(platform::MsgButtons::YesNo));
                QCOMPARE(p.messages[0].text,
                         QStringLiteral("This configuration contains\r\n   Techs Analog Output "
                                        "Calibration info.\r\n\r\nShould I upload it?"));
            }
            // Compares the start of the log up to the restart, so a trim that slipped in would
            // shift the list and fail.
            QCOMPARE(link.commands().mid(0, c.expected.size()), c.expected);
        }
    }

    // Checks names alone: the function is given no channel type, so IA1K counts as a command
    // whatever module is fitted.
    void the_commands_are_those_of_the_writers_tables() {
        // The SP rows run by character code from `A` (0x41) to the backquote (0x60), 32 in all,
        // which is why brackets and other signs turn up as row letters. `SPa` (0x61), one past the
        // end, is in the list of foreign names.
        const char* written[] = {
            "SS",   "CT",  "A1",  "AU1A", "AU2D", "A2",   "SPA",  "SPZ",  "SP[",  "SP\\",
            "SP]",  "SP^", "SP_", "SP`",  "AT1A", "AT1F", "AT2A", "AT2F", "FS1",  "HL2",
            "HH3",  "LL1", "LH2", "UN3",  "FL1",  "FL3",  "IA1A", "IA3J", "OE2A", "OE3J",
            "LC1",  "CK3", "CF2", "CC1A", "CC3C", "CC3D", "CC3F", "GN1A", "GN3D", "GM2A",
            "GM3C", "@B1", "@B3", "IA1K", "IA2K", "IA3K",
        };
        for (const char* c : written)
            QVERIFY2(modelzorp::is_configuration_command(QString::fromLatin1(c)), c);
        // Addressing, storage, keys, test mode, streams, direct driving, and
        // the near misses: no channel digit, channel 0 or 4, a row past the
        // table's, another case.
        const char* foreign[] = {
            "ID",   "IDB",  "LB",   "RS",   "KY",  "KYA", "T",    "T1",  "T0",  "ZZ",   "@@",
            "AO",   "AOA",  "XZ",   "XZ1",  "BL",  "VR",  "TY1",  "EC0", "DC1", "IO",   "SP",
            "CL1A", "AM1",  "AS",   "FM",   "FS",  "FS0", "FS4",  "IA",  "IA1", "IA1L", "IA4K",
            "OE1K", "AT3A", "AT1G", "AU1E", "SPa", "fs1", "FS1 ", "",
        };
        // The match is exact: "FS1 " with a blank behind it and the empty string are turned down
        // as well.
        for (const char* c : foreign)
            QVERIFY2(!modelzorp::is_configuration_command(QString::fromLatin1(c)), c);
    }

    void what_is_wrong_with_a_line() {
        // Both strings sit exactly on a limit: 4 + 4092 = 4096 characters for a data line, 2 +
        // 65534 = 65536 for a comment. One more character in the rows below must give the fault.
        const QString data_4096 = QStringLiteral("UN1\t") + QString(4092, u'k');
        const QString comment_65536 = QStringLiteral(";;") + QString(65534, u'c');
        // The rows also fix which fault wins. Length comes first: an ID line of over 5000
        // characters is called too long, not foreign. The command comes next: an ID line with an
        // ESC in its value is reported for its name. A data line counts with its comment, so a
        // short setting with a long description breaks the 4096 limit, while blank lines share the
        // comments' limit.
        const struct Case {
            QString line;
            QString fault; // "" for none
        } cases[] = {
            {"FS1\t10000\t\t;; Full scale", ""},
            {"  FS1\t10000  ;; blanks around", ""},
            {"IA3K\t0C00", ""},
            {"FS1\t", ""}, // no reply: the instrument's answer decides
            {"", ""},
            {";; ID:\"A\"  COM1", ""},
            {"#ID\tB", ""},
            {";;REG\tOther\tEdit Lock\t0", ""},
            {"ID\tB", "Line 7: \"ID\" is not a configuration command."},
            {"  ID\tB  ;; readdress", "Line 7: \"ID\" is not a configuration command."},
            {"T?\t", "Line 7: \"T\" is not a configuration command."},
            {"KYA", "Line 7: \"KYA\" is not a configuration command."},
            // The command is what comes before the TAB: a whole set command
            // is none of the writer's.
            {"FS110000", "Line 7: \"FS110000\" is not a configuration command."},
            {"\tFS1", "Line 7: \"\" is not a configuration command."},
            {QString::fromLatin1("\xc4\xd6\tB"),
             QString::fromLatin1("Line 7: \"\xc4\xd6\" is not a configuration command.")},
            {QString::fromLatin1("\x01\x02"),
             "Line 7: \"<01><02>\" is not a configuration command."},
            {QString::fromLatin1("UN1\tk\x1bg"),
             "Line 7: the value of \"UN1\" holds a control character."},
            {QString::fromLatin1("ID\tk\x1bg"), "Line 7: \"ID\" is not a configuration command."},
            {data_4096, ""},
            {data_4096 + u'k', "Line 7: longer than 4096 characters."},
            {QStringLiteral("ID\t") + QString(5000, u'B'), "Line 7: longer than 4096 characters."},
            {QStringLiteral(";;") + QString(5000, u'c'), ""},
            {QStringLiteral("FS1\t1\t\t;;") + QString(5000, u'c'),
             "Line 7: longer than 4096 characters."},
            {comment_65536, ""},
            {comment_65536 + u'c', "Line 7: longer than 65536 characters."},
            {QString(65537, u' '), "Line 7: longer than 65536 characters."},
        };
        // The 7 is just the number handed in; the function puts it into the text and does not
        // count lines itself.
        for (const Case& c : cases)
            QCOMPARE(modelzorp::line_fault(7, c.line), c.fault);
    }

    void the_check_names_the_first_faulty_line() {
        using End = modelzorp::UploadOutcome::End;
        const QStringList good = {";; ID:\"A\"", "", "FS1\t5", "#RS", "AT2F\t1"};
        auto r = modelzorp::check_lines(reader_of(good));
        QCOMPARE(int(r.end), int(End::FileEnd));
        QCOMPARE(r.error, QString());

        // RS at the end is just as foreign as ID at the start, but the check stops at the first
        // fault and names that one.
        r = modelzorp::check_lines(reader_of(QStringList{"ID\tB"} + good + QStringList{"RS"}));
        QCOMPARE(int(r.end), int(End::Stopped));
        QCOMPARE(r.error, refusal("Line 1: \"ID\" is not a configuration command."));
        r = modelzorp::check_lines(reader_of(good + QStringList{"LB\t1", "RS"}));
        QCOMPARE(r.error, refusal("Line 6: \"LB\" is not a configuration command."));

        // A read failure after good lines is not taken for the end of the file, so a file that was
        // read in part does not pass.
        r = modelzorp::check_lines(reader_of(good, true));
        QCOMPARE(int(r.end), int(End::ReadFailed));
    }

    void a_refused_file_sends_nothing() {
        SimLink link;
        link.connect();
        const Untouched before = Untouched::of(link);
        const QString fn = path_of(QStringLiteral("refused.zorp"));
        const QString foreign = QStringLiteral(" is not a configuration command.");
        const struct Case {
            const char* name;
            QByteArray content;
            QString fault;
        } cases[] = {
            {"readdress on the first line", "ID\tB\r\n" + kHeader + kGoodLines,
             "Line 1: \"ID\"" + foreign},
            {"restart on the last line", kHeader + kGoodLines + "RS\t\r\n",
             "Line 6: \"RS\"" + foreign},
            {"no line end after the last", kHeader + kGoodLines + "ZZ", "Line 6: \"ZZ\"" + foreign},
            {"LF line ends", "FS1\t5\n\nKY\tA\n", "Line 3: \"KY\"" + foreign},
            {"a key", kHeader + "KY\tA\r\n" + kGoodLines, "Line 3: \"KY\"" + foreign},
            {"backlight", kHeader + kGoodLines + "LB\t1\r\n", "Line 6: \"LB\"" + foreign},
            {"test mode", kHeader + kGoodLines + "T1\r\n", "Line 6: \"T1\"" + foreign},
            {"save", kHeader + kGoodLines + "@@\t\r\n", "Line 6: \"@@\"" + foreign},
            {"direct driving", kHeader + "AO\tA100\r\n", "Line 3: \"AO\"" + foreign},
            {"a stream", kHeader + kGoodLines + "XZ\t1\r\n", "Line 6: \"XZ\"" + foreign},
            {"a data line of 5000 characters",
             kHeader + kGoodLines + "UN1\t" + QByteArray(4996, 'k'),
             QStringLiteral("Line 6: longer than 4096 characters.")},
            {"a comment line of 70000 characters",
             kHeader + ";;" + QByteArray(69998, 'c') + "\r\n" + kGoodLines,
             QStringLiteral("Line 3: longer than 65536 characters.")},
        };
        for (const Case& c : cases) {
            write_bytes(fn, c.content);
            link.clear_log();
            ScriptedPrompter p; // no trims question: nothing is asked
            bool refused = false;
            // Trims are allowed here and most of the files hold one. Since the prompter has no
            // answer ready, the refusal has to come before the trim question.
            QCOMPARE(modelzorp::upload_configuration(fn, true, &refused), refusal(c.fault));
            QVERIFY2(refused, c.name);
            VERIFY_PROMPTER_DONE(p);
            QVERIFY2(link.sim.simulator().received().isEmpty(), c.name);
            QVERIFY2(Untouched::of(link) == before, c.name);
            // The check alone gives the same text as the upload, so a caller can ask in advance
            // and get the upload's verdict.
            QCOMPARE(modelzorp::check_configuration_file(fn), refusal(c.fault));
        }
        // The instrument still answers at its own address.
        QCOMPARE(modelzorp::query_text(QStringLiteral("FS1"), 0.2),
                 QString::fromLatin1(before.fs1));
        // A failed line is no refusal: the file was sent up to it.
        write_bytes(fn, "FS1\t\r\n");
        // Starts as true, so the last check proves that the upload clears the flag. An FS1 without
        // a value is a query: the instrument answers with the setting instead of OK, and the
        // upload takes that as an error in sending.
        bool refused = true;
        QCOMPARE(modelzorp::upload_configuration(fn, false, &refused),
                 QStringLiteral("Error sending \"FS1\" to Zor series"));
        QVERIFY(!refused);
    }

    void a_100_mb_line_is_refused_at_once_in_bounded_memory() {
        SimLink link;
        link.connect();
        link.clear_log();
        const QString fn = path_of(QStringLiteral("one huge line.zorp"));
        // Written before the memory and time are measured, so the cost of making the file is not
        // counted.
        write_one_line_file(fn, 100LL << 20);
        const QString expected = refusal(QStringLiteral("Line 1: longer than 65536 characters."));
        vrk::test::PeakMemory memory;
        QElapsedTimer timer;
        timer.start();
        // The check and the upload run one after the other within the same time and memory budget.
        QCOMPARE(modelzorp::check_configuration_file(fn), expected);
        bool refused = false;
        QCOMPARE(modelzorp::upload_configuration(fn, false, &refused), expected);
        const qint64 ms = timer.elapsed();
        const qint64 grown_kb = memory.grown_kb();
        QVERIFY(refused);
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms) + " ms"));
        // The line whole would take 100 MB as bytes and 200 MB as text.
        QVERIFY2(grown_kb < 16 * 1024, qPrintable(QString::number(grown_kb) + " kB"));

        // Nor is the rest of the line read: 8 GB more of it (a sparse file,
        // so the disk holds none of it) would take many seconds to pass.
        QVERIFY(QFile::resize(fn, 8LL << 30));
        timer.restart();
        QCOMPARE(modelzorp::upload_configuration(fn, false), expected);
        const qint64 sparse_ms = timer.elapsed();
        // Removed before the time is judged, because a failing check returns at once and would
        // leave the huge file behind.
        QFile::remove(fn);
        QVERIFY2(sparse_ms < 1000, qPrintable(QString::number(sparse_ms) + " ms"));
        QVERIFY(link.sim.simulator().received().isEmpty());
    }

    void a_file_of_each_module_type_goes_out_whole_data() {
        QTest::addColumn<QByteArrayList>("types");
        QTest::newRow("strain gage and voltage") << QByteArrayList{"ACUA", "DCSB", "DCVA"};
        QTest::newRow("current, frequency, counter") << QByteArrayList{"DCIA", "CTUA", "UDCA"};
        QTest::newRow("counters, calculation, empty") << QByteArrayList{"UDCA", "CALC", "NONE"};
    }
    void a_file_of_each_module_type_goes_out_whole() {
        QFETCH(QByteArrayList, types);
        // Used for both instruments, so the types in the file match those of the receiver.
        // Channels count from 1, the list from 0.
        const auto set_types = [&](sim::Instrument& in) {
            for (int n = 1; n <= 3; ++n)
                in.set_channel_type(n, types[n - 1]);
        };
        const QString fn = path_of(QStringLiteral("module types.zorp"));
        {
            SimLink a;
            a.with(set_types);
            a.with([](sim::Instrument& in) {
                // Two marks to follow: the setting is read back at the end, and the trim makes
                // sure that the file raises the question.
                in.set_value("FS1", "2500.5");
                in.set_value("AT2F", "55000.1");
            });
            a.connect();
            QCOMPARE(modelzorp::download_configuration(fn, true), QString());
        }
        const QByteArray file = file_bytes(fn);
        // The expected frames come from the file itself, so every data line is covered whatever
        // the module types put into it.
        const QByteArrayList frames = frames_of(file);
        QVERIFY(frames.contains("AT2F55000.1\t\t"));
        for (int n = 1; n <= 3; ++n) {
            const QByteArray counter_action = "IA" + QByteArray::number(n) + "K";
            // The file holds an IAnK line exactly for the UDCA channels. In the second row that is
            // IA3K alone: CTUA on channel 2 brings none.
            QCOMPARE(std::any_of(frames.begin(), frames.end(),
                                 [&](const QByteArray& f) { return f.startsWith(counter_action); }),
                     types[n - 1] == "UDCA");
        }

        SimLink b;
        b.with(set_types);
        b.connect();
        b.clear_log();
        ScriptedPrompter p;
        p.message_answers = {MsgAnswer::Yes};
        bool refused = true;
        QCOMPARE(modelzorp::upload_configuration(fn, true, &refused), QString());
        QVERIFY(!refused);
        VERIFY_PROMPTER_DONE(p);
        const QByteArrayList sent = b.commands();
        QCOMPARE(sent.mid(0, 3), (QByteArrayList{"TY1", "TY2", "TY3"}));
        // Accounts for the upload from its start: three type queries, then each data line once and
        // in file order, then the restart and the save. A line left out, doubled or moved shifts
        // the rest and fails.
        QCOMPARE(sent.mid(3, frames.size()), frames);
        QCOMPARE(sent.mid(3 + frames.size(), 2), (QByteArrayList{"RS", "@@"}));
        QByteArray fs1;
        b.with([&](sim::Instrument& in) { fs1 = in.value("FS1"); });
        QCOMPARE(fs1, QByteArray("2500.5"));
    }
};

VRK_TEST_CLASS(TestConfigUpload)
#include "tst_config_upload.moc"

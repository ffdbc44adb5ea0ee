// The pure rules of the live display: the "EC0" and "ST0" decoders, the
// tick counter past its wraps and restarts, the seconds text, the value
// label's text, the lamp table, the logic I/O indicators, the shunt keys
// and the points-plotted readout.
#include "tests/support/registry.h"

#include "common/tolz_text.h"
#include "mainwin/live_display.h"

#include <optional>

namespace live = mainwin::live;
using OptU32 = std::optional<uint32_t>;

// Each slot feeds fixed inputs to free functions of live and compares the results, with no
// instrument or window needed. Where a slot has a partner ending in _data, Qt Test runs the
// partner first to build a table, then calls the slot once per row, and QFETCH reads the columns
// by name, so names and types must agree in both. The slots share no members. The number
// separators, which seconds_texts changes and puts back, are the one setting here that outlives a
// slot.
class TestLiveDisplay : public QObject {
    Q_OBJECT
private slots:
    void hex_fields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptU32>("value");
        // The field is hexadecimal without a prefix: 0x1E848 is 125000, which at 7812.5 ticks a
        // second is the 16 seconds used in seconds_texts.
        QTest::newRow("example") << "1E848" << OptU32(125000);
        QTest::newRow("lower case") << "ffffffff" << OptU32(0xFFFFFFFFu);
        QTest::newRow("zero") << "0" << OptU32(0);
        QTest::newRow("eight digits") << "80000000" << OptU32(0x80000000u);
        QTest::newRow("leading zeros") << "0000000A" << OptU32(10);
        QTest::newRow("empty") << "" << OptU32();
        // Eight digits fill 32 bits, so a ninth is refused rather than cut or wrapped. Leading
        // zeros count towards the eight.
        QTest::newRow("nine digits") << "123456789" << OptU32();
        QTest::newRow("not hex") << "12G" << OptU32();
        // QString::toUInt with base 16 would accept this blank, and the plus sign and 0x prefix
        // below. The field parser has to be stricter and take bare hex digits.
        QTest::newRow("blank") << " 12" << OptU32();
        QTest::newRow("minus") << "-1" << OptU32();
        QTest::newRow("plus") << "+1" << OptU32();
        QTest::newRow("prefix") << "0x12" << OptU32();
    }
    // The optional keeps a field that reads as zero apart from one that can't be read. Returning
    // plain 0 for both would hide a bad reply.
    void hex_fields() {
        QFETCH(QString, text);
        QFETCH(OptU32, value);
        QCOMPARE(live::parse_hex_field(text), value);
    }

    void ec0_replies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("read");
        QTest::addColumn<uint32_t>("ticks");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("example") << "1E848,1.5,2.5,3.5" << true << 125000u
                                 << QStringList{"1.5", "2.5", "3.5"};
        // The values are kept as received; the display and the saver judge them.
        QTest::newRow("odd values")
            << "FFFFFFFF,,?,-0.00" << true << 0xFFFFFFFFu << QStringList{"", "?", "-0.00"};
        // A reply needs exactly four fields, the counter and three values. In the rows marked
        // false the ticks and values are fillers, as the test returns before comparing them.
        QTest::newRow("three fields") << "1E848,1.5,2.5" << false << 0u << QStringList{};
        QTest::newRow("five fields") << "1E848,1.5,2.5,3.5,4" << false << 0u << QStringList{};
        QTest::newRow("no hex") << "1E8x8,1.5,2.5,3.5" << false << 0u << QStringList{};
        QTest::newRow("nine digits") << "123456789,1,2,3" << false << 0u << QStringList{};
        QTest::newRow("empty counter") << ",1,2,3" << false << 0u << QStringList{};
        QTest::newRow("refused") << "?" << false << 0u << QStringList{};
        // Only printable ASCII goes into a data file: 0x20 and 0x7E pass,
        // their neighbours outside make the reply bad.
        QTest::newRow("blank and tilde")
            << "1,1 2,~,3" << true << 1u << QStringList{"1 2", "~", "3"};
        // A hex escape in a C++ literal runs on for as long as hex digits follow. Here the comma
        // ends it, so the character is 0x1F.
        QTest::newRow("0x1F") << "1,1\x1f,2,3" << false << 0u << QStringList{};
        QTest::newRow("0x7F") << "1,1,2,3\x7f" << false << 0u << QStringList{};
        // fromLatin1 turns the byte 0xB5 into the single character U+00B5. Read as UTF-8, the lone
        // byte would be invalid and another character would be tested.
        QTest::newRow("micro") << QString::fromLatin1("1,1,2\xb5,3") << false << 0u
                               << QStringList{};
        // The length 8 is needed because the literal holds a NUL. Without it the text would end at
        // "1,1" and be refused for its field count, not for the NUL.
        QTest::newRow("NUL") << QString::fromLatin1("1,1\0,2,3", 8) << false << 0u << QStringList{};
    }
    void ec0_replies() {
        QFETCH(QString, reply);
        QFETCH(bool, read);
        QFETCH(uint32_t, ticks);
        QFETCH(QStringList, values);
        QString why;
        const auto r = live::parse_ec0(reply, &why);
        QCOMPARE(r.has_value(), read);
        // The reason is filled in exactly when the reply is refused, so a caller can't get a
        // failure without a text or a text with a good reply.
        QCOMPARE(why.isEmpty(), read);
        if (!r) return;
        QCOMPARE(r->ticks, ticks);
        QCOMPARE(QStringList(r->values.begin(), r->values.end()), values);
    }

    void st0_replies() {
        const auto s = live::parse_st0(QStringLiteral("0F,45,80"));
        QVERIFY(s);
        QCOMPARE(*s, (std::array<uint32_t, 3>{0x0F, 0x45, 0x80}));
        // Wider than a byte is still read; only the byte's bits light lamps.
        QCOMPARE(live::parse_st0(QStringLiteral("100,0,FFFFFFFF")),
                 (std::optional<std::array<uint32_t, 3>>({0x100, 0, 0xFFFFFFFF})));
        // 0x100 has just bit 8 set, so its low byte is 0 and all three lamps stay white.
        QCOMPARE(live::lamp_colours(0x100),
                 (std::array<Long, 3>{live::kWhite, live::kWhite, live::kWhite}));
        QString why;
        for (const char* bad :
             {"0F,45", "0F,45,80,00", "0F,4G,80", "0F,,80", "", "123456789,0,0"}) {
            // Cleared for each reply, so that a reason left by the previous one can't satisfy the
            // check below.
            why.clear();
            QVERIFY2(!live::parse_st0(QString::fromLatin1(bad), &why), bad);
            QVERIFY(!why.isEmpty());
        }
        // Splitting keeps an empty middle field, while parse_st0 refuses "0F,,80" because each of
        // its fields must also be hex.
        QCOMPARE(live::split_three(QStringLiteral("1,,3")),
                 (std::optional<std::array<QString, 3>>({"1", "", "3"})));
        QVERIFY(!live::split_three(QStringLiteral("1,2")));
        // Everything after the first comma is returned unsplit. With no comma there is no data
        // part, and the result is empty.
        QCOMPARE(live::current_data_of(QStringLiteral("1E848,1.5,2.5,3.5")),
                 QStringLiteral("1.5,2.5,3.5"));
        QCOMPARE(live::current_data_of(QStringLiteral("1E848")), QString());
    }

    // extend takes the raw 32-bit reading and returns a 64-bit count that depends on the readings
    // before it, so the order of these calls matters. A drop of nearly 2^32 is a wrap and adds
    // 2^32; a small drop is a restart and discards the wraps counted so far.
    void tick_counter_past_wraps_and_restarts() {
        live::TickCounter t;
        // A first reading beyond 2^31 (3.2 days up) counts forward, not back.
        QCOMPARE(t.extend(0x90000000u), int64_t(0x90000000u));
        QCOMPARE(t.extend(0xFFFFFF00u), int64_t(0xFFFFFF00u));
        // Past 2^32 the count goes on without a jump.
        QCOMPARE(t.extend(0x100u), (int64_t(1) << 32) + 0x100);
        // The wrap is added once and then carried: 0x200 is above 0x100, so the count just moves
        // on by 0x100.
        QCOMPARE(t.extend(0x200u), (int64_t(1) << 32) + 0x200);
        // A small step back is the instrument starting again.
        QCOMPARE(t.extend(50), int64_t(50));
        QCOMPARE(t.extend(7812), int64_t(7812));
        // A restart from past a wrap: counts from its reading too.
        t.reset();
        // These two calls only set the state: the second wraps to 2^32 + 0x10. The next reading,
        // 5, is 11 lower, so it is a restart and the count is 5, not 2^32 + 5.
        t.extend(0xFFFFFFF0u);
        t.extend(0x10u);
        QCOMPARE(t.extend(0x5u), int64_t(5));
    }

    void seconds_texts() {
        QCOMPARE(live::seconds_text(125000, 7812.5), QStringLiteral("16.0000"));
        QCOMPARE(live::seconds_text(0, 7812.5), QStringLiteral("0.0000"));
        // 2415919104 / 7812.5 is 309237.6453. Four decimals at this size are beyond what a float
        // can hold, so the division needs double precision.
        QCOMPARE(live::seconds_text(0x90000000u, 7812.5), QStringLiteral("309237.6453"));
        QCOMPARE(live::seconds_text((int64_t(1) << 32) + 256, 7812.5),
                 QStringLiteral("549755.8467"));
        // A tick rate of 0 gives zero seconds instead of a division by zero.
        QCOMPARE(live::seconds_text(100, 0), QStringLiteral("0.0000"));
        // "." whatever the regional format, and no grouping.
        const tolz::NumberSeparators before = tolz::number_separators();
        tolz::set_number_separators(
            {QStringLiteral(","), QStringLiteral(";"), QStringLiteral(".")});
        // 7812500000 ticks are more than 32 bits hold, and at 7812.5 a second they make 1000000
        // seconds, long enough for grouping to show if it were applied.
        QCOMPARE(live::seconds_text(7812500000LL, 7812.5), QStringLiteral("1000000.0000"));
        tolz::set_number_separators(before);
    }

    void value_texts_data() {
        QTest::addColumn<QString>("v");
        QTest::addColumn<uint32_t>("status");
        QTest::addColumn<bool>("current");
        QTest::addColumn<float>("step");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("unrounded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<float>>("shown");
        using Opt = std::optional<float>;
        // Pattern "0.000" gives "123456.500", and its first eight characters are "123456.5". The
        // step of 0 leaves the value unrounded.
        QTest::newRow("cut to 8") << "123456.5" << 0u << true << 0.f << "0.000" << false
                                  << "123456.5" << Opt(123456.5f);
        // The pattern gives "-1000000.0". Eight characters would end just before the point, so the
        // point is kept and the text is nine long.
        QTest::newRow("cut stops at the point")
            << "-1000000" << 0u << true << 0.f << "0.0" << false << "-1000000." << Opt(-1e6f);
        QTest::newRow("unchanged")
            << "12.3456" << 0u << true << 0.f << "0.0000" << false << "12.3456" << Opt(12.3456f);
        // Bit 0x80 replaces the text and leaves no number to show, but only for the current value.
        // The next row has the same status with current false and keeps its 12.5.
        QTest::newRow("overload current")
            << "12.5" << 0x80u << true << 0.f << "0.0" << false << "Overload" << Opt();
        QTest::newRow("overload max shows the value")
            << "12.5" << 0x80u << false << 0.f << "0.0" << false << "12.5" << Opt(12.5f);
        // 12.3 / 0.5 is 24.6, which rounds to 25 steps, or 12.5. Both the text and the number
        // carry the rounded value.
        QTest::newRow("rounded to the step")
            << "12.3" << 0u << true << 0.5f << "0.0" << false << "12.5" << Opt(12.5f);
        QTest::newRow("technician sees it unrounded")
            << "12.3" << 0u << true << 0.5f << "0.0" << true << "12.3" << Opt(12.3f);
        QTest::newRow("near zero is zero")
            << "0.0000001" << 0u << true << 0.f << "0.0" << false << "0.0" << Opt(0.f);
        QTest::newRow("not a number") << "?" << 0u << true << 0.f << "0.0" << false << "?" << Opt();
        // This number parses but is too large to count as shown, so the number is left out and the
        // received text is cut to eight characters. A magnitude of 1000000, as above, is still
        // accepted.
        QTest::newRow("too large, as received and cut")
            << "1234567.8" << 0u << true << 0.f << "0.0" << false << "1234567." << Opt();
        QTest::newRow("long text cut")
            << "ABCDEFGHIJ" << 0u << true << 0.f << "0.0" << false << "ABCDEFGH" << Opt();
        QTest::newRow("no pattern yet")
            << "1.25" << 0u << true << 0.f << "" << false << "1.25" << Opt(1.25f);
    }
    void value_texts() {
        QFETCH(QString, v);
        QFETCH(uint32_t, status);
        QFETCH(bool, current);
        QFETCH(float, step);
        QFETCH(QString, pattern);
        QFETCH(bool, unrounded);
        QFETCH(QString, text);
        QFETCH(std::optional<float>, shown);
        const live::ValueText t = live::value_text(v, status, current, step, pattern, unrounded);
        QCOMPARE(t.text, text);
        // An optional is compared with its own ==, so the float must match exactly; QCOMPARE's
        // tolerance for plain floats doesn't apply.
        QCOMPARE(t.shown, shown);
    }

    void lamps_data() {
        QTest::addColumn<uint32_t>("status");
        QTest::addColumn<Long>("lamp1");
        QTest::addColumn<Long>("lamp2");
        QTest::addColumn<Long>("lamp3");
        QTest::newRow("0F") << 0x0Fu << live::kRed << live::kGreen << live::kYellow;
        // 0x45 is 0x40 + 0x04 + 0x01. Lamp 2 is white because 0x02 is clear, lamp 3 is red through
        // 0x40, and lamp 1 stays yellow because its red bit, 0x08, is clear.
        QTest::newRow("45") << 0x45u << live::kYellow << live::kWhite << live::kRed;
        QTest::newRow("80") << 0x80u << live::kWhite << live::kWhite << live::kWhite;
        QTest::newRow("00") << 0x00u << live::kWhite << live::kWhite << live::kWhite;
        // 0x08 and 0x40 choose red for a lamp that is already lit. Alone they light nothing.
        QTest::newRow("48 red bits alone") << 0x48u << live::kWhite << live::kWhite << live::kWhite;
        QTest::newRow("02") << 0x02u << live::kWhite << live::kGreen << live::kWhite;
    }
    void lamps() {
        QFETCH(uint32_t, status);
        QFETCH(Long, lamp1);
        QFETCH(Long, lamp2);
        QFETCH(Long, lamp3);
        QCOMPARE(live::lamp_colours(status), (std::array<Long, 3>{lamp1, lamp2, lamp3}));
    }

    void logic_io_indicators() {
        using Opt = std::optional<Long>;
        // The arguments are the status word, the mask of forced bits and the bit number. Bit 0 is
        // set and not forced, so it is red; bit 7 is set and forced, so it is magenta; a clear bit
        // has no colour.
        QCOMPARE(live::io_colour(0x0081, 0x0080, 0), Opt(live::kRed));
        QCOMPARE(live::io_colour(0x0081, 0x0080, 7), Opt(live::kMagenta));
        QCOMPARE(live::io_colour(0x0081, 0x0080, 1), Opt());
        // A forced bit that reads clear shows clear.
        QCOMPARE(live::io_colour(0x0000, 0x0080, 7), Opt());
        // Bit 15 is the highest of the sixteen indicators and must be read as a bit, whatever sign
        // the word has.
        QCOMPARE(live::io_colour(Integer(0x8000), 0, 15), Opt(live::kRed));
        // Bits 0 to 5 are outputs, 6 to 11 the matrix and 12 to 15 inputs, with numbering from 1
        // again in each group: bit 12 is input 12 - 12 + 1 = 1.
        QCOMPARE(live::io_tool_tip(0), QStringLiteral("Logic Output 1 Status"));
        QCOMPARE(live::io_tool_tip(5), QStringLiteral("Logic Output 6 Status"));
        QCOMPARE(live::io_tool_tip(6), QStringLiteral("Internal Matrix 1 Status"));
        QCOMPARE(live::io_tool_tip(11), QStringLiteral("Internal Matrix 6 Status"));
        QCOMPARE(live::io_tool_tip(12), QStringLiteral("Logic Input 1 Status"));
        QCOMPARE(live::io_tool_tip(15), QStringLiteral("Logic Input 4 Status"));
    }

    void shunt_keys_and_their_firmware() {
        QCOMPARE(live::shunt_key(QStringLiteral("A")), std::optional<int>(3));
        QCOMPARE(live::shunt_key(QStringLiteral("B")), std::optional<int>(4));
        QCOMPARE(live::shunt_key(QStringLiteral("C")), std::optional<int>(5));
        QCOMPARE(live::shunt_key(QStringLiteral("?")), std::nullopt);
        QCOMPARE(live::shunt_key(QString()), std::nullopt);
        QVERIFY(!live::asks_shunt_state(QStringLiteral("0.80")));
        // "0.8" and "0.80" get the same answer, and the state is asked for only above that
        // version, not at it.
        QVERIFY(!live::asks_shunt_state(QStringLiteral("0.8")));
        QVERIFY(!live::asks_shunt_state(QString()));
        QVERIFY(live::asks_shunt_state(QStringLiteral("0.81")));
        QVERIFY(live::asks_shunt_state(QStringLiteral("1.00")));
    }

    void readouts() {
        // The rate is points in the interval times 1000 over its milliseconds: 30 * 1000 / 250 =
        // 120. The first argument is the total, equal here by chance; the next case, 7 * 1000 /
        // 400 = 17.5, tells them apart.
        QCOMPARE(live::points_text(120, 30, 250), QStringLiteral("Points plotted:120 -- 120Hz"));
        // Rounded down.
        QCOMPARE(live::points_text(5, 7, 400), QStringLiteral("Points plotted:5 -- 17Hz"));
        // An interval of 0 ms must give 0 Hz without dividing.
        QCOMPARE(live::points_text(0, 0, 0), QStringLiteral("Points plotted:0 -- 0Hz"));
        QCOMPARE(live::no_reply_caption(),
                 QStringLiteral("Unable to Communicate with Model Zor+ -- Retrying..."));
        QCOMPARE(live::fm_value(QStringLiteral("0")), 0.0);
        QCOMPARE(live::fm_value(QStringLiteral("3")), 3.0);
        QCOMPARE(live::fm_value(QString()), 0.0);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file gets
// its meta-object code, and so its slot list, from there.
VRK_TEST_CLASS(TestLiveDisplay)
#include "tst_live_display.moc"

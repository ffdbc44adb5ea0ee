// The pure rules of the view settings: a channel's stored graph settings
// with their defaults, clamps and fallbacks, the keys per port and ID, the
// palette, the displayed data table, the View menu's marks and enabled
// states, and the axis captions.
#include "tests/support/registry.h"

#include "mainwin/view_settings.h"

namespace view = mainwin::view;
using mainwin::ViewState;

namespace {

// The view with the given channels plotted and the X axis.
ViewState plotted(bool p1, bool p2, bool p3, Integer x_axis) {
    // The X axis is a channel index counted from 0, with -1 for the time axis. The members not set
    // here keep the defaults of ViewState, and the menu test relies on that for the display flags.
    ViewState v;
    v.channels[0].plot = p1;
    v.channels[1].plot = p2;
    v.channels[2].plot = p3;
    v.x_axis_channel = x_axis;
    return v;
}

// Writes the parsed settings back as the stored text, so that one string comparison covers all six
// fields. A failure then shows the whole record instead of a single member.
QString fields(const view::ChannelGraphSettings& s) {
    return view::format_channel_settings(s);
}

} // namespace

class TestViewSettings : public QObject {
    Q_OBJECT
private slots:
    void defaults_and_keys() {
        QCOMPARE(view::default_channel_text(1), QStringLiteral("11,0,-10000,10000,1,1"));
        QCOMPARE(view::default_channel_text(2), QStringLiteral("13,0,-10000,10000,1,1"));
        QCOMPARE(view::default_channel_text(3), QStringLiteral("10,0,-10000,10000,1,1"));
        QCOMPARE(view::channel_key(QStringLiteral("A"), 2), QStringLiteral("A-CHANNEL2"));
        // The port's letter goes into the key in the case it was given: "z" stays "z".
        QCOMPARE(view::channel_key(QStringLiteral("z"), 3), QStringLiteral("z-CHANNEL3"));
        QCOMPARE(view::palette_colour(0), Long(0x000000));
        // In BGR order the red byte is the lowest, so red is 0x0000FF and blue 0xFF0000.
        QCOMPARE(view::palette_colour(12), Long(0x0000FF)); // red, as BGR
        QCOMPARE(view::palette_colour(9), Long(0xFF0000));  // blue
        QCOMPARE(view::palette_colour(7), Long(0xC0C0C0));
        QCOMPARE(view::palette_colour(15), Long(0xFFFFFF));
        // An index outside 0..15 wraps round here: 16 gives entry 0 and -1 gives entry 15. The
        // stored colour field follows another rule and is clamped, as the rows "colour 20 is 15"
        // and "negative index is 0" show.
        QCOMPARE(view::palette_colour(16), view::palette_colour(0));
        QCOMPARE(view::palette_colour(-1), view::palette_colour(15));
    }

    void channel_settings_read_back_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("read");
        QTest::newRow("as written") << "11,0,-5.5,5.25,0,1" << 1 << "11,0,-5.5,5.25,0,1";
        // A wrong number of fields discards the whole text, including the fields that could be
        // read. The channel decides which default replaces it: channel 2 brings colour 13, channel
        // 3 colour 10.
        QTest::newRow("five fields: the default") << "11,0,-5,5,1" << 2 << "13,0,-10000,10000,1,1";
        QTest::newRow("seven fields: the default")
            << "11,0,-5,5,1,1,1" << 3 << "10,0,-10000,10000,1,1";
        QTest::newRow("empty: the default") << "" << 1 << "11,0,-10000,10000,1,1";
        QTest::newRow("colour 20 is 15") << "20,0,-5,5,1,1" << 1 << "15,0,-5,5,1,1";
        QTest::newRow("negative index is 0") << "-3,-1,-5,5,1,1" << 1 << "0,0,-5,5,1,1";
        // The two halves round in different directions: 7.5 goes up to 8 and 8.5 goes down to 8.
        // Rounding half up would give 8,9.
        QTest::newRow("halves to even") << "7.5,8.5,-5,5,1,1" << 1 << "8,8,-5,5,1,1";
        // A flag is true for a number other than 0, and it is written back as 1, so 2 does not
        // survive the round trip.
        QTest::newRow("flag numbers") << "1,2,-5,5,2,0" << 1 << "1,2,-5,5,1,0";
        // A field that is no number takes that field's default.
        QTest::newRow("text fields") << "x,y,low,high,yes,no" << 2 << "13,0,-10000,10000,1,1";
        // Fallback works field by field here, unlike a wrong field count. The numbers 4, -2 and 0
        // are kept, while "y", "high" and "no" become channel 3's defaults 0, 10000 and 1.
        QTest::newRow("some text") << "4,y,-2,high,0,no" << 3 << "4,0,-2,10000,0,1";
        // Single precision ends near 3.4e38. A limit of 1e39 counts as unreadable and takes the
        // default, instead of being clamped to the largest value.
        QTest::newRow("beyond single precision")
            << "1,0,-1e39,1e39,1,1" << 1 << "1,0,-10000,10000,1,1";
        QTest::newRow("blanks around") << " 3 , 1 , -1 , 1 , 0 , 0 " << 1 << "3,1,-1,1,0,0";
        // Reading accepts a lower-case exponent, but the text written back has a capital E.
        QTest::newRow("small limits") << "1,0,1e-05,0.1,1,1" << 1 << "1,0,1E-05,0.1,1,1";
    }
    void channel_settings_read_back() {
        QFETCH(QString, stored);
        QFETCH(int, channel);
        QFETCH(QString, read);
        QCOMPARE(fields(view::parse_channel_settings(stored, Integer(channel))), read);
    }

    void displayed_data_table() {
        const auto& t = view::displayed_data_types();
        // The loop below runs to kDisplayedTypes and indexes this list too, so a new displayed
        // type needs its command added here, at the same position as in the table.
        const QStringList commands = {"EC0", "DX0", "DN0", "DS0", "DH0", "DT0"};
        for (int i = 0; i < view::kDisplayedTypes; ++i)
            QCOMPARE(t[static_cast<size_t>(i)].command, commands[i]);
        QCOMPARE(view::displayed_type_entry(0), QStringLiteral("Current Data is Displayed"));
        QCOMPARE(view::displayed_type_entry(3), QStringLiteral("Spread Data is Displayed"));
        QCOMPARE(view::displayed_type_entry(5), QStringLiteral("Tare Data is Displayed"));
        // The index just past the last type gives an empty text.
        QCOMPARE(view::displayed_type_entry(6), QString());
    }

    void view_menu_marks() {
        ViewState v = plotted(true, false, true, -1);
        v.channels[1].display = false;
        v.show_grid = true;
        const view::ViewMenuState m = view::view_menu_state(v);
        // Positions are menu items: 0 is the time axis, 1..3 the X-axis channels, 5..7 the plot
        // items, 9..11 the display items and 13 the grid. Items 4, 8 and 12 have no mark to set.
        // Channel 2 is neither plotted nor displayed, hence false at 6 and 10.
        const std::array<std::optional<bool>, 14> checked = {
            true, false,        false, false, std::nullopt, true,         false,
            true, std::nullopt, true,  false, true,         std::nullopt, true};
        for (size_t i = 0; i < checked.size(); ++i)
            QCOMPARE(m.checked[i], checked[i]);
        QCOMPARE(m.checked[15], std::nullopt);
        // Channel index 1 marks item 2, because item 0 is the time axis. The marks exclude each
        // other, so item 0 is then off.
        QCOMPARE(view::view_menu_state(plotted(true, true, true, 1)).checked[2], true);
        QCOMPARE(view::view_menu_state(plotted(true, true, true, 1)).checked[0], false);
    }

    // Enabled states of the plot items (5..7) and X-axis items (1..3).
    void view_menu_enabled_data() {
        QTest::addColumn<bool>("p1");
        QTest::addColumn<bool>("p2");
        QTest::addColumn<bool>("p3");
        QTest::addColumn<int>("x");
        // Each text has one digit per channel, channel 1 first, with 1 for enabled.
        QTest::addColumn<QString>("plot_items");
        QTest::addColumn<QString>("x_items");
        // On the time axis every plot item is enabled.
        QTest::newRow("time, one plotted") << true << false << false << -1 << "111"
                                           << "000";
        // A channel can become the X axis when it is plotted and at least one other is too. With 1
        // and 3 plotted that gives "101", and with a single one plotted "000".
        QTest::newRow("time, two plotted") << true << false << true << -1 << "111"
                                           << "101";
        // X-Y with channel 1 as X: channel 2 plotted is the last one left.
        QTest::newRow("xy 1, 1 and 2") << true << true << false << 0 << "001"
                                       << "110";
        QTest::newRow("xy 1, all three") << true << true << true << 0 << "011"
                                         << "111";
        // Channel 2 is the X axis and channel 3 the last one plotted against it, so neither can be
        // switched off. Channel 1 can still be added, which gives "100".
        QTest::newRow("xy 2, 2 and 3") << false << true << true << 1 << "100"
                                       << "011";
        QTest::newRow("none plotted") << false << false << false << -1 << "111"
                                      << "000";
    }
    void view_menu_enabled() {
        QFETCH(bool, p1);
        QFETCH(bool, p2);
        QFETCH(bool, p3);
        QFETCH(int, x);
        QFETCH(QString, plot_items);
        QFETCH(QString, x_items);
        const view::ViewMenuState m = view::view_menu_state(plotted(p1, p2, p3, Integer(x)));
        QString plot, axis;
        // For n = 1 this reads plot item 5 and X-axis item 1. These six entries must hold a value,
        // since dereferencing an empty optional is undefined.
        for (size_t n = 1; n <= 3; ++n) {
            plot += *m.enabled[4 + n] ? u'1' : u'0';
            axis += *m.enabled[n] ? u'1' : u'0';
        }
        QCOMPARE(plot, plot_items);
        QCOMPARE(axis, x_items);
        // "X Axis - Time" and the other members are left as they are.
        QCOMPARE(m.enabled[0], std::nullopt);
        QCOMPARE(m.enabled[13], std::nullopt);
    }

    void axis_captions() {
        ViewState v = plotted(true, true, true, 1);
        v.channels[0].unit = QStringLiteral("lb");
        v.channels[1].unit = QStringLiteral("V");
        v.channels[2].unit = QStringLiteral("kg");
        view::AxisCaptions a = view::axis_captions(v);
        QCOMPARE(a.x, QStringLiteral("CH2:V"));
        // The X channel is left out of the Y caption. Each line ends in CR LF, the last one
        // included.
        QCOMPARE(a.y, QStringLiteral("CH1:lb\r\nCH3:kg\r\n"));
        QVERIFY(a.x_bold);
        // Back on the time axis, channel 2 moves to the Y caption. Channel 3 is no longer plotted
        // and drops out of it.
        v.x_axis_channel = -1;
        v.channels[2].plot = false;
        a = view::axis_captions(v);
        QCOMPARE(a.x, QString());
        QCOMPARE(a.y, QStringLiteral("CH1:lb\r\nCH2:V\r\n"));
        QVERIFY(!a.x_bold);
    }
};

VRK_TEST_CLASS(TestViewSettings)
#include "tst_view_settings.moc"

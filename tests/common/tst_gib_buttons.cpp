// The message box's button list, read without a window.
#include "tests/support/registry.h"

#include "common/gib.h"
#include "common/gib_buttons.h"

namespace {

// One button as a short text: caption, then the marks that apply.
QString brief(const gib::GmbButton& b) {
    // Builds the text that the expected lists spell out, such as "B@0 #ff0000". The marks follow
    // in a fixed order, so an expected string must name them in that same order.
    QString t = b.caption + QStringLiteral("@") + QString::number(b.row);
    if (b.italic) t += QStringLiteral(" italic");
    if (b.disabled) t += QStringLiteral(" off");
    if (b.spacer) t += QStringLiteral(" spacer");
    // Six digits padded with zeros keep a small value readable: 0x00ff00 gives #00ff00, not #ff00.
    if (b.colour) t += QStringLiteral(" #%1").arg(*b.colour, 6, 16, QLatin1Char('0'));
    if (!b.tooltip.isEmpty()) t += QStringLiteral(" tip:") + b.tooltip;
    return t;
}

QString rows_of(const gib::GmbButtonList& l) {
    QStringList r;
    for (const gib::GmbRow& row : l.rows)
        r << QStringLiteral("[%1%2]").arg(row.align, row.half ? QStringLiteral(" half") : "");
    // A row with no alignment and full height prints as "[]", so a plain list still shows how many
    // rows it has.
    return r.join(QString());
}

} // namespace

class TestGibButtons : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name once for each row added here.
    void a_list_becomes_buttons_and_rows_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<Long>("style");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("focus");
        QTest::newRow("empty entries dropped")
            << "Yes||No" << Long(0) << QStringList{"Yes@0", "No@0"} << "[]" << 0;
        QTest::newRow("empty list") << "" << Long(0) << QStringList{} << "[]" << 0;
        QTest::newRow("modeless style shows none")
            << "OK" << gib::kStyleModeless << QStringList{} << "[]" << 0;
        QTest::newRow("modeless yellow keeps them")
            << "OK" << (gib::kStyleModeless + gib::kSchemeYellow) << QStringList{"OK@0"} << "[]"
            << 0;
        // The tip starts after the first "?:" and runs to the end of the entry, so the second "?:"
        // stays in its text.
        QTest::newRow("tooltip before the codes")
            << "?g?_Go?:Starts it ?: now" << Long(0)
            << QStringList{"Go@0 off #00ff00 tip:Starts it ?: now"} << "[]" << 0;
        QTest::newRow("last colour counts")
            << "?r?y?bB|?/C" << Long(0) << QStringList{"B@0 #ff0000", "C@0 italic"} << "[]" << 0;
        QTest::newRow("spacer keeps its index")
            << "?iX|OK" << Long(0) << QStringList{"X@0 spacer", "OK@0"} << "[]" << 0;
        // Codes count only ahead of the caption. An unknown letter or a lone "?" is taken as
        // caption text, and so is "?g" after the A.
        QTest::newRow("not a code stays")
            << "?xyz|?|A?g" << Long(0) << QStringList{"?xyz@0", "?@0", "A?g@0"} << "[]" << 0;
        // The code on A aligns row 0 and opens no new row. The code on C comes after buttons exist
        // and so starts row 1.
        QTest::newRow("first row code sets the first row")
            << "?<A|B|?.C" << Long(0) << QStringList{"A@0", "B@0", "C@1"} << "[?<][?.]" << 0;
        // D carries two row codes: the first opens row 3, which stays empty, and the second opens
        // row 4. The half row's alignment is itself "? ", hence the two blanks before "half".
        QTest::newRow("half row and an empty row")
            << "?>A|? B|?.C|?.?<D" << Long(0) << QStringList{"A@0", "B@1", "C@2", "D@4"}
            << "[?>][?  half][?.][?.][?<]" << 0;
        // The last mark wins, even on a disabled button: B and C are both marked, and index 2 is
        // C.
        QTest::newRow("focus marks")
            << "A|?!B|?_?!C" << Long(0) << QStringList{"A@0", "B@0", "C@0 off"} << "[]" << 2;
    }
    void a_list_becomes_buttons_and_rows() {
        QFETCH(QString, list);
        QFETCH(Long, style);
        QFETCH(QStringList, buttons);
        QFETCH(QString, rows);
        QFETCH(int, focus);
        const gib::GmbButtonList l = gib::parse_button_list(list, style);
        QStringList got;
        for (const gib::GmbButton& b : l.buttons)
            got << brief(b);
        QCOMPARE(got, buttons);
        QCOMPARE(rows_of(l), rows);
        QCOMPARE(int(l.focus_index), focus);
    }

    void hundred_entries_at_most() {
        QStringList entries;
        for (int i = 1; i <= 101; ++i)
            entries << QStringLiteral("e%1").arg(i);
        // The hundredth entry takes the whole remainder with its separator, so nothing past the
        // limit is lost.
        const gib::GmbButtonList l = gib::parse_button_list(entries.join(u'|'), 0);
        QCOMPARE(l.buttons.size(), size_t(100));
        QCOMPARE(l.buttons.back().caption, QStringLiteral("e100|e101"));
    }
};

VRK_TEST_CLASS(TestGibButtons)
#include "tst_gib_buttons.moc"

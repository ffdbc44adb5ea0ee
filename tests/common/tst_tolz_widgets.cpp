/*
 * Runs the text box checks on real line edits, with a scripted prompter that stands in for the
 * message boxes. A test queues an answer before each call that should complain, then reads the
 * recorded message and checks that the number was stored or left alone. The constraint numbers
 * mean the same as in the entry checks for plain text.
 */
#include "tests/support/registry.h"
#include "tests/support/scripted_prompter.h"

#include "common/tolz_widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

using platform::MsgAnswer;

class TestTolzWidgets : public QObject {
    Q_OBJECT
private slots:
    void numeric_boxes() {
        QWidget w;
        auto* other = new QLineEdit(&w);
        auto* box = new QLineEdit(&w);
        auto* lay = new QVBoxLayout(&w);
        lay->addWidget(other);
        lay->addWidget(box);
        w.show();
        // The focus starts on the other box, so finding it on this one later proves that the
        // failed check moved it.
        other->setFocus();
        vrk::test::ScriptedPrompter p;
        Single v = 7;
        box->setText("2.5");
        QVERIFY(tolz::validate_text_box(box, v, 1));
        QCOMPARE(v, 2.5f);
        box->setText("-1");
        p.message_answers.push_back(MsgAnswer::Ok);
        QVERIFY(!tolz::validate_text_box(box, v, 1));
        // The refused entry leaves the last accepted value in place.
        QCOMPARE(v, 2.5f);
        QCOMPARE(p.messages.back().text, QString("Number must be positive\r\n"));
        QCOMPARE(p.messages.back().title, QString("Input error"));
        QCOMPARE(p.messages.back().icon, platform::MsgIcon::Warning);
        QCOMPARE(w.focusWidget(), box);
        // A disabled or hidden box fails without a word.
        box->setEnabled(false);
        QVERIFY(!tolz::validate_text_box(box, v, 1));
        box->setEnabled(true);
        box->hide();
        QVERIFY(!tolz::validate_text_box(box, v, 1));
        // After the disabled and the hidden box the count is still 1: both calls returned false
        // without a message.
        box->show();
        QCOMPARE(p.messages.size(), size_t(1));
        VERIFY_PROMPTER_DONE(p);
    }

    void partial_entries() {
        QLineEdit box;
        box.show();
        vrk::test::ScriptedPrompter p;
        Single v = 3;
        // Beginnings of a number that is still being typed. They pass without a message, even a
        // minus sign where only positive numbers are allowed, and they leave the value at 3.
        for (const char* t : {"", "+", "-", ".", "+.", "-."}) {
            box.setText(t);
            QVERIFY2(tolz::validate_partial_text_box(&box, v, 1), t);
        }
        QCOMPARE(v, 3.0f);
        // This is a complete number already, so the rule applies: constraint 1 wants a positive
        // value and refuses it, while constraint 2 below takes it.
        box.setText("-.5");
        p.message_answers.push_back(MsgAnswer::Ok);
        QVERIFY(!tolz::validate_partial_text_box(&box, v, 1));
        box.setText("-.5");
        QVERIFY(tolz::validate_partial_text_box(&box, v, 2));
        QCOMPARE(v, -0.5f);
        box.setText("x");
        p.message_answers.push_back(MsgAnswer::Ok);
        // Constraint 9 sets no rule on the sign, so the complaint can only be about the text not
        // being a number.
        QVERIFY(!tolz::validate_partial_text_box(&box, v, 9));
        QCOMPARE(p.messages.back().text, QString("String must be numeric\r\n\r\n"));
        VERIFY_PROMPTER_DONE(p);
    }

    void allowed_characters() {
        QLineEdit box;
        box.show();
        vrk::test::ScriptedPrompter p;
        box.setText("");
        // Empty text holds no forbidden character and passes.
        QVERIFY(tolz::check_text_box_chars(&box, "ab", "only a or b"));
        box.setText("abba");
        QVERIFY(tolz::check_text_box_chars(&box, "ab", "only a or b"));
        // Letter case counts: "A" is not among the allowed "ab". The last argument is shown
        // unchanged as the message.
        box.setText("abA");
        p.message_answers.push_back(MsgAnswer::Ok);
        QVERIFY(!tolz::check_text_box_chars(&box, "ab", "only a or b"));
        QCOMPARE(p.messages.back().text, QString("only a or b"));
        VERIFY_PROMPTER_DONE(p);
    }
};

VRK_TEST_CLASS(TestTolzWidgets)
#include "tst_tolz_widgets.moc"

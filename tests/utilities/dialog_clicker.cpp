// A stand-in user for programs run as children: preloaded into a program of
// this build (LD_PRELOAD), it takes the place of QDialog::exec, through which
// every modal box and dialog of the programs waits for its answer. Each box
// is written to the log named by VRK_CLICKER_LOG (its title, its texts and
// its buttons) and answered with the next caption of VRK_CLICKER_ANSWERS, a
// "|"-separated list, by clicking the button of that caption. A box that
// finds no answer left, or no such button, is logged as "UNANSWERED" and
// ends the program with status 99, so a test never waits on a box nobody
// will click. With VRK_CLICKER_SHOTS naming a folder, each box is shown
// and grabbed into it first, as box-<process id>-<number>.png, for a person
// to look at.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTextEdit>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kUnanswered = 99;

QString caption_of(const QAbstractButton* b) {
    QString t = b->text();
    t.remove(u'&');
    return t;
}

void log_text(const QString& text) {
    const QString path = qEnvironmentVariable("VRK_CLICKER_LOG");
    if (path.isEmpty()) return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(text.toUtf8());
}

QString next_answer() {
    static int used = 0;
    const QStringList answers = qEnvironmentVariable("VRK_CLICKER_ANSWERS").split(u'|');
    if (qEnvironmentVariable("VRK_CLICKER_ANSWERS").isEmpty() || used >= answers.size())
        return QString();
    return answers[used++];
}

// The box as the log shows it: "BOX", the title, then one "TEXT" line for
// each text the box shows and one "BUTTON" line for each button.
QString describe(const QDialog* box) {
    QString out = QStringLiteral("BOX ") + box->windowTitle() + u'\n';
    // One line each: backslash, CR and LF written as \\, \r and \n.
    const auto line = [&out](const char* kind, QString text) {
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\r', QStringLiteral("\\r"));
        text.replace(u'\n', QStringLiteral("\\n"));
        out += QString::fromLatin1(kind) + u' ' + text + u'\n';
    };
    if (const auto* m = qobject_cast<const QMessageBox*>(box)) line("TEXT", m->text());
    for (const QTextEdit* t : box->findChildren<QTextEdit*>())
        if (!t->toPlainText().isEmpty()) line("TEXT", t->toPlainText());
    for (const QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty()) line("BUTTON", caption_of(b));
    return out;
}

void save_picture(QDialog* box) {
    static int shots = 0;
    const QString folder = qEnvironmentVariable("VRK_CLICKER_SHOTS");
    if (folder.isEmpty()) return;
    box->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    box->grab().save(QDir(folder).filePath(
        QStringLiteral("box-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(++shots)));
}

} // namespace

int QDialog::exec() {
    log_text(describe(this));
    save_picture(this);
    const QString answer = next_answer();
    QAbstractButton* chosen = nullptr;
    if (!answer.isEmpty())
        for (QAbstractButton* b : findChildren<QAbstractButton*>())
            if (caption_of(b) == answer && b->isEnabled()) {
                chosen = b;
                break;
            }
    if (!chosen) {
        log_text(QStringLiteral("UNANSWERED ") + answer + u'\n');
        std::fflush(nullptr);
        ::_exit(kUnanswered);
    }
    log_text(QStringLiteral("CLICK ") + answer + u'\n');
    chosen->click();
    if (auto* m = qobject_cast<QMessageBox*>(this)) return m->standardButton(m->clickedButton());
    return result();
}

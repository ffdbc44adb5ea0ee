// Starting a program and waiting for it: the arguments arrive one by one
// as given, a blocking wait delivers no events, a painting wait serves
// timers until the program has ended.
#include "tests/support/registry.h"

#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace process = platform::process;

class TestProcess : public QObject {
    Q_OBJECT

    // Ticks of a 10 ms timer while a program that sleeps 250 ms runs.
    int ticks_while_waiting(process::Wait wait, process::Stage& stage) {
        int ticks = 0;
        QTimer t;
        connect(&t, &QTimer::timeout, [&] { ++ticks; });
        t.start(10);
        stage = process::run_and_wait(QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("sleep 0.25")}, wait);
        const int seen = ticks;
        t.stop();
        return seen;
    }

private slots:
    void arguments_arrive_as_given() {
        const QString out = QDir(vrk::test::work_dir()).filePath(QStringLiteral("args.txt"));
        const process::Stage s = process::run_and_wait(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$#\" \"$1\" > \"$2\""),
             QStringLiteral("sh"), QStringLiteral("/data dir/current.zorp"), out},
            process::Wait::Painting);
        QCOMPARE(s, process::Stage::Done);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("2|/data dir/current.zorp|"));
    }

    void a_blocking_wait_delivers_nothing_a_painting_one_serves_timers() {
        process::Stage stage = process::Stage::Running;
        QCOMPARE(ticks_while_waiting(process::Wait::Blocking, stage), 0);
        QCOMPARE(stage, process::Stage::Done);
        const int ticks = ticks_while_waiting(process::Wait::Painting, stage);
        QCOMPARE(stage, process::Stage::Done);
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    void a_program_that_does_not_start() {
        for (process::Wait w : {process::Wait::Blocking, process::Wait::Painting})
            QCOMPARE(process::run_and_wait(QStringLiteral("/no/such/program"), {}, w),
                     process::Stage::Running);
    }
};

VRK_TEST_CLASS(TestProcess)
#include "tst_process.moc"

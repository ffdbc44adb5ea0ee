/*
 * Gathers the test classes and setup steps that register themselves before main, gives the process
 * private folders, installs the hooks for program ends and faults, and then runs the setups and
 * the chosen classes. The registries sit in function-local statics, so a registration made during
 * static initialization finds them built whatever the order of the object files. The temporary
 * folder comes first in main, since work_dir reads it and later steps may write files.
 */
#include "tests/support/registry.h"

#include "common/end_program.h"

#ifdef VRK_TEST_WIDGETS
#include "common/common_ui.h"
#include "platform/application.h"

// The programs' own application object, so that input is delivered as in
// the programs.
using TestApplication = platform::Application;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace vrk::test {
namespace {
std::map<std::string, Runner>& tests() {
    static std::map<std::string, Runner> t;
    return t;
}
std::vector<void (*)()>& setups() {
    static std::vector<void (*)()> s;
    return s;
}
std::unique_ptr<QTemporaryDir>& temp_root() {
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}
} // namespace

// The map keeps the names sorted, so classes run in alphabetical order, and a second registration
// under one name replaces the first.
bool register_test(const char* name, Runner run) {
    tests()[name] = std::move(run);
    return true;
}

bool register_setup(void (*setup)()) {
    setups().push_back(setup);
    return true;
}

// One hook is active at a time, so the previous one is kept for the destructor; nested scopes must
// therefore end in reverse order.
ExpectFaults::ExpectFaults()
    : previous_(tolz::set_program_fault_hook([this](const QString& what) { seen << what; })) {}

ExpectFaults::~ExpectFaults() {
    tolz::set_program_fault_hook(previous_);
}

QString work_dir() {
    return temp_root()->path() + QStringLiteral("/work");
}

QString output_dir() {
    QString d = qEnvironmentVariable("VRK_TEST_OUTPUT");
    if (d.isEmpty()) d = temp_root()->path() + QStringLiteral("/output");
    QDir().mkpath(d);
    return d;
}

} // namespace vrk::test

int main(int argc, char** argv) {
    using namespace vrk::test;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test process keeps its settings and files in folders of its own.
    temp_root() = std::make_unique<QTemporaryDir>();
    if (!temp_root()->isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    qputenv("XDG_CONFIG_HOME", (temp_root()->path() + QStringLiteral("/config")).toLocal8Bit());
    QDir().mkpath(work_dir());
    QDir::setCurrent(work_dir());

    // A call that would end the program ends the test case instead.
    tolz::set_end_program_hook([](int code) { throw tolz::ProgramEnded{code}; });
    // A fault of the program's own making fails the test it happens in.
    static int faults_outside_tests = 0;
    tolz::set_program_fault_hook([](const QString& what) {
        if (QTest::currentTestFunction())
            QTest::qFail(qPrintable(QStringLiteral("program fault: ") + what), __FILE__, __LINE__);
        else
            ++faults_outside_tests;
    });

    TestApplication app(argc, argv);
#ifdef VRK_TEST_WIDGETS
    common_ui::install();
#endif
    QCoreApplication::setApplicationName(QStringLiteral("vrk-test"));
    for (void (*setup)() : setups())
        setup();

    std::string only;
    int rest = 1;
    // A leading dash marks an option for Qt Test, not a class: "copy -v2" runs copy with -v2,
    // while "-v2" alone runs every class with it.
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        rest = 2;
    }
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = rest; i < argc; ++i)
        args.push_back(argv[i]);
    int failed = 0;
    bool ran = false;
    for (auto& [name, run] : tests()) {
        if (!only.empty() && name != only) continue;
        ran = true;
        failed += run(static_cast<int>(args.size()), args.data());
    }
    if (!ran) {
        std::fprintf(stderr, "no test named %s\n", only.c_str());
        return 2;
    }
    if (faults_outside_tests > 0)
        std::fprintf(stderr, "%d program faults outside the test functions\n",
                     faults_outside_tests);
    // The count is folded into 1 because an exit status keeps only eight bits, so 256 failures
    // would otherwise read as success.
    return failed || faults_outside_tests > 0 ? 1 : 0;
}

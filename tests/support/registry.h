#pragma once
// Each tst_<name>.cpp of a test folder holds one Qt Test class and registers
// it under <name>; the folder's executable runs the class its first argument
// names (CTest gives it), or every class when none is named.
#include "common/program_faults.h"

#include <QStringList>
#include <QTest>
#include <functional>
#include <string>

namespace vrk::test {

using Runner = std::function<int(int argc, char** argv)>;
bool register_test(const char* name, Runner run);
// A step run once, after the application object exists and before the
// first test (such as link_ui::install for the tests of the link's windows).
bool register_setup(void (*setup)());

// Every test fails in which the program reports a fault of its own making
// (common/program_faults.h), such as the link refusing an exchange asked for
// while another waited. A test of such a fault expects it in this scope,
// which records the faults instead.
class ExpectFaults {
public:
    ExpectFaults();
    ~ExpectFaults();
    ExpectFaults(const ExpectFaults&) = delete;
    ExpectFaults& operator=(const ExpectFaults&) = delete;
    QStringList seen;

private:
    tolz::ProgramFaultHook previous_;
};

// A fresh folder for this test's files, created on first use; it is also the
// working folder of the test process.
QString work_dir();
// Where tests leave pictures and logs for a person to look at.
QString output_dir();

} // namespace vrk::test

#define VRK_TEST_CLASS(Class)                                                                      \
    static const bool vrk_registered_##Class =                                                     \
        vrk::test::register_test(VRK_TEST_NAME, [](int argc, char** argv) {                        \
            Class t;                                                                               \
            return QTest::qExec(&t, argc, argv);                                                   \
        });

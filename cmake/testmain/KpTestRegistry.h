// Included before every source of a grouped test program (kp_add_test_group): all tst_*.cpp of
// one area are linked into one program, and each QTEST_MAIN / QTEST_GUILESS_MAIN /
// QTEST_APPLESS_MAIN registers its test's entry instead of defining main().  The entry's body
// is Qt's own (same application object, same settings), so a test runs exactly as it does
// as a program of its own.  KpTestMain.cpp picks the test by the name the program was started
// under: every test has a hard link <area>_<tst file name> to its area's program.
#ifndef KPTESTREGISTRY_H
#define KPTESTREGISTRY_H

#include <QtTest/qtest.h>

namespace KpTestRegistry {
using Entry = int (*)(int argc, char* argv[]);
// Registers the test of the source file |file| (its base name, e.g. "tst_cart").
bool add(const char* file, Entry entry);
}

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
namespace { \
int kpTestEntry(int argc, char *argv[]) \
{ \
    TESTLIB_SELFCOVERAGE_START(#TestObject) \
    QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
    __VA_ARGS__ \
    TestObject tc; \
    QTEST_SET_MAIN_SOURCE_PATH \
    return QTest::qExec(&tc, argc, argv); \
} \
[[maybe_unused]] const bool kpTestRegistered = KpTestRegistry::add(__FILE__, kpTestEntry); \
}

#endif

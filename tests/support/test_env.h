#pragma once

#include <QApplication>
#include <QString>
#include <QtTest>

// Each test executable runs in a home folder of its own (data, settings,
// documents, downloads) and under an application name of its own, so that
// tests running side by side never share a database or a credential entry.
namespace vantro_test {
void prepareEnvironment(const char *testName);
void prepareApplication(const char *testName);
// A copy of the test program started as a child of it works in its
// parent's data folder and with its credentials: same home, and the
// application name the parent passed in the environment variable.
void prepareChildApplication(const char *variable);
// Forgets every local record, setting and credential of the test run:
// the next operation starts as a fresh installation.
void resetData();
// The home folder of this test run.
QString homePath();
} // namespace vantro_test

#define VANTRO_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        vantro_test::prepareEnvironment(#TestClass);                                               \
        QApplication app(argc, argv);                                                              \
        vantro_test::prepareApplication(#TestClass);                                               \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

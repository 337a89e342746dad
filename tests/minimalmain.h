// A test main on the minimal platform: on offscreen a drag ends at once without a drop, so the
// tests that drag rows run where Qt's drag loop runs as on a desktop.
#pragma once

#include <QApplication>
#include <QtTest>

#define VORLAN_TEST_MAIN_MINIMAL(TestObject)                                                                 \
    int main(int argc, char** argv)                                                                        \
    {                                                                                                      \
        qputenv("QT_QPA_PLATFORM", "minimal");                                                            \
        QApplication App(argc, argv);                                                                      \
        App.setAttribute(Qt::AA_Use96Dpi, true);                                                           \
        TestObject Test;                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&Test, argc, argv);                                                            \
    }

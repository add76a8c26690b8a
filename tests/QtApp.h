#pragma once
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

// One QApplication for the whole test program, made on first use; GoogleTest
// supplies main(), so widget tests call this from their fixtures.
inline QApplication& qtApp()
{
    static int argc = 1;
    static char name[] = "harunire-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The control of that object name in a window, failing the test where there
// is none.
template <class W = QWidget>
W* findControl(const QWidget* window, const QString& name)
{
    W* w = window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

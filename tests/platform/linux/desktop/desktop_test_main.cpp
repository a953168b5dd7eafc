// The desktop window tests run in one process with one QApplication, on the display the test's
// wrapper provides (Xvfb with a tray host when none is set).
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // As the program does: the C locale for everything but the time stamps.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_TIME, "");
    return RUN_ALL_TESTS();
}

// Test entry for headless libraries: a QGuiApplication on the offscreen
// platform so fonts and painting on QImage work as in the program.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The toolkit's own settings (the file dialog's history, custom colours,
    // some written at exit) go to a folder of this run, not the user's:
    // each test's home takes them over while it lives.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

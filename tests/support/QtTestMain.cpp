#include <QApplication>
#include <gtest/gtest.h>

// Tests of real widgets need an application object for the whole run.
int main(int argc, char** argv) {
    // Headless unless told otherwise; test discovery runs the program without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

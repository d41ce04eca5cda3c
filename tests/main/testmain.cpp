#include <QCoreApplication>
#include <gtest/gtest.h>

// Bot tests need an application object: sockets, timers and event loops live on it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

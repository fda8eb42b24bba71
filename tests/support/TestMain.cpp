// Test entry: an offscreen Qt application and a fresh temporary program folder per process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"
#include "platform/SingleInstance.h"

namespace testing_support {
int& endCounter();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir programFolder;
    QTemporaryDir lockFolder;
    platform::SetProgramFolder(programFolder.path());
    platform::SetInstanceLockFolder(lockFolder.path() + "/locks");
    platform::SetEndHandler([](int) { ++testing_support::endCounter(); });
    strAppType = QStringLiteral("OrvaneQM");
    return RUN_ALL_TESTS();
}

// Test entry: an offscreen Qt application and a fresh temporary program folder per process.
//
// The client keeps process-wide state (globals, loaded forms, locks), so every test case needs
// a process of its own. ctest runs one case per process; run directly, a test program that
// selects more than one case starts itself again once per case and sums up the results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "core/Globals.h"
#include "platform/AppPaths.h"
#include "platform/Runtime.h"
#include "platform/SingleInstance.h"

namespace testing_support {
int& endCounter();
}

namespace {

constexpr char kChildMarker[] = "ORVANE_TEST_ONE_CASE";

// The full names of the cases the given gtest arguments select, in their order.
QStringList SelectedCases(const QString& self, const QStringList& args) {
    QProcess lister;
    QStringList listArgs = args;
    listArgs << QStringLiteral("--gtest_list_tests");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    lister.setProcessEnvironment(env);
    lister.start(self, listArgs);
    lister.waitForFinished(-1);
    QStringList cases;
    QString suite;
    const QStringList lines =
        QString::fromUtf8(lister.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        if (raw.trimmed().isEmpty()) continue;
        const QString line = raw.section(QLatin1Char('#'), 0, 0);  // drops "# TypeParam = ..."
        if (!raw.startsWith(QLatin1Char(' '))) {
            suite = line.trimmed();
        } else {
            const QString name = line.trimmed();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("DISABLED_")))
                cases << suite + name;
        }
    }
    return cases;
}

bool WantsWholeRun(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildMarker)) return false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--gtest_list_tests") || a.startsWith("--gtest_help") || a == "--help" ||
            a == "-h")
            return false;
    }
    return true;
}

// Runs each selected case in a process of its own; the answer is the program's exit status.
int RunEachCaseAlone(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QStringList passOn;
    QString filterArg;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--gtest_filter=")))
            filterArg = a;
        else
            passOn << a;
    }
    QStringList listArgs = passOn;
    if (!filterArg.isEmpty()) listArgs << filterArg;
    const QStringList cases = SelectedCases(self, listArgs);

    QStringList failed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    for (const QString& name : cases) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.setInputChannelMode(QProcess::ForwardedInputChannel);
        child.start(self, QStringList(passOn) << QStringLiteral("--gtest_filter=") + name);
        if (!child.waitForStarted(-1)) {
            failed << name + QStringLiteral(" (could not start)");
            continue;
        }
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) failed << name;
    }
    std::printf("\n[==========] %lld cases, each in its own process\n",
                static_cast<long long>(cases.size()));
    std::printf("[  PASSED  ] %lld\n", static_cast<long long>(cases.size() - failed.size()));
    for (const QString& name : failed)
        std::printf("[  FAILED  ] %s\n", name.toLocal8Bit().constData());
    std::fflush(stdout);
    return failed.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (WantsWholeRun(argc, argv)) return RunEachCaseAlone(argc, argv);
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

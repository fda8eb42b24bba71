// The trace line that says input was dropped at the bound of what is kept, while the trace
// file's system calls fail: each call at every occurrence, once and from then on. The input is
// dropped all the same and the bell sounds, no error leaves the writer, what was kept acts once
// the hold is over, and the trace file holds the whole line or nothing of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "../support/FailCalls.h"
#include "../support/TestSupport.h"
#include "core/Options.h"
#include "platform/InputHold.h"
#include "platform/Sound.h"
#include "platform/TextFile.h"

namespace {

struct Outcome {
    int hits = 0;
    int bells = 0;
    QStringList clicks;
    QStringList traceLines;  // the trace file's lines that speak of dropped input
};

// Keeps a click and then moves up to the bound, drops a click beyond it, and hands on what was
// kept, with the rule in force while the trace line is written.
Outcome overflowWith(const failcalls::Rule& rule) {
    Outcome o;
    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    auto* button = new QPushButton("button", &window);
    button->setGeometry(20, 20, 120, 40);
    QObject::connect(button, &QPushButton::clicked, [&] { o.clicks << "clicked"; });
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    const QPoint at = button->geometry().center();
    platform::SetSoundRecorder([&](const QString&) { ++o.bells; });
    platform::InputHold::SetTraceWriter([](const QString& line) { Options->WriteTrace(line); });
    {
        platform::InputHold hold;
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);
        while (platform::InputHold::Pending() < platform::InputHold::kMaxKept)
            QTest::mouseMove(handle, QPoint(5 + int(platform::InputHold::Pending() % 2), 5));
        failcalls::Set({rule});
        QTest::mouseMove(handle, QPoint(9, 9));  // the first event dropped: the line is written
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);  // dropped too
        o.hits = failcalls::Hits();
        failcalls::Clear();
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::InputHold::Pending() == 0; }, 60000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    platform::SetSoundRecorder(nullptr);
    platform::InputHold::SetTraceWriter(nullptr);
    for (const QString& line : testing_support::TraceLines())
        if (line.contains("dropped")) o.traceLines << line;
    QFile::remove(TraceFilePath());
    return o;
}

}  // namespace

TEST(KeptInputTraceFault, DroppedInputIsToldOrTheLineIsLostWhole) {
    const QString line =
        QStringLiteral(
            "Input made while the client waited was dropped: %1 events were kept already")
            .arg(platform::InputHold::kMaxKept);
    int cases = 0;
    QStringList perCall;
    for (const char* call :
         {"stat", "statx", "lstat", "fstatat", "open", "openat", "fstat", "write", "close"}) {
        const int before = cases;
        for (const int times : {1, -1}) {
            for (int skip = 0;; ++skip) {
                SCOPED_TRACE(std::string(call) + " failing at occurrence " +
                             std::to_string(skip + 1) + (times == 1 ? " once" : " and on"));
                const Outcome o = overflowWith({call, "*TraceFile.txt*", EIO, skip, times});
                EXPECT_EQ(o.bells, 2);  // at the first event dropped and at the press
                EXPECT_EQ(o.clicks, QStringList({"clicked"}));  // the kept one, not the dropped
                EXPECT_TRUE(o.traceLines.isEmpty() || o.traceLines == QStringList({line}))
                    << o.traceLines.join('|').toStdString() << " / "
                    << testing_support::TraceLines().join('|').toStdString();
                if (o.hits == 0) break;  // the call came fewer times than that
                ++cases;
            }
        }
        perCall << QStringLiteral("%1 %2").arg(call).arg(cases - before);
    }
    std::printf("sweep: %d cases of a failed call on the trace file (%s)\n", cases,
                qPrintable(perCall.join(", ")));
    EXPECT_GT(cases, 0);
}

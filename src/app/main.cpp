// The client's entry: the Qt application, then the client's own start procedure.
#include <QApplication>
#include <QList>
#include <QPair>
#include <cstdio>
#include <cstdlib>

#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/InputHold.h"
#include "platform/forms/Form.h"

namespace {
// Messages of the window system's start, held until it is known to have come up.
QList<QPair<QtMsgType, QString>>& heldMessages() {
    static QList<QPair<QtMsgType, QString>> held;
    return held;
}

// Without a display the window system cannot start and Qt would abort the process. Instead the
// user reads one line that says why, and the client ends with status 1.
void startupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(
            "OrvaneQMRestore_100: cannot open a window: no graphical display is available. Start "
            "it in a desktop session, or under a virtual display (xvfb-run -a).\n",
            stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages().append({type, message});
}
}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const auto& [type, message] : heldMessages()) {
        if (type == QtDebugMsg || type == QtInfoMsg) continue;
        qWarning().noquote() << message;
    }
    heldMessages().clear();
    // The process lives while a form is loaded, hidden ones included.
    QApplication::setQuitOnLastWindowClosed(false);
    forms::Form::SetAllUnloadedHandler([] { QCoreApplication::quit(); });
    // Input dropped because too much was kept during a wait is told in the trace file.
    platform::InputHold::SetTraceWriter([](const QString& line) { Options->WriteTrace(line); });
    if (!Main()) return 0;
    return app.exec();
}

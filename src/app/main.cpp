// The client's entry: the Qt application, then the client's own start procedure.
#include <QApplication>

#include "core/modGeneral.h"
#include "platform/forms/Form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The process lives while a form is loaded, hidden ones included.
    QApplication::setQuitOnLastWindowClosed(false);
    forms::Form::SetAllUnloadedHandler([] { QCoreApplication::quit(); });
    if (!Main()) return 0;
    return app.exec();
}

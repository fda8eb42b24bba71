// RestoreHalt: run by the uninstaller before it removes the product. It shows nothing and
// reports nothing: it ends the client and the helper processes, then hands its own arguments
// to the uninstaller.
#include <QCoreApplication>
#include <QStringList>

#include "stopper/StopKXModules.h"

// The program's version record, kept in a section of its own so that it can be read from the
// file without running the program.
extern "C" __attribute__((used, section(".orvane_version"))) const char kOrvaneVersionRecord[] =
    "FileVersion=1.00\n"
    "ProductVersion=1.00\n"
    "FileDescription=Orvane for Quillmere - Zazavez Azivizo\n"
    "ProductName=Orvane for Quillmere - Zazavez Azivizo\n"
    "InternalName=RestoreHalt\n"
    "OriginalFilename=RestoreHalt\n"
    "Translation=040904B0\n";

int main(int argc, char** argv) {
    // The arguments are taken as given, before the application object could look at them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication app(argc, argv);
    return stopper::Main(arguments);
}

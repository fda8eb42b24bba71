// Collecting the folders of a simple automatic backup through the mail locator.
#include <functional>

#include "backupside/AutoPaths.h"
#include "components/maillocator/MailLocator.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "core/modGeneral.h"
#include "platform/FileAttributes.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

// Each of these is filled only by GetSimpleAutofilePath and stays blank until a lookup finds an
// existing folder.
QString strOutlookExpPath;
QString strOutlkExpAddrBookPath;
QString strMSOutlkPath;
QString strDesktopPath;
QString strMozillaPath;
QString strMSNPath;
QString strMyDocumentsPath;
QString strMyFavouritesPath;
QString strMyMusicPath;
QString strMyPicturesPath;
QString strMyVideosPath;
QString strYahooPath;
QString strLotusNotesPath;

QString SimpleAutoPathFile() {
    // The locator writes its answers into this file, and ReadSimpleAutofileProfile reads them
    // back.
    return DataFolder() + QStringLiteral("/SimpleAutoPath.ini");
}

namespace {

using LocatorCall = std::function<void(IMailLocator&, const QString& file)>;

// One folder to look up: the key it is stored under in the path file, the global that receives it,
// and the locator call that writes it.
struct AutoPathEntry {
    const char* key;
    QString* cache;
    LocatorCall call;
};

IMailLocator& locator() {
    // A library that cannot be had raises error 48, which the step around each locator call takes.
    IMailLocator* lib = MailLocatorLibrary();
    if (!lib) throw VbError(48, QStringLiteral("Error in loading DLL"));
    return *lib;
}

// Keeps a found folder only when it exists, with a final "/".
void normalise(QString& cache) {
    // The trimmed text is used only to test for blank; the untrimmed value is what is checked and
    // kept. For example, an existing "C:/Mail" becomes "C:/Mail/", and a folder that does not
    // exist is blanked.
    const QString t = platform::Trim(cache);
    if (t.isEmpty()) return;
    if (!t.endsWith(QLatin1Char('/'))) {
        if (platform::FolderExists(cache + QLatin1Char('/')))
            cache += QLatin1Char('/');
        else
            cache.clear();
    } else if (!platform::FolderExists(cache)) {
        cache.clear();
    }
}

}  // namespace

void SchedulerClass::GetSimpleAutofilePath() {
    const QString file = SimpleAutoPathFile();
    // Only while the desktop path is blank: any old path file is deleted and the data folder is
    // made, so the locator writes into a fresh file.
    if (platform::Trim(strDesktopPath).isEmpty()) {
        // A fresh file for the locator; a read-only one is not forced away.
        vb::step([&] {
            if (!platform::FileExists(file)) return;
            if (platform::GetFileAttributes(file) & platform::kAttrReadOnly)
                throw VbError::PermissionDenied(file);
            platform::DeleteFile(file);
        });
        vb::step([&] {
            if (!platform::FolderExists(DataFolder())) platform::CreateFolder(DataFolder());
        });
    }

    // Systems with major version 6 or higher use the newer locator calls for the two Outlook
    // Express entries.
    const bool newer = getMajorVersion() >= 6;
    const AutoPathEntry entries[] = {
        {"OutlookExpPath", &strOutlookExpPath,
         [newer](IMailLocator& l, const QString& f) {
             newer ? l.GetAutoWindowsMailPath(f) : l.GetAutoOutlkExpPath(f);
         }},
        {"OutlkExpAddrBookPath", &strOutlkExpAddrBookPath,
         [newer](IMailLocator& l, const QString& f) {
             newer ? l.GetVistaOutlkExpAddrBookPath(f)
                   : l.GetOutlkExpAddrBookPath(f, GetWindowDir());
         }},
        {"MSOutlkPath", &strMSOutlkPath,
         [](IMailLocator& l, const QString& f) { l.GetAutoMSOutlkPath(f, GetWindowDir()); }},
        {"DesktopPath", &strDesktopPath,
         [](IMailLocator& l, const QString& f) { l.GetDesktopPath(f); }},
        {"MozillaPath", &strMozillaPath,
         [](IMailLocator& l, const QString& f) { l.GetMozillaPath(f, GetWindowDir()); }},
        {"MSNPath", &strMSNPath, [](IMailLocator& l, const QString& f) { l.GetMSNPath(f); }},
        {"MyDocumentsPath", &strMyDocumentsPath,
         [](IMailLocator& l, const QString& f) { l.GetMyDocumentsPath(f); }},
        {"MyFavouritesPath", &strMyFavouritesPath,
         [](IMailLocator& l, const QString& f) { l.GetMyFavouritesPath(f); }},
        {"MyMusicPath", &strMyMusicPath,
         [](IMailLocator& l, const QString& f) { l.GetMyMusicPath(f); }},
        {"MyPicturesPath", &strMyPicturesPath,
         [](IMailLocator& l, const QString& f) { l.GetMyPicturesPath(f); }},
        {"MyVideosPath", &strMyVideosPath,
         [](IMailLocator& l, const QString& f) { l.GetMyVideosPath(f); }},
        {"YahooPath", &strYahooPath, [](IMailLocator& l, const QString& f) { l.GetYahooPath(f); }},
        {"LotusNotesPath", &strLotusNotesPath,
         [](IMailLocator& l, const QString& f) { l.GetLotusNotesPath(f); }},
    };
    for (const AutoPathEntry& entry : entries) {
        // An entry that already holds a folder is skipped, so a repeated call looks up only the
        // blanks.
        if (!platform::Trim(*entry.cache).isEmpty()) continue;
        // The locator writes its answer to the path file; the next step reads it back under the
        // same key and then checks that the folder exists.
        vb::step([&] { entry.call(locator(), file); });
        vb::step([&] { *entry.cache = ReadSimpleAutofileProfile(QLatin1String(entry.key)); });
        vb::step([&] { normalise(*entry.cache); });
    }
}

QString SchedulerClass::ReadSimpleAutofileProfile(const QString& param) {
    try {
        // A value that fills the whole read may have been cut, and a cut path may name another
        // folder: it is not used.
        const QString value = platform::GetPrivateProfileString(
            QStringLiteral("AUTOFILEPATHS"), param, QString(), 256, SimpleAutoPathFile());
        // The read is capped at 256 characters, so a value of 255 or more comes back as "".
        return value.size() >= 255 ? QString() : value;
    } catch (const std::exception& e) {
        // A failure is traced with its number and description, and the caller gets "".
        Options->WriteTrace(QStringLiteral("Error ReadSimpleAutofileProfile ") +
                            QString::number(ErrNumber(e)) + QStringLiteral("  ") +
                            ErrDescription(e));
        return QString();
    }
}

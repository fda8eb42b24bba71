/*
 * Records where mail programs and user folders live, as keys of the AUTOFILEPATHS section of the
 * profile file each Get* call names. Most keys get an empty value; the desktop, documents,
 * favourites, music, pictures and video keys get what platform::UserFolderLocation returns, and
 * the mail profile key gets ~/.thunderbird when that folder exists. One process-wide locator is
 * made on first use by MailLocatorLibrary, from the loader set with SetMailLocatorLoader or else
 * the standard one.
 */
#include "components/maillocator/MailLocator.h"

#include <QDir>

#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"

namespace {

const QString kSection = QStringLiteral("AUTOFILEPATHS");

class StandardMailLocator : public IMailLocator {
  public:
    int GetAutoOutlkExpPath(const QString& file) override { return put(file, "OutlookExpPath"); }
    int GetAutoWindowsMailPath(const QString& file) override { return put(file, "OutlookExpPath"); }
    int GetOutlkExpAddrBookPath(const QString& file, const QString&) override {
        return put(file, "OutlkExpAddrBookPath");
    }
    int GetVistaOutlkExpAddrBookPath(const QString& file) override {
        return put(file, "OutlkExpAddrBookPath");
    }
    int GetAutoMSOutlkPath(const QString& file, const QString&) override {
        return put(file, "MSOutlkPath");
    }
    int GetMozillaPath(const QString& file, const QString&) override {
        // The mail program's profiles live in one folder of the home folder.
        const QString profiles = QDir::homePath() + QStringLiteral("/.thunderbird");
        // A missing profile folder is written as an empty value, like the keys that have no
        // location here.
        return put(file, "MozillaPath", platform::FolderExists(profiles) ? profiles : QString());
    }
    int GetMSNPath(const QString& file) override { return put(file, "MSNPath"); }
    int GetDesktopPath(const QString& file) override {
        return put(file, "DesktopPath", platform::UserFolderLocation(QStringLiteral("Desktop")));
    }
    int GetMyDocumentsPath(const QString& file) override {
        return put(file, "MyDocumentsPath",
                   platform::UserFolderLocation(QStringLiteral("Personal")));
    }
    int GetMyFavouritesPath(const QString& file) override {
        return put(file, "MyFavouritesPath",
                   platform::UserFolderLocation(QStringLiteral("Favorites")));
    }
    int GetMyMusicPath(const QString& file) override {
        return put(file, "MyMusicPath", platform::UserFolderLocation(QStringLiteral("My Music")));
    }
    int GetMyPicturesPath(const QString& file) override {
        return put(file, "MyPicturesPath",
                   platform::UserFolderLocation(QStringLiteral("My Pictures")));
    }
    int GetMyVideosPath(const QString& file) override {
        return put(file, "MyVideosPath", platform::UserFolderLocation(QStringLiteral("My Video")));
    }
    int GetYahooPath(const QString& file) override { return put(file, "YahooPath"); }
    int GetLotusNotesPath(const QString& file) override { return put(file, "LotusNotesPath"); }

  private:
    // Returns 1 when the profile file took the value, and 0 when the write failed or threw, so no
    // exception leaves a Get* call.
    static int put(const QString& file, const char* key, const QString& folder = QString()) {
        try {
            return platform::WritePrivateProfileString(kSection, QLatin1String(key), folder, file)
                       ? 1
                       : 0;
        } catch (...) {
            return 0;
        }
    }
};

// Function-local statics are built on first use, so both exist whenever a caller reaches them,
// whatever the order of static initialization.
std::function<std::unique_ptr<IMailLocator>()>& loader() {
    static std::function<std::unique_ptr<IMailLocator>()> l;
    return l;
}

std::unique_ptr<IMailLocator>& loaded() {
    static std::unique_ptr<IMailLocator> p;
    return p;
}

}  // namespace

std::unique_ptr<IMailLocator> NewStandardMailLocator() {
    return std::make_unique<StandardMailLocator>();
}

IMailLocator* MailLocatorLibrary() {
    // An empty loader, the default std::function, counts as none and gives the standard locator.
    if (!loaded()) loaded() = loader() ? loader()() : NewStandardMailLocator();
    return loaded().get();
}

void SetMailLocatorLoader(std::function<std::unique_ptr<IMailLocator>()> l) {
    loader() = std::move(l);
    // The next MailLocatorLibrary call then builds a locator from the new loader. A pointer
    // returned before is destroyed here, so none may be kept across this call.
    loaded().reset();
}

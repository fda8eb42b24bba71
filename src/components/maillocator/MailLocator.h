#pragma once
// The locator of the folders a simple automatic backup covers: the data folders of mail
// programs and the user's standard folders. Each function looks for one folder and writes what
// it found as the value of its key in section "AUTOFILEPATHS" of the profile file it is given
// (the full path of that file); an empty value means nothing was found. Their results are not
// used by the callers (1 when the value was written, 0 otherwise).
//
// Here the user folders are the desktop's user folders (the XDG user directories), and the mail
// data folder is the one of the mail program found in the home folder; programs with no
// counterpart on this system get an empty value.
#include <QString>
#include <functional>
#include <memory>

class IMailLocator {
  public:
    virtual ~IMailLocator() = default;
    // "OutlookExpPath": the older and the newer mail program's store.
    virtual int GetAutoOutlkExpPath(const QString& file) = 0;
    virtual int GetAutoWindowsMailPath(const QString& file) = 0;
    // "OutlkExpAddrBookPath": its address book (the older form also takes the system folder).
    virtual int GetOutlkExpAddrBookPath(const QString& file, const QString& systemDir) = 0;
    virtual int GetVistaOutlkExpAddrBookPath(const QString& file) = 0;
    // "MSOutlkPath", "MozillaPath" (the mail program's profile folder), "MSNPath".
    virtual int GetAutoMSOutlkPath(const QString& file, const QString& systemDir) = 0;
    virtual int GetMozillaPath(const QString& file, const QString& systemDir) = 0;
    virtual int GetMSNPath(const QString& file) = 0;
    // "DesktopPath", "MyDocumentsPath", "MyFavouritesPath", "MyMusicPath", "MyPicturesPath",
    // "MyVideosPath": the user folders.
    virtual int GetDesktopPath(const QString& file) = 0;
    virtual int GetMyDocumentsPath(const QString& file) = 0;
    virtual int GetMyFavouritesPath(const QString& file) = 0;
    virtual int GetMyMusicPath(const QString& file) = 0;
    virtual int GetMyPicturesPath(const QString& file) = 0;
    virtual int GetMyVideosPath(const QString& file) = 0;
    // "YahooPath", "LotusNotesPath".
    virtual int GetYahooPath(const QString& file) = 0;
    virtual int GetLotusNotesPath(const QString& file) = 0;
};

// The locator, loaded on first use and kept; nullptr when it cannot be loaded (the next call
// tries again).
IMailLocator* MailLocatorLibrary();
// Test seam: how the locator is loaded (a loader that returns nullptr stands for a missing
// library). Setting a loader drops the loaded locator; an empty function restores ours.
void SetMailLocatorLoader(std::function<std::unique_ptr<IMailLocator>()> loader);

// Our locator, as MailLocatorLibrary loads it by default.
std::unique_ptr<IMailLocator> NewStandardMailLocator();

// Pictures of the sign-in windows, for a person to look at. Runs only when ORVANE_SHOTS_DIR names
// a folder (e.g. under xvfb-run with QT_QPA_PLATFORM=xcb); writes one PNG per window there.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "components/engine/LocalStore.h"
#include "components/webclient/LocalLookups.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/ServiceSettings.h"
#include "core/modGeneral.h"
#include "signin/Login.h"
#include "signin/Proxysetting.h"
#include "signin/WebRequest.h"
#include "signin/frmSelectUserName.h"

using namespace testing_support;

namespace {
// Returns the folder named by ORVANE_SHOTS_DIR; an unset variable gives an empty string, and both
// tests below skip on that.
QString shotsDir() {
    return qEnvironmentVariable("ORVANE_SHOTS_DIR");
}

// Captures a shaped window as it appears on screen: the grab is converted to ARGB32, and when the
// widget has a mask, each pixel outside it is set to 0, which is fully transparent in that format.
// An empty mask leaves the grab untouched.
QImage grabShaped(QWidget* w) {
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRegion mask = w->mask();
    if (!mask.isEmpty())
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y))) img.setPixel(x, y, 0);
    return img;
}

// The file name's extension (".png" in every call here) sets the image format. The width check
// catches a window grabbed before it was laid out.
void save(QWidget* w, const QString& file) {
    QImage img = grabShaped(w);
    EXPECT_TRUE(img.save(QDir(shotsDir()).filePath(file))) << file.toStdString();
    EXPECT_GT(img.width(), 300);
}
}  // namespace

// Two accounts share one e-mail address, so signing in by that address opens the account picker.
// Ann gets files, so the main window has folders to show.
TEST(Screenshot, SignInWindowsAndMainWindow) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    LocalStore store(StoreFolderSetting());
    QString err;
    ASSERT_TRUE(store.Create(&err));
    for (const QString& name : {QString("ann"), QString("bob")}) {
        StoreAccount a;
        a.name = name;
        a.passwordHash = LocalStore::HashPassword("pw-" + name);
        a.email = "family@example.com";
        // Quota of 2 GiB (2 × 1024³ bytes).
        a.quotaBytes = 2147483648LL;
        ASSERT_TRUE(store.AddAccount(a, &err));
    }
    // Five 2000-byte files in nested folders, imported into ann's account only.
    const QString src = NewTempFolder();
    for (const char* f : {"Documents/Reports/Q1 report.txt", "Documents/budget.txt",
                          "Pictures/README.txt", "Music/playlist.m3u", "notes.txt"})
        WriteFile(src + "/" + f, QByteArray(2000, 'x'));
    ImportReport report;
    ASSERT_TRUE(store.ImportFolder("ann", src, {}, report, &err));

    // The account lookup takes the picture of the busy window before it answers.
    InstallWebClientDefaults();
    // The original local handler is copied into the wrapper before the settings are replaced. The
    // wrapper grabs the busy window on a path containing "kestrix" while the sign-in window is
    // still loaded, then gives the original handler's answer unchanged.
    WebClientSettings s = StandardWebClient::DefaultSettings();
    auto answer = s.local;
    s.local = [answer](const QString& path, const QString& query, QString& e) {
        if (path.contains("kestrix") && Login.IsLoaded()) save(Login->window(), "signin_busy.png");
        return answer(path, query, e);
    };
    StandardWebClient::SetDefaultSettings(s);
    SetProductTitles();

    // Modeless, so Show returns and the test can take the first picture.
    Login->Show(forms::vbModeless);
    // Gives the window time to paint before the grab.
    QTest::qWait(300);
    save(Login->window(), "signin_window.png");

    // The picker for the shared address, then the sign-in as ann.
    QTimer* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t] {
        // Keeps polling until the picker exists and is shown modally.
        if (!frmSelectUserName.exists() || !frmSelectUserName.instance()->IsShownModal()) return;
        // Stopped first, so the picture and the key press happen once.
        t->stop();
        QTest::qWait(200);
        save(frmSelectUserName->window(), "account_picker.png");
        // Return on the combo accepts its current choice and closes the picker, letting the
        // sign-in go on.
        QTest::keyClick(frmSelectUserName->Combo1->widget(), Qt::Key_Return);
    });
    t->start();
    Login->txtUserName->setText("family@example.com");
    Login->txtPassword->setText("pw-ann");
    // Returns only after the whole sign-in, picker included, has run.
    QTest::keyClick(Login->window(), Qt::Key_Return);
    // A successful sign-in unloads the sign-in window. On failure, the answered message texts
    // explain why.
    ASSERT_FALSE(Login.IsLoaded()) << MesgBoxForm::AnsweredTexts().join("|").toStdString();
    QTest::qWait(300);
    save(Ruzud->window(), "main_after_signin.png");
}

// Fills every proxy field, then takes pictures before and after the Reset button.
TEST(Screenshot, ProxyAndDialUpSettings) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    Login->Show(forms::vbModeless);
    QTimer::singleShot(0, [] {
        ProxysettingForm* w = Proxysetting.instance();
        QTest::mouseClick(w->Proxyenabled->widget(), Qt::LeftButton, {}, QPoint(4, 4));
        TypeText(w->IPText->widget(), "proxy.corp.example");
        TypeText(w->ProxyPort->widget(), "3128");
        QTest::mouseClick(w->ProxyAuth->widget(), Qt::LeftButton, {}, QPoint(4, 4));
        TypeText(w->sUsername->widget(), "corp\\ann");
        TypeText(w->sPassword->widget(), "p@ss:w0rd!");
        QTest::qWait(200);
        save(w->window(), "settings_window.png");
        QTest::mouseClick(w->Reset1->widget(), Qt::LeftButton, {}, QPoint(10, 8));
        QTest::qWait(200);
        save(w->window(), "settings_after_reset.png");
        w->cancel_Click();
    });
    QTest::mouseClick(Login->Setting->widget(), Qt::LeftButton, {}, QPoint(10, 10));
}

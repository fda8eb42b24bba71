// The proxy and dial-up settings window, opened from the sign-in window's Settings button: its
// states, what Save stores (and refuses), Close, Reset, the import of the session's proxy and
// the dial-up connections.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/WindowKit.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/DialUp.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "platform/forms/Screen.h"
#include "signin/Login.h"
#include "signin/Proxysetting.h"

using namespace testing_support;

namespace {
const QString kInternetSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

QString proxyValue(const char* key) {
    return Transfer->Trf_ReadProxyProfile(key);
}
QVariant reg(const QString& key, const QString& name) {
    return RegGetValue(platform::HiveKey(platform::RegHive::CurrentUser), key, name);
}
ProxysettingForm* window() {
    return Proxysetting.instance();
}
bool settingsUp() {
    return Proxysetting.exists() && window()->IsShownModal() && window()->Visible();
}

// Clicks the sign-in window's Settings button and runs act while the settings window waits;
// whatever act leaves open is closed afterwards. A message box that act does not expect (and
// answer itself) fails the test instead of waiting.
void withSettings(const std::function<void(ProxysettingForm*)>& act) {
    if (!Login.instance()->Visible()) Login->Show();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(settingsUp());
        MesgBoxForm::AnsweredTexts().clear();
        if (settingsUp()) act(window());
        ran = true;
        if (settingsUp()) window()->cancel_Click();
    });
    for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
    QTest::mouseClick(Login->Setting->widget(), Qt::LeftButton, {}, QPoint(10, 10));
    MesgBoxForm::QueuedAnswers().clear();
    EXPECT_TRUE(ran);
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4));
}
// Replaces the box's text by typing, with real key events.
void type(forms::TextBox* box, const QString& text) {
    box->SetFocus();
    box->setText(QString());
    TypeText(box->widget(), text);
}

// The data folder exists, as the client makes it at start-up.
class ProxySettings : public ::testing::Test {
  protected:
    void SetUp() override { platform::CreateOwnerOnlyFolder(DataFolder()); }
};
}  // namespace

TEST_F(ProxySettings, ServerValuesOfTheInternetSettings) {
    struct {
        QString value, server, port;
    } cases[] = {
        {"proxy:8080", "proxy", "8080"},
        {"http=proxy:8080;https=proxy:8443", "proxy", "8080"},
        {"ftp=f:21;http=h:3128", "h", "3128"},
        {"https=s:443", "s", "443"},
        {"http://proxy:8080", "http://proxy", "8080"},
        {"http=[::1]:3128", "[::1]", "3128"},
    };
    for (const auto& c : cases) {
        QString server = "x", port = "y";
        SplitProxyServerValue(c.value, server, port);
        EXPECT_EQ(server, c.server) << c.value.toStdString();
        EXPECT_EQ(port, c.port) << c.value.toStdString();
    }
    QString s, p;
    EXPECT_THROW(SplitProxyServerValue("proxy", s, p), VbError);
    EXPECT_THROW(SplitProxyServerValue("http=proxy", s, p), VbError);
}

TEST_F(ProxySettings, TheSessionsProxyIsImported) {
    struct {
        const char *https, *http, *noProxy;
        bool ok;
        QString server, port;
    } cases[] = {
        {"", "http://proxy.corp:3128/", "", true, "proxy.corp", "3128"},
        {"https://sec.corp:8443", "http://plain:80", "", true, "https://sec.corp", "8443"},
        {"", "user:secret@p.corp:8080", "", true, "p.corp", "8080"},
        {"", "p.corp", "", true, "p.corp", "1080"},
        {"", "http://[::1]:3128", "", true, "[::1]", "3128"},
        {"socks5://s:1080", "", "", true, "socks5://s", "1080"},
        {"", "http://p:1", "*", false, "", ""},
        {"", "", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.https) + " " + c.http);
        qputenv("https_proxy", c.https);
        qputenv("http_proxy", c.http);
        qputenv("no_proxy", c.noProxy);
        QString server = "untouched", port = "untouched";
        EXPECT_EQ(GetIEProxy(server, port), c.ok);
        EXPECT_EQ(server, c.ok ? c.server : "untouched");
        EXPECT_EQ(port, c.ok ? c.port : "untouched");
    }
    for (const char* v : {"https_proxy", "http_proxy", "no_proxy"}) qunsetenv(v);
}

TEST_F(ProxySettings, SaveStoresTheProxyReopenKeepsItAndLoadLocksIt) {
    const QString user = "prøxy_user@corp #1";
    const QString password = "p@ss_w0rd!#+?é";
    withSettings([&](ProxysettingForm* w) {
        // As loaded with nothing stored.
        EXPECT_EQ(w->Proxyenabled->Value(), 0);
        EXPECT_TRUE(w->IPText->Locked());
        EXPECT_FALSE(w->cmdIEsetting->Enabled());
        EXPECT_FALSE(w->ProxyAuth->Enabled());
        EXPECT_FALSE(w->ISPComboList->Enabled());
        EXPECT_EQ(w->lblTitle->Caption(), "Settings");

        click(w->Proxyenabled->widget());
        EXPECT_TRUE(w->IPText->Enabled() && !w->IPText->Locked());
        EXPECT_EQ(w->FieldBackColor(w->IPText), 0xFFFFFFu);
        EXPECT_TRUE(w->cmdIEsetting->Enabled());
        EXPECT_TRUE(w->ProxyAuth->Enabled());
        // Authentication still off: its fields are shut.
        EXPECT_FALSE(w->sUsername->Enabled());
        EXPECT_EQ(w->FieldBackColor(w->sUsername), 0xC0C0C0u);

        type(w->IPText, "proxy-é.corp.example");
        type(w->ProxyPort, "3128");
        click(w->ProxyAuth->widget());
        EXPECT_TRUE(w->sUsername->Enabled() && !w->sUsername->Locked());
        type(w->sUsername, user);
        type(w->sPassword, password);
        EXPECT_EQ(w->sUsername->Text(), user);
        EXPECT_EQ(w->sPassword->Text(), password);
        QTest::keyClick(w->window(), Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(w->Visible());
    });
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{});
    EXPECT_TRUE(window()->IsLoaded());  // Save only hides it
    EXPECT_EQ(proxyValue("ProxyName"), "proxy-é.corp.example");
    EXPECT_EQ(proxyValue("ProxyPort"), "3128");
    EXPECT_EQ(proxyValue("ProxyUser"), user);
    // The password: scrambled in an owner-only file, nowhere in the clear.
    const QString file = DataFolder() + "/KXProxyUser.txt";
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(platform::ReadAllText(file).contains(password));
    EXPECT_EQ(ReadPathFile(QString(), 5), password);
    EXPECT_FALSE(TraceLines().join("\n").contains(password));
    const QByteArray scrambled = FileBytes(file);

    // Opened again: the same window as left; saved again, the same file.
    withSettings([&](ProxysettingForm* w) {
        EXPECT_EQ(w->sPassword->Text(), password);
        EXPECT_TRUE(w->sUsername->Enabled());
        click(w->lbl_OK->widget());
    });
    EXPECT_EQ(FileBytes(file), scrambled);

    // Closed, then loaded again from the stores: checked, filled and locked until the caption
    // labels are used.
    withSettings(
        [](ProxysettingForm* w) { QTest::keyClick(w->window(), Qt::Key_C, Qt::AltModifier); });
    EXPECT_FALSE(window()->IsLoaded());
    withSettings([&](ProxysettingForm* w) {
        EXPECT_EQ(w->Proxyenabled->Value(), 1);
        EXPECT_FALSE(w->IPText->Locked());
        EXPECT_EQ(w->ProxyPort->Text(), "3128");
        EXPECT_EQ(w->ProxyAuth->Value(), 1);
        EXPECT_FALSE(w->ProxyAuth->Enabled());
        EXPECT_TRUE(w->sUsername->Locked());
        EXPECT_EQ(w->sUsername->Text(), user);
        EXPECT_EQ(w->sPassword->Text(), password);
        EXPECT_TRUE(w->cmdIEsetting->Enabled());
        QTest::mouseClick(w->Label6->widget(), Qt::RightButton);  // the right button does nothing
        EXPECT_TRUE(w->sUsername->Locked());
        click(w->Label6->widget());
        EXPECT_FALSE(w->sUsername->Locked());
        EXPECT_EQ(w->sUsername->Text(), user);
        // Esc closes without storing.
        type(w->sUsername, "other");
        QTest::keyClick(w->window(), Qt::Key_Escape);
        EXPECT_FALSE(w->IsLoaded());
    });
    EXPECT_EQ(proxyValue("ProxyUser"), user);
}

TEST_F(ProxySettings, SaveRefusesWhatCannotBeUsed) {
    const QString notKept =
        "The proxy password can hold only letters and signs of Western European languages "
        "(the Windows-1252 code page); it cannot be kept.";
    const QString badAddress =
        "Enter the proxy address as a machine name or IP address, without a port; it may start "
        "with http:// or https://.";
    const QString badPort = "Enter the proxy port as a number from 1 to 65535.";
    struct {
        const char* address;
        const char* port;
        const char* user;
        const char* password;
        QString message;
    } cases[] = {
        {"   ", "8080", nullptr, nullptr, GetMessageText(260)},
        {"proxy", " ", nullptr, nullptr, GetMessageText(261)},
        {"socks5://proxy", "1080", nullptr, nullptr, badAddress},
        {"proxy:8080", "8080", nullptr, nullptr, badAddress},
        {"http://proxy/path", "8080", nullptr, nullptr, badAddress},
        {"proxy", "8080", "  ", "pw", GetMessageText(262)},
        {"proxy", "8080", "me", " ", GetMessageText(263)},
        {"proxy", "8080", "me", "pa中中", notKept},
        // A port is a whole number from 1 to 65535, in ASCII digits.
        {"proxy", "abc", nullptr, nullptr, badPort},
        {"proxy", "0", nullptr, nullptr, badPort},
        {"proxy", "65536", nullptr, nullptr, badPort},
        {"proxy", "80 80", nullptr, nullptr, badPort},
        {"proxy", "-8080", nullptr, nullptr, badPort},
        {"proxy", "８０８０", nullptr, nullptr, badPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " : " + c.port);
        withSettings([&](ProxysettingForm* w) {
            click(w->Proxyenabled->widget());
            type(w->IPText, c.address);
            type(w->ProxyPort, c.port);
            if (c.user) {
                click(w->ProxyAuth->widget());
                type(w->sUsername, c.user);
                type(w->sPassword, c.password);
            }
            MesgBoxForm::AnsweredTexts().clear();
            click(w->lbl_OK->widget());
            EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{c.message});
            EXPECT_TRUE(settingsUp());  // the window stays open
        });
        EXPECT_EQ(proxyValue("ProxyName"), "");
        EXPECT_FALSE(QFile::exists(DataFolder() + "/KXProxyUser.txt"));
    }
}

// The ports at both ends of the range are kept, as typed.
TEST_F(ProxySettings, SaveKeepsEveryPortInRange) {
    for (const char* port : {"1", "65535", " 8080 "}) {
        withSettings([&](ProxysettingForm* w) {
            if (w->Proxyenabled->Value() == 0) click(w->Proxyenabled->widget());
            type(w->IPText, "proxy.corp");
            type(w->ProxyPort, port);
            click(w->lbl_OK->widget());
            EXPECT_FALSE(w->Visible()) << port;
        });
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{});
        EXPECT_EQ(proxyValue("ProxyPort"), port);
    }
}

// Reset All empties the proxy and its sign-in and switches them off with their fields, so that
// the next Save goes through and stores no proxy.
TEST_F(ProxySettings, ResetLeavesNothingThatSaveRefuses) {
    Transfer->Trf_WriteProxyProfile("ProxyName", "old.proxy");
    Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
    Transfer->Trf_WriteProxyProfile("ProxyUser", "old-user");
    WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5);
    withSettings([](ProxysettingForm* w) {
        click(w->Label6->widget());  // opens the sign-in fields
        ASSERT_TRUE(w->sUsername->Enabled());
        click(w->Reset1->widget());
        EXPECT_EQ(w->Proxyenabled->Value(), 0);
        EXPECT_EQ(w->ProxyAuth->Value(), 0);
        EXPECT_FALSE(w->ProxyAuth->Enabled());
        for (forms::TextBox* f :
             {static_cast<forms::TextBox*>(w->IPText), static_cast<forms::TextBox*>(w->ProxyPort),
              static_cast<forms::TextBox*>(w->sUsername),
              static_cast<forms::TextBox*>(w->sPassword)}) {
            EXPECT_EQ(f->Text(), "") << f->Name().toStdString();
            EXPECT_FALSE(f->Enabled()) << f->Name().toStdString();
        }
        EXPECT_FALSE(w->cmdIEsetting->Enabled());
        click(w->lbl_OK->widget());
        EXPECT_FALSE(w->Visible());
    });
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{});
    EXPECT_EQ(proxyValue("ProxyName"), "");
    EXPECT_EQ(proxyValue("ProxyPort"), "");
    EXPECT_EQ(proxyValue("ProxyUser"), "");
    EXPECT_FALSE(QFile::exists(DataFolder() + "/KXProxyUser.txt"));
    // Switched on again, the proxy is typed anew and saved.
    withSettings([](ProxysettingForm* w) {
        click(w->Proxyenabled->widget());
        type(w->IPText, "new.proxy");
        type(w->ProxyPort, "3128");
        click(w->lbl_OK->widget());
    });
    EXPECT_EQ(proxyValue("ProxyName"), "new.proxy");
}

// Space on a check box does what a click does, for keyboard users: it switches the group
// beside it on or off, and switching dial-up off stores at once, as a click does.
TEST_F(ProxySettings, SpaceOnTheBoxesActsAsAClick) {
    const QString peers = NewTempFolder() + "/peers";
    WriteFile(peers + "/provider", "");
    platform::SetDialUpPeersFolder(peers);
    Transfer->Trf_WriteUserProfile("ISPName", "provider");
    Transfer->Trf_WriteUserProfile("AutoConnect", "1");
    withSettings([](ProxysettingForm*) {});  // the system's keys exist from the first load on
    Setkeyvalue(platform::HiveKey(platform::RegHive::CurrentUser), kInternetSettings,
                "EnableAutoDial", QVariant::fromValue<qint32>(1), platform::REG_DWORD);
    auto space = [](forms::CheckBox* box) {
        box->SetFocus();
        QTest::keyClick(box->widget(), Qt::Key_Space);
    };
    withSettings([&](ProxysettingForm* w) {
        space(w->Proxyenabled);
        EXPECT_EQ(w->Proxyenabled->Value(), 1);
        EXPECT_TRUE(w->IPText->Enabled() && !w->IPText->Locked());
        EXPECT_TRUE(w->cmdIEsetting->Enabled());
        EXPECT_TRUE(w->ProxyAuth->Enabled());
        space(w->ProxyAuth);
        EXPECT_TRUE(w->sUsername->Enabled() && !w->sUsername->Locked());
        type(w->IPText, "proxy");
        space(w->Proxyenabled);
        EXPECT_EQ(w->IPText->Text(), "");
        EXPECT_FALSE(w->IPText->Enabled());
        EXPECT_FALSE(w->ProxyAuth->Enabled());

        // Dial-up was loaded on: Space switches it off and stores that at once.
        ASSERT_EQ(w->DialupEnabled->Value(), 1);
        space(w->DialupEnabled);
        EXPECT_EQ(w->DialupEnabled->Value(), 0);
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "");
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("AutoConnect"), "0");
        EXPECT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 0);
        // And on again: the list fills and auto-connect is offered.
        space(w->DialupEnabled);
        EXPECT_TRUE(w->ISPComboList->Enabled());
        EXPECT_EQ(w->ISPComboList->ListCount(), 1);
        EXPECT_EQ(w->AutoConnectEnabled->Value(), 1);
        space(w->AutoConnectEnabled);
        EXPECT_EQ(w->AutoConnectEnabled->Value(), 0);
    });
    platform::SetDialUpPeersFolder(QString());
}

TEST_F(ProxySettings, SwitchingTheProxyOffStoresNothingAndEndsTheHelper) {
    Transfer->Trf_WriteProxyProfile("ProxyName", "old.proxy");
    Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
    Transfer->Trf_WriteProxyProfile("ProxyUser", "old-user");
    WritePathFile(QString(), Transfer->EncryptPwd("old-pw"), 5);
    // A helper of the user under the name the save ends.
    const QString folder = NewTempFolder();
    const QString helper = folder + "/orvane_ssl_int_100";
    ASSERT_TRUE(QFile::copy("/bin/sleep", helper));
    QProcess p;
    p.start(helper, {"60"});
    ASSERT_TRUE(p.waitForStarted(5000));

    withSettings([](ProxysettingForm* w) {
        EXPECT_EQ(w->Proxyenabled->Value(), 1);
        click(w->Proxyenabled->widget());
        EXPECT_EQ(w->IPText->Text(), "");
        EXPECT_FALSE(w->IPText->Enabled());
        EXPECT_EQ(w->FieldBackColor(w->IPText), 0xECF1F2u);
        EXPECT_EQ(w->ProxyAuth->Value(), 0);
        EXPECT_FALSE(w->cmdIEsetting->Enabled());
        click(w->OK->widget());
    });
    EXPECT_EQ(proxyValue("ProxyName"), "");
    EXPECT_EQ(proxyValue("ProxyPort"), "");
    // The sign-in switched off with it is not kept either.
    EXPECT_EQ(proxyValue("ProxyUser"), "");
    EXPECT_FALSE(QFile::exists(DataFolder() + "/KXProxyUser.txt"));
    // Ended by a signal (the save waits until it has gone).
    EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
}

TEST_F(ProxySettings, ImportFromTheSession) {
    qputenv("http_proxy", "http://cache.corp:3128");
    withSettings([](ProxysettingForm* w) {
        EXPECT_FALSE(w->cmdIEsetting->Enabled());
        QTest::keyClick(w->window(), Qt::Key_I, Qt::AltModifier);  // even while disabled
        EXPECT_EQ(w->Proxyenabled->Value(), 1);
        EXPECT_EQ(w->IPText->Text(), "cache.corp");
        EXPECT_EQ(w->ProxyPort->Text(), "3128");
    });
    qunsetenv("http_proxy");
    withSettings([](ProxysettingForm* w) {
        click(w->Proxyenabled->widget());
        type(w->IPText, "kept");
        MesgBoxForm::AnsweredTexts().clear();
        click(w->lbl_cmdIEsetting->widget());
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{GetMessageText(264)});
        EXPECT_EQ(w->Proxyenabled->Value(), 0);
        EXPECT_FALSE(w->ProxyAuth->Enabled());
        EXPECT_FALSE(w->sUsername->Enabled());
        EXPECT_EQ(w->FieldBackColor(w->sUsername), 0xC0C0C0u);
        EXPECT_TRUE(w->IPText->Locked());
        EXPECT_FALSE(w->cmdIEsetting->Enabled());
    });
    EXPECT_EQ(proxyValue("ProxyName"), "");
}

TEST_F(ProxySettings, DialUpConnections) {
    const QString peers = NewTempFolder() + "/peers";
    for (const char* f : {"provider", "office", ".hidden", "office~"})
        WriteFile(peers + "/" + f, "");
    QDir().mkpath(peers + "/a-folder");
    platform::SetDialUpPeersFolder(peers);
    withSettings([](ProxysettingForm*) {});  // the system's keys exist from the first load on
    Setkeyvalue(platform::HiveKey(platform::RegHive::CurrentUser), "RemoteAccess",
                "InternetProfile", QString("office"), platform::REG_SZ);

    withSettings([](ProxysettingForm* w) {
        click(w->DialupEnabled->widget());
        EXPECT_TRUE(w->ISPComboList->Enabled());
        ASSERT_EQ(w->ISPComboList->ListCount(), 2);
        EXPECT_EQ(w->ISPComboList->List(0), "office");
        EXPECT_EQ(w->ISPComboList->List(1), "provider");
        EXPECT_EQ(w->ISPComboList->Text(), "office");
        EXPECT_EQ(colRasEntries.items(), (QStringList{"office", "provider"}));
        EXPECT_EQ(w->AutoConnectEnabled->Value(), 1);
        // Typing does not change the choice.
        QTest::keyClicks(w->ISPComboList->widget(), "xyz");
        EXPECT_EQ(w->ISPComboList->Text(), "office");
        w->ISPComboList->setListIndex(1);
        click(w->AutoConnectEnabled->widget());
        click(w->OK->widget());
    });
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "provider");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("AutoConnect"), "0");
    EXPECT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 1);
    EXPECT_EQ(reg(kInternetSettings, "GlobalUserOffline").toInt(), 0);
    EXPECT_TRUE(reg(kInternetSettings, "GlobalUserOffline").isValid());
    EXPECT_EQ(reg("RemoteAccess", "InternetProfile").toString(), "provider");
    EXPECT_TRUE(reg("RemoteAccess\\Profile\\provider", "AutoConnect").isValid());

    // Loaded again: the stored name, the list not filled and shut. Switching dial-up off stores
    // at once, without Save.
    window()->cancel_Click();
    withSettings([](ProxysettingForm* w) {
        EXPECT_EQ(w->DialupEnabled->Value(), 1);
        EXPECT_EQ(w->ISPComboList->Text(), "provider");
        EXPECT_EQ(w->ISPComboList->ListCount(), 0);
        EXPECT_FALSE(w->ISPComboList->Enabled());
        EXPECT_FALSE(w->AutoConnectEnabled->Enabled());
        click(w->DialupEnabled->widget());
        EXPECT_FALSE(w->ISPComboList->Enabled());
        EXPECT_EQ(w->AutoConnectEnabled->Value(), 0);
    });
    EXPECT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 0);
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("AutoConnect"), "0");

    // Reset unchecks dial-up and clears the fields; the following Save stores no dial-up.
    withSettings([](ProxysettingForm* w) {
        click(w->DialupEnabled->widget());
        click(w->Reset1->widget());
        EXPECT_EQ(w->DialupEnabled->Value(), 0);
        EXPECT_EQ(w->ISPComboList->ListCount(), 2);
        click(w->OK->widget());
    });
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "");
    EXPECT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 0);

    // A folder that cannot be read lists nothing and tells the trace.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(peers).constData(), 0);
        colRasEntries.Clear();
        GetRASEntries(QString());
        EXPECT_EQ(colRasEntries.Count(), 0);
        EXPECT_TRUE(TraceLines().last().startsWith("Error In GetRASEntries.Reason:13"));
        ::chmod(QFile::encodeName(peers).constData(), 0700);
    }
    platform::SetDialUpPeersFolder(QString());
}

// What Close (or Esc) keeps: the two things stored before Save. Unticking dial-up stores at
// once that dial-up is off; a Save refused for its proxy port has already stored the ticked
// dial-up choice. The proxy typed in either window is not stored.
TEST_F(ProxySettings, CloseKeepsWhatWasStoredBeforeSave) {
    const QString peers = NewTempFolder() + "/peers";
    WriteFile(peers + "/provider", "");
    platform::SetDialUpPeersFolder(peers);
    withSettings([](ProxysettingForm*) {});  // the system's keys exist from the first load on
    Transfer->Trf_WriteProxyProfile("ProxyName", "old.proxy");
    Transfer->Trf_WriteProxyProfile("ProxyPort", "8080");
    withSettings([](ProxysettingForm* w) {
        click(w->DialupEnabled->widget());
        w->ISPComboList->setListIndex(0);
        click(w->OK->widget());
    });
    ASSERT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "provider");
    ASSERT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 1);

    // Dial-up unticked, a new proxy typed, then Esc.
    withSettings([](ProxysettingForm* w) {
        click(w->DialupEnabled->widget());
        type(w->IPText, "new.proxy@#");
        QTest::keyClick(w->window(), Qt::Key_Escape);
        EXPECT_FALSE(Proxysetting.IsLoaded());
    });
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("AutoConnect"), "0");
    EXPECT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 0);
    EXPECT_EQ(proxyValue("ProxyName"), "old.proxy");

    // Dial-up ticked, a port Save refuses, then Close.
    withSettings([](ProxysettingForm* w) {
        click(w->DialupEnabled->widget());
        w->ISPComboList->setListIndex(0);
        type(w->ProxyPort, "0");
        click(w->lbl_OK->widget());
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                  QStringList{"Enter the proxy port as a number from 1 to 65535."});
        ASSERT_TRUE(settingsUp());
        click(w->lbl_Cancel->widget());
        EXPECT_FALSE(Proxysetting.IsLoaded());
    });
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("ISPName"), "provider");
    EXPECT_EQ(Transfer->Trf_ReadUserProfile("AutoConnect"), "1");
    EXPECT_EQ(reg(kInternetSettings, "EnableAutoDial").toInt(), 1);
    EXPECT_EQ(proxyValue("ProxyPort"), "8080");
    platform::SetDialUpPeersFolder(QString());
}

TEST_F(ProxySettings, LayoutAbove96Dpi) {
    forms::Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch
    ProxysettingForm* w = Proxysetting.operator->();
    auto by = [](int v) { return int(VbRound(v / 1.25)); };
    EXPECT_EQ(w->Width(), by(7200));
    EXPECT_EQ(w->Label3->Width(), by(750) + by(3900) + 200);
    EXPECT_EQ(w->Label3->Height(), by(255) + 50);
    EXPECT_EQ(w->lblProxyIP->Left(), 260);
    EXPECT_EQ(w->lblProxyIP->Width(), by(1900) + 300);
    EXPECT_EQ(w->lblPassword->Left(), 280);
    EXPECT_EQ(w->Label5->Left(), w->Label4->Left());
    EXPECT_EQ(w->IPText->Left(), by(2700) + 100);
    EXPECT_EQ(w->IPText->Width(), by(3900) - 100);
    for (forms::TextBox* f :
         {static_cast<forms::TextBox*>(w->ProxyPort), static_cast<forms::TextBox*>(w->sUsername),
          static_cast<forms::TextBox*>(w->sPassword)})
        EXPECT_EQ(f->Left(), w->IPText->Left()) << f->Name().toStdString();
    EXPECT_EQ(w->sPassword->Width(), w->IPText->Width());
    EXPECT_EQ(w->ProxyPort->Width(), by(1200) - 100);
    EXPECT_EQ(w->ISPComboList->Left(), by(2700) + 200);
    EXPECT_EQ(w->ISPComboList->Height(), 315 + 60);  // a list keeps its height, then grows
    EXPECT_EQ(w->lbl_OK->Top(), by(45) - 10);
    EXPECT_EQ(w->PicClose->Width(), 290);
    EXPECT_EQ(w->PicHelp->Height(), 190);
    forms::Screen::Reset();
}

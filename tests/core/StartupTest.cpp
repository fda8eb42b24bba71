#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <functional>

#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/modGeneral.h"
#include "platform/SingleInstance.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "signin/Login.h"

using namespace testing_support;

namespace {
// Starts the client as its program does and waits until the hidden main window is there.
void startClient() {
    ASSERT_TRUE(Main());
    ASSERT_TRUE(QTest::qWaitFor([] { return Ruzud.IsLoaded(); }));
}

// Notes whether the main window was loaded when a window painted itself the first time.
class FirstPaintSpy : public QObject {
  public:
    explicit FirstPaintSpy(QWidget* w) { w->installEventFilter(this); }
    bool painted = false;
    bool mainWindowLoadedThen = false;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            mainWindowLoadedThen = Ruzud.IsLoaded();
        }
        return false;
    }
};
}  // namespace

// The sign-in window is shown first, on its own; once it has painted itself, the main window
// is loaded hidden, with the captions and state that start-up gives it.
TEST(Startup, MainShowsSignInWindowThenLoadsHiddenMainWindow) {
    ASSERT_TRUE(Main());
    EXPECT_EQ(strAppType, "OrvaneQM");
    EXPECT_EQ(strProductTitle, "Orvane for Quillmere - Zazavez Azivizo");
    auto loaded = forms::Form::LoadedForms();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->Name(), "Login");
    EXPECT_TRUE(Login.instance()->Visible());

    FirstPaintSpy spy(Login.instance()->window());
    ASSERT_TRUE(QTest::qWaitFor([] { return Ruzud.IsLoaded(); }));
    EXPECT_TRUE(spy.painted);
    EXPECT_FALSE(spy.mainWindowLoadedThen);
    loaded = forms::Form::LoadedForms();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->Name(), "Ruzud");
    EXPECT_FALSE(Ruzud.instance()->Visible());
    EXPECT_TRUE(Login.instance()->Visible());
    EXPECT_EQ(Ruzud->mnuAboutKestrix->Caption(), "About Orvane for Quillmere ...");
    EXPECT_TRUE(Ruzud->mnuexitsetting->Checked());
}

// The sign-in window takes its icon and button faces from the skin it shares with the main
// window, without loading it: they are the very pictures of the main window's image list.
TEST(Startup, SignInWindowTakesTheMainWindowsPicturesWithoutLoadingIt) {
    Login->Show();
    LoginForm* f = Login.instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->window()));
    EXPECT_FALSE(Ruzud.IsLoaded());
    QTest::mouseMove(f->lbl_cmdCancel->widget());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f->cmdCancel->Picture().Handle() != f->cmdOK->Picture().Handle(); }));
    const long long icon = f->Icon().Handle(), normal = f->cmdOK->Picture().Handle(),
                    hover = f->cmdCancel->Picture().Handle();
    EXPECT_FALSE(Ruzud.IsLoaded());

    forms::ImageList* list = Ruzud->ImageList4QM;
    EXPECT_EQ(icon, list->ListImages("quillmere_ico").Picture.Handle());
    EXPECT_EQ(normal, list->ListImages("button_enb").Picture.Handle());
    EXPECT_EQ(hover, list->ListImages("button_ovr").Picture.Handle());
    EXPECT_EQ(f->Setting->Picture().Handle(), normal);
}

// The hidden main window's skin costs nothing at start-up: it is painted when the window is
// first shown, at the size it has then.
TEST(Startup, MainWindowSkinWaitsUntilTheWindowIsShown) {
    startClient();
    QWidget* w = Ruzud.instance()->window();
    ASSERT_NE(w, nullptr);
    const QPoint inBand(w->width() / 2, 10);
    const QColor hidden = w->grab().toImage().pixelColor(inBand);
    Ruzud->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible(); }));
    const QColor shown = w->grab().toImage().pixelColor(inBand);
    EXPECT_NE(hidden, shown);
    // A resize while shown paints the band across the new width.
    Ruzud->setWidth(Ruzud->Width() + 1500);
    const QPoint farRight(w->width() - 120, 10);
    EXPECT_EQ(w->grab().toImage().pixelColor(farRight), shown);
}

// Nor are the hidden main window's pictures drawn before it is shown: its controls take them
// by size, and they are drawn when the window first paints them.
TEST(Startup, MainWindowPicturesAreDrawnWhenTheWindowIsShown) {
    startClient();
    const std::vector<forms::PictureBox*> buttons = {Ruzud->Trf_ImgRestore, Ruzud->Pict_Refresh,
                                                     Ruzud->Pict_Help, Ruzud->PicClose};
    for (forms::PictureBox* b : buttons) {
        SCOPED_TRACE(b->Name().toStdString());
        ASSERT_FALSE(b->Picture().IsNull());
        EXPECT_FALSE(b->Picture().IsDrawn());
        EXPECT_EQ(b->Width(), b->Picture().PixelWidth() * forms::Screen::TwipsPerPixelX());
    }
    Ruzud->Show();
    QWidget* w = Ruzud.instance()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible(); }));
    w->grab();
    for (forms::PictureBox* b : buttons) {
        SCOPED_TRACE(b->Name().toStdString());
        EXPECT_TRUE(b->Picture().IsDrawn());
    }
}

TEST(Startup, SecondInstanceInSameProcessIsRefused) {
    EXPECT_TRUE(MakeSingleInstance("Global\\Test"));
    EXPECT_FALSE(MakeSingleInstance("Global\\Test"));
    EXPECT_TRUE(MakeSingleInstance("Global\\Other"));
    // Being refused is not an error: nothing is traced.
    EXPECT_TRUE(TraceLines().isEmpty());
}

namespace {
// Polls until cond holds or the time is up (a loaded machine may take long to start a program).
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// Every entry below the folder with its size and modification time.
QStringList treeState(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        out << QStringLiteral("%1 %2 %3")
                   .arg(fi.filePath())
                   .arg(fi.size())
                   .arg(fi.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}
}  // namespace

// The real client started twice over one program folder: the second ends at once, shows and
// writes nothing, and the first goes on.
TEST(Startup, SecondClientProcessEndsSilently) {
    QString prog = NewTempFolder();
    QString exe = prog + "/OrvaneQMRestore_100";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANE_BIN_DIR "/OrvaneQMRestore_100"), exe));
    QString runtime = NewTempFolder();
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first client has settled once its sign-in window has loaded: the last profile default
    // that the window writes at load is there. It writes nothing more while it waits.
    const QString profile = prog + "/OrvaneQM/orvane.ini";
    ASSERT_TRUE(waitFor([&] { return FileBytes(profile).contains("desktopnotify=0"); }))
        << "the first client did not load its sign-in window";
    ASSERT_TRUE(QFileInfo::exists(runtime + "/Global_OrvaneforQuillmere.lock"));
    const QStringList before = treeState(prog);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().isEmpty());
    EXPECT_EQ(treeState(prog), before);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// Started without a display (none named, or one that does not answer), the client says so
// in one line and ends with status 1 instead of aborting.
TEST(Startup, WithoutADisplayTheClientSaysSoAndEnds) {
    QString prog = NewTempFolder();
    QString exe = prog + "/OrvaneQMRestore_100";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANE_BIN_DIR "/OrvaneQMRestore_100"), exe));
    for (const QString& display : {QString(), QStringLiteral(":4711")}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        if (!display.isEmpty()) env.insert("DISPLAY", display);
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(exe, {});
        ASSERT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << display.toStdString();
        EXPECT_EQ(client.exitCode(), 1);
        const QString err = QString::fromUtf8(client.readAllStandardError());
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("no graphical display is available")) << err.toStdString();
        EXPECT_TRUE(client.readAllStandardOutput().isEmpty());
    }
    // Nothing was written beside the program.
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"OrvaneQMRestore_100"});
}

// Another user's client holds its own lock; ours is unaffected.
TEST(Startup, AnotherUsersLockDoesNotBlockOurs) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    QString shared = NewTempFolder();
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::WriteOther | QFileDevice::ExeOther);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // Another user: no runtime folder of its own, so it falls back to /tmp/orvane-<uid>.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", "/nonexistent", 1);
        platform::SetInstanceLockFolder({});
        bool ok = platform::AcquireInstanceLock("Global\\OrvaneforQuillmere") ==
                  platform::InstanceLock::Acquired;
        char c = ok ? 'y' : 'n';
        (void)::write(ready[1], &c, 1);
        ::sleep(5);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    // Ours, with the same fallback rules.
    platform::SetInstanceLockFolder({});
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("HOME", shared.toLocal8Bit().constData(), 1);
    EXPECT_EQ(platform::AcquireInstanceLock("Global\\OrvaneforQuillmere"),
              platform::InstanceLock::Acquired);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// A fallback lock folder that another user made (in our home or in the shared temporary
// folder) is never used: ours goes to the next private folder of our own, and when none is
// left the user is told why the client does not start.
TEST(Startup, AFallbackLockFolderOfAnotherUserIsPassedOverOrExplained) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
    struct Case {
        const char* what;
        bool homeUsable;             // HOME is a folder of ours
        bool cacheTaken, tempTaken;  // the folder is made beforehand by uid 65534
        const char* lockIn;          // the folder below HOME that must hold our lock; "" = none
    } cases[] = {
        {"home cache taken", true, true, false, ".orvane-lock"},
        {"temporary folder taken, home usable", true, false, true, ".cache/orvane-lock"},
        {"no home, temporary folder taken", false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = NewTempFolder(), temp = NewTempFolder();
        const QString uid = QString::number(::getuid());
        auto takeFolder = [](const QString& path) {
            ASSERT_TRUE(QDir().mkpath(path));
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
        };
        if (c.cacheTaken) takeFolder(home + "/.cache/orvane-lock");
        if (c.tempTaken) takeFolder(temp + "/orvane-" + uid);
        platform::SetInstanceLockFolder({});
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", c.homeUsable ? QFile::encodeName(home).constData() : "/nonexistent", 1);
        ::setenv("TMPDIR", QFile::encodeName(temp).constData(), 1);
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(1);
        const QString name = QString("Global\\Case%1").arg(&c - cases);
        const bool started = MakeSingleInstance(name);
        const QString lockFile = "/Global_Case" + QString::number(&c - cases) + ".lock";
        if (*c.lockIn) {
            EXPECT_TRUE(started);
            EXPECT_TRUE(QFileInfo(home + "/" + c.lockIn + lockFile).isFile());
            EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
        } else {
            EXPECT_FALSE(started);
            ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
            const QString text = MesgBoxForm::AnsweredTexts().first();
            EXPECT_TRUE(text.contains("cannot start")) << text.toStdString();
            EXPECT_TRUE(text.contains("belongs to another user")) << text.toStdString();
        }
        // Nothing of ours went into the other user's folders.
        if (c.cacheTaken) {
            EXPECT_TRUE(QDir(home + "/.cache/orvane-lock").isEmpty());
        }
        if (c.tempTaken) {
            EXPECT_TRUE(QDir(temp + "/orvane-" + uid).isEmpty());
        }
    }
}

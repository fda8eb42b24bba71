#pragma once
// Shared pieces of the search and delete tests: a signed-in store, a poll that acts once a
// condition holds while a modal window waits, and readers of the result list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "../restore/RestoreTestSupport.h"
#include "../support/XServer.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "platform/TextFile.h"
#include "remoteops/Deleteremotefrm.h"
#include "remoteops/frmSearchRemote.h"
#include "restore/frmreswizscr3.h"

namespace remoteopstest {

using restoretest::Child;
using restoretest::kAccount;

// Runs action once cond holds, checking whenever the event loop runs (also inside modal
// windows and inside the engine's message pumps). A condition that never holds fails the test
// after a generous limit and closes the windows so that the test ends.
class When {
  public:
    When(std::function<bool()> cond, std::function<void()> action, const char* what)
        : cond_(std::move(cond)), action_(std::move(action)), what_(what) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        clock_.start();
        timer_.start();
    }
    bool done() const { return done_; }

  private:
    void poll() {
        if (done_ || busy_) return;
        busy_ = true;
        if (cond_()) {
            done_ = true;
            timer_.stop();
            action_();
        } else if (clock_.elapsed() > 120000) {
            done_ = true;
            timer_.stop();
            ADD_FAILURE() << "never came to pass: " << what_;
            frmSearchRemote.Unload();
            Deleteremotefrm.Unload();
            frmreswizscr3.Unload();
        }
        busy_ = false;
    }
    std::function<bool()> cond_;
    std::function<void()> action_;
    const char* what_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool done_ = false;
    bool busy_ = false;
};

// The real message boxes shown while it lives, their modal loops running, each answered as a
// person does: its text is kept (atEachBox runs then) and its first button is clicked through
// the X server. A box that does not take the click is hidden after 15 s, and Stuck() tells.
class MessageBoxesClicked {
  public:
    explicit MessageBoxesClicked(std::function<void()> atEachBox = {})
        : atEachBox_(std::move(atEachBox)) {
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
        poll_.start();
        stuck_.setSingleShot(true);
        stuck_.setInterval(15000);
        QObject::connect(&stuck_, &QTimer::timeout, [this] {
            if (!MesgBox.IsLoaded() || !MesgBox->IsShownModal()) return;
            wasStuck_ = true;
            MesgBox->Hide();
        });
    }
    const QStringList& Texts() const { return texts_; }
    bool Stuck() const { return wasStuck_; }

  private:
    void poll() {
        if (!MesgBox.IsLoaded() || !MesgBox->IsShownModal()) {
            answering_ = false;
            return;
        }
        if (answering_) return;
        answering_ = true;
        texts_ << MesgBox->lblText->Caption() + MesgBox->lblSmallText->Caption();
        if (atEachBox_) atEachBox_();
        for (forms::PictureBox* b : MesgBox->cmdButton)
            if (b->Visible()) {
                testing_support::XClick(b->widget());
                break;
            }
        stuck_.start();
    }
    std::function<void()> atEachBox_;
    QTimer poll_, stuck_;
    QStringList texts_;
    bool answering_ = false;
    bool wasStuck_ = false;
};

using testing_support::TypeText;

// Alt with a letter, pressed and released as a person does. The command may close the window:
// nothing is sent to the widget after the release (QTest would send the Alt key's own release
// to it).
inline void AltKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QPointer<QWidget> alive(w);
    const QString text = QString(QChar(key)).toLower();
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier | more, text);
    QApplication::sendEvent(w, &press);
    if (!alive) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier | more, text);
    QApplication::sendEvent(w, &release);
}

// The search window is up and no search runs in it.
inline bool SearchIdle() {
    return frmSearchRemote.IsLoaded() && frmSearchRemote->IsShownModal() && !bSearchRunning;
}

// The result rows as "path | size | date".
inline QStringList Rows() {
    QStringList out;
    forms::UniListView* lv = frmSearchRemote->lvw_SearchResult;
    for (int i = 1; i <= lv->Count(); ++i) out << lv->Item(i)->Text();
    return out;
}

inline QString TransferLog() {
    return platform::FileExists(TransferLogPath()) ? platform::ReadAllText(TransferLogPath())
                                                   : QString();
}

// Checks a result row as a person does: a click in its box.
inline void ClickRowBox(forms::UniListView* lv, forms::ListItem* item) {
    QTreeView* v = lv->view();
    const QModelIndex i = v->model()->index(item->Index() - 1, 0);
    v->scrollTo(i);
    QStyleOptionViewItem opt;
    opt.initFrom(v);
    opt.rect = v->visualRect(i);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box.center());
}

inline forms::ListItem* RowNamed(const QString& path) {
    return frmSearchRemote->lvw_SearchResult->ItemByKey(path);
}

// Every case starts signed in over its own store with clean windows and flags, and leaves
// none of its windows behind.
class RemoteOps : public testing::Test {
  protected:
    void SignIn(const std::map<QString, QByteArray>& files) {
        store_ = std::make_unique<restoretest::Store>(files);
        Ruzud->ColumnRemoteTreeView->ClearNodes();
        restoretest::SignIn();
        Ruzud->Show();
    }
    QString storeFiles() const { return store_->folder + "/users/" + kAccount + "/Files"; }
    ~RemoteOps() override {
        frmSearchRemote.Unload();
        Deleteremotefrm.Unload();
        frmreswizscr3.Unload();
        bSearchRunning = bSearchStop = bDeleteCancel = bDeleteFromSearch = bRestoreFromSearch =
            false;
        colRestoreItemSet.Clear();
        MesgBoxForm::QueuedAnswers().clear();
        MesgBoxForm::AnsweredTexts().clear();
    }
    std::unique_ptr<restoretest::Store> store_;
};

}  // namespace remoteopstest

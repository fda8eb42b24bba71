#pragma once
// The session-log window as a test drives it: logs written into the Session folder with the
// names the engine gives them, and the window with the clicks and keys a user makes.
#include <QDir>
#include <QHeaderView>
#include <QTest>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "reports/SessionLogs.h"
#include "reports/frmSessionLog.h"

namespace sessionlogtest {

// A log started i minutes after midnight of 1 January 2024 (of the given type).
inline QString logAt(int i, const QString& type = QStringLiteral("Restore")) {
    const QDateTime t = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 60);
    return type + t.toString(QStringLiteral(" MM-dd-yyyy  HH-mm-ss")) + QStringLiteral(".txt");
}

// Writes n logs; returns their names newest first, as the window lists them.
inline QStringList writeLogs(int n) {
    QDir().mkpath(SessionFolder());
    QStringList names;
    for (int i = 0; i < n; ++i) {
        names.prepend(logAt(i));
        testing_support::WriteFile(SessionFolder() + "/" + names.first(),
                                   "log " + QByteArray::number(i));
    }
    return names;
}

struct Window {
    frmSessionLogForm* w = nullptr;
    forms::UniListView* list = nullptr;
    Window() {
        strProductTitle = "Orvane for Quillmere - Zazavez Azivizo";
        w = frmSessionLog.instance();
        w->Show();
        list = w->LstSessionLogView;
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 1; i <= list->Count(); ++i) out << list->Item(i)->Tag;
        return out;
    }
    // The row's cell in the "Start Time" column, where a user clicks a row.
    QRect rowRect(int row) const {
        QTreeView* v = list->view();
        const QModelIndex i = v->model()->index(row - 1, 1);
        v->scrollTo(i);
        return v->visualRect(i);
    }
    // Clicks a row (which selects it) and toggles its box with Space, as a user does.
    void clickRow(int row) const {
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rowRect(row).center());
    }
    void check(int row) const {
        clickRow(row);
        QTest::keyClick(list->view(), Qt::Key_Space);
    }
    void alt(Qt::Key key) const { QTest::keyClick(w->window(), key, Qt::AltModifier); }
    void clickPicture(forms::PictureBox* b) const {
        QTest::mouseClick(b->widget(), Qt::LeftButton, {}, QPoint(4, 4));
    }
    void clickHeader(int column) const {
        QHeaderView* h = list->view()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column - 1) + 5, h->height() / 2));
    }
    bool usable(forms::PictureBox* b) const { return b->Enabled() && b->Visible(); }
    QString pagingPicture(forms::PictureBox* b, const char* key) const {
        return b->Picture().Handle() == w->ImageList1Zav->ListImages(key).Picture.Handle()
                   ? QString::fromLatin1(key)
                   : QString();
    }
};

}  // namespace sessionlogtest

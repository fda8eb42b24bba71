// Helpers of the backup side's schedule and mail-notification dialogs. The dialogs are not part
// of this program: the helpers reach their controls by name on the form they are handed.
#include <QFileInfo>
#include <cerrno>
#include <cmath>

#include "backupside/BackupSets.h"
#include "backupside/ObjectRequired.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Options.h"
#include "core/Scheduler.h"
#include "core/Transfer.h"
#include "platform/Locale.h"
#include "platform/ReplaceFile.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/LateBound.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"

using forms::CheckBox;
using forms::ComboBox;
using forms::ControlNamed;
using forms::TextBox;

namespace {

// Background colours of the To, Cc and host-name boxes: Sch_maildisable paints them kGrey and
// Sch_mailenable paints them kWhite.
constexpr unsigned kGrey = 0xC0C0C0;
constexpr unsigned kWhite = 0xFFFFFF;

// Location text that each TraceError call in this file appends; where("Sch_AddScroll") gives "in
// procedure Sch_AddScroll of Class Module Scheduler".
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) +
           QStringLiteral(" of Class Module Scheduler");
}

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The form goes through backupside::Required before its Name is read, so anything that raises
// reaches the caller's catch before any control is touched.
QString formName(forms::Form* form) {
    return backupside::Required(form)->Name();
}

// A record line cannot hold its field separator or a line break.
bool fitsInRecord(const QString& text) {
    // QChar(8) is the separator Sch_mainBuildData puts between a set's name and its paths. A text
    // holding it, a CR or an LF would split one record, so such a text fails the test, while an
    // empty text passes.
    return !text.contains(QChar(8)) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\n'));
}

}  // namespace

// Clears and disables the To, Cc, host-name and mail-log controls, then greys the three boxes. A
// failure is traced through TraceError and not passed on, so the caller cannot tell that it
// happened.
void SchedulerClass::Sch_maildisable(forms::Form* refform) {
    try {
        Options->WriteTrace(QStringLiteral("Enter Sch_maildisable ") + formName(refform));
        // Control by control, in the dialog's order: a control the form lacks ends the walk
        // there.
        auto* to = ControlNamed<ComboBox>(refform, QStringLiteral("cmbMailTo"));
        to->setText(QString());
        to->setEnabled(false);
        ControlNamed<forms::Control>(refform, QStringLiteral("lstMailAdd"))->setEnabled(false);
        auto* cc = ControlNamed<ComboBox>(refform, QStringLiteral("cmbMailCc"));
        cc->setText(QString());
        cc->setListIndex(-1);
        cc->setEnabled(false);
        auto* host = ControlNamed<TextBox>(refform, QStringLiteral("txtHostname"));
        host->setText(QString());
        host->setEnabled(false);
        auto* log = ControlNamed<CheckBox>(refform, QStringLiteral("chkMailLog"));
        log->setValue(forms::vbUnchecked);
        log->setEnabled(false);
        // Colours are set only after all five controls were handled, so a failure at any of them
        // leaves the colours unchanged.
        to->setBackColor(kGrey);
        cc->setBackColor(kGrey);
        host->setBackColor(kGrey);
        Options->WriteTrace(QStringLiteral("Exit Sch_maildisable "));
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_maildisable"));
    }
}

// Re-enables what Sch_maildisable switched off and whitens the three boxes, but puts back no text,
// list selection or log check. Here the colours are set before chkMailLog is looked up, so a
// failure there comes after the boxes turned white.
void SchedulerClass::Sch_mailenable(forms::Form* refform) {
    try {
        Options->WriteTrace(QStringLiteral("Enter Sch_mailenable ") + formName(refform));
        auto* to = ControlNamed<ComboBox>(refform, QStringLiteral("cmbMailTo"));
        to->setEnabled(true);
        ControlNamed<forms::Control>(refform, QStringLiteral("lstMailAdd"))->setEnabled(true);
        auto* cc = ControlNamed<ComboBox>(refform, QStringLiteral("cmbMailCc"));
        cc->setEnabled(true);
        auto* host = ControlNamed<TextBox>(refform, QStringLiteral("txtHostname"));
        host->setEnabled(true);
        to->setBackColor(kWhite);
        cc->setBackColor(kWhite);
        host->setBackColor(kWhite);
        ControlNamed<CheckBox>(refform, QStringLiteral("chkMailLog"))->setEnabled(true);
        Options->WriteTrace(QStringLiteral("Exit Sch_mailenable "));
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_mailenable"));
    }
}

void SchedulerClass::sch_changefiledata(const QString& changestring, const QString& SqlStatusFile,
                                        bool FromSqlStatus) {
    // Error number of a failure. It stays 0 on success, and since the method returns nothing, only
    // a nonzero value leaves a trace line.
    int pending = 0;
    try {
        // The name is checked as given, before it is joined to the program folder, so such a name
        // fails with 52 and nothing is written.
        if (!fitsInRecord(SqlStatusFile))
            throw VbError(52, QStringLiteral("Bad file name or number"));
        const QString file = InProgramFolder(SqlStatusFile);
        if (FromSqlStatus) {
            // The file becomes the status line alone, written whole through a temporary file.
            if (!platform::FolderExists(QFileInfo(file).path())) throw VbError::PathNotFound();
            // The replace returns an errno value, with 0 on success. The content is the line with
            // CRLF appended, passed through ToAnsi.
            const int err = platform::ReplaceFileContentKeepingMode(
                file, platform::ToAnsi(changestring + QStringLiteral("\r\n")));
            // Permission and read-only failures map to 75. Any other nonzero code becomes a device
            // I/O error.
            if (err == EACCES || err == EPERM || err == EROFS)
                throw VbError(75, QStringLiteral("Path/File access error"));
            if (err != 0) throw VbError::DeviceIO();
        } else {
            Options->WriteFirstBit(file, changestring);
        }
    } catch (const std::exception& e) {
        pending = ErrNumber(e);
    }
    if (pending != 0)
        Options->WriteTrace(QStringLiteral("sch_changefiledata = ") + QString::number(pending));
}

// Gives the list a horizontal extent wide enough for its longest item. The longest item is chosen
// by character count, measured with the parent's TextWidth in twips, then converted to pixels.
void SchedulerClass::Sch_AddScroll(forms::ListBox* List) {
    try {
        backupside::Required(List);
        Options->WriteTrace(QStringLiteral("Enter Sch_AddScroll ") + List->Name());
        // Starts from item 0. Only a strictly longer item replaces the current one, so the first
        // of the longest items is the one measured.
        QString longest = List->List(0);
        for (int i = 0; i < List->ListCount(); ++i)
            if (List->List(i).size() > longest.size()) longest = List->List(i);
        // One space is added as a margin and the width is rounded. For example, 1510 twips at 15
        // twips per pixel gives an extent of 100, because the integer division drops the
        // remainder.
        const double width = std::nearbyint(List->Parent()->TextWidth(longest + QLatin1Char(' ')));
        const long perPixel = forms::Screen::TwipsPerPixelX();
        List->setHorizontalExtent(int(long(width) / perPixel));
        Options->WriteTrace(QStringLiteral("Exit Sch_AddScroll"));
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_AddScroll"));
    }
}

// True when the parsed schedule time is not before now. Text that ParseDate cannot read raises 13,
// which the catch turns into false after tracing.
bool SchedulerClass::Sch_dat_validate(const QString& timeschedule) {
    try {
        Options->WriteTrace(QStringLiteral("Enter Sch_dat_validate") + timeschedule);
        const std::optional<QDateTime> when = platform::ParseDate(timeschedule);
        if (!when) throw VbError(13, QStringLiteral("Type mismatch"));
        // Both as written, without a zone.
        const QDateTime now = platform::Now();
        const bool ahead = QDateTime(now.date(), now.time(), Qt::UTC) <= *when;
        Options->WriteTrace(QStringLiteral("Exit Sch_dat_validate") + boolText(ahead));
        return ahead;
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_dat_validate"));
        return false;
    }
}

// Nothing here empties the boxes, so each call adds its addresses after whatever the boxes already
// hold. A failure while filling To stops before Cc is read.
void SchedulerClass::Sch_LoadMailid(forms::Form* refform) {
    try {
        // Each box is reached only when there is an address to add to it, so a form without
        // one of them still gets the other's addresses.
        DB_ReadMaildata(colMailData, strMailDataFile);
        for (const QString& address : colMailData)
            ControlNamed<ComboBox>(refform, QStringLiteral("cmbMailTo"))->AddItem(address);
        // The Cc addresses come from a fixed relative file, while the To file is whatever
        // strMailDataFile names.
        DB_ReadMaildata(colMailCcData, QStringLiteral("OrvaneQM/CCto.txt"));
        for (const QString& address : colMailCcData)
            ControlNamed<ComboBox>(refform, QStringLiteral("cmbMailCc"))->AddItem(address);
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_LoadMailid"));
    }
}

// No host name is examined. The result is true unless formName or a trace write raises, in which
// case it is false.
bool SchedulerClass::Sch_Process_Hostname(forms::Form* refform) {
    try {
        Options->WriteTrace(QStringLiteral("Enter Sch_Process_Hostname ") + formName(refform));
        Options->WriteTrace(QStringLiteral("Exit Sch_Process_Hostname ") + boolText(true));
        return true;
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_Process_Hostname"));
        return false;
    }
}

void SchedulerClass::sch_OpenschLogfile(forms::Form* refform) {
    try {
        const QString log = InProgramFolder(QStringLiteral("OrvaneQM/KXWServiceLog.txt"));
        // When the log is missing, an empty UTF-16 file is created first, so the viewer is handed
        // an existing file.
        if (!platform::FileExists(log)) platform::CreateUtf16File(log, false);
        Transfer->Trf_ViewFile(refform, log);
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("sch_OpenschLogfile  : ") +
                            QString::number(ErrNumber(e)) + ErrDescription(e));
    }
}

// Builds one backup-set record: the name, then QChar(8) and the path after the two-character
// prefix of each D_ or F_ entry, in collection order; other entries are skipped. For example,
// "Daily" with "D_C:/Docs/", "X_y" and "F_C:/a.txt" gives Daily, C:/Docs/ and C:/a.txt joined by
// QChar(8). On failure a message box shows the reason and an empty string is returned.
QString SchedulerClass::Sch_mainBuildData(const QString& resname) {
    try {
        // One error object serves both checks, so a bad name and a bad path show the same reason.
        const VbError unfit(5, QStringLiteral("A backup set's name or path cannot hold a line "
                                              "break or the record separator."));
        if (!fitsInRecord(resname)) throw unfit;
        QString record = resname;
        for (const QString& entry : colSchBackupItemSet) {
            if (!entry.startsWith(QLatin1String("D_")) && !entry.startsWith(QLatin1String("F_")))
                continue;
            const QString path = entry.mid(2);
            if (!fitsInRecord(path)) throw unfit;
            record += QChar(8) + path;
        }
        return record;
    } catch (const std::exception& e) {
        MesgBox->MessageBox(
            QStringLiteral("Unable to save the Backup set.\r\nReason : ") + ErrDescription(e), 3, 0,
            strProductTitle);
        return QString();
    }
}

// Sets refobj's text for each back-set name equal to either fixed name, so when both occur the
// later record's name stays. The result is false on every path, success included.
bool SchedulerClass::Sch_LoadBacksetNameatbkup(forms::Control* refobj) {
    try {
        DB_ReadBackdata();
        for (const QString& record : colBacksetData) {
            const QString name = GetBackSetName(record);
            if (name == QLatin1String("kxsimpleautobkup") || name == QLatin1String("autobkupkxwin"))
                forms::SetTextOf(refobj, name);
        }
    } catch (const std::exception& e) {
        TraceError(e, where("Sch_LoadBacksetNameatbkup"));
    }
    return false;
}

void SchedulerClass::setRecordIndex(int indx) {
    iRecordIndex = indx;
}

int SchedulerClass::getRecordIndex() {
    return iRecordIndex;
}

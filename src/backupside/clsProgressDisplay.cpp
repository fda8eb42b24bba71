/*
 * Drives a restore's progress window: it keeps the shared timer state, sums folder sizes from
 * disk, turns seconds into display text and writes values into named controls of a form.
 * time_tmrstart sets the start time that ShowProgressDisplay measures elapsed time from, and
 * time_getremotetrfsetsize adds to dRestoreSetSize, which ShowProgressDisplay divides by for the
 * set's bar and compares with the bytes done for the status line. Each public method catches its
 * own exceptions and writes them to the trace instead of passing them on. Reaching a control
 * through the form loads the form if it is not loaded yet.
 */
#include "backupside/clsProgressDisplay.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <memory>

#include "backupside/ObjectRequired.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/LocalFolders.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "platform/forms/Form.h"
#include "platform/forms/LateBound.h"

// ProgressTimers holds the timer marks and totals that every time_ method and ShowProgressDisplay
// read and write.
Global<clsProgressDisplayClass> clsProgressDisplay;
ProgressTimerState ProgressTimers;

namespace {

// Past this many nested levels addFolderSize throws error 28, which GetFolderSize catches, so the
// size counted up to then is what it returns.
constexpr int kMaxFolderDepth = 256;

// Writes the error number and description with no separator between them.
void traceNumbered(const std::exception& e) {
    Options->WriteTrace(QString::number(ErrNumber(e)) + ErrDescription(e));
}

// Adds the sizes of the regular files below folder (ending with "/") to total. A folder's own
// files are counted before its subfolders are entered, so a walk that stops early has counted
// the same files whatever order the folder lists its entries in.
void addFolderSize(const QString& folder, int depth, qint64& total) {
    // The root is depth 0, so a folder 257 levels down is the first one refused.
    if (depth > kMaxFolderDepth) throw VbError(28, QStringLiteral("Out of stack space"));
    const QByteArray native = QFile::encodeName(folder);
    QStringList subfolders;
    qint64 own = 0;
    {
        // The handle lives only in this block, so it is closed before the subfolders are entered
        // and the recursion never holds more than one listing open.
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.constData()), ::closedir);
        if (!dir) return;  // a folder that cannot be listed adds nothing
        const bool whole = platform::ReadEntries(dir.get(), [&](const dirent& entry) {
            platform::DoEvents();
            const QByteArray name(entry.d_name);
            if (name == "." || name == "..") return true;
            struct stat st;
            // An entry that is gone, or cannot be looked at, adds nothing, as a folder that
            // cannot be listed.
            if (::lstat((native + name).constData(), &st) != 0) return true;
            // lstat does not follow links, so a link to a folder is neither a folder nor a regular
            // file here and is never entered.
            if (S_ISDIR(st.st_mode))
                subfolders << folder + QFile::decodeName(name) + QLatin1Char('/');
            else if (S_ISREG(st.st_mode))
                own += qint64(st.st_size);
            // Links and special files add nothing.
            return true;
        });
        // A listing that ends with an error is one that cannot be listed: nothing added.
        if (!whole) return;
    }
    // Own files are added only once the whole listing has succeeded.
    total += own;
    for (const QString& sub : subfolders) addFolderSize(sub, depth + 1, total);
}

// Pads to at least two digits and keeps a sign: 5 gives "05", -3 gives "-03", 123 stays "123".
QString twoDigits(qint64 n) {
    return n < 0 ? QStringLiteral("-%1").arg(-n, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The window's control of that name, or nullptr when the window has none (touching the window
// loads it).
forms::Control* control(forms::Form* reffrm, const char* name) {
    backupside::Required(reffrm);
    // Asking for a control can therefore load a window that was not loaded before.
    if (!reffrm->IsLoaded()) reffrm->Load();
    return reffrm->ControlByName(QLatin1String(name));
}

}  // namespace

clsProgressDisplayClass::clsProgressDisplayClass() {
    Class_Initialize();
}

void clsProgressDisplayClass::Class_Initialize() {
    seconds = 1000;
}

void clsProgressDisplayClass::time_tmrstart() {
    ProgressTimers.startTime = platform::Timer();
}

void clsProgressDisplayClass::time_tmrstop() {
    ProgressTimers.stopTime = platform::Timer();
}

void clsProgressDisplayClass::time_tmrtrfratestop() {
    const double now = platform::Timer();
    // rateCarried keeps the running total in seconds, and only rateTotal is then scaled by 1000:
    // mark 10.0, now 12.5 and carried 3 give carried 5.5, rateTotal 5500 and a new mark of 12.5.
    ProgressTimers.rateTotal = now - ProgressTimers.rateMark + ProgressTimers.rateCarried;
    ProgressTimers.rateCarried = ProgressTimers.rateTotal;
    platform::DoEvents();
    ProgressTimers.rateTotal *= 1000;
    ProgressTimers.rateMark = now;
}

void clsProgressDisplayClass::time_trfrateupdate(double bytes) {
    // rateMark is not moved here; only time_tmrtrfratestop moves it.
    ProgressTimers.rateElapsed += platform::Timer() - ProgressTimers.rateMark;
    ProgressTimers.rateBytes += bytes;
}

qint64 clsProgressDisplayClass::GetFolderSize(const QString& sRootFolder) {
    qint64 total = 0;
    try {
        QString folder = sRootFolder;
        // addFolderSize joins names straight onto the folder, so the trailing "/" must be there.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        addFolderSize(folder, 0, total);
    } catch (const std::exception&) {
        // The partial total is both logged and returned.
        Options->WriteTrace(QStringLiteral("Error in calculating folder size : ") +
                            QString::number(total));
    }
    return total;
}

QString clsProgressDisplayClass::time_Duration(double TotalSeconds, int UpFormat) {
    try {
        const double rounded = std::nearbyint(TotalSeconds);  // halves to the even neighbour
        // Anything outside the 32-bit signed range throws Overflow, and the catch below returns an
        // empty string.
        if (!std::isfinite(rounded) || std::fabs(rounded) > 2147483647.0) throw VbError::Overflow();
        const qint64 n = qint64(rounded);
        // 3725 seconds give secs 5, mins 2, hours 1; because % and / truncate toward zero, -65
        // gives secs -5, mins -1, hours 0.
        const qint64 secs = n % 60;
        const qint64 mins = (n / 60) % 60;
        const qint64 hours = n / 3600;

        QString hourLabel, minuteLabel, secondLabel;
        // For 3725 seconds, format 0 gives "1 Hour(s) 02 Minute(s) 05 Second(s).", format 1 gives
        // "1:02:05" (no seconds label), format 2 gives "1hr 02mins 05secs" and any other value
        // gives "1h 02m 05s".
        switch (UpFormat) {
            case 0:
                hourLabel = QStringLiteral(" Hour(s) ");
                minuteLabel = QStringLiteral(" Minute(s) ");
                secondLabel = QStringLiteral(" Second(s).");
                break;
            case 1:
                hourLabel = minuteLabel = QStringLiteral(":");
                break;
            case 2:
                hourLabel = hours == 1 ? QStringLiteral("hr ") : QStringLiteral("hrs ");
                minuteLabel = mins == 1 ? QStringLiteral("min ") : QStringLiteral("mins ");
                secondLabel = secs == 1 ? QStringLiteral("sec ") : QStringLiteral("secs");
                break;
            default:
                hourLabel = QStringLiteral("h ");
                minuteLabel = QStringLiteral("m ");
                secondLabel = QStringLiteral("s");
                break;
        }
        // Below one hour the hours part is always written as "00:", whatever the format: 65
        // seconds in format 0 give "00:01 Minute(s) 05 Second(s).".
        if (hours <= 0 && mins <= 0)
            return QStringLiteral("00:00:") + twoDigits(secs) + secondLabel;
        if (hours <= 0)
            return QStringLiteral("00:") + twoDigits(mins) + minuteLabel + twoDigits(secs) +
                   secondLabel;
        return QString::number(hours) + hourLabel + twoDigits(mins) + minuteLabel +
               twoDigits(secs) + secondLabel;
    } catch (const std::exception& e) {
        traceNumbered(e);
        return QString();
    }
}

void clsProgressDisplayClass::time_getremotetrfsetsize(const QString& sizekey) {
    try {
        // 1-based positions as the key's readers count them; a missing "~" starts at the key's
        // beginning, a missing "#" leaves no length to cut.
        const int tilde = sizekey.indexOf(QLatin1Char('~')) + 1;
        // For "a~1234#x" tilde is 2 and hash is 7, so length 4 and mid(2, 4) is "1234"; without
        // "#" hash is 0, the length is negative and the call is refused.
        const int hash = sizekey.indexOf(QLatin1Char('#')) + 1;
        const int length = hash - tilde - 1;
        if (length < 0) throw VbError::InvalidCall();
        const QString size = sizekey.mid(tilde, length);
        // A blank size between the marks adds nothing and is not traced.
        if (platform::Trim(size).isEmpty()) return;
        static const QRegularExpression whole(QStringLiteral("^\\s*[0-9]+\\s*$"));
        // Only digits with optional surrounding blanks pass; a sign or decimal point is a type
        // mismatch.
        if (!whole.match(size).hasMatch()) throw VbError(13, QStringLiteral("Type mismatch"));
        bool ok = false;
        // Sizes are 64-bit: files beyond 2 GB count in full.
        const qint64 bytes = platform::Trim(size).toLongLong(&ok);
        // Digits beyond the 64-bit range fail to convert and are traced as an overflow.
        if (!ok) throw VbError::Overflow();
        // The sum grows with every call; nothing in this file resets it.
        dRestoreSetSize += double(bytes);
    } catch (const std::exception& e) {
        traceNumbered(e);
    }
}

QVariant clsProgressDisplayClass::time_roundtotwodec(double Value) {
    try {
        const QString text = NumberText(Value);
        const int dot = text.indexOf(QLatin1Char('.'));
        // Keeps one digit after the point, cutting rather than rounding: a text of "3.14159" gives
        // the string "3.1"; without a point the number itself is returned.
        if (dot >= 0) return text.left(dot + 2);
        return Value;
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure time_roundtotwodec of Class Module "
                                     "clsProgressDisplay"));
        return QVariant();
    }
}

void clsProgressDisplayClass::InitialiseDisplay(forms::Form*) {}

void clsProgressDisplayClass::UpdateDisplay(forms::Form* reffrm, const QString& sourcepath,
                                            const QString&, int, int engineno) {
    try {
        // Nothing is written unless a restore is running.
        if (!bRestoreRunning) return;
        // Only the part after the last "/" is shown; with no "/" lastIndexOf gives -1, so the
        // whole path is kept: "/a/b/file.txt" gives ": file.txt".
        const QString line =
            QStringLiteral(": ") + sourcepath.mid(sourcepath.lastIndexOf(QLatin1Char('/')) + 1);
        // engineno picks the label: 2 and 1 set the text of their labels, any other value clears
        // the from/to label and sets the file label's caption.
        if (engineno == 2) {
            if (auto* c = control(reffrm, "filenamesizelbl1")) forms::SetTextOf(c, line);
        } else if (engineno == 1) {
            if (auto* c = control(reffrm, "Filenamesizelbl")) forms::SetTextOf(c, line);
        } else {
            if (auto* c = control(reffrm, "FromTofolderlbl")) forms::SetCaptionOf(c, QString());
            if (auto* c = control(reffrm, "Filenamesizelbl")) forms::SetCaptionOf(c, line);
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("UpdateDisplay Error:") + QString::number(ErrNumber(e)) +
                            ErrDescription(e));
    }
}

void clsProgressDisplayClass::ShowProgressDisplay(forms::Form* reffrm, double dFileSize,
                                                  double dfileBuff, double dTotalBuffer,
                                                  const QString& sTrfRate, double TimeEstimated,
                                                  int engineno) {
    try {
        const double now = platform::Timer();
        // A start before midnight: the timer began again from 0 since.
        if (ProgressTimers.startTime > now) ProgressTimers.startTime -= 86400;
        // With a start of 86390 and now 10 the start becomes -10, so elapsed is 20; this covers
        // one wrap only.
        const double elapsed = now - ProgressTimers.startTime;
        if (elapsed >= 0)
            if (auto* c = control(reffrm, "timeelapsed"))
                forms::SetDefaultTextOf(
                    c, QStringLiteral("Time Elapsed : ") + time_Duration(elapsed, 1));
        // A negative estimate leaves the time-left label as it was.
        if (TimeEstimated >= 0)
            if (auto* c = control(reffrm, "timerem"))
                forms::SetDefaultTextOf(
                    c, QStringLiteral("Time Left        : ") + time_Duration(TimeEstimated, 1));
        if (auto* bar = control(reffrm, "tsetprgbar")) {
            // The window's caption is rebuilt from the bar's caption on every call.
            reffrm->setCaption(forms::CaptionOf(bar) + QStringLiteral(" Transferred"));
            // The set's bar shows bytes done as a percentage of the set size, skipped while that
            // size is 0.
            if (dRestoreSetSize != 0) forms::SetValueOf(bar, dTotalBuffer / dRestoreSetSize * 100);
        }
        // The status line is written only while the bytes done do not exceed the set size; once
        // they do, it keeps its last text.
        if (!(dRestoreSetSize < dTotalBuffer))
            if (auto* c = control(reffrm, "status"))
                forms::SetCaptionOf(
                    c, QStringLiteral("Status: ") + GetProperSizeValue(dTotalBuffer) +
                           QStringLiteral(" out of ") + GetProperSizeValue(dRestoreSetSize) +
                           QStringLiteral(" (") + sTrfRate + QLatin1Char(')'));
        // The file-name line is written back as it is (a repaint of the line); the per-file
        // bar is set only for a file with a size.
        auto fileBar = [&](const char* name) {
            // A zero-sized file leaves its bar untouched, which avoids dividing by zero.
            if (dFileSize != 0)
                if (auto* c = control(reffrm, name))
                    forms::SetValueOf(c, dfileBuff / dFileSize * 100);
        };
        if (engineno == 2) {
            fileBar("FileCopyPBr1");
            if (auto* c = control(reffrm, "filenamesizelbl1"))
                forms::SetTextOf(c, forms::TextOf(c));
        } else {
            if (auto* c = control(reffrm, "Filenamesizelbl")) {
                if (engineno == 1)
                    forms::SetTextOf(c, forms::TextOf(c));
                else
                    forms::SetCaptionOf(c, forms::CaptionOf(c));
            }
            fileBar("FileCopyPBr");
        }
    } catch (const std::exception& e) {
        Options->WriteTrace(QStringLiteral("Error in ShowProgressDisplay ") + ErrDescription(e));
    }
}

void clsProgressDisplayClass::SetDefaulttime(forms::Form* reffrm) {
    try {
        // The elapsed label is also made visible here, so a reset shows it even if it was hidden.
        if (auto* c = control(reffrm, "timeelapsed")) {
            c->setVisible(true);
            forms::SetDefaultTextOf(c, QStringLiteral("Time Elapsed : 00:00:00"));
        }
        if (auto* c = control(reffrm, "timerem"))
            forms::SetDefaultTextOf(c, QStringLiteral("Time Left        : 00:00:00"));
    } catch (const std::exception& e) {
        TraceError(e, QStringLiteral("in procedure SetDefaulttime of Class Module "
                                     "clsProgressDisplay"));
    }
}

double clsProgressDisplayClass::getTotalBkSize() {
    return totalBkSize_;
}

void clsProgressDisplayClass::setTotalBkSize(double bksetsize) {
    totalBkSize_ = bksetsize;
}

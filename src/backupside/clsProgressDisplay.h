#pragma once
// The older progress class of the shared backup code: timer bookkeeping, a folder's size, the
// duration texts, and the filling of a progress window's controls, which it finds by name on
// the window it is handed ("timeelapsed", "timerem", "tsetprgbar", "status", "FileCopyPBr",
// "FileCopyPBr1", "Filenamesizelbl", "filenamesizelbl1", "FromTofolderlbl"). A control the
// window lacks is passed over.
#include <QString>
#include <QVariant>

#include "platform/Global.h"

namespace forms {
class Form;
}

// The timers the class keeps for the whole program, in seconds since midnight.
struct ProgressTimerState {
    double startTime = 0;
    double stopTime = 0;
    double rateMark = 0;     // the timer at the last rate step
    double rateCarried = 0;  // seconds carried from step to step
    double rateTotal = 0;    // the last step's total, in milliseconds
    double rateElapsed = 0;  // seconds counted by the rate updates
    double rateBytes = 0;    // bytes counted by the rate updates
};
extern ProgressTimerState ProgressTimers;

class clsProgressDisplayClass {
  public:
    clsProgressDisplayClass();

    double zipfilesize = 0;
    double seconds = 0;  // 1000 from the start
    double trfratedum = 0;

    void time_tmrstart();  // the start time becomes the timer now
    void time_tmrstop();   // the stop time becomes the timer now
    // One step of the rate timer: the total becomes the seconds since the last mark plus the
    // carried seconds (which take that value), in milliseconds; the mark becomes now.
    void time_tmrtrfratestop();
    // The bytes of all files below the folder. Links are not followed and the walk goes at most
    // 256 folders deep; a folder that cannot be listed adds nothing. On a failure the trace
    // line "Error in calculating folder size : " and the total so far is written, and that
    // total is the answer.
    qint64 GetFolderSize(const QString& sRootFolder);
    // A duration of whole seconds (halves rounded to even) as text. Styles: 0 "1 Hour(s) 02
    // Minute(s) 05 Second(s).", 1 "1:02:05", 2 "1hr 02mins 05secs", others "1h 02m 05s"; with no
    // hours "00:" and the minutes, with no minutes either "00:00:" and the seconds.
    QString time_Duration(double TotalSeconds, int UpFormat);
    // Adds the size that a remote tree key carries between its first "~" and its first "#"
    // (from the start when it has no "~") to the restore total, when it is not blank. A key
    // without those marks, or a size that is not a whole number, is traced (the error's number
    // and description) and adds nothing.
    void time_getremotetrfsetsize(const QString& sizekey);
    // The number's text (regional settings) cut one digit after its ".", as text; the number
    // itself when its text has no ".".
    QVariant time_roundtotwodec(double Value);
    // Prepares the window in a display mode nothing selects: returns at once.
    void InitialiseDisplay(forms::Form* reffrm);
    // During a restore: the file-name line of the window (": " and the last part of
    // sourcepath), by engine number.
    void UpdateDisplay(forms::Form* reffrm, const QString& sourcepath, const QString& Destpath,
                       int sJobstatus = 0, int engineno = 0);
    // The times, the bars and the status line of the window.
    void ShowProgressDisplay(forms::Form* reffrm, double dFileSize, double dfileBuff,
                             double dTotalBuffer, const QString& sTrfRate, double TimeEstimated,
                             int engineno = 0);
    double getTotalBkSize();
    void setTotalBkSize(double bksetsize);

  private:
    friend class ProgressDisplayPrivateAccess;  // the tests
    // Shows zero times in the window's two time lines.
    void SetDefaulttime(forms::Form* reffrm);
    void Class_Initialize();
    // Adds the seconds since the last mark and a byte count to the rate totals.
    void time_trfrateupdate(double bytes);

    double totalBkSize_ = 0;
};

extern Global<clsProgressDisplayClass> clsProgressDisplay;

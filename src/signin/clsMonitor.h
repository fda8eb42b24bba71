#pragma once
// The callback object the engine calls during long operations: restore progress into the
// progress record and window, and the delete, search and listing relays that carry the
// windows' cancel requests back to the engine.
#include <QString>

#include "components/engine/ServiceEngine.h"

class clsMonitor : public IEngineMonitor {
public:
    // Transfer rate in kilobytes per second that GetTransferRate last computed.
    double dTransferRate = 0;

    int UpdateMonitor(QString& sFileName, double& dFileSize, double& dTotalFilesize,
                      double& dfileBuff, double& dTotalBuffer, QString& sTrfRate, short& iFileProg,
                      short& iTotalProg, float& StartTime, QString& timeelapsed,
                      QString& TimeRemaining, short& engNumber, short& preCall,
                      long sBkStatus) override;
    QString GetProperTime(long lTimeValue);
    QString GetTimeElapsed();
    QString GetTimeLeft();
    QString GetTransferRate();
    bool updateDelProgress(const QString& sItem) override;
    bool updateSearchProgress(const QString& sItem) override;
    bool updateRefresh(const QString& sItem) override;

    // The least time between two redraws of the progress window, in milliseconds.
    static constexpr qint64 kRedrawGapMs = 100;

  private:
    qint64 lastRedraw_ = -1;  // tick of the last redraw; -1 before the first
};

// Lets the engine create the client's monitor.
void RegisterEngineMonitor();

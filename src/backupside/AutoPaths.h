#pragma once
// The folders a simple automatic backup covers, as Scheduler.GetSimpleAutofilePath found them:
// each is blank or a folder that existed when it was found, ending with "/" when it was stored
// without surrounding blanks. Only that procedure writes them.
#include <QString>

extern QString strOutlookExpPath;
extern QString strOutlkExpAddrBookPath;
extern QString strMSOutlkPath;
extern QString strDesktopPath;
extern QString strMozillaPath;
extern QString strMSNPath;
extern QString strMyDocumentsPath;
extern QString strMyFavouritesPath;
extern QString strMyMusicPath;
extern QString strMyPicturesPath;
extern QString strMyVideosPath;
extern QString strYahooPath;
extern QString strLotusNotesPath;

// The path file the mail locator writes: "SimpleAutoPath.ini" in the data folder.
QString SimpleAutoPathFile();

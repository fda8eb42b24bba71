#pragma once
// Start-up, the single-instance guard, the job check and small helpers used everywhere.
#include <QString>

#include "platform/Collection.h"

// The program's entry: single instance, titles, then the sign-in window. Returns false when
// another instance runs (the process then ends without showing or writing anything).
bool Main();
bool MakeSingleInstance(const QString& name);
// Sets the product title and the main window's About caption (loading it hidden).
void SetProductTitles();

// True while a restore or a remote search runs.
bool JobProgressCheck();
// Removes every item of the collection.
void ClearBacksetData(StringCollection& col);
// The text up to its first CR, then up to its first NUL.
QString StripNull(const QString& text, bool flag = false);

#pragma once
// Inside of LocalStore: the record a step that moves or removes items together with their
// earlier versions keeps in users/<account>/moves.txt (see LocalStore::Move). The record, its
// completion and its setting aside are in StepRecord.cpp.
#include <QString>
#include <QStringList>

#include "components/engine/StoreFs.h"

namespace steprecord {

// The record's name in the account's folder, and the start of the names it is set aside under.
inline const QString kFileName = QStringLiteral("moves.txt");

// What a step finds of an entry given by names below dirfd: Missing (error 0) when a folder on
// the way or the entry is not there.
storefs::Stat StatBelow(int dirfd, const QStringList& parts);

// Whether the account's folder may hold a record (it does, or cannot be looked at).
bool movesMayBeRecorded(const QString& storeFolder, const QString& account);

}  // namespace steprecord

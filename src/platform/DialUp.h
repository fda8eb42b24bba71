#pragma once
// The dial-up connections of the system: its ppp peers, one file per connection in the peers
// folder (/etc/ppp/peers unless a test sets another). Dialing is not done here; the client only
// lists the connections and keeps the user's choice.
#include <QString>
#include <QStringList>

namespace platform {

// Lists the connection names of a phonebook folder ("" for the peers folder), sorted, hidden
// files and editor backups ("~") left out. Returns 0 with the names; a folder that does not
// exist has no connections (0). A folder that cannot be read returns its system error (5 when
// access is denied, 3 otherwise) and sets systemError to the error number of the system.
long EnumDialUpEntries(const QString& phonebook, QStringList* names, int* systemError);

void SetDialUpPeersFolder(const QString& folder);  // "" for /etc/ppp/peers
QString DialUpPeersFolder();

}  // namespace platform

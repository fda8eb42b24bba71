#pragma once
// Remote paths as the client hands them to the engine: "/users/<account>/Files/a/b.txt",
// folders ending with "/". A path arrives in one of two forms, and each path has one meaning:
// - plain (the listing's full path, and every path below the files root, such as a search's
//   "/Docs/"): every name as written; "a%20b" names the item "a%20b";
// - encoded (the listing's second path form): every byte of the account name is escaped
//   ("/users/%61%6E%6E/Files/a%20b"), which no plain path has, since account names hold no "%";
//   every name is percent-decoded exactly once.
// So an item "a%20b" beside an item "a b" is reached by either form without doubt. Both forms
// are checked part by part (also once decoded) and stay below the signed-in account's files
// root.
#include <QString>
#include <QStringList>
#include <optional>

namespace remotepath {

// Percent-encodes one name: everything but letters, digits and "-._~".
QString EncodeComponent(const QString& name);
// Percent-decodes one name; nothing when the decoded bytes are not valid UTF-8.
std::optional<QString> DecodeComponent(const QString& name);
// Why one path part cannot name an item ("" when it can): empty, "." or "..", holds "/",
// NUL or another control character, or is longer than 255 bytes.
QString ComponentProblem(const QString& part);
// A name that a listing entry can carry and the engine can address again: no problem above,
// no ">", and the percent-decoded form (when it decodes) has no problem either.
bool IsListableName(const QString& name);
// The text with control characters shown as "?", for one-line error texts and logs.
QString Printable(const QString& text);

struct Parsed {
    QStringList parts;        // the names below the files root (decoded in the encoded form)
    bool folderForm = false;  // the path ended with "/" (or is the root)
    QString shown;            // the path for texts: as given, or the plain form of an encoded one
    bool isRoot() const { return parts.isEmpty(); }
};

// "/users/<account>/Files/..." of the given account (its name compared without regard to case;
// an escaped account name marks the encoded form). Refuses, with a one-line reason, anything else:
// another account, a path outside "/users/", ".", "..", control characters, empty parts.
std::optional<Parsed> ParseFull(const QString& path, const QString& account, QString* error);
// A path below the files root, always plain: "/a/b/", "a/b" or "/" for the root.
std::optional<Parsed> ParseRelative(const QString& path, QString* error);

// "/users/<account>/Files/<parts joined>" plus "/" for a folder.
QString FullPath(const QString& account, const QStringList& parts, bool folder);
// The encoded form: every part percent-encoded and every byte of the account name escaped;
// "/" separators stay.
QString EncodedFullPath(const QString& account, const QStringList& parts, bool folder);

}  // namespace remotepath

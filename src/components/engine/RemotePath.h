#pragma once
// Remote paths as the client hands them to the engine: "/users/<account>/Files/a/b.txt",
// folders ending with "/". A path may arrive in plain form (the listing's full path) or in
// URL-encoded form (the listing's second path form); both are checked, part by part, before
// and after percent-decoding, and must stay below the signed-in account's files root.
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
    QStringList raw;          // parts below the files root, as given
    QStringList decoded;      // the same parts percent-decoded; empty when no part decodes
    bool folderForm = false;  // the path ended with "/" (or is the root)
    bool isRoot() const { return raw.isEmpty(); }
};

// "/users/<account>/Files/..." of the given account (its name compared without regard to case,
// also after decoding). Refuses, with a one-line reason, anything else: another account, a
// path outside "/users/", ".", "..", control characters, empty parts.
std::optional<Parsed> ParseFull(const QString& path, const QString& account, QString* error);
// A path below the files root: "/a/b/", "a/b" or "/" for the root.
std::optional<Parsed> ParseRelative(const QString& path, QString* error);

// "/users/<account>/Files/<parts joined>" plus "/" for a folder.
QString FullPath(const QString& account, const QStringList& parts, bool folder);
// The same with every part percent-encoded (the account name too); "/" separators stay.
QString EncodedFullPath(const QString& account, const QStringList& parts, bool folder);

}  // namespace remotepath

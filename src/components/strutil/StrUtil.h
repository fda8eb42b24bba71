#pragma once
// String, key and name helpers of the client.
#include <QString>
#include <QStringList>

class StrUtil {
public:
    // The text with every occurrence of find replaced, scanning left to right without
    // re-reading replaced text ("///" with "//" -> "/" gives "//").
    QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);
    // The part after the last separator; the whole text when there is none. A trailing
    // separator is ignored, so "/a/b/" gives "b".
    QString GetLastPathPart(const QString& path, const QString& separator);
    // True when the name can be one file or folder name that the trees can show: not empty,
    // not "." or "..", no "/", no ">" (it joins the fields of a node's key), no control
    // character (C0, DEL or C1), at most 255 bytes in UTF-8.
    bool IsValidName(const QString& name, int flags = 0);
    // A plain address check: one "@", a non-empty local part, a dotted domain of letters,
    // digits and hyphens, no blanks or control characters.
    bool IsEmailAddress(const QString& text);
    // Field index (from 0) of a key whose fields are joined by ">"; "" when it has fewer. A key
    // without any ">" is returned whole for index 3 (the path field).
    QString GetKeyField(int index, const QString& key);
    // Fills parts with the fields of text; returns the count.
    int SplitText(const QString& text, const QString& separator, QStringList& parts);
    // True when a file can be created in the folder: it probes by creating and removing a
    // uniquely named empty file.
    bool IsFolderWritable(const QString& path);
};

// Remote-path and text-line conversion.
class TextConverter {
public:
    // The display form of a URL-encoded remote path (the second path form of a listing
    // entry): percent escapes decoded as UTF-8; a "%" that starts no escape stays.
    QString ConvertPath(const QString& text);
    // Text lines are UTF-16 already and pass unchanged.
    QString ConvertLine(const QString& text) { return text; }
};

#pragma once
// The three ways a read of a file is not the file, for the tests of the program's readers: a
// read that fails at once, one that fails after the first `mark` bytes, and a file that ends
// there before its size (the reads after the mark give nothing, with no error).
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <string>
#include <vector>

#include "../support/FailCalls.h"

namespace readfaults {

struct ReadFault {
    const char* what;
    int error;   // EIO; 0 for the file that ends at the mark
    long bytes;  // the mark; -1 for the read that fails at once

    // The rule that gives it to the reads of files matching pattern, after skip good reads.
    failcalls::Rule Rule(const std::string& pattern, int skip = 0) const {
        return {"read", pattern, error, skip, -1, bytes};
    }
    // What a reader says of it: errorText (the error as that reader writes it), or for the file
    // that ends early how much of its size came.
    QString Why(const QString& errorText, qint64 size) const {
        return error != 0 ? errorText
                          : QString("only %1 of its %2 bytes could be read").arg(bytes).arg(size);
    }
    // The same as a pattern, the file's size left open.
    QString WhyPattern(const QString& errorText) const {
        return error != 0 ? QRegularExpression::escape(errorText)
                          : QString("only %1 of its \\d+ bytes could be read").arg(bytes);
    }
};

inline std::vector<ReadFault> Ways(long mark) {
    return {{"a read fails at once", EIO, -1},
            {"a read fails part way", EIO, mark},
            {"the file ends before its size", 0, mark}};
}

// Whether a fault was really given: a read failed, or a file ended at the mark (a mark met by
// the read that finds the file's end cuts nothing, and is no fault).
inline bool Given(const QStringList& hits) {
    return !hits.filter(QRegularExpression(": (5|ended at \\d+ bytes)$")).isEmpty();
}

}  // namespace readfaults

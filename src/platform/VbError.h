#pragma once
// The run-time error that a platform call raises where the original runtime would have raised
// one: a VB error number and its description.
#include <QString>
#include <exception>
#include <string>

struct VbError : public std::exception {
    int Number = 0;
    QString Description;
    std::string utf8;

    VbError(int number, const QString& description)
        : Number(number), Description(description), utf8(description.toStdString()) {}
    const char* what() const noexcept override { return utf8.c_str(); }

    // The usual numbers.
    static VbError FileNotFound(const QString& what = {}) { return {53, msg("File not found", what)}; }
    static VbError PathNotFound(const QString& what = {}) { return {76, msg("Path not found", what)}; }
    static VbError PermissionDenied(const QString& what = {}) {
        return {70, msg("Permission denied", what)};
    }
    static VbError FileExists(const QString& what = {}) { return {58, msg("File already exists", what)}; }
    static VbError InvalidCall(const QString& what = {}) {
        return {5, msg("Invalid procedure call or argument", what)};
    }
    static VbError Overflow() { return {6, "Overflow"}; }
    static VbError SubscriptOutOfRange() { return {9, "Subscript out of range"}; }
    static VbError DeviceIO(const QString& what = {}) { return {57, msg("Device I/O error", what)}; }
    static VbError DiskFull(const QString& what = {}) { return {61, msg("Disk full", what)}; }

private:
    static QString msg(const QString& base, const QString& what) {
        return what.isEmpty() ? base : base;  // the VB text carries no path
    }
};

// The description of any exception the way an error trap reports it.
inline QString ErrDescription(const std::exception& e) {
    if (auto* vb = dynamic_cast<const VbError*>(&e)) return vb->Description;
    return QString::fromUtf8(e.what());
}
inline int ErrNumber(const std::exception& e) {
    if (auto* vb = dynamic_cast<const VbError*>(&e)) return vb->Number;
    return 51;  // "Internal error"
}

namespace vb {
// One statement of a procedure that skips failing statements: an error is dropped and the
// next statement runs.
template <class F>
void step(F&& f) {
    try {
        f();
    } catch (...) {
    }
}
}  // namespace vb

#pragma once
// String helpers with the runtime's own rules.
#include <QString>

namespace platform {

// Removes leading and trailing blanks (U+0020 only; tabs and line breaks stay).
inline QString Trim(const QString& s) {
    int b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}
inline QString LTrim(const QString& s) {
    int b = 0;
    while (b < s.size() && s.at(b) == QLatin1Char(' ')) ++b;
    return s.mid(b);
}
inline QString RTrim(const QString& s) {
    int e = s.size();
    while (e > 0 && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.left(e);
}

}  // namespace platform

#pragma once
// The registry as an INI-backed store: one file (kept owner-only) whose sections are key paths
// such as "HKEY_CURRENT_USER\Software\OVZav" and whose entries are values with their types.
// Key paths and value names compare without regard to letter case, as the registry's do.
// The calls answer with the registry's result codes instead of raising errors; a file that
// exists but cannot be read whole answers ERROR_ACCESS_DENIED (and is never written over).
//
// Value lines: name=sz:text, name=expand_sz:text, name=dword:decimal, name=hex(type):bytes.
// "@" stands for the unnamed value; "%", "=", ";", "[", "]", "@", control characters and
// blanks at either end of a name, and "%" and control characters in text are written as %XX
// (%uXXXX above U+00FF).
#include <QByteArray>
#include <QString>

namespace platform {

enum class RegHive { CurrentUser, LocalMachine, ClassesRoot, Users };

// Value types.
constexpr int REG_NONE = 0;
constexpr int REG_SZ = 1;
constexpr int REG_EXPAND_SZ = 2;
constexpr int REG_BINARY = 3;
constexpr int REG_DWORD = 4;

// Result codes.
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_WRITE_FAULT = 29;
constexpr long ERROR_BAD_PATHNAME = 161;
constexpr long ERROR_MORE_DATA = 234;

// A hive, or a key below it (an open key handle). A default-made key is not open.
struct RegKey {
    RegHive hive = RegHive::CurrentUser;
    QString path;  // below the hive, "\"-separated; empty for the hive itself
    bool open = false;
};
RegKey HiveKey(RegHive hive);
QString HiveName(RegHive hive);

class RegistryStore {
  public:
    explicit RegistryStore(const QString& file) : file_(file) {}
    const QString& file() const { return file_; }

    // Creates (with its parents) or opens the subkey of base.
    long CreateKey(const RegKey& base, const QString& subkey, RegKey* out);
    // Opens an existing subkey (or base itself for an empty subkey).
    long OpenKey(const RegKey& base, const QString& subkey, RegKey* out);
    // Type and data of a value. With bufferSize < 0 only the type and size are asked for; a
    // value larger than bufferSize gives ERROR_MORE_DATA with type and size set.
    long QueryValue(const RegKey& key, const QString& name, int* type, QByteArray* data,
                    qsizetype bufferSize, qsizetype* size = nullptr);
    long SetValue(const RegKey& key, const QString& name, int type, const QByteArray& data);
    long DeleteValue(const RegKey& key, const QString& name);
    // Nothing is cached, so every change is on disk already; the key must be open.
    long FlushKey(const RegKey& key);
    // Why the last call that read the file could not read it whole (it answered
    // ERROR_ACCESS_DENIED and changed nothing); empty when its read did not fail.
    const QString& ReadError() const { return readError_; }

  private:
    QString file_;
    QString readError_;
};

// Registry data of text: UTF-16LE with a terminating NUL.
QByteArray RegText(const QString& text);
// Text from registry data read as UTF-16LE (an odd last byte is dropped).
QString RegTextFromData(const QByteArray& data);
QByteArray RegDword(quint32 v);

}  // namespace platform

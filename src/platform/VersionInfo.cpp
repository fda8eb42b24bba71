/*
 * Finds a version record in an ELF file and formats version words as four dotted numbers.
 * ReadVersionRecord reads the identity block and the program header table, then hands each note
 * segment within the size limits to findRecord. findRecord walks the notes for one with type
 * kRecordType, owner kOwner and an eight-byte descriptor. Fields decodes integers in the file's
 * byte order, and readAt refuses any range outside the file, so a truncated or malformed file
 * yields no record rather than an error.
 */
#include "platform/VersionInfo.h"

#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

constexpr quint32 kPtNote = 4;
constexpr quint32 kRecordType = 1;
constexpr quint16 kMaxHeaders = 4096;        // program headers we look at, at most
constexpr qint64 kMaxNoteSegment = 1 << 20;  // bytes of one note segment, at most
const QByteArray kOwner("Orvane\0", 7);

// Reads fixed-size integers of the file's byte order from a buffer, refusing anything outside it.
class Fields {
  public:
    Fields(const QByteArray& bytes, bool bigEndian) : b_(bytes), big_(bigEndian) {}
    bool has(qint64 at, qint64 size) const {
        // Written so that at + size is never computed, since that sum could overflow for large
        // values.
        return at >= 0 && size >= 0 && at <= b_.size() && size <= b_.size() - at;
    }
    // Does no bounds check: callers test has first or rely on a buffer size fixed earlier. Bytes
    // are taken most significant first, so the little-endian bytes 01 02 give 0x0201.
    quint64 get(qint64 at, int size) const {
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 byte = quint8(b_.at(at + (big_ ? i : size - 1 - i)));
            v = (v << 8) | byte;
        }
        return v;
    }

  private:
    const QByteArray& b_;
    bool big_;
};

// Reads count bytes at offset, or nothing when they lie outside the file.
std::optional<QByteArray> readAt(QFile& f, qint64 fileSize, quint64 offset, quint64 count) {
    // count is compared with the bytes left after offset, so offset + count cannot wrap.
    if (offset > quint64(fileSize) || count > quint64(fileSize) - offset) return std::nullopt;
    if (!f.seek(qint64(offset))) return std::nullopt;
    QByteArray b = f.read(qint64(count));
    if (quint64(b.size()) != count) return std::nullopt;
    return b;
}

// The record among the notes of one segment.
std::optional<VersionWords> findRecord(const QByteArray& notes, bool big, quint64 alignment) {
    const Fields in(notes, big);
    // Notes pad the name and the descriptor to the segment's alignment, which is eight only when
    // the header says eight. With namesz 7 the name pads to 8, so the descriptor sits 20 bytes
    // into the note and the next note starts at 28.
    const qint64 align = alignment == 8 ? 8 : 4;
    auto padded = [align](qint64 n) { return (n + align - 1) / align * align; };
    qint64 at = 0;
    while (in.has(at, 12)) {
        const qint64 namesz = qint64(in.get(at, 4));
        const qint64 descsz = qint64(in.get(at + 4, 4));
        const quint32 type = quint32(in.get(at + 8, 4));
        const qint64 name = at + 12;
        // A note whose padded name or descriptor runs past the segment ends the search within this
        // segment.
        if (!in.has(name, padded(namesz))) return std::nullopt;
        const qint64 desc = name + padded(namesz);
        if (!in.has(desc, padded(descsz))) return std::nullopt;
        if (type == kRecordType && namesz == kOwner.size() && descsz == 8 &&
            notes.mid(name, namesz) == kOwner)
            return VersionWords{quint32(in.get(desc, 4)), quint32(in.get(desc + 4, 4))};
        at = desc + padded(descsz);
    }
    return std::nullopt;
}

}  // namespace

std::optional<VersionWords> ReadVersionRecord(const QString& path) {
    QFile f(path);
    // Only regular files are opened, so a FIFO or a device at the path is never read.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = f.size();
    const std::optional<QByteArray> ident = readAt(f, size, 0, 64);
    if (!ident || !ident->startsWith("\x7f"
                                     "ELF"))
        return std::nullopt;
    const int cls = quint8(ident->at(4));   // 1: 32-bit, 2: 64-bit
    const int data = quint8(ident->at(5));  // 1: little-endian, 2: big-endian
    if ((cls != 1 && cls != 2) || (data != 1 && data != 2)) return std::nullopt;
    const bool wide = cls == 2, big = data == 2;
    const Fields head(*ident, big);
    const quint64 phoff = wide ? head.get(0x20, 8) : head.get(0x1C, 4);
    const quint64 entry = wide ? head.get(0x36, 2) : head.get(0x2A, 2);
    const quint64 count = wide ? head.get(0x38, 2) : head.get(0x2C, 2);
    // The minimum entry size keeps every field read from the table below inside that table.
    if (entry < (wide ? 56u : 32u) || count == 0 || count > kMaxHeaders) return std::nullopt;
    const std::optional<QByteArray> table = readAt(f, size, phoff, entry * count);
    if (!table) return std::nullopt;
    const Fields ph(*table, big);
    for (quint64 i = 0; i < count; ++i) {
        const qint64 at = qint64(i * entry);
        if (ph.get(at, 4) != kPtNote) continue;
        const quint64 offset = wide ? ph.get(at + 8, 8) : ph.get(at + 4, 4);
        const quint64 length = wide ? ph.get(at + 32, 8) : ph.get(at + 16, 4);
        const quint64 align = wide ? ph.get(at + 48, 8) : ph.get(at + 28, 4);
        // Oversized or unreadable note segments are skipped, and the search goes on with the next
        // header.
        if (length > quint64(kMaxNoteSegment)) continue;
        const std::optional<QByteArray> notes = readAt(f, size, offset, length);
        if (!notes) continue;
        if (std::optional<VersionWords> v = findRecord(*notes, big, align)) return v;
    }
    return std::nullopt;
}

QString VersionText(const VersionWords& v) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v.ms >> 16)
        .arg(v.ms & 0xFFFF)
        .arg(v.ls >> 16)
        .arg(v.ls & 0xFFFF);
}

VersionWords BuildVersion() {
    return VersionWords{(quint32(ORVANE_VERSION_MAJOR) << 16) | quint32(ORVANE_VERSION_MINOR),
                        (quint32(ORVANE_VERSION_PATCH) << 16) | quint32(ORVANE_VERSION_TWEAK)};
}

}  // namespace platform

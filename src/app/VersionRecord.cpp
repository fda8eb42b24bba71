// The program's version record: a note in the program file that the version window reads, as
// it would read a version resource. Owner "Orvane", type 1, two 32-bit words: the major and
// minor numbers (16 bits each), then the third and fourth.
#include <cstdint>

namespace {

struct VersionNote {
    std::uint32_t namesz;
    std::uint32_t descsz;
    std::uint32_t type;
    char name[8];
    std::uint32_t desc[2];
};

__attribute__((used, section(".note.orvane.version"), aligned(4))) const VersionNote kRecord = {
    7,
    8,
    1,
    {'O', 'r', 'v', 'a', 'n', 'e', '\0', '\0'},
    {(std::uint32_t(ORVANE_VERSION_MAJOR) << 16) | std::uint32_t(ORVANE_VERSION_MINOR),
     (std::uint32_t(ORVANE_VERSION_PATCH) << 16) | std::uint32_t(ORVANE_VERSION_TWEAK)}};

}  // namespace

#pragma once
// The check of a copied or restored tree against its source, made after a benchmark's timed
// part: the same folders and files by name, and for every file the same size, the same bytes
// (a SHA-256 of each whole file) and, where the copy is meant to keep them, the same modified
// time to the nanosecond. Every file is looked at, and every difference is reported.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// One entry of a tree, by its path below the tree's top.
struct TreeEntry {
    enum class Kind { Folder, File, Other } kind = Kind::Other;
    std::uint64_t size = 0;
    struct timespec mtime {};
    std::array<unsigned char, 32> digest{};
};

// Every entry below a folder; error says what could not be read ("" when all was).
struct TreeListing {
    std::map<std::string, TreeEntry> entries;
    std::string error;
};

namespace detail {

// The SHA-256 of what fd holds from its start; false when it cannot be read.
inline bool DigestOf(int fd, std::array<unsigned char, 32>& digest, std::vector<char>& buffer) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), size_t(n)) != 1) return false;
    }
    unsigned int length = 0;
    return EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) == 1 && length == digest.size();
}

inline void ListInto(int dirFd, const std::string& prefix, TreeListing& out,
                     std::vector<char>& buffer) {
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        out.error = "cannot read the folder " + prefix + ": " + std::strerror(errno);
        return;
    }
    while (struct dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        const std::string path = prefix.empty() ? e->d_name : prefix + "/" + e->d_name;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            out.error = "cannot look at " + path + ": " + std::strerror(errno);
            continue;
        }
        TreeEntry& entry = out.entries[path];
        if (S_ISDIR(st.st_mode)) {
            entry.kind = TreeEntry::Kind::Folder;
            const int sub = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub < 0)
                out.error = "cannot open the folder " + path + ": " + std::strerror(errno);
            else
                ListInto(sub, path, out, buffer);
        } else if (S_ISREG(st.st_mode)) {
            entry.kind = TreeEntry::Kind::File;
            entry.size = std::uint64_t(st.st_size);
            entry.mtime = st.st_mtim;
            const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 || !DigestOf(fd, entry.digest, buffer))
                out.error = "cannot read " + path + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
        }
    }
    ::closedir(d);
}

}  // namespace detail

// Lists the tree below root with the digest of every file's bytes.
inline TreeListing ListTree(const std::string& root) {
    TreeListing out;
    std::vector<char> buffer(1 << 20);
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        out.error = "cannot open " + root + ": " + std::strerror(errno);
    else
        detail::ListInto(fd, std::string(), out, buffer);
    return out;
}

// One way a copy differs from its source.
struct TreeDifference {
    enum class What { Unreadable, Missing, Extra, Kind, Size, Bytes, ModifiedTime } what;
    std::string path;
    std::string Text() const {
        switch (what) {
            case What::Unreadable:
                return path;
            case What::Missing:
                return "missing from the copy: " + path;
            case What::Extra:
                return "not in the source: " + path;
            case What::Kind:
                return "not the same kind of entry on both sides: " + path;
            case What::Size:
                return "another size: " + path;
            case What::Bytes:
                return "other bytes: " + path;
            case What::ModifiedTime:
                return "another modified time: " + path;
        }
        return path;
    }
};

// Every difference of copy from source, in the order of their paths; none when they agree.
// keepsTimes: the copy is meant to keep every file's modified time.
inline std::vector<TreeDifference> TreeDifferences(const TreeListing& source,
                                                   const TreeListing& copy, bool keepsTimes) {
    using What = TreeDifference::What;
    std::vector<TreeDifference> out;
    if (!source.error.empty()) out.push_back({What::Unreadable, "the source: " + source.error});
    if (!copy.error.empty()) out.push_back({What::Unreadable, "the copy: " + copy.error});
    if (source.entries.empty()) out.push_back({What::Unreadable, "the source is empty"});
    auto a = source.entries.begin(), b = copy.entries.begin();
    while (a != source.entries.end() || b != copy.entries.end()) {
        if (b == copy.entries.end() || (a != source.entries.end() && a->first < b->first)) {
            out.push_back({What::Missing, a->first});
            ++a;
            continue;
        }
        if (a == source.entries.end() || b->first < a->first) {
            out.push_back({What::Extra, b->first});
            ++b;
            continue;
        }
        const TreeEntry &x = a->second, &y = b->second;
        if (x.kind != y.kind)
            out.push_back({What::Kind, a->first});
        else if (x.kind == TreeEntry::Kind::File) {
            if (x.size != y.size)
                out.push_back({What::Size, a->first});
            else if (x.digest != y.digest)
                out.push_back({What::Bytes, a->first});
            if (keepsTimes &&
                (x.mtime.tv_sec != y.mtime.tv_sec || x.mtime.tv_nsec != y.mtime.tv_nsec))
                out.push_back({What::ModifiedTime, a->first});
        }
        ++a, ++b;
    }
    return out;
}

}  // namespace bench

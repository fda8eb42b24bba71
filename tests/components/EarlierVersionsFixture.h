/*
 * Holds the account root and the expected Files and Versions path sets for each end state the
 * earlier-version tests compare against: unchanged, f.txt renamed to g.txt, folder A moved to B,
 * and A/Sub deleted. With merges extra paths into a copy of a set, and Paths lists a folder's tree
 * so it can be compared with these sets.
 */
#pragma once
// The account both earlier-version test programs start from, and what their steps make of it:
// alice's A/f.txt with two earlier versions, A/Sub/s.txt with one, and top.txt.
#include <QString>
#include <set>

#include "EngineTestSupport.h"

namespace versionsfixture {

inline const QString kRoot = "/users/alice/Files/";

inline const std::set<QString> kFiles{"A/", "A/f.txt", "A/Sub/", "A/Sub/s.txt", "top.txt"};
// Each kVersions set pairs with the kFiles set of the same suffix.
inline const std::set<QString> kVersions{"A/", "A/f (2023-01-01 00-00-00).txt",
                                         "A/f (2023-02-01 00-00-00).txt", "A/Sub/",
                                         "A/Sub/s (2023-03-01 00-00-00).txt"};
inline const std::set<QString> kFilesRenamed{"A/", "A/g.txt", "A/Sub/", "A/Sub/s.txt",
                                              "top.txt"};
inline const std::set<QString> kVersionsRenamed{"A/", "A/g (2023-01-01 00-00-00).txt",
                                                "A/g (2023-02-01 00-00-00).txt", "A/Sub/",
                                                "A/Sub/s (2023-03-01 00-00-00).txt"};
inline const std::set<QString> kFilesMoved{"B/", "B/f.txt", "B/Sub/", "B/Sub/s.txt", "top.txt"};
inline const std::set<QString> kVersionsMoved{"B/", "B/f (2023-01-01 00-00-00).txt",
                                              "B/f (2023-02-01 00-00-00).txt", "B/Sub/",
                                              "B/Sub/s (2023-03-01 00-00-00).txt"};
// Deleting A/Sub removes both s.txt and its one earlier version, while f keeps its two.
inline const std::set<QString> kFilesSubDeleted{"A/", "A/f.txt", "top.txt"};
inline const std::set<QString> kVersionsSubDeleted{"A/", "A/f (2023-01-01 00-00-00).txt",
                                                   "A/f (2023-02-01 00-00-00).txt"};

// paths is taken by value, so the caller's set is unchanged; duplicates collapse, so With(kFiles,
// {"top.txt"}) equals kFiles.
inline std::set<QString> With(std::set<QString> paths, const std::set<QString>& more) {
    paths.insert(more.begin(), more.end());
    return paths;
}

// The paths below a folder (folders end with "/").
inline std::set<QString> Paths(const QString& root) {
    std::set<QString> out;
    // Only Tree's keys are kept, so file contents never affect the comparison.
    for (const auto& [path, bytes] : enginetest::Tree(root)) out.insert(path);
    return out;
}

}  // namespace versionsfixture

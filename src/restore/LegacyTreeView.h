#pragma once
// The older single-column tree as the unwired tree walk reads it: a named control whose nodes
// carry a checked flag, an image key, a key, a full path and an index, and know their children
// in order. Indexes count from 1 over the whole tree, as the control's Nodes collection does.
#include <QString>
#include <vector>

#include "core/Transfer.h"
#include "platform/VbError.h"

struct LegacyTreeView {
    struct Node : LegacyTreeNode {
        bool Checked = false;
        QString Key;
        int Index = 0;
        std::vector<int> Children;  // indexes, first child first
    };

    // The control's name ("LocalTreeView", "RemoteTreeView", ...).
    QString Name;
    std::vector<Node> Nodes;

    // Adds a node under parent (0 for a top-level node) and returns its index.
    int Add(int parent, const QString& key, const QString& image, const QString& fullPath,
            bool checked = false) {
        Node n;
        n.Key = key;
        n.Image = image;
        n.FullPath = fullPath;
        n.Checked = checked;
        n.Index = int(Nodes.size()) + 1;
        if (parent != 0) node(parent).Children.push_back(n.Index);
        Nodes.push_back(n);
        return n.Index;
    }
    // The node of an index; error 35600 ("Index out of bounds") for any other number.
    Node& node(int index) {
        if (index < 1 || index > int(Nodes.size()))
            throw VbError(35600, QStringLiteral("Index out of bounds"));
        return Nodes[size_t(index - 1)];
    }
};

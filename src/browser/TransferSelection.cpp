// Queries about the node selected in the remote or the local tree: whether it is a folder or a
// file, its path, the folder that holds it and its name. They read the node's image, key and
// text and change nothing.
#include "browser/Ruzud.h"
#include "browser/TreeViewControl.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"

using forms::TreeNode;
using forms::UniTreeViewMC;

namespace {
QString where(const QString& proc) {
    return QStringLiteral("in procedure ") + proc + QStringLiteral(" of Class Module Transfer");
}

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A tree of a window, found by its control name at run time.
UniTreeViewMC* treeNamed(forms::Form* frm, const QString& name) {
    return forms::ControlNamed<UniTreeViewMC>(frm, name);
}

// The selected node; an error when there is none.
TreeNode* selected(UniTreeViewMC* tree) {
    TreeNode* node = tree ? tree->SelectedItem() : nullptr;
    if (!node) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return node;
}

// The selected node's full path (field 3 of its key), trimmed. A backslash in a remote name
// is an ordinary character, so doubled ones stay as they are.
QString selectedPath(UniTreeViewMC* tree) {
    return platform::Trim(objStrUtil->GetKeyField(3, selected(tree)->Key()));
}

bool imageIsOneOf(TreeNode* node, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (node->Image() == TreeViewControl->iconIndex(QString::fromLatin1(key))) return true;
    return false;
}

// Runs a query between its Enter and Exit trace lines; a failure is traced and gives the
// default result.
template <class R, class F>
R query(const QString& name, R fallback, F&& body, QString (*text)(const R&)) {
    Options->WriteTrace(QStringLiteral("Enter ") + name + QLatin1Char(' '));
    try {
        R result = body();
        Options->WriteTrace(QStringLiteral("Exit ") + name + QLatin1Char(' ') + text(result));
        return result;
    } catch (const std::exception& e) {
        TraceError(e, where(name));
        return fallback;
    }
}

QString textOfBool(const bool& b) {
    return boolText(b);
}
QString textOfString(const QString& s) {
    return s;
}

template <class F>
bool boolQuery(const char* name, F&& body) {
    return query<bool>(QString::fromLatin1(name), false, std::forward<F>(body), &textOfBool);
}
template <class F>
QString stringQuery(const char* name, F&& body) {
    return query<QString>(QString::fromLatin1(name), QString(), std::forward<F>(body),
                          &textOfString);
}
}  // namespace

bool TransferClass::Trf_IsLocalSelectedFolder(forms::Form* refform) {
    return boolQuery("Trf_IsLocalSelectedFolder", [&] {
        TreeNode* node = treeNamed(refform, QStringLiteral("ColumnLocalTreeView"))->SelectedItem();
        return node != nullptr && imageIsOneOf(node, {"folder", "openfolder"});
    });
}

bool TransferClass::Trf_IsLocalSelectedFile(forms::Form* refform) {
    // The image is a position in the image list: it is compared with the position of "file".
    return boolQuery("Trf_IsLocalSelectedFile", [&] {
        return imageIsOneOf(selected(treeNamed(refform, QStringLiteral("LocalTreeView"))),
                            {"file"});
    });
}

bool TransferClass::Trf_CheckLocalSelection(forms::Form* refform) {
    return boolQuery("Trf_CheckLocalSelection", [&] {
        TreeNode* node = selected(treeNamed(refform, QStringLiteral("ColumnLocalTreeView")));
        return imageIsOneOf(node, {"folder", "file", "openfolder"});
    });
}

QString TransferClass::Trf_getRemoteSelectedItemPath(forms::Form* reffrm) {
    return stringQuery("Trf_getRemoteSelectedItemPath", [&] {
        return selectedPath(treeNamed(reffrm, QStringLiteral("ColumnRemoteTreeView")));
    });
}

bool TransferClass::Trf_IsRemoteSelectedFolder() {
    return boolQuery("Trf_IsRemoteSelectedFolder", [&] {
        return imageIsOneOf(selected(Ruzud->ColumnRemoteTreeView), {"folder", "openfolder"});
    });
}

bool TransferClass::Trf_IsRemoteSelectedFile() {
    return boolQuery("Trf_IsRemoteSelectedFile",
                     [&] { return imageIsOneOf(selected(Ruzud->ColumnRemoteTreeView), {"file"}); });
}

QString TransferClass::Trf_getRemoteSelectedParent() {
    return stringQuery("Trf_getRemoteSelectedParent", [&] {
        QString p = Trf_getRemoteSelectedItemPath(Ruzud.instance());
        const int n = p.size();
        auto cutAtLastSlash = [](const QString& s) {
            const int at = s.lastIndexOf(QLatin1Char('/'));
            if (at < 0) throw VbError::InvalidCall();
            return s.left(at);
        };
        p = cutAtLastSlash(p);
        // A folder path ended with "/": one more part goes.
        if (n == p.size() + 1) p = cutAtLastSlash(p);
        if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
        return p;
    });
}

QString TransferClass::Trf_getRemoteSelectedItemName() {
    return stringQuery("Trf_getRemoteSelectedItemName",
                       [&] { return selected(Ruzud->ColumnRemoteTreeView)->Text(); });
}

bool TransferClass::Trf_CheckRemoteSelection() {
    return boolQuery("Trf_CheckRemoteSelection",
                     [&] { return Ruzud->ColumnRemoteTreeView->SelectedItem() != nullptr; });
}

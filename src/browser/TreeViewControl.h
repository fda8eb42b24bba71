#pragma once
// Builds and walks the multi-column trees: the remote backup tree of the main window and the
// local destination tree of the restore wizard.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/Collection.h"
#include "platform/Global.h"
#include "platform/forms/Form.h"
#include "platform/forms/UniTreeViewMC.h"

namespace forms {
class TreeView;
class TreeViewNode;
}  // namespace forms

class TreeViewControlClass {
  public:
    // The last date that CalculateDateTime produced.
    QString strDateText;
    // The last exclusion answer while building nodes.
    bool bItemExcluded = false;
    forms::Form* refOwnerForm = nullptr;

    void setUpImageList(forms::UniTreeViewMC* ColTreeView, forms::Form* reffrm);
    void setUpColumns(forms::UniTreeViewMC* ColTreeView, int nNameWidth, int nSizeWidth,
                      int nDateWidth);
    // Zero-based position of an image key in the tree image list; "folder"'s for an unknown key.
    long iconIndex(const QString& eType);
    forms::TreeNode* addRootNode(forms::UniTreeViewMC* tree, const QString& text,
                                 const QString& key, const QString& imageKey);
    forms::TreeNode* addParentNode(forms::TreeNode* parent, const QString& text, const QString& key,
                                   const QString& imageKey);
    // Turns listing entries into child nodes: folders first, then files, each in listing order.
    void addChildNodes(forms::TreeNode* parent, StringCollection& entries, bool bRemote,
                       bool bDoNotAddFile, const QString& unused = {});
    bool setRemoteColTreeRoot(forms::UniTreeViewMC* tree, bool bDontDispMsg, bool bDoNotAddFile);
    bool PopulateRemoteTreeView(forms::Form* FilFrm, forms::UniTreeViewMC* TreeView,
                                bool Dontshowfile = false, bool bColTree = false,
                                bool bDontDispMsg = false, bool bLocalRefresh = false,
                                bool bDoNotAddFile = false);
    // Lists a folder node that has no children yet; True when the engine listed it.
    bool PopulateRemoteFolder(forms::TreeNode* node, bool bDontDispMsg = false,
                              bool bDoNotAddFile = false);
    // Clears a folder node's children and lists it again behind the please-wait window (the
    // tree's root when no node is given). False when nobody is signed in.
    bool RefreshTreeNodes(forms::TreeNode* RefreshNode, bool bRemote, bool DoNotShowfile = false,
                          bool bDontDispMsg = false);
    void Class_Initial(forms::Form* refform);

    // Selection walks. TraverseColTree adds the chosen items at and below a starting point to
    // the restore item set ("D_" folder, "F_" file + path) and the file sizes to the total;
    // with bFirstNode it starts at nodx's first child. bUrlEncodeKey takes the URL-encoded
    // path (the delete set).
    void TraverseColTree(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx, bool bFirstNode,
                         bool bRemote, bool bDonotAddFileForSync = false,
                         bool bUrlEncodeKey = false);
    // Adds one tree level to the search scope set.
    void TraverseColTreeSearch(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx, bool bFirstNode,
                               bool bRemote, bool bDonotAddFileForSync = false);
    // Gives nodx's check state to all its descendants.
    void RefreshColChildChecks(forms::TreeNode* nodx, bool bGrayImage = false);
    // Unchecks every child of nodx and their descendants.
    void ColChildUnCheck(forms::TreeNode* nodx, bool bGrayImage = false);

    // Display time zone and listing dates.
    void ChangeNewStdTime();
    void CalculateDateTime(const QString& Timeattribute);

    // ---- The local destination tree (restore wizard) ----
    // Builds "My Files" (the user's special folders) with "My Computer" (one node per drive of
    // refform's drive list "Drive1"). bDoNotAddFile leaves files out of the tree.
    void PopulateLocalTreeView(forms::UniTreeViewMC* TreeView, forms::Form* refform,
                               bool bColTree = false, bool bDoNotAddFile = false,
                               bool bExchnageRestore = false);
    // One level of a local folder as LocalTreeEntry texts ("counter>date>size>path", folder
    // paths ending with "/"), names in order. Path ends with "/"; ftype is the name pattern.
    StringCollection GetLocalFolderContents(const QString& Path, const QString& ftype,
                                            bool Dontshowfile = false,
                                            bool bExchangeRestore = false);
    // Lists a local folder or drive node that has no children yet.
    void PopulateLocalFolder(forms::TreeNode* node, bool bDoNotAddFile = false,
                             bool bExchangeRestore = false, bool bDoNotExpand = false);

    // ---- Backup-set walks (backupside/). Paths match when equal or when one continues the
    // other after a "/", letter case counting. A walk that processes events ends when its tree
    // lost nodes or went away meanwhile. ----
    // Adds the paths of checked files (not inside checked folders) to colCheckedFiles.
    void TraverseColTreeForFiles(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx,
                                 bool bFirstNode);
    // Checks the nodes whose paths EnumTmp lists and marks listed folders' ancestors partly
    // checked (their state then follows their loaded children); with bClearCheckBox it
    // unchecks the node of deletefile instead.
    void TraverseColTreeForBkSet(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx, bool bFirstNode,
                                 StringCollection& EnumTmp, bool bRemote = false,
                                 bool bClearCheckBox = false, const QString& deletefile = {});
    // Gives grey folders on the way to filename (all grey folders for "nIlL") the folder image.
    void TraverseColTreeBkSetUncheck(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx,
                                     const QString& filename, bool bFirstNode,
                                     bool bRemote = false);
    // As TraverseColTreeForBkSet, also checking what lies inside a listed folder and carrying
    // checks up and down; children of a checked node are left alone.
    void TraverseColTreeForBkSetSmart(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx,
                                      bool bFirstNode, StringCollection& EnumTmp,
                                      bool bRemote = false, bool bClearCheckBox = false,
                                      const QString& deletefile = {}, bool bTopLevelOnly = false);
    // Lists nodx's children (path and key) into arrChildNodeList, from index 0.
    void TraverseColTreeForAllNodes(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx);
    // Checks the ancestors all of whose children are checked (never the two local roots).
    void CheckParentNode(forms::TreeNode* node);
    // Gives every ancestor of nodx the state its children make (all checked, all clear, else
    // partly checked).
    void RefreshColparentchecks(forms::TreeNode* nodx, bool bGrayImage = false);
    // Collects the checked nodes at or inside sNodeText (all with an empty text) into
    // EnumTmpData, once each; with bDoNotExpand lists partly checked unlisted local folders.
    void TraverseColTreeBkSetUncheckSmart(StringCollection& EnumTmpData, forms::UniTreeViewMC* Tree,
                                          forms::TreeNode* nodx, bool bFirstNode,
                                          bool bExpand = false, bool bRemote = false,
                                          bool bDonotAddFileForSync = false,
                                          bool bDoNotExpand = false, const QString& sNodeText = {});
    // Unchecks every loaded node.
    void TraverseColTreeClearGaryImage(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx,
                                       bool bFirstNode, bool bExpand = false, bool bRemote = false,
                                       bool bDonotAddFileForSync = false);
    // Unchecks the node of CurrentUncheckNode's path and, for a folder, what lies inside it;
    // its ancestors take the state their children make.
    void TraverseColTreeMyFileUncheck(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx,
                                      bool bFirstNode, forms::TreeNode* CurrentUncheckNode,
                                      bool bRemote = false, bool bDonotAddFileForSync = false);
    // Finds the node of the path (exactly) and unchecks it.
    void TreeViewTraverseForUncheck(forms::UniTreeViewMC* Tree, forms::TreeNode* nodx,
                                    bool bFirstNode, const QString& sFilePathString);

    // ---- Local folder enumeration on a plain tree (backupside/) ----
    // The search pattern of the last GetLocalTreeStructure: Path, ftype and a NUL.
    QString szPath;
    // Adds Path's subfolders (Path ends with "/") as children of the node keyed NodeTo, in the
    // order of their names, each with an empty placeholder child. Folders reached through a
    // symbolic link are left out with a trace line.
    void GetLocalTreeStructure(const QString& Path, const QString& ftype, const QString& NodeTo,
                               forms::Form* te, forms::TreeView* TreeView,
                               bool Dontshowfile = false);
    // Gives nodx's check mark to its loaded descendants, through the folder nodes.
    void RefreshChildChecks(forms::TreeViewNode* nodx, forms::TreeView* Tree);
    void ClearLocalEnum();

    // ---- The session-log window's rows (the window's list "LstSessionLogView") ----
    // Opens the log of the list's selected row with the desktop's program when View is true
    // and the log is there (a missing log is passed over).
    void GetSessionFileSelected_View(forms::Form* refform, bool View);
    // When the row at nIndex (from 1) is checked: deletes its log when the log is there (a
    // read-only log is not deleted) and then removes the row. A log that could not be deleted
    // keeps its row; the answer is then the text that tells the user which log and why ("" when
    // nothing failed).
    QString GetSessionFileSelected_Delete(forms::Form* refform, bool View, int nIndex);

  private:
    StringCollection colLocalEnum1;
    StringCollection colLocalEnum2;
    int lNodeListIndex = 0;
    void setLocalColTreeRoot(forms::UniTreeViewMC* tree, forms::Form* refform, bool& bDoNotAddFile,
                             bool bExchangeRestore);
};

extern Global<TreeViewControlClass> TreeViewControl;

// The second collection of the last remote listing (earlier versions while snapshots show).
extern StringCollection colRemoteDirAux;
// The display zone: name and offset ("PST", "-0800" unless the profile's "TimeStamp" says).
extern QStringList arrDisplayZone;
extern bool bDisplayZoneLoaded;
extern QString strTimeStampSetting;

// What TraverseColTreeForFiles collected.
extern StringCollection colCheckedFiles;
struct ChildNodeEntry {
    QString Path;
    QString Key;
};
// What TraverseColTreeForAllNodes listed.
extern std::vector<ChildNodeEntry> arrChildNodeList;
// The (empty) list that TraverseColTreeBkSetUncheckSmart hands to the smart walk.
extern StringCollection colExpandItemSet;

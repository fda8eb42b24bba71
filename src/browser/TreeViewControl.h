#pragma once
// Builds and walks the multi-column trees: the remote backup tree of the main window and the
// local destination tree of the restore wizard.
#include <QString>
#include <QStringList>

#include "platform/Collection.h"
#include "platform/Global.h"
#include "platform/forms/Form.h"
#include "platform/forms/UniTreeViewMC.h"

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

    // ---- The session-log window's rows (the window's list "LstSessionLogView") ----
    // Opens the log of the list's selected row with the desktop's program when View is true
    // and the log is there (a missing log is passed over).
    void GetSessionFileSelected_View(forms::Form* refform, bool View);
    // When the row at nIndex (from 1) is checked: removes the row and deletes its log when the
    // log is there (a read-only log is not deleted).
    void GetSessionFileSelected_Delete(forms::Form* refform, bool View, int nIndex);

  private:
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

#pragma once
// The Transfer class: item sets, the settings store and the remote and local item operations.
#include <QString>
#include <utility>
#include <vector>

#include "platform/Global.h"
#include "platform/IniFile.h"

namespace forms {
class Form;
class UniTreeViewMC;
}  // namespace forms

// A node of the older single-column local tree, as the drop-target check reads it: its image
// key ("file", "mycomp", "folder", "open", "Drive", "CDROM") and its full path in the tree
// ("My Computer" and a separator, then the local path).
struct LegacyTreeNode {
    QString Image;
    QString FullPath;
};
struct LegacyTreeView;

class TransferClass {
  public:
    // Item sets; the first two do nothing while a job runs.
    void Trf_ClearEnumRestoreItemSet();
    void Trf_ClearEnumBackupItemSet();
    void Trf_ClearEnumSchBackupItemSet();

    // Item-set procedures that no window calls (they complete the class): emptying the
    // directory-content sets, copying a backup set's paths into the scheduled-backup item set,
    // walking the checked nodes of an older single-column tree into the item sets, and opening
    // or closing the session file that the transfer log copies its lines into.
    void Trf_ClearEnumLocalDirContent();
    void Trf_ClearEnumRemoteDirContent();
    bool Trf_FillBackupSetEnum(const QString& sSetName);
    void Trf_TraverseTree(forms::Form* reffrm, LegacyTreeView& Tree, int nodeindex);
    void Trf_CreateSession(const QString& LogEventType);
    void Trf_ResetSession();

    // The settings store. Plain values live in <data folder>/orvane.ini (section "DateFormat" for
    // the key DateFormat, "Orvane" for every other key); a secure value is scrambled into the
    // path file <data folder>/<key>/<key>.txt instead. Reads give "" for anything missing (a
    // file that exists but cannot be read also gives "", with a trace line). Writes answer
    // false, with a trace line, when the value was not stored (the file is then as it was).
    bool Trf_WriteUserProfile(const QString& param, const QString& paramval, bool sUserPwd = false);
    bool Trf_WriteKXDetails(const QString& param, const QString& paramval);
    QString Trf_ReadUserProfile(const QString& param, bool bUserPwd = false);
    bool Trf_WriteProxyProfile(const QString& param, const QString& paramval);
    // Several values of section "Proxy" (key, value pairs) in one replacement of the profile
    // file: all of them are stored or none (false, with a trace line that says why).
    bool Trf_WriteProxyProfile(const std::vector<std::pair<QString, QString>>& values);
    QString Trf_ReadProxyProfile(const QString& param);
    // The profile file as it is now, kept so that values stored one by one can all be taken
    // back when a later step of the same change fails. A file that could not be read (traced)
    // is no state to put back: readable is false.
    struct ProfileState {
        bool readable = true;
        bool present = false;
        platform::IniDocument doc;
    };
    ProfileState Trf_ProfileState();
    // Puts the state back: the file with the values it held, or no file when there was none.
    // False, with a trace line, when that could not be done.
    bool Trf_PutBackProfile(const ProfileState& state);
    // One key of any INI file (at most 255 characters).
    QString Trf_ReadProfile(const QString& sFilepath, const QString& sSection,
                            const QString& param);
    // The value scrambler; its seven-letter key is the service setting "ScramblerKey". A key
    // that cannot be had because the service settings cannot be read is no key: DecryptPwd
    // raises, and EncryptPwd gives "" (traced, as for a value it cannot scramble) and sets
    // noKey, when given.
    QString DecryptPwd(const QString& strText);
    QString EncryptPwd(const QString& strText, bool* noKey = nullptr);

    // Removes a local folder with everything in it, depth first, never through a symbolic link.
    // True when the removal ran through (single items that could not go are traced).
    bool Trf_RemoveLocalDir(const QString& sPath);

    // Opens a document (an existing regular file) or a web page (http/https) with its
    // associated program; the caller's name goes into the trace only.
    void Trf_ViewFile(forms::Form* caller, const QString& document);

    // States of the main window's remote pane (signed in or out) and its busy bracket.
    void Trf_EnableRemoteComponent();
    void Trf_DisableRemoteComponent(bool bDoNotRemtree = false);
    void Trf_EnableComponent();
    void Trf_DisableComponent();
    // The directory-info mode of the remote pane (nothing turns it on in this client).
    void Trf_ShowRemoteDirInfo();
    void Trf_HideRemoteDirInfo();
    // Refreshes the quota bar and line from the engine's quota reply.
    void Trf_UpdateKestrixDiskInfo();

    // ---- Restore wizard: the destination check and the local tree's selection ----
    // True when the restore item set is not empty and the destination window's selected local
    // node can take a restore; every refusal is told in one message box.
    bool Trf_validateRestoreData(forms::Form* reffrm);
    // The same check for a drop target of the older single-column tree (no window uses it).
    bool Trf_validateDnDRestoreData(const LegacyTreeNode& dndnode);
    // The selected node's local path (key field 3, trimmed, "//" collapsed). Raises error 91
    // when nothing is selected.
    QString Trf_getLocalSelectedItemPath(forms::UniTreeViewMC* TreeView);
    // "Create directory" of the destination window's tree popup: asks for a name and makes the
    // folder below the selected folder or drive, then rebuilds the tree.
    void CreateLocalDir(forms::Form* reffrm, forms::UniTreeViewMC* TvwControl);

    // Queries about the node selected in a tree (kind, path, parent folder, name). A tree
    // named in a query is looked up on the given window by its control name. (The local path
    // query is with the restore wizard's above.)
    bool Trf_IsLocalSelectedFolder(forms::Form* refform);
    bool Trf_IsLocalSelectedFile(forms::Form* refform);
    bool Trf_CheckLocalSelection(forms::Form* refform);
    QString Trf_getRemoteSelectedItemPath(forms::Form* reffrm);
    bool Trf_IsRemoteSelectedFolder();
    bool Trf_IsRemoteSelectedFile();
    // The folder that holds the selected remote item, ending with "/".
    QString Trf_getRemoteSelectedParent();
    QString Trf_getRemoteSelectedItemName();
    bool Trf_CheckRemoteSelection();

    // ---- Multiple remote delete (remoteops/TransferMultipleDelete.cpp) ----
    // Deletes every entry of the delete set (colRestoreItemSet) through the engine while the
    // delete window shows the item in progress; then closes that window, lists the remote
    // tree again and empties the set. With bDeleteCancel already set it only closes the window.
    void Trf_DoMultipledelete(bool bSyncData = false);
    // Lists the delete set's paths in the delete window (deletes nothing).
    void Trf_DeleteMultipleRemoteItems();

    // ---- Remote folder creation and rename (remoteops/TransferRemoteFolders.cpp) ----
    // Both end silently while a job runs. Creation asks for a name and makes the folder in the
    // selected folder (or the root); a file selected is refused. Rename asks for the selected
    // item's new name; the root is never renamed, and the "Enc." prefix stays with the items
    // that have it and goes to no other. The remote tree is listed again afterwards.
    void Trf_CreateRemoteDir();
    void Trf_RenameRemote();
    // Creation on a given tree, which is listed again with folders only.
    void CreateRemoteDir(forms::Form* reffrm, forms::UniTreeViewMC* TvwControl);
    // Takes the selected node out of the remote tree (the backup is not touched).
    void Trf_RemoveRemoteNode();
    // The size text of a local file; "" when it cannot be read.
    QString Trf_getLocalFileSize(const QString& FileNamePath);
    // Opens the user's home folder in the file manager.
    void Trf_SearchLocal();
};

extern Global<TransferClass> Transfer;

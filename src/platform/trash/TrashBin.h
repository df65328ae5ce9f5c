#pragma once
#include "platform/trash/ITrashBin.h"

#include <string>
#include <sys/types.h>
#include <vector>

// The user's freedesktop trash: the home trash ($XDG_DATA_HOME/Trash) and the trash
// folders of mounted volumes ($topdir/.Trash/$uid when $topdir/.Trash is a real,
// sticky folder; $topdir/.Trash-$uid). Emptying removes files/ and info/ entries and the
// directorysizes cache, never following a symbolic link: a link is removed, its target
// is left alone. An entry of files/ that cannot be removed keeps its .trashinfo file,
// so the trash still describes what is left in it.
class TFreedesktopTrash : public ITrashBin {
public:
    bool Empty() override;

    // The trash folders to empty: the home trash, then those of the mount points that
    // exist and pass the checks; each folder once.
    static std::vector<std::string> TrashFolders(const std::string &homeTrash,
                                                 const std::vector<std::string> &mountPoints, uid_t uid);
    // The mount points of this process's mount table, without kernel pseudo file systems.
    static std::vector<std::string> MountPoints();

    // Empties the given trash folders; true when nothing was left behind. A folder that
    // does not exist is empty; one that is a symbolic link is not touched and fails.
    bool EmptyFolders(const std::vector<std::string> &trashFolders);

protected:
    // Removes one entry of an open folder: a file, a link, or a folder already emptied.
    // Answers 0 or the errno. The one place where anything is deleted.
    virtual int RemoveEntry(int dirFd, const char *name, bool isFolder, const std::string &path);

private:
    bool emptyTrashFolder(const std::string &trash);
    bool clearFolder(int dirFd, const std::string &path, std::vector<std::string> *kept);
    bool removeTree(int parentFd, const std::string &name, const std::string &path);
};

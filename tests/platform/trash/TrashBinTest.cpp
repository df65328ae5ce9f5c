/*
 * Exercises the freedesktop trash against real folders under a temporary folder. Emptying has to
 * clear files, info and directorysizes while removing symbolic links rather than what they point
 * to. FailingTrash refuses chosen paths to show that one failure makes EmptyFolders answer false
 * while everything else is still removed and the failed entry keeps its description. Further cases
 * cover a trash that is missing, already empty or reached through a link, and which volume trash
 * folders TrashFolders accepts for a given user.
 */
#include "platform/trash/TrashBin.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fails the removal of chosen paths, as a file the user may not delete would.
class FailingTrash : public TFreedesktopTrash {
public:
    std::vector<std::string> failFor;
    std::vector<std::string> removed;

protected:
    // A path in failFor answers EACCES without touching the file. Any other path is recorded and
    // then removed by the base class.
    int RemoveEntry(int dirFd, const char *name, bool isFolder, const std::string &path) override
    {
        for (const auto &f : failFor)
            if (path == f) return EACCES;
        removed.push_back(path);
        return TFreedesktopTrash::RemoveEntry(dirFd, name, isFolder, path);
    }
};

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Sorting makes comparisons independent of directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

class TrashBinTest : public ::testing::Test {
protected:
    TempDir tmp;
    std::string trash;

    void SetUp() override { trash = tmp.str() + "/data/Trash"; }

    // A trashed entry with its description.
    void trashed(const std::string &name)
    {
        // Only the description is written, so a test can leave an info entry with no matching
        // file, as "orphan" does.
        tmp.write("data/Trash/info/" + name + ".trashinfo",
                  "[Trash Info]\nPath=/home/u/" + name + "\nDeletionDate=2026-12-01T10:00:00\n");
    }
};

} // namespace

TEST_F(TrashBinTest, EmptiesFilesAndInfoWithoutFollowingLinks)
{
    const std::string outsideFile = tmp.write("outside/precious.txt", "keep me");
    tmp.write("outside/dir/inner.txt", "keep me too");
    tmp.write("data/Trash/files/note.txt", "x");
    trashed("note.txt");
    tmp.write("data/Trash/files/tree/sub/deep.txt", "x");
    trashed("tree");
    fs::create_symlink(outsideFile, trash + "/files/link");
    trashed("link");
    fs::create_symlink(tmp.str() + "/outside/dir", trash + "/files/dirlink");
    trashed("dirlink");
    tmp.write("data/Trash/files/readonly/inside.txt", "x");
    // This folder is left read and execute only, yet emptying is still expected to remove it and
    // its content.
    fs::permissions(trash + "/files/readonly", fs::perms::owner_read | fs::perms::owner_exec);
    trashed("readonly");
    trashed("orphan"); // a description whose file is already gone
    // This file lists a size record for tree and has to be deleted along with the entries.
    tmp.write("data/Trash/directorysizes", "4096 1700000000 tree\n");

    TFreedesktopTrash bin;
    EXPECT_TRUE(bin.EmptyFolders({trash}));
    EXPECT_TRUE(entries(trash + "/files").empty());
    EXPECT_TRUE(entries(trash + "/info").empty());
    EXPECT_FALSE(fs::exists(trash + "/directorysizes"));
    // Both files outside the trash survive, so neither the file link nor the folder link was
    // followed.
    EXPECT_EQ(ReadFileText(outsideFile), "keep me");
    EXPECT_EQ(ReadFileText(tmp.str() + "/outside/dir/inner.txt"), "keep me too");
}

TEST_F(TrashBinTest, AnEntryThatCannotBeRemovedFailsButTheRestGoes)
{
    tmp.write("data/Trash/files/stuck/a.txt", "x");
    tmp.write("data/Trash/files/stuck/b.txt", "x");
    trashed("stuck");
    tmp.write("data/Trash/files/gone.txt", "x");
    trashed("gone.txt");

    FailingTrash bin;
    bin.failFor = {trash + "/files/stuck/a.txt"};
    EXPECT_FALSE(bin.EmptyFolders({trash}));
    // Only a.txt fails, yet b.txt still goes. stuck stays because it is not empty, and
    // stuck.trashinfo stays because something of stuck remains.
    EXPECT_EQ(entries(trash + "/files"), std::vector<std::string>{"stuck"});
    EXPECT_EQ(entries(trash + "/files/stuck"), std::vector<std::string>{"a.txt"}) << "its neighbour still went";
    EXPECT_EQ(entries(trash + "/info"), std::vector<std::string>{"stuck.trashinfo"})
        << "what is left in the trash keeps its description";
}

TEST_F(TrashBinTest, EmptyMissingAndLinkedTrash)
{
    TFreedesktopTrash bin;
    // A trash folder that does not exist yet counts as emptied.
    EXPECT_TRUE(bin.EmptyFolders({trash})) << "no trash yet";
    fs::create_directories(trash + "/files");
    fs::create_directories(trash + "/info");
    EXPECT_TRUE(bin.EmptyFolders({trash})) << "already empty";

    // A trash folder that is a link is not followed.
    const std::string elsewhere = tmp.write("elsewhere/files/data.txt", "keep");
    fs::create_symlink(tmp.str() + "/elsewhere", tmp.str() + "/linked-trash");
    // Reaching the trash through a link is refused, with false as the answer and the data left in
    // place.
    EXPECT_FALSE(bin.EmptyFolders({tmp.str() + "/linked-trash"}));
    EXPECT_EQ(ReadFileText(elsewhere), "keep");
}

TEST_F(TrashBinTest, VolumeTrashFoldersThatPassTheChecks)
{
    const uid_t uid = getuid();
    const std::string id = std::to_string(uid);
    const std::string good = tmp.str() + "/vol1", noSticky = tmp.str() + "/vol2", linked = tmp.str() + "/vol3";
    fs::create_directories(good + "/.Trash/" + id);
    chmod((good + "/.Trash").c_str(), 01777);
    fs::create_directories(good + "/.Trash-" + id);
    fs::create_directories(noSticky + "/.Trash/" + id);
    chmod((noSticky + "/.Trash").c_str(), 0777);
    fs::create_directories(linked);
    fs::create_symlink(good + "/.Trash", linked + "/.Trash");
    fs::create_directories(tmp.str() + "/vol4/.Trash-" + std::to_string(uid + 1)); // another user's

    // Expected result: the home trash first, then vol1's .Trash/<uid>, whose parent is sticky
    // (01777), then vol1's .Trash-<uid>. vol2 fails for lack of the sticky bit, vol3's .Trash is a
    // link, vol4 has only another user's folder, and repeating vol1 adds nothing.
    EXPECT_EQ(TFreedesktopTrash::TrashFolders(trash, {good, noSticky, linked, tmp.str() + "/vol4", good}, uid),
              (std::vector<std::string>{trash, good + "/.Trash/" + id, good + "/.Trash-" + id}));
}

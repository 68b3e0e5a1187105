#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Platform/Foundation/FileDescriptor.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;
namespace fs = std::filesystem;

namespace {

std::string contentsOf(FileWrapper* w) {
  Data* d = w ? w->regularFileContents() : nullptr;
  return d ? std::string(d->view()) : "(none)";
}

std::size_t entriesIn(const fs::path& p) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), {}));
}

}  // namespace

TEST(FileWrapper, ReadsDirectoriesFilesAndLinks) {
  TemporaryFolder folder;
  folder.write("doc/a", "alpha");
  folder.write("doc/.hidden", "h");
  folder.write("doc/Sub/b", "beta");
  fs::create_symlink("Sub/b", folder.path() / "doc/link");
  Ref<FileWrapper> doc = FileWrapper::readFromPath(folder / "doc");
  ASSERT_TRUE(doc && doc->isDirectory());
  EXPECT_EQ(doc->preferredFilename(), "doc");
  EXPECT_EQ(doc->fileWrappers().size(), 4u);
  EXPECT_EQ(contentsOf(doc->fileWrapperNamed("a")), "alpha");
  EXPECT_TRUE(doc->fileWrapperNamed("Sub")->isDirectory());
  EXPECT_EQ(contentsOf(doc->fileWrapperNamed("Sub")->fileWrapperNamed("b")), "beta");
  FileWrapper* link = doc->fileWrapperNamed("link");
  ASSERT_TRUE(link->isSymbolicLink());
  EXPECT_EQ(link->symbolicLinkDestination(), "Sub/b");
  EXPECT_EQ(link->regularFileContents(), nullptr);
  EXPECT_EQ(link->path(), folder / "doc/link");
  EXPECT_EQ(FileWrapper::readFromPath(folder / "absent"), nullptr);
}

TEST(FileWrapper, NamesAreSinglePathComponents) {
  auto dir = FileWrapper::directory();
  for (const char* bad : {"", ".", "..", "a/b", "../escape"}) {
    auto w = FileWrapper::regularFileWithContents(Data::with("x"));
    w->setPreferredFilename(bad);
    EXPECT_THROW(dir->addFileWrapper(w.get()), Exception) << bad;
  }
  EXPECT_THROW(dir->addRegularFileWithContents(Data::with("x"), std::string("a\0b", 3)), Exception);
  EXPECT_EQ(dir->addRegularFileWithContents(Data::with("1"), "a"), "a");
  EXPECT_EQ(dir->addRegularFileWithContents(Data::with("2"), "a"), "1__a");
  EXPECT_EQ(dir->addRegularFileWithContents(Data::with("3"), "a"), "2__a");
  EXPECT_EQ(dir->fileWrapperNamed("1__a")->filename(), "1__a");
  EXPECT_THROW(FileWrapper::regularFileWithContents(nullptr)->addFileWrapper(dir.get()), Exception);
  dir->removeFileWrapper(dir->fileWrapperNamed("a"));
  EXPECT_EQ(dir->fileWrappers().size(), 2u);
}

TEST(FileWrapper, AtomicWriteReplacesTheWholeTree) {
  TemporaryFolder folder;
  folder.write("doc/keep", "kept bytes");
  folder.write("doc/drop", "dropped");
  Ref<FileWrapper> doc = FileWrapper::readFromPath(folder / "doc");
  doc->removeFileWrapper(doc->fileWrapperNamed("drop"));
  doc->addRegularFileWithContents(Data::with("new"), "added");
  auto sub = FileWrapper::directory();
  sub->setPreferredFilename("Sub");
  auto link = FileWrapper::symbolicLinkWithDestination("../keep");
  link->setPreferredFilename("link");
  sub->addFileWrapper(link.get());
  doc->addFileWrapper(sub.get());
  std::string error;
  ASSERT_TRUE(doc->writeToFile(folder / "doc", true, true, &error)) << error;
  EXPECT_EQ(folder.read("doc/keep"), "kept bytes");  // never read, still carried over
  EXPECT_EQ(folder.read("doc/added"), "new");
  EXPECT_FALSE(fs::exists(folder.path() / "doc/drop"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "doc/Sub/link"));
  EXPECT_EQ(entriesIn(folder.path()), 1u);  // no temporary sibling left
  // The wrapper now reads from the new tree.
  EXPECT_EQ(doc->fileWrapperNamed("keep")->path(), folder / "doc/keep");
  EXPECT_EQ(contentsOf(doc->fileWrapperNamed("keep")), "kept bytes");
}

TEST(FileWrapper, AFailedAtomicWriteLeavesTheOldTreeWhole) {
  TemporaryFolder folder;
  folder.write("doc/a", "old a");
  folder.write("src/lazy", "never read");
  Ref<FileWrapper> doc = FileWrapper::readFromPath(folder / "doc");
  Ref<FileWrapper> lazy = FileWrapper::readFromPath(folder / "src/lazy");
  doc->addFileWrapper(lazy.get());
  fs::remove(folder.path() / "src/lazy");  // its contents are gone before the save
  std::string error;
  EXPECT_FALSE(doc->writeToFile(folder / "doc", true, false, &error));
  EXPECT_NE(error.find("lazy"), std::string::npos) << error;
  EXPECT_EQ(folder.read("doc/a"), "old a");
  EXPECT_EQ(entriesIn(folder.path() / "doc"), 1u);
  EXPECT_EQ(entriesIn(folder.path()), 2u);  // doc and src, no sibling
}

TEST(FileWrapper, RegularFilesAndPlainWrites) {
  TemporaryFolder folder;
  auto file = FileWrapper::regularFileWithContents(Data::with("one"));
  ASSERT_TRUE(file->writeToFile(folder / "f", true, true));
  EXPECT_EQ(file->filename(), "f");
  EXPECT_EQ(folder.read("f"), "one");
  EXPECT_EQ(entriesIn(folder.path()), 1u);
  folder.write("d/old", "stays");
  auto dir = FileWrapper::directory();
  dir->addRegularFileWithContents(Data::with("two"), "new");
  ASSERT_TRUE(dir->writeToFile(folder / "d", false, false));
  EXPECT_EQ(folder.read("d/old"), "stays");  // in place: nothing removed
  EXPECT_EQ(folder.read("d/new"), "two");
  EXPECT_FALSE(dir->writeToFile(folder / "missing/d", true, false));
}

namespace {

// A document's new tree: Predicates/a and Weights/w.
Ref<FileWrapper> newDocument() {
  auto doc = FileWrapper::directory();
  for (const char* name : {"Predicates", "Weights"}) {
    auto sub = FileWrapper::directory();
    sub->setPreferredFilename(name);
    sub->addRegularFileWithContents(Data::with(std::string("new ") + name),
                                    name[0] == 'P' ? "a" : "w");
    doc->addFileWrapper(sub.get());
  }
  return doc;
}

unsigned modeOf(const fs::path& p) {
  return static_cast<unsigned>(fs::symlink_status(p).permissions() & fs::perms::mask);
}

// Whether a save left one of its temporary folders beside the document.
bool siblingLeft(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".doc.saving-", 0) == 0) return true;
  return false;
}

// Saves the new tree at path in a child process past a file-size limit of a
// few bytes: answers whether the child ended normally, having seen the save
// fail with EFBIG and the old tree whole.
bool savePastTheFileSizeLimit(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    ignoreFileSizeSignal();
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool saved = newDocument()->writeToFile(path, true, false, &error);
    const bool told = error.find(std::strerror(EFBIG)) != std::string::npos;
    std::ifstream old(path + "/Predicates/a");
    const std::string kept((std::istreambuf_iterator<char>(old)), {});
    ::_exit(!saved && told && kept == "old a" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(FileWrapper, SavingKeepsWhatTheUserHad) {
  const struct {
    const char* name;
    std::function<void(const TemporaryFolder&)> arrange;
    const char* refusal;  // a part of the error, or null when the save goes through
    std::function<void(const TemporaryFolder&)> check;
  } cases[] = {
      {"a write-protected document folder",
       [](const TemporaryFolder& f) { fs::permissions(f.path() / "doc", fs::perms(0555)); },
       "/doc is write-protected",
       {}},
      {"a write-protected file",
       [](const TemporaryFolder& f) {
         fs::permissions(f.path() / "doc/Predicates/a", fs::perms(0444));
       },
       "/doc/Predicates/a is write-protected",
       {}},
      {"the modes of the folder and its files",
       [](const TemporaryFolder& f) {
         fs::permissions(f.path() / "doc", fs::perms(0750));
         fs::permissions(f.path() / "doc/Predicates/a", fs::perms(0600));
       },
       nullptr,
       [](const TemporaryFolder& f) {
         EXPECT_EQ(modeOf(f.path() / "doc"), 0750u);
         EXPECT_EQ(modeOf(f.path() / "doc/Predicates/a"), 0600u);
         EXPECT_EQ(modeOf(f.path() / "doc/Weights/w"), 0644u);
       }},
      {"a document reached through a link",
       [](const TemporaryFolder& f) {
         fs::create_directories(f.path() / "real");
         fs::rename(f.path() / "doc", f.path() / "real/doc");
         fs::create_symlink("real/doc", f.path() / "doc");
       },
       nullptr,
       [](const TemporaryFolder& f) {
         EXPECT_TRUE(fs::is_symlink(f.path() / "doc"));
         EXPECT_EQ(f.read("real/doc/Predicates/a"), "new Predicates");
       }},
      {"what killed saves left",
       [](const TemporaryFolder& f) {
         f.write(".doc.saving-AbC123/Predicates/a", "half");
         f.write(".doc.saving-XyZ789.old/Predicates/a", "older");
         f.write(".doc.saving-notours", "kept");
       },
       nullptr,
       [](const TemporaryFolder& f) {
         EXPECT_FALSE(fs::exists(f.path() / ".doc.saving-AbC123"));
         EXPECT_FALSE(fs::exists(f.path() / ".doc.saving-XyZ789.old"));
         EXPECT_EQ(f.read(".doc.saving-notours"), "kept");
         fs::remove(f.path() / ".doc.saving-notours");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    folder.write("doc/Predicates/a", "old a");
    folder.write("doc/Weights/w", "old w");
    fs::permissions(folder.path() / "doc/Weights/w", fs::perms(0644));
    c.arrange(folder);
    std::string error;
    const bool saved = newDocument()->writeToFile(folder / "doc", true, false, &error);
    if (c.refusal) {
      EXPECT_FALSE(saved);
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      EXPECT_EQ(folder.read("doc/Predicates/a"), "old a");
      fs::permissions(folder.path() / "doc", fs::perms(0755));  // so that it can be removed
    } else {
      EXPECT_TRUE(saved) << error;
      EXPECT_EQ(folder.read("doc/Weights/w"), "new Weights");
      c.check(folder);
    }
    EXPECT_FALSE(siblingLeft(folder.path()));
  }
  TemporaryFolder folder;
  folder.write("doc/Predicates/a", "old a");
  EXPECT_TRUE(savePastTheFileSizeLimit(folder / "doc"));
  EXPECT_FALSE(siblingLeft(folder.path()));
}

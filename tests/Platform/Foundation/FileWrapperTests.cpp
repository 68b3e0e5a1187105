#include <gtest/gtest.h>

#include <filesystem>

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

/*
 * Exercises a dictionary whose entries are the files and subfolders of a folder: opening, decoding
 * on access, saving, key mapping, links and failures. Document lays out a small folder on disk,
 * CountingCoder counts the decode and encode requests, and CapturedLog collects the log lines. An
 * entry stays a placeholder until objectForKey decodes it, and saving carries placeholders over as
 * files while decoded entries are encoded again. The order of reads, edits and saves in a test
 * therefore decides which files are rewritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Frameworks/TQFoundation/TQFileDictionary.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;
namespace fs = std::filesystem;

namespace {

// A coder that hands every request back to the dictionary, as documents
// do, counting them and refusing the keys it is told to.
class CountingCoder : public Object, public TQFileWrapperCoder {
 public:
  int decoded = 0;
  int encoded = 0;
  std::string refuse;
  Ref<Object> fileDictionaryObjectForFileWrapper(TQFileDictionary& d, FileWrapper& w) override {
    ++decoded;
    // Passes the request back to the dictionary's own implementation, so results match those
    // without a coder and only the counting is added.
    return d.fileDictionaryObjectForFileWrapper(d, w);
  }
  Ref<FileWrapper> fileDictionaryFileWrapperForObjectFileKey(TQFileDictionary& d, Object* o,
                                                             const std::string& key) override {
    ++encoded;
    // Counted before the refusal, so refused requests show in encoded as well. The null answer
    // makes the whole save fail.
    if (key == refuse) return nullptr;
    return d.fileDictionaryFileWrapperForObjectFileKey(d, o, key);
  }
};

std::string archived(const char* text) {
  // view() points into the archived data, a temporary that lives until the end of this statement,
  // so the bytes are copied out here.
  return std::string(Archiver::archivedDataWithRootObject(String::with(text).get())->view());
}

struct CapturedLog {
  std::vector<std::string> lines;
  // Declared after lines, so the vector exists before the sink can write to it and outlives it on
  // destruction. The message is only a view and is copied into the vector.
  log::ScopedSink sink{[this](log::Level, std::string_view m) { lines.emplace_back(m); }};
};

struct Document {
  TemporaryFolder folder;
  // Needs folder to be constructed first, so the order of these two members matters.
  std::string path = folder / "doc";
  Document() {
    folder.write("doc/a", archived("alpha"));
    folder.write("doc/b", archived("beta"));
    folder.write("doc/.hidden", "not an entry");
    folder.write("doc/Sub/c", archived("gamma"));
  }
  // The inode number identifies the file itself, so a test can tell a file that was carried over
  // from one rewritten with the same contents.
  ino_t inode(const std::string& name) const {
    struct stat info {};
    ::stat((folder / name).c_str(), &info);
    return info.st_ino;
  }
};

// Spells out null as "(nil)", so a missing entry shows up as a failed comparison instead of a
// crash.
std::string text(Object* o) { return o ? o->description() : "(nil)"; }

}  // namespace

TEST(TQFileDictionary, OpensWithPlaceholdersAndDecodesOnAccess) {
  Document doc;
  auto coder = make<CountingCoder>();
  auto d = TQFileDictionary::dictionaryWithContentsOfDirectory(doc.path, coder.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->count(), 3u);  // a, b and Sub; not .hidden
  // Looks at the stored dictionary directly, which doesn't trigger decoding; objectForKey would
  // replace the placeholder.
  EXPECT_EQ(d->objectDictionary()->objectForKey("a"), TQFileDictionary::toBeDecoded());
  EXPECT_EQ(coder->decoded, 0);
  EXPECT_EQ(text(d->objectForKey("a")), "alpha");
  EXPECT_EQ(text(d->objectForKey("a")), "alpha");
  EXPECT_EQ(coder->decoded, 1);  // once
  auto* sub = as<TQFileDictionary>(d->objectForKey("Sub"));
  ASSERT_TRUE(sub);
  // A subfolder becomes a dictionary of its own and takes over the coder and key mapper of its
  // parent, so its entries are decoded the same way.
  EXPECT_EQ(sub->fileWrapperCoder(), coder.get());
  EXPECT_EQ(sub->keyMapper(), d->keyMapper());
  EXPECT_EQ(text(sub->objectForKey("c")), "gamma");
  EXPECT_EQ(d->objectForKey("absent"), nullptr);
  // Taken before the removal: the enumerator still counts 3 keys although the dictionary has lost
  // "b".
  auto keys = d->keyEnumerator();
  d->removeObjectForKey("b");
  EXPECT_EQ(keys->count(), 3u);  // a snapshot
}

TEST(TQFileDictionary, SaveRewritesTouchedKeepsUntouchedDropsRemoved) {
  Document doc;
  auto coder = make<CountingCoder>();
  auto d = TQFileDictionary::dictionaryWithContentsOfDirectory(doc.path, coder.get());
  const ino_t untouched = doc.inode("doc/b");
  // Saves onto the folder the dictionary was opened from, so untouched entries must survive the
  // replacement of their own source.
  ASSERT_TRUE(d->writeToFile(doc.path));
  EXPECT_EQ(coder->encoded, 0);  // nothing read, nothing encoded
  EXPECT_EQ(doc.folder.read("doc/b"), archived("beta"));
  EXPECT_EQ(doc.inode("doc/b"), untouched);  // the same file, carried over

  d->objectForKey("a");  // read only, still rewritten
  // Reaching into Sub decodes it, so it is encoded again on saving. Its entry "c" was not read and
  // stays a placeholder, which is why it is missing from the count of 4 below.
  as<TQFileDictionary>(d->objectForKey("Sub"))->setObjectForKey(String::with("delta").get(), "d");
  d->removeObjectForKey("b");
  d->setObjectForKey(Array::with({String::with("x")}).get(), "new");
  ASSERT_TRUE(d->writeToFile(doc.path));
  EXPECT_EQ(coder->encoded, 4);  // a, Sub, d inside Sub, and new
  EXPECT_FALSE(fs::exists(doc.folder.path() / "doc/b"));
  EXPECT_EQ(doc.folder.read("doc/.hidden"), "not an entry");
  auto again = TQFileDictionary::dictionaryWithContentsOfDirectory(doc.path);
  EXPECT_EQ(again->count(), 3u);
  EXPECT_EQ(text(again->objectForKey("a")), "alpha");
  EXPECT_EQ(text(again->objectForKey("new")), "(x)");
  EXPECT_EQ(text(as<TQFileDictionary>(again->objectForKey("Sub"))->objectForKey("d")), "delta");
  // No temporary sibling is left beside the document.
  EXPECT_EQ(std::distance(fs::directory_iterator(doc.folder.path()), {}), 1);
}

TEST(TQFileDictionary, EveryKeyComesBackAndStaysInside) {
  TemporaryFolder folder;
  // These keys would be trouble as plain file names: separators, the two dot names, a leading dot,
  // percent signs that look like escapes, and the empty key.
  const char* keys[] = {
      "plain", "a/b", "..", ".",           ".hidden",           "../../escape",
      "50%",   "%2F", "",   "line\nbreak", "\xC3\xA9t\xC3\xA9", "VudeDocument/ombretteLoadActions"};
  auto d = make<TQFileDictionary>();
  for (const char* k : keys)
    d->setObjectForKey(String::with(std::string("value of ") + k).get(), k);
  // The length is given explicitly, since a plain C string would end at the zero byte and the key
  // would become "a".
  d->setObjectForKey(String::with("nul").get(), std::string_view("a\0b", 3));
  ASSERT_TRUE(d->writeToFile(folder / "doc"));
  for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
    EXPECT_TRUE(entry.path().string().starts_with(folder / "doc")) << entry.path();
  // One direct entry per key, plus the one with the zero byte. Fewer would mean that two keys
  // share a file or that "a/b" made a subfolder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "doc"), {}),
            static_cast<long>(std::size(keys)) + 1);
  auto again = TQFileDictionary::dictionaryWithContentsOfDirectory(folder / "doc");
  EXPECT_EQ(again->count(), std::size(keys) + 1);
  for (const char* k : keys) EXPECT_EQ(text(again->objectForKey(k)), std::string("value of ") + k);
  EXPECT_EQ(text(again->objectForKey(std::string_view("a\0b", 3))), "nul");

  TQFileDictionaryKeyMapper mapper;
  mapper.setFileSuffix(".pred");
  // The slash is escaped first and the suffix is added after it; reading back removes the suffix
  // and undoes the escape.
  EXPECT_EQ(mapper.fileKeyForObjectKey("x/y"), "x%2Fy.pred");
  EXPECT_EQ(mapper.objectKeyForFileKey("x%2Fy.pred"), "x/y");
  // nullopt means the file is not an entry at all, here for a foreign suffix and below for a
  // leading dot.
  EXPECT_EQ(mapper.objectKeyForFileKey("x.other"), std::nullopt);
  EXPECT_EQ(mapper.objectKeyForFileKey(".x.pred"), std::nullopt);
  EXPECT_EQ(mapper.objectKeyForFileKey("100%.pred"), "100%");  // a lone % from elsewhere
}

TEST(TQFileDictionary, LinksAreFollowedOnlyInsideTheFolder) {
  Document doc;
  // Lies beside "doc", not in it, so the links to it lead out of the document.
  doc.folder.write("secret", archived("outside"));
  // Relative targets are resolved from the folder holding the link, so "a" means doc/a, and
  // "chain" gets there through "inner".
  fs::create_symlink("a", doc.folder.path() / "doc/inner");
  fs::create_symlink("Sub/c", doc.folder.path() / "doc/deeper");
  fs::create_symlink("inner", doc.folder.path() / "doc/chain");
  fs::create_symlink("../secret", doc.folder.path() / "doc/outer");
  fs::create_symlink(doc.folder / "secret", doc.folder.path() / "doc/absolute");
  fs::create_symlink("loop", doc.folder.path() / "doc/loop");
  fs::create_symlink("Sub/missing", doc.folder.path() / "doc/dangling");
  CapturedLog log;
  auto d = TQFileDictionary::dictionaryWithContentsOfDirectory(doc.path);
  EXPECT_EQ(text(d->objectForKey("inner")), "alpha");
  EXPECT_EQ(text(d->objectForKey("deeper")), "gamma");
  EXPECT_EQ(text(d->objectForKey("chain")), "alpha");
  EXPECT_TRUE(log.lines.empty());
  for (const char* k : {"outer", "absolute", "loop", "dangling"})
    EXPECT_EQ(d->objectForKey(k), nullptr) << k;
  // Four links with two lines each: the even indices hold the reason, so 0 and 2 belong to "outer"
  // and "absolute", 4 and 6 to "loop" and "dangling".
  ASSERT_EQ(log.lines.size(), 8u);  // why, and that the coder could not decode
  // A link that stays inside but leads to nothing is not said to lead outside.
  for (std::size_t i : {0u, 2u}) EXPECT_NE(log.lines[i].find("leads outside"), std::string::npos);
  for (std::size_t i : {4u, 6u})
    EXPECT_NE(log.lines[i].find("leads to nothing (dangling or looping)"), std::string::npos)
        << log.lines[i];
}

TEST(TQFileDictionary, FailuresAreLoggedAndLeaveFilesAlone) {
  Document doc;
  doc.folder.write("doc/broken", "not an archive");
  auto coder = make<CountingCoder>();
  auto d = TQFileDictionary::dictionaryWithContentsOfDirectory(doc.path, coder.get());
  {
    // Each block has its own log, so a check sees only the messages of its own step.
    CapturedLog log;
    EXPECT_EQ(d->objectForKey("broken"), nullptr);
    ASSERT_FALSE(log.lines.empty());  // the unarchiver may say why first
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.lines.back().rfind("fileWrapperCoder <", 0), 0u) << log.lines.back();
    EXPECT_NE(log.lines.back().find("could not decode file wrapper <NSFileWrapper regular file "
                                    "\"broken\">"),
              std::string::npos);
  }
  // A failed decode leaves the placeholder in place, so a later save keeps the unreadable file
  // instead of dropping it.
  EXPECT_EQ(d->objectDictionary()->objectForKey("broken"), TQFileDictionary::toBeDecoded());
  {
    CapturedLog log;
    // Removes the wrapper behind the dictionary's back: the key is still known but has no file,
    // which is reported differently from a failed decode.
    d->directoryWrapper()->removeFileWrapper(d->directoryWrapper()->fileWrapperNamed("b"));
    EXPECT_EQ(d->objectForKey("b"), nullptr);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"fileWrapper with key b not contained in dictionary"});
  }
  // "a" has to be decoded first; as a placeholder it would be carried over without asking the
  // coder, and the refusal would have no effect.
  d->objectForKey("a");
  coder->refuse = "a";
  {
    CapturedLog log;
    EXPECT_FALSE(d->writeToFile(doc.path));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("could not encode object alpha"), std::string::npos);
  }
  // The failed save changed nothing on disk.
  EXPECT_EQ(doc.folder.read("doc/a"), archived("alpha"));
  EXPECT_EQ(doc.folder.read("doc/broken"), "not an archive");
  coder->refuse.clear();
  // The same dictionary can be saved again after the failure, so the failed attempt must leave its
  // entries and wrappers usable.
  ASSERT_TRUE(d->writeToFile(doc.path));
  EXPECT_EQ(doc.folder.read("doc/broken"), "not an archive");  // still a placeholder, kept
  EXPECT_EQ(doc.folder.read("doc/a"), archived("alpha"));
  // A String does not implement the coder interface, and setting it throws at once instead of
  // failing at the next access.
  EXPECT_THROW(d->setFileWrapperCoder(String::with("no coder").get()), Exception);
}

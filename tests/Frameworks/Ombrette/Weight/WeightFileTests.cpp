// Weight files: a weight saved and read back, which weights a plug-in
// accepts, garbage and failing saves that leave the old file whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "Frameworks/Ombrette/Weight/WeightFile.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace fs = std::filesystem;
using ns::Ref;

namespace {

// A parameter object that refuses to be written.
class UnwritableParameter : public ns::Object {
  NS_CLASS(UnwritableParameter)
 public:
  // Raises while the weight that holds this object is being encoded, so a save fails after it has
  // begun.
  void encodeWithCoder(ns::Coder&) const override {
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "cannot be written");
  }
};

// WeightFile takes the coder as a class, not an instance. These two supply the matching pair, and
// swapping them is itself tested as an invalid argument.
const ns::Class* archiver() { return &ns::Archiver::staticClass(); }
const ns::Class* unarchiver() { return &TQNXCompatibleUnarchiver::staticClass(); }

// A one-dimensional weight with the values 1 to 5 at 0, 0.5, 1, 1.5 and 2. Each call builds a new
// one, so a test can change its own freely.
Ref<Weight> agogik() {
  auto w = ns::make<Weight>();
  w->setSpaceTo(1);
  w->setOmbretteName("TestOmbrette");
  w->setNameString("Agogik");
  w->setParameterToIntValue("Steps", 4);
  for (int i = 0; i < 5; ++i) w->addWeightAtEHLDGC(1.0 + i, i * 0.5, 0, 0, 0, 0, 0);
  return w;
}

// The name of the exception the call raises, or "none".
template <class Call>
std::string raisedName(Call&& call) {
  // Just ns::Exception is translated into a name. Any other exception passes through and fails the
  // test.
  try {
    call();
  } catch (const ns::Exception& e) {
    return e.name();
  }
  return "none";
}

}  // namespace

NS_REGISTER_CLASS(UnwritableParameter, ns::Object, 0)

TEST(WeightFile, SavedWeightReadsBackWhole) {
  TemporaryFolder folder;
  const std::string path = folder / "Agogik.weight";
  auto w = agogik();
  WeightFile::write(path, archiver(), *w);

  Ref<ns::Object> read = WeightFile::read(path, unarchiver());
  // The cast gives a plain pointer into the object that read owns, so read has to stay alive as
  // long as back is used.
  auto* back = ns::as<Weight>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->nameString(), "Agogik");
  EXPECT_STREQ(back->ombretteName(), "TestOmbrette");
  EXPECT_EQ(back->space(), 1);
  EXPECT_EQ(back->intValueOfParameter("Steps"), 4);
  ASSERT_EQ(back->count(), w->count());
  for (std::uint32_t i = 0; i < w->count(); ++i) EXPECT_EQ(back->weightAt(i), w->weightAt(i));
  EXPECT_TRUE(WeightFile::canLoad(back, "TestOmbrette", 1));
  // Only the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(WeightFile, OnlyWeightsOfThePluginAndItsSpaceAreAccepted) {
  auto w = agogik();
  // Its space matches, but no ombrette name was set, so it belongs to no plug-in.
  auto noCreator = ns::make<Weight>();
  noCreator->setSpaceTo(1);
  auto text = ns::String::with("TestOmbrette");
  // The rows after the first each break one condition of acceptance. The name must match in full,
  // so a changed case, a trailing blank or a missing letter is refused, and the space must be
  // equal. A null object, a null name and an object that is no Weight are refused without raising.
  const struct {
    const ns::Object* object;
    const char* plugin;
    std::uint8_t space;
    bool accepted;
  } cases[] = {
      {w.get(), "TestOmbrette", 1, true},
      {w.get(), "TestOmbrettE", 1, false},
      {w.get(), "TestOmbrette ", 1, false},
      {w.get(), "TestOmbrett", 1, false},
      {w.get(), "", 1, false},
      {w.get(), nullptr, 1, false},
      {w.get(), "TestOmbrette", 0, false},
      {w.get(), "TestOmbrette", 3, false},
      {noCreator.get(), "", 1, false},
      {nullptr, "TestOmbrette", 1, false},
      {text.get(), "TestOmbrette", 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WeightFile::canLoad(c.object, c.plugin, c.space), c.accepted)
        << (c.plugin ? c.plugin : "(null)") << " " << int(c.space);
}

TEST(WeightFile, UnreadableFilesRaiseWithTheirReason) {
  TemporaryFolder folder;
  auto good = WeightFile::encode(archiver(), *agogik());
  const auto& bytes = good->bytes();
  folder.write("garbage.weight", "this is no archive at all");
  // The first half of a real archive starts out valid and then ends early, unlike the garbage
  // file.
  folder.write("cut.weight", std::string(bytes.begin(), bytes.begin() + bytes.size() / 2));
  folder.write("empty.weight", "");
  // A folder bearing a weight file's name exists but cannot be read as a file.
  fs::create_directory(folder.path() / "folder.weight");

  // The exception tells the two kinds of failure apart: contents that are no complete archive, and
  // a path from which no bytes can be had.
  const struct {
    const char* file;
    const char* exception;
  } cases[] = {
      {"garbage.weight", ns::ArchiverArchiveInconsistency},
      {"cut.weight", ns::ArchiverArchiveInconsistency},
      {"empty.weight", ns::ArchiverArchiveInconsistency},
      {"missing.weight", ns::FileOperationException},
      {"folder.weight", ns::FileOperationException},
  };
  for (const auto& c : cases)
    EXPECT_EQ(raisedName([&] { WeightFile::read(folder / c.file, unarchiver()); }), c.exception)
        << c.file;
  EXPECT_EQ(raisedName([&] { WeightFile::decode(nullptr, *good); }), ns::InvalidArgumentException);
  // The data is good here, so the exception comes from the class alone: an archiver cannot decode.
  EXPECT_EQ(raisedName([&] { WeightFile::decode(archiver(), *good); }),
            ns::InvalidArgumentException);
}

TEST(WeightFile, FailedSaveLeavesTheOldFileWholeAndNoTemporary) {
  TemporaryFolder folder;
  const std::string path = folder / "Agogik.weight";
  WeightFile::write(path, archiver(), *agogik());
  // The bytes are kept for comparison after all the failing saves.
  const std::string before = folder.read("Agogik.weight");

  auto broken = agogik();
  auto unwritable = ns::make<UnwritableParameter>();
  // The parameter object is encoded along with its weight, so this makes the next write to the
  // same path raise in the middle of encoding.
  broken->setParameterObjectRequiredBundles(unwritable.get(), nullptr);
  EXPECT_EQ(raisedName([&] { WeightFile::write(path, archiver(), *broken); }),
            ns::ArchiverArchiveInconsistency);
  // The weight is fine, but without an archiver class the save is refused, again aimed at the
  // existing file.
  EXPECT_EQ(raisedName([&] { WeightFile::write(path, nullptr, *agogik()); }),
            ns::InvalidArgumentException);
  EXPECT_EQ(raisedName([&] {
              // The parent folders do not exist, so encoding succeeds and the file operation is
              // what fails.
              WeightFile::write(folder / "no/such/folder.weight", archiver(), *agogik());
            }),
            ns::FileOperationException);
  EXPECT_EQ(folder.read("Agogik.weight"), before);
  // One entry means the old file alone. A temporary left by any of the failed saves would raise
  // the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

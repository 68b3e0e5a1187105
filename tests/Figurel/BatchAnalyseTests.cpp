// The batch analysis: the dictionary and summary line of each line, groups
// as bit sets or names, the log file and its fall-back in the home folder,
// a line that fails, the homology entries, the archive of NewBatchAnalyse
// with its refusals of fields of the wrong kind, and the accessors by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Figurel/BatchAnalyse.h"
#include "Figurel/NewBatchAnalyse.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyListTextWriter.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Figurel/MotifTestSupport.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using archivetest::errorOf;
using motiftest::reasonOf;
using ns::Ref;

namespace {

// Points HOME elsewhere (none: unset) and puts it back.
class HomeSetting {
 public:
  // Remembers HOME before changing it. An unset HOME leaves saved_ empty, so the destructor unsets
  // it again instead of leaving an empty string behind.
  explicit HomeSetting(const std::optional<std::string>& home) {
    // The text is copied into saved_ before set() runs, because setenv and unsetenv may invalidate
    // the pointer that getenv returned.
    if (const char* h = std::getenv("HOME")) saved_ = h;
    set(home);
  }
  // Settings nest: the one made inside a loop pass puts back the fixture's HOME, and the fixture's
  // own puts back the one the process started with. Copying is deleted so that a value is not
  // restored twice.
  ~HomeSetting() { set(saved_); }
  HomeSetting(const HomeSetting&) = delete;
  HomeSetting& operator=(const HomeSetting&) = delete;

 private:
  // The 1 passed to setenv means overwrite; with 0 an existing HOME would stay as it was.
  static void set(const std::optional<std::string>& home) {
    if (home)
      ::setenv("HOME", home->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  std::optional<std::string> saved_;
};

Ref<ns::Array> texts(std::initializer_list<const char*> items) {
  auto list = ns::Array::mutableArray();
  for (const char* t : items) list->addObject(ns::String::with(t));
  return list;
}

// Splits at runs of white space, so two spaces in a row give the same words as one. A test that
// cares about the spacing has to look at the line itself.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Joins the keys in the dictionary's own iteration order, so comparing with a literal checks the
// order of the entries as well as their presence.
std::string keys(const ns::Dictionary* d) {
  std::string out;
  for (const auto& [key, value] : *d) out += (out.empty() ? "" : " ") + key->description();
  return out;
}

// Fetches a dictionary nested in another, such as a group's entry in a line's result. The outer
// cast is dereferenced unchecked, so d must be a dictionary.
ns::Dictionary* entry(const ns::Object* d, std::string_view key) {
  return ns::as<ns::Dictionary>(ns::as<ns::Dictionary>(d)->objectForKey(key));
}

// Neighbouring tones differ by the same step, 1 and 2, so tones 0 and 1 move onto tones 1 and 2 by
// one translation. These two pairs are the {0,1} and {1,2} expected in the reduced complex.
constexpr const char* Rising = "1,60 2,62 3,64";
// No two tone pairs share a translation: no motif, an empty complex.
constexpr const char* Lonely = "0,60 1,70";

class Batch : public ::testing::Test {
 protected:
  // Makes a batch with only its lines and groups set; the test adds further settings and then
  // calls processLines itself. T selects the class, NewBatchAnalyse unless stated.
  template <class T = NewBatchAnalyse>
  Ref<T> batch(std::initializer_list<const char*> lines,
               std::initializer_list<const char*> groups) {
    auto b = ns::make<T>();
    b->setInputLines(texts(lines));
    b->setGroups(texts(groups));
    return b;
  }
  // Counts log lines equal to the whole text, so a path that merely begins the same is not
  // counted. loggedStarting is for lines whose tail varies, such as an error text.
  std::size_t logged(std::string_view line) const {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
  }
  std::size_t loggedStarting(std::string_view start) const {
    return static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(start); }));
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }
  // Walks subfolders too and counts regular files of whatever name, so a temporary file left
  // beside the log file would raise the count.
  std::size_t filesWritten() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(files.path()))
      n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  // The order of these members matters. homeSetting and homeLog take their path from home, so home
  // has to be built first; destruction runs backwards, so HOME is put back while the folder object
  // still exists.
  TemporaryFolder home;
  TemporaryFolder files;
  HomeSetting homeSetting{home.path().string()};
  std::string homeLog = home / "TovanArcolTool.log";
  std::vector<std::string> log;
  // Declared after log because the lambda appends to it: the sink is removed before the vector is
  // destroyed, and no log line can reach a dead vector.
  ns::log::ScopedSink sink{[this](ns::log::Level, std::string_view s) { log.emplace_back(s); }};
};

}  // namespace

TEST_F(Batch, OneDictionaryAndOneSummaryPerLineWithTones) {
  // The second line is empty and has no tones, so two input lines give one result and one summary.
  // The groups MKU and 15 name the same four operations, once by name and once as the bits
  // 1+2+4+8.
  auto b = batch<BatchAnalyse>({Rising, ""}, {"MKU", "15"});
  b->processLines();
  ASSERT_EQ(b->results()->count(), 1u);
  auto* line = ns::as<ns::Dictionary>(b->results()->objectAtIndex(0));
  EXPECT_EQ(keys(line), "Melodie MotivicListCounts MKU 15");
  EXPECT_EQ(line->objectForKey("Melodie")->description(), Rising);
  // Both sides are pointers: the info dictionary is the very object stored last in the results,
  // not an equal copy.
  EXPECT_EQ(b->infoDictionary(), line);
  EXPECT_EQ(b->gesamtAnalyse(), nullptr);
  EXPECT_TRUE(b->logDictionaryFinalFlag());

  // The counts follow the gathered order M, K, MU, KU: inversions need four tones.
  auto* counts = ns::as<ns::Array>(line->objectForKey("MotivicListCounts"));
  // Eight counts although the groups select only the four plain operations: the counts belong to
  // the line, not to a group.
  ASSERT_EQ(counts->count(), 8u);
  EXPECT_EQ(counts->objectAtIndex(0)->description(), "1");
  EXPECT_EQ(counts->objectAtIndex(2)->description(), "0");
  EXPECT_EQ(counts->objectAtIndex(3)->description(), "0");
  for (const char* group : {"MKU", "15"}) {
    EXPECT_EQ(keys(entry(line, group)), "SR OrbitRate ReducedComplex Orbit") << group;
    EXPECT_EQ(entry(line, group)->objectForKey("ReducedComplex")->description(), "{1,2},{0,1}");
  }
  // The same lists in another order make the same complex.
  EXPECT_TRUE(entry(line, "MKU")->isEqual(entry(line, "15")));

  ASSERT_EQ(b->semReps()->count(), 1u);
  const auto summary = words(b->semReps()->objectAtIndex(0)->description());
  // One leading number, eight motif counts, then two numbers for each of the two groups: 1 + 8 + 2
  // * 2 = 13 words.
  ASSERT_EQ(summary.size(), 1u + 8u + 4u);
  EXPECT_EQ(summary[0], "3");
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(summary[1 + i], counts->objectAtIndex(i)->description());
  // The group values start after the leading number and the eight counts, at index 1 + 8 = 9, with
  // SR before OrbitRate. Those of group 15 follow at 11 and 12.
  EXPECT_EQ(summary[9], entry(line, "MKU")->objectForKey("SR")->description());
  EXPECT_EQ(summary[10], entry(line, "MKU")->objectForKey("OrbitRate")->description());
  // words() swallows repeated spaces, so a doubled separator would pass the checks above; it has
  // to be searched for in the raw line.
  EXPECT_EQ(b->semReps()->objectAtIndex(0)->description().find("  "), std::string::npos);

  // Without a log file name nothing is written anywhere.
  EXPECT_FALSE(exists(homeLog));
  EXPECT_TRUE(std::filesystem::is_empty(files.path()));
  EXPECT_EQ(loggedStarting("writing to File"), 0u);
}

TEST_F(Batch, AGroupIsABitSetWhenItsIntegerValueIsNotZero) {
  // The melody rises and then falls back, so inversion has something to match and group 3, which
  // adds a second operation to M, differs from M alone. " 1x" reads as 1, with the leading space
  // skipped and the tail ignored; "M" reads as 0 and is therefore taken as a name.
  auto b = batch({"0,60 1,62 2,64 3,65 4,67 6,67 7,65 8,64 9,62"}, {"1", "M", " 1x", "0", "3"});
  b->processLines();
  auto* line = b->results()->objectAtIndex(0);
  EXPECT_TRUE(entry(line, "1")->isEqual(entry(line, "M")));
  EXPECT_TRUE(entry(line, " 1x")->isEqual(entry(line, "M")));
  // "0" is a name that selects nothing.
  EXPECT_EQ(entry(line, "0")->objectForKey("ReducedComplex")->description(), "");
  EXPECT_FALSE(entry(line, "3")->isEqual(entry(line, "M")));
}

TEST_F(Batch, TheLogFileAndItsFallBack) {
  struct Case {
    const char* name;
    const char* logFile;  // in the files folder; none for no name
    bool atEndOnly;
    std::optional<std::string> homeFolder;  // "<home>" for the test's own
    // Counts announced attempts, successful or not. Two of the three input lines have tones, so a
    // run that writes after each of them attempts 2 + 1 = 3 writes with the final one; at the end
    // only, it is 1.
    std::size_t namedWrites;
    // One attempt in the home folder follows a failed named write, provided HOME is usable. A
    // missing folder therefore gives 3 and 3, or 1 and 1 at the end only.
    std::size_t homeWrites;
    bool homeFile;
  } cases[] = {
      {"named file", "run.log", false, "<home>", 3, 0, false},
      {"at the end only", "run.log", true, "<home>", 1, 0, false},
      {"no name", nullptr, false, "<home>", 0, 0, false},
      {"missing folder", "absent/run.log", false, "<home>", 3, 3, true},
      {"missing folder, at the end", "absent/run.log", true, "<home>", 1, 1, true},
      {"missing folder, no home", "absent/run.log", false, std::nullopt, 3, 0, false},
      {"missing folder, empty home", "absent/run.log", false, "", 3, 0, false},
      {"missing folder, relative home", "absent/run.log", false, "relative-home", 3, 0, false},
  };
  for (const auto& c : cases) {
    // The cases share both folders and the log vector. What an earlier case wrote must go first,
    // or its file and its log lines would be counted for the next one.
    std::filesystem::remove(homeLog);
    std::filesystem::remove_all(files.path() / "run.log");
    log.clear();
    std::optional<std::string> homeFolder = c.homeFolder;
    if (homeFolder == "<home>") homeFolder = home.path().string();
    // Lives for one pass of the loop, so HOME is back at the fixture's folder before the next case
    // starts.
    const HomeSetting setting(homeFolder);
    // The empty middle line yields neither a result nor a summary and triggers no write, which is
    // why the counts below are 2 and not 3.
    auto b = batch({Rising, "", "0,60 1,62 2,60 3,62"}, {"M"});
    b->setLogAtEndOnly(c.atEndOnly);
    const std::string path = c.logFile ? files / c.logFile : "";
    if (c.logFile) b->setLogFileName(ns::String::with(path));
    b->processLines();

    EXPECT_EQ(b->results()->count(), 2u) << c.name;
    EXPECT_EQ(b->semReps()->count(), 2u) << c.name;
    EXPECT_EQ(logged("writing to File " + path), c.namedWrites) << c.name;
    EXPECT_EQ(logged("writing to File " + homeLog), c.homeWrites) << c.name;
    // The message appears once per line with tones, here twice. The final write is not skipped,
    // which leaves the single named write of these cases.
    EXPECT_EQ(logged("skipping write until last line."), c.atEndOnly ? 2u : 0u) << c.name;
    EXPECT_EQ(logged("1 0"), c.atEndOnly ? 2u : 0u) << c.name;
    // Before the end each line writes once, and once more where it falls back.
    EXPECT_EQ(logged("0 0"), c.atEndOnly || !c.logFile ? 0u : c.homeWrites ? 4u : 2u) << c.name;
    EXPECT_EQ(exists(homeLog), c.homeFile) << c.name;
    // True for an unset, an empty and a relative HOME alike: none is used as a fall-back. The
    // notice then appears once per failed named write, 3 times in these cases.
    const bool homeless = c.logFile && c.homeFolder != "<home>";
    EXPECT_EQ(logged("no home folder for TovanArcolTool.log"), homeless ? c.namedWrites : 0u)
        << c.name;
    // A relative HOME would resolve against the working directory of the test run, so this checks
    // that no such folder was created there.
    EXPECT_FALSE(exists("relative-home")) << c.name;
    // The file holds the results of both lines, and no temporary is left.
    const bool missing = c.logFile && std::string_view(c.logFile).starts_with("absent");
    // Picks the file that should exist after the run: the home log after a fall-back, the named
    // file if its folder exists, otherwise none, as without a name or without a usable home.
    const std::string written = c.homeFile ? homeLog : c.logFile && !missing ? path : "";
    if (!written.empty()) {
      // The text equals one property list of the complete results, so the later writes replace the
      // file instead of appending to it.
      EXPECT_EQ(ns::AtomicFile::read(written), ns::PropertyListTextWriter::write(b->results()))
          << c.name;
    }
    // For absent/run.log the count is 0: the missing folder is not created, and the fall-back file
    // lies in the home folder, which is not counted here.
    EXPECT_EQ(filesWritten(), c.logFile && !missing ? 1u : 0u) << c.name;
    // Success and failure are logged per attempt. With a missing folder the 3 named writes fail
    // and the 3 home writes are done; without a usable home there are 3 failures and nothing done.
    EXPECT_EQ(logged("done!"), missing ? c.homeWrites : c.namedWrites) << c.name;
    EXPECT_EQ(loggedStarting("failed! Error:"), missing ? c.namedWrites : 0u) << c.name;
  }
}

TEST_F(Batch, LogTextsAsSummaryLines) {
  auto b = batch({Rising, "0,60 1,62 2,60 3,62"}, {"M", "MKU"});
  b->setLogSemRep(true);
  b->setLogFileName(ns::String::with(files / "summary.log"));
  b->processLines();
  // With logSemRep set the file holds the summaries instead of the property list, joined by line
  // breaks with none after the last one.
  EXPECT_EQ(files.read("summary.log"), b->semReps()->objectAtIndex(0)->description() + "\n" +
                                           b->semReps()->objectAtIndex(1)->description());
}

TEST_F(Batch, AFailingLineStopsTheRunAndKeepsTheLinesDone) {
  // Both modes must leave the same file. At the end only, no write has happened when the second
  // line throws, so the finished line still has to be written on the way out.
  for (const bool atEndOnly : {false, true}) {
    // Without this the second pass could find the file of the first, which has the same content,
    // and pass without having written anything.
    std::filesystem::remove(files / "run.log");
    auto b = batch({Rising, Lonely, Rising}, {"M"});
    b->setCalcHomology(true);
    b->setLogAtEndOnly(atEndOnly);
    b->setLogFileName(ns::String::with(files / "run.log"));
    // The in-process homology refuses an empty complex.
    EXPECT_NE(reasonOf([&] { b->processLines(); }).find("Invalid parameter not satisfying"),
              std::string::npos);
    EXPECT_EQ(b->results()->count(), 1u);
    EXPECT_EQ(b->semReps()->count(), 1u);
    // The info dictionary still points at the last finished line, not at a half-filled one for the
    // line that threw.
    EXPECT_EQ(b->infoDictionary(), b->results()->objectAtIndex(0));
    EXPECT_EQ(b->gesamtAnalyse(), nullptr);
    // The final flag tells a completed run from a broken one: it stays false here although results
    // exist and the file was written.
    EXPECT_FALSE(b->logDictionaryFinalFlag());
    EXPECT_EQ(files.read("run.log"), ns::PropertyListTextWriter::write(b->results()));
  }
}

TEST_F(Batch, RefusesGroupsThatWouldReplaceTheLinesEntriesAndInputsThatAreNoTexts) {
  // These two keys hold the line's own melody and counts in its result. A group of the same name
  // would be stored under the same key and overwrite them.
  for (const char* group : {"Melodie", "MotivicListCounts"}) {
    auto b = batch({Rising}, {"M", group});
    b->setLogFileName(ns::String::with(files / "run.log"));
    EXPECT_EQ(reasonOf([&] { b->processLines(); }),
              std::string("NSInvalidArgumentException: the group \"") + group +
                  "\" would replace the line's own entry");
    // The good group M comes first, yet there is no result and no file: the group names are
    // checked before a line is processed.
    EXPECT_EQ(b->results()->count(), 0u);
    EXPECT_FALSE(exists(files / "run.log"));
  }
  auto b = batch({Rising}, {"M"});
  b->setInputLines(ns::Array::with({ns::String::with(Rising), ns::Number::withInt(7)}));
  EXPECT_EQ(reasonOf([&] { b->processLines(); }),
            "NSInvalidArgumentException: input line 1 is no text but NSNumber");
  EXPECT_EQ(b->results()->count(), 0u);
}

TEST_F(Batch, HomologyEntries) {
  auto b = batch({Rising}, {"MKU"});
  b->setCalcHomology(true);
  b->processLines();
  auto* group = entry(b->results()->objectAtIndex(0), "MKU");
  // calcHomology adds the MKRs entry behind the usual four. Without an outside program there are
  // no Faces and Homologies entries, in contrast to the second half of this test.
  EXPECT_EQ(keys(group), "SR OrbitRate ReducedComplex Orbit MKRs");
  EXPECT_EQ(logged("starting homology"), 1u);
  EXPECT_EQ(logged("homology finished"), 1u);

  // An outside program's face counts and Betti numbers are recorded.
  auto analyse = ns::make<GesamtAnalyse>();
  analyse->setOriginalMelodie(motiftest::parse(Rising));
  analyse->calculateAll();
  // The executable is set on the component analysis that calculateAll has made, so this has to
  // come after that call and before enterHomology.
  analyse->pma()->komponentenAnalyse()->setHomologyProgramExecutable(
      ns::String::with(HOMOLOGY_STAND_IN));
  auto outside = ns::Dictionary::mutableDictionary();
  // Called directly with an empty dictionary, so the keys below are just those that the homology
  // step itself enters.
  figurel::BatchRun::enterHomology(*analyse->pma(), *outside);
  EXPECT_EQ(keys(outside), "MKRs Faces Homologies");
  EXPECT_EQ(outside->objectForKey("Faces"),
            analyse->pma()->komponentenAnalyse()->homologyProgramFaces());
}

namespace {

// Writes the archive layout of NewBatchAnalyse with one object slot
// replaced, under the class's own name.
class ForgedBatch : public NewBatchAnalyse {
 public:
  // slot counts the seven object fields in archive order, from 0 for the results to 6 for the
  // analysis. With -1 nothing is replaced and the layout is written unchanged.
  ForgedBatch(int slot, Ref<ns::Object> value) : slot_(slot), value_(std::move(value)) {}
  // The archive thus names NewBatchAnalyse, and unarchiving runs that class's decoder on the
  // forged fields rather than looking for this test class.
  ns::Class& classForCoder() const override { return NewBatchAnalyse::staticClass(); }
  // The order and the type codes are the format: four objects, three flags, three objects, two
  // integers, one flag. A change to the layout of NewBatchAnalyse has to be repeated here, or the
  // fields are read out of step.
  void encodeWithCoder(ns::Coder& coder) const override {
    // The index here is the slot number. The last entry is the analysis, which is null in a valid
    // archive.
    const ns::Object* objects[] = {results(),    logFileName(), infoDictionary(), semReps(),
                                   inputLines(), groups(),      nullptr};
    auto object = [&](int i) { coder.encodeObject(i == slot_ ? value_.get() : objects[i]); };
    for (int i = 0; i < 4; ++i) object(i);
    for (bool flag : {logAtEndOnly(), logSemRep(), logDictionaryFinalFlag()})
      coder.encodeValue("c", static_cast<std::int8_t>(flag));
    for (int i = 4; i < 7; ++i) object(i);
    coder.encodeValue("i", minBahnenLength());
    coder.encodeValue("i", maxBahnenLength());
    coder.encodeValue("c", static_cast<std::int8_t>(calcHomology()));
  }

 private:
  int slot_;
  Ref<ns::Object> value_;
};

Ref<NewBatchAnalyse> unarchived(const ns::Object& o) {
  return ns::as<NewBatchAnalyse>(
      ns::Unarchiver::unarchiveObjectWithData(*ns::Archiver::archivedDataWithRootObject(&o)));
}

}  // namespace

TEST_F(Batch, ArchivesAConfiguredOrFinishedRun) {
  auto b = batch({Rising, "0,60 1,62 2,60 3,62"}, {"M", "3"});
  b->setLogFileName(ns::String::with(files / "run.log"));
  b->setLogAtEndOnly(true);
  b->setLogSemRep(true);
  b->setMinBahnenLength(2);
  b->setMaxBahnenLength(5);
  b->setCalcHomology(true);
  // The same batch is archived twice, first configured but not run, then after processLines, so
  // empty and filled results both make the round trip.
  for (const bool finished : {false, true}) {
    if (finished) b->processLines();
    for (const bool forged : {false, true}) {
      // The forged layout is the layout as written out here; it must read alike.
      Ref<ns::Object> source = b;
      if (forged) {
        // Slot -1 forges nothing: this proves that the hand-written layout matches the real one.
        // Without that proof the refusals in the next test could come from a wrong layout instead
        // of the wrong field.
        auto f = ns::make<ForgedBatch>(-1, nullptr);
        f->setInputLines(b->inputLines());
        f->setGroups(b->groups());
        f->setLogFileName(b->logFileName());
        f->setLogAtEndOnly(true);
        f->setLogSemRep(true);
        f->setMinBahnenLength(2);
        f->setMaxBahnenLength(5);
        f->setCalcHomology(true);
        f->setResults(b->results());
        f->setSemReps(b->semReps());
        f->setInfoDictionary(b->infoDictionary());
        f->setLogDictionaryFinalFlag(b->logDictionaryFinalFlag());
        source = f;
      }
      Ref<NewBatchAnalyse> back = unarchived(*source);
      ASSERT_NE(back.get(), nullptr);
      EXPECT_TRUE(back->results()->isEqual(b->results()));
      // Equality does not tell a mutable array from a fixed one, so this is checked separately.
      EXPECT_TRUE(back->results()->isMutable());
      EXPECT_TRUE(back->semReps()->isEqual(b->semReps()));
      EXPECT_TRUE(ns::isEqual(back->infoDictionary(), b->infoDictionary()));
      EXPECT_TRUE(back->inputLines()->isEqual(b->inputLines()));
      EXPECT_TRUE(back->groups()->isEqual(b->groups()));
      EXPECT_EQ(back->logFileName()->str(), b->logFileName()->str());
      EXPECT_TRUE(back->logAtEndOnly());
      EXPECT_TRUE(back->logSemRep());
      EXPECT_EQ(back->logDictionaryFinalFlag(), finished);
      EXPECT_EQ(back->minBahnenLength(), 2);
      EXPECT_EQ(back->maxBahnenLength(), 5);
      EXPECT_TRUE(back->calcHomology());
      EXPECT_EQ(back->gesamtAnalyse(), nullptr);
    }
  }
  // An attached analysis makes the whole batch refuse to be archived. The runs above had none,
  // because processLines leaves gesamtAnalyse null.
  b->setGesamtAnalyse(ns::make<GesamtAnalyse>());
  EXPECT_EQ(reasonOf([&] { ns::Archiver::archivedDataWithRootObject(b.get()); }),
            "NSInvalidArgumentException: a GesamtAnalyse is not archivable");
}

TEST_F(Batch, AnArchiveWithAFieldOfTheWrongKindIsRefused) {
  const Ref<ns::Object> number = ns::Number::withInt(4);
  // A list of texts is wrong for the results, which hold dictionaries, and for the info
  // dictionary, which is no list. The list of numbers is its counterpart for the three fields that
  // hold texts.
  const Ref<ns::Object> strangers = ns::Array::with({ns::String::with("x")});
  const Ref<ns::Object> numbers = ns::Array::with({number});
  struct Case {
    int slot;
    Ref<ns::Object> value;
    const char* reason;
  } cases[] = {
      {0, strangers, "a NewBatchAnalyse whose results is not a list of dictionaries"},
      {0, nullptr, "a NewBatchAnalyse whose results is not a list of dictionaries"},
      {1, number, "a NewBatchAnalyse whose log file name is NSNumber"},
      {2, strangers, "a NewBatchAnalyse whose info dictionary is NSArray"},
      {3, numbers, "a NewBatchAnalyse whose semReps is not a list of texts"},
      {4, number, "a NewBatchAnalyse whose inputLines is not a list of texts"},
      {5, numbers, "a NewBatchAnalyse whose groups is not a list of texts"},
      {6, ns::String::with("analysis"), "a NewBatchAnalyse whose analysis is NSString, not none"},
  };
  for (const auto& c : cases) {
    auto forged = ns::make<ForgedBatch>(c.slot, c.value);
    const auto error = errorOf([&] { unarchived(*forged); });
    ASSERT_TRUE(error) << c.reason;
    EXPECT_EQ(error->name(), "NSArchiverArchiveInconsistency") << c.reason;
    EXPECT_TRUE(error->offset().has_value()) << c.reason;
    // Only the beginning is compared, so the reason may carry further text after the part given in
    // the table.
    EXPECT_TRUE(error->reason().starts_with(c.reason)) << error->reason();
  }
}

TEST_F(Batch, AccessorsByName) {
  auto b = ns::make<NewBatchAnalyse>();
  b->perform("setInputLines:", {texts({Rising})});
  b->perform("setGroups:", {texts({"M"})});
  b->perform("setMinBahnenLength:", {ns::Number::withInt(2)});
  b->perform("processLines");
  EXPECT_EQ(b->perform("results")->description(), b->results()->description());
  EXPECT_EQ(b->perform("minBahnenLength")->description(), "2");
  EXPECT_EQ(b->perform("logDictionaryFinalFlag")->description(), "1");
  EXPECT_EQ(ns::as<ns::Array>(b->perform("semReps").get())->count(), 1u);

  // Setters keep the value they are given, never the batch itself.
  const auto count = b->retainCount();
  EXPECT_NE(reasonOf([&] { b->perform("setResults:", {b}); }), "");
  EXPECT_NE(reasonOf([&] { b->perform("setInfoDictionary:", {b}); }), "");
  EXPECT_EQ(b->retainCount(), count);
  Ref<ns::Array> results(b->results());
  b->setResults(results);
  // A mutable array is kept as the same object, so the caller and the batch share it.
  EXPECT_EQ(b->results(), results.get());
  b->setResults(ns::Array::with({}));
  EXPECT_TRUE(b->results()->isMutable());
  EXPECT_NE(reasonOf([&] { b->setResults(nullptr); }), "");

  // BatchAnalyse answers the run's own accessors only.
  auto plain = ns::make<BatchAnalyse>();
  EXPECT_TRUE(plain->respondsTo("setLogFileName:"));
  EXPECT_TRUE(plain->respondsTo("writeToFile:"));
  // results() works on a BatchAnalyse in C++, as the first test shows, but it is not offered by
  // name; only NewBatchAnalyse answers that selector.
  EXPECT_FALSE(plain->respondsTo("results"));
  EXPECT_FALSE(plain->isKindOfClass(NewBatchAnalyse::staticClass()));
}

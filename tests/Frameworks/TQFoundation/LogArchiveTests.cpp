#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Frameworks/TQFoundation/TQLogArchiver.h"
#include "Frameworks/TQFoundation/TQLogUnarchiver.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

using namespace ns;

namespace {

std::vector<std::string> captured;

class LogArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    captured.clear();
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
    char pattern[] = "/tmp/logarchiveXXXXXX";
    tmp_ = mkdtemp(pattern);
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp_)
      setenv("TMPDIR", oldTmp_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp_);
  }
  std::string tmp_;
  std::optional<std::string> oldTmp_;
  log::ScopedSink sink_{[](log::Level, std::string_view m) { captured.emplace_back(m); }};
};

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Ref<Object> sample() {
  Ref<Object> shared = String::with("a<&\"b");
  return Array::with({shared, Number::withInt(-5), shared, Dictionary::with({})});
}

}  // namespace

TEST_F(LogArchive, WithBothSwitchesOffItIsThePlatformsUnarchiver) {
  Ref<Data> d = Archiver::archivedDataWithRootObject(sample().get());
  auto u = make<TQLogUnarchiver>();
  ASSERT_TRUE(u->initForReadingWithData(*d));
  EXPECT_TRUE(u->decodeObject()->isEqual(sample().get()));
  u = nullptr;
  EXPECT_TRUE(captured.empty());
}

TEST_F(LogArchive, WritesAnXmlLogOfTheDecodedTree) {
  Ref<Data> d = Archiver::archivedDataWithRootObject(sample().get());
  for (int run = 0; run < 2; ++run) {
    auto u = make<TQLogUnarchiver>();
    u->setMakexml(true);
    u->initForReadingWithData(*d);
    EXPECT_TRUE(u->decodeObject()->isEqual(sample().get()));
  }  // each log is written when its unarchiver ends
  const std::string folder = TQLogUnarchiver::logDirectory();
  EXPECT_EQ(folder.rfind(tmp_, 0), 0u);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::vector<int> numbers;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().extension(), ".xml");
    numbers.push_back(std::stoi(entry.path().stem().string()));
  }
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[1], numbers[0] + 1);
  const std::string first = folder + "/" + std::to_string(numbers[0]) + ".xml";
  const std::string xml = contents(first);
  EXPECT_EQ(
      xml.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE TQLogUnarchiverResult [\n",
                0),
      0u);
  EXPECT_NE(xml.find("<!ELEMENT NSArray ("), std::string::npos) << xml;
  EXPECT_NE(xml.find("<INTEGER ObjCEncoding=\"i\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("a&lt;&amp;&quot;b"), std::string::npos) << xml;  // escaped
  // The text met twice: the second time as a reference to the first's number.
  const std::size_t firstText = xml.find("<NSString Address=");
  ASSERT_NE(firstText, std::string::npos);
  const std::size_t nr = xml.find("Nr=\"", firstText) + 4;
  const std::string number = xml.substr(nr, xml.find('"', nr) - nr);
  EXPECT_NE(xml.find("<Reference Nr=\"" + number + "\"/></NSString>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<!ELEMENT NSString ANY >"), std::string::npos) << xml;  // text or reference
}

TEST_F(LogArchive, ContentModelsFromTheChildSequencesMet) {
  auto u = make<TQLogUnarchiver>();
  u->addElementWithSubElements("Same", "INTEGER, STRING");
  u->addElementWithSubElements("Same", "INTEGER, STRING");
  u->addElementWithSubElements("Two", "INTEGER");
  u->addElementWithSubElements("Two", "STRING");
  u->addElementWithSubElements("OrNil", "INTEGER");
  u->addElementWithSubElements("OrNil", "nil");
  u->addElementWithSubElements("Empty", "");
  u->addElementWithSubElements("WithEmpty", "");
  u->addElementWithSubElements("WithEmpty", "nil");
  u->setMaxElementLength(10);
  u->addElementWithSubElements("Long", "INTEGER, INTEGER");
  u->addElementWithSubElements("Long", "nil");
  const std::pair<const char*, const char*> cases[] = {
      {"Same", "(INTEGER, STRING)"}, {"Two", "ANY"},  {"OrNil", "ANY"},     {"Empty", "EMPTY"},
      {"WithEmpty", "ANY"},          {"Long", "ANY"}, {"Unknown", "EMPTY"},
  };
  for (const auto& [element, model] : cases) EXPECT_EQ(u->structureForElement(element), model);
  u->setMaxElementLength(100);
  EXPECT_EQ(u->structureForElement("OrNil"), "((INTEGER) | (nil))");
  EXPECT_NE(u->elements().find("<!ATTLIST Same ObjCEncoding CDATA #IMPLIED"), std::string::npos);
}

TEST_F(LogArchive, GroupsOfMoreThanTenValuesStayInStep) {
  auto a = make<Archiver>();
  std::int32_t v[11];
  for (int i = 0; i < 11; ++i) v[i] = i * 1000;
  a->encodeValues("iiiiiiiiiii", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                  &v[9], &v[10]);
  a->encodeValue("{dd}", std::pair<double, double>{1, 2});
  a->encodeObject(String::with("after"));
  auto u = make<TQLogUnarchiver>();
  u->setPrintinfo(true);
  u->setMakexml(true);
  u->initForReadingWithData(*a->archiverData());
  std::int32_t w[11] = {};
  u->decodeValues("iiiiiiiiiii", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8],
                  &w[9], &w[10]);
  EXPECT_EQ(w[10], 10000);
  EXPECT_EQ((u->decodeValue<std::pair<double, double>>("{dd}").second), 2.0);
  EXPECT_TRUE(u->decodeObject()->isEqual(String::with("after")));
  EXPECT_NE(u->getXMLEncoding().find(">10000</INTEGER>"), std::string::npos);
  EXPECT_NE(u->getXMLEncoding().find("<struct ObjCEncoding=\"{dd}\""), std::string::npos);
  bool traced = false;
  for (const auto& line : captured)
    traced = traced || line.find("<decodeObjCValues/>") != std::string::npos;
  EXPECT_TRUE(traced);
}

// A read that fails keeps what the outer levels logged and ends the log
// with where and why it stopped.
TEST_F(LogArchive, AFailedReadKeepsItsLogAndSaysWhereItStopped) {
  const std::string whole = archivetest::hex(*Archiver::archivedDataWithRootObject(
      Array::with({String::with("kept"), String::with("lost")}).get()));
  // Cut inside the second text's bytes.
  const std::string cut = whole.substr(0, whole.rfind("6c 6f") + 2);
  const auto data = archivetest::streamData(cut);
  std::string path;
  {
    auto u = make<TQLogUnarchiver>();
    u->setMakexml(true);
    u->initForReadingWithData(*data);
    const auto error = archivetest::errorOf([&] { u->decodeObject(); });
    ASSERT_TRUE(error);
    ASSERT_TRUE(error->offset());
    const std::string& xml = u->getXMLEncoding();
    EXPECT_NE(xml.find(">kept<"), std::string::npos) << xml;
    const std::string stopped = "<ReadStopped Offset=\"" + std::to_string(*error->offset()) + "\"";
    const std::size_t at = xml.find(stopped);
    ASSERT_NE(at, std::string::npos) << xml;
    EXPECT_NE(xml.find("truncated", at), std::string::npos) << xml;
    EXPECT_EQ(xml.find('<', xml.find("/>", at)), std::string::npos) << xml;  // the last element
    path = u->writeXML();
  }
  const std::string log = contents(path);
  EXPECT_NE(log.find("<!ELEMENT ReadStopped EMPTY >"), std::string::npos) << log;
  EXPECT_NE(log.find(">kept<"), std::string::npos) << log;
}

TEST_F(LogArchive, NestedRunsReportIntoTheirParent) {
  Ref<Data> d = Archiver::archivedDataWithRootObject(String::with("inner"));
  auto parent = make<TQLogUnarchiver>();
  parent->setMakexml(true);
  parent->setIncludeOtherUnArchiver(true);
  EXPECT_TRUE(
      TQLogUnarchiver::unarchiveObjectWithDataParent(*d, parent)->isEqual(String::with("inner")));
  const std::string& xml = parent->getXMLEncoding();
  EXPECT_NE(xml.find("<!-- Begin read with another Unarchiver -->"), std::string::npos);
  EXPECT_NE(xml.find("<NSString"), std::string::npos);
  EXPECT_NE(xml.find("<!-- End   read with another Unarchiver -->"), std::string::npos);
  EXPECT_NE(parent->elements().find("<!ELEMENT NSString"), std::string::npos);
}

// The header is checked before anything is read: an object behind a wrong
// signature is not answered as if the data were an archive.
TEST_F(LogArchive, NestedRunsRefuseDataThatIsNotATypedStream) {
  const auto wrongSignature = archivetest::streamData(
      "04 0b 'streamtypeX' 84 01 '@' 84 84 84 08 'NSString' 01 "
      "84 84 08 'NSObject' 00 85 84 01 '+' 01 'x' 86");
  for (bool nested : {false, true}) {
    auto parent = make<TQLogUnarchiver>();
    parent->setIncludeOtherUnArchiver(true);
    EXPECT_THROW(TQLogUnarchiver::unarchiveObjectWithDataParent(*wrongSignature,
                                                                nested ? parent.get() : nullptr),
                 Exception);
  }
}

TEST_F(LogArchive, ALinkedLogFolderIsRefused) {
  const std::string elsewhere = tmp_ + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  chmod(elsewhere.c_str(), 0700);
  std::filesystem::create_directory_symlink(elsewhere, TQLogUnarchiver::logDirectory());
  auto u = make<TQLogUnarchiver>();
  EXPECT_EQ(u->writeXML(), "");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(LogArchive, TheLogArchiverTracesWhatItWrites) {
  auto logging = make<TQLogArchiver>();
  auto plain = make<Archiver>();
  for (Archiver* a : {static_cast<Archiver*>(logging.get()), plain.get()}) {
    a->encodeRootObject(Array::with({String::with("x")}));
    a->encodeValue("d", 1.5);
    a->encodeValue("i", std::int32_t{7});
    a->encodeValue("c", 'A');
    a->encodeValue("{dd}", std::pair<double, double>{});
  }
  EXPECT_TRUE(logging->archiverData()->isEqual(plain->archiverData()));
  const std::vector<std::string> expected = {
      "encodeObject:\nKlasse  NSArray",
      "encodeObject:\nKlasse  NSString",
      "encodeValueOfObjCType:\nDouble  1.500000",
      "encodeValueOfObjCType:\nInteger 7",
      "encodeValueOfObjCType:\nAdresse 65\n als String A",
      "encodeValueOfObjCType:\nArray start ",
  };
  std::vector<std::string> traced;
  for (const auto& line : captured)
    if (line.rfind("encode", 0) == 0 && line.find("Klasse  NSObject") == std::string::npos)
      traced.push_back(line);
  // The array's count goes through encodeValueOfObjCType too.
  traced.erase(std::remove(traced.begin(), traced.end(), "encodeValueOfObjCType:\nInteger 1"),
               traced.end());
  EXPECT_EQ(traced, expected);
}

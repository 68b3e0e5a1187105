#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

Ref<Object> str(std::string_view s) { return String::with(s); }

// A structure holding every kind of leaf the XML form keeps.
Ref<Object> everyKind() {
  auto inner = Dictionary::mutableDictionary();
  inner->setObjectForKey(Number::withLongLong(std::numeric_limits<std::int64_t>::min()), "min");
  inner->setObjectForKey(Number::withUnsignedLongLong(std::numeric_limits<std::uint64_t>::max()),
                         "umax");
  inner->setObjectForKey(Number::withDouble(0.1), "tenth");
  inner->setObjectForKey(Number::withDouble(-std::numeric_limits<double>::infinity()), "ninf");
  inner->setObjectForKey(Number::withSigned('B', 1), "yes");
  inner->setObjectForKey(Number::withSigned('B', 0), "no");
  inner->setObjectForKey(Data::with(std::string_view("\0\xff\x10zz", 5)), "data");
  inner->setObjectForKey(Date::withTimeIntervalSinceReferenceDate(86400 * 365.0 + 61), "when");
  inner->setObjectForKey(Array::with({}), "empty array");
  inner->setObjectForKey(Dictionary::mutableDictionary(), "empty dict");
  return Array::with({str("a & b < c > d"), str("line\nbreak\r\ttab \x7f"), str(""), str("   "),
                      str("\xC3\xA9t\xC3\xA9 \xF0\x9D\x84\x9E"), Ref<Object>(inner),
                      str("VudeDocument/ombretteLoadActions")});
}

void expectParseError(std::string_view input, const std::string& fragment) {
  try {
    PropertyList::read(input);
    ADD_FAILURE() << "no error for: " << input;
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), ParseErrorException);
    EXPECT_NE(e.reason().find(fragment), std::string::npos) << e.reason();
    ASSERT_TRUE(e.offset()) << e.reason();
    EXPECT_LE(*e.offset(), input.size());
  }
}

}  // namespace

TEST(PropertyListXml, EveryKindSurvivesARoundTrip) {
  const Ref<Object> plist = everyKind();
  const std::string xml = PropertyList::write(plist.get(), PropertyListFormat::Xml);
  PropertyListFormat format{};
  Ref<Object> back = PropertyList::read(xml, PropertyListMutability::Immutable, &format);
  EXPECT_EQ(format, PropertyListFormat::Xml);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(plist.get())) << xml << "\n---\n" << back->description();
  auto* inner = as<Dictionary>(as<Array>(back.get())->objectAtIndex(5));
  EXPECT_EQ(as<Number>(inner->objectForKey("yes"))->objCType(), 'B');
  EXPECT_EQ(as<Number>(inner->objectForKey("umax"))->unsignedLongLongValue(),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_NE(xml.find("<true/>"), std::string::npos);
  EXPECT_NE(xml.find("<real>-infinity</real>"), std::string::npos);
  EXPECT_NE(xml.find("<date>2002-01-01T00:01:01Z</date>"), std::string::npos);
}

// Public readers take what we write: python's plistlib reads the file back
// to the same values.
TEST(PropertyListXml, PythonsPlistlibReadsWhatWeWrite) {
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with plistlib is not on this machine";
  TemporaryFolder folder;
  const std::string path = folder / "every.plist";
  PropertyList::writeFile(path, everyKind().get());
  const std::string check =
      "import math, plistlib, sys\n"
      "p = plistlib.load(open(sys.argv[1], 'rb'))\n"
      "i = p[5]\n"
      "assert p[0] == 'a & b < c > d' and p[1] == 'line\\nbreak\\r\\ttab \\x7f', p[:2]\n"
      "assert p[3] == '   ' and p[4] == '\\u00e9t\\u00e9 \\U0001d11e', p[3:5]\n"
      "assert i['min'] == -2**63 and i['umax'] == 2**64 - 1 and i['tenth'] == 0.1, i\n"
      "assert math.isinf(i['ninf']) and i['ninf'] < 0 and i['yes'] is True and i['no'] is False\n"
      "assert i['data'] == b'\\0\\xff\\x10zz' and i['when'].year == 2002, i\n"
      "assert i['empty array'] == [] and i['empty dict'] == {}, i\n";
  const std::string script = folder / "check.py";
  AtomicFile::write(script, check);
  EXPECT_EQ(std::system(("python3 " + script + " " + path).c_str()), 0);

  // A Latin-1 file read and written again is UTF-8 that plistlib takes.
  const std::string latin = folder / "latin.plist";
  PropertyList::writeFile(latin,
                          PropertyList::read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                             "<plist><string>caf\xE9</string></plist>")
                              .get());
  const std::string checkLatin = folder / "latin.py";
  AtomicFile::write(checkLatin,
                    "import plistlib, sys\n"
                    "assert plistlib.load(open(sys.argv[1], 'rb')) == 'caf\\u00e9'\n");
  EXPECT_EQ(std::system(("python3 " + checkLatin + " " + latin).c_str()), 0);
}

// A text XML cannot carry is refused, naming where it stands; the old-style
// form keeps it.
TEST(PropertyListXml, TextsXmlCannotCarryAreRefusedNamingTheirKey) {
  const struct {
    std::string_view text;
    const char* fragment;
  } cases[] = {
      {"form\ffeed", "0x0C"},   {std::string_view("nul\0inside", 10), "0x00"},
      {"\x01", "0x01"},         {"latin \xE9", "0xE9"},  // not UTF-8
      {"\xEF\xBF\xBE", "0xEF"},                          // U+FFFE
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragment);
    auto inner = Dictionary::mutableDictionary();
    inner->setObjectForKey(Array::with({str("fine"), str(c.text)}), "ro");
    auto outer = Dictionary::mutableDictionary();
    outer->setObjectForKey(inner.get(), "Localizations");
    try {
      PropertyList::write(outer.get(), PropertyListFormat::Xml);
      ADD_FAILURE() << "written";
    } catch (const Exception& e) {
      EXPECT_EQ(e.name(), InvalidArgumentException);
      EXPECT_NE(e.reason().find("\"Localizations/ro/1\""), std::string::npos) << e.reason();
      EXPECT_NE(e.reason().find(c.fragment), std::string::npos) << e.reason();
    }
    auto key = Dictionary::mutableDictionary();
    key->setObjectForKey(str("v"), c.text);
    EXPECT_THROW(PropertyList::write(key.get(), PropertyListFormat::Xml), Exception);
    if (isValidUtf8(c.text)) {
      const std::string text = PropertyList::write(outer.get(), PropertyListFormat::OpenStep);
      EXPECT_TRUE(PropertyList::read(text)->isEqual(outer.get())) << text;
    }
  }
}

TEST(PropertyListXml, CharacterReferencesAreDecodedOnce) {
  const struct {
    const char* xml;
    std::string_view text;
  } cases[] = {
      {"&#x1F600;&#233;", "\xF0\x9F\x98\x80\xC3\xA9"},
      {"&amp;lt; &lt;&gt;&quot;&apos;", "&lt; <>\"'"},
      {"&unknown; & a", "&unknown; & a"},
      {"&#x9;&#xA;&#xD;&#x7F;", "\t\n\r\x7F"},  // what the writer writes as references
      {"x<![CDATA[&amp;]]>y", "x&amp;y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    const std::string xml = std::string("<plist><dict><key>") + c.xml + "</key><string>" + c.xml +
                            "</string></dict></plist>";
    Ref<Object> back = PropertyList::read(xml);
    const auto* d = as<Dictionary>(back.get());
    ASSERT_TRUE(d);
    EXPECT_EQ(as<String>(d->objectForKey(c.text))->str(), c.text);
  }
}

// What XML 1.0 refuses, the reader refuses, as the writer refuses to write
// it; the reason quotes no raw byte.
TEST(PropertyListXml, CharactersXmlDoesNotAllowAreRefused) {
  const struct {
    std::string_view xml;
    const char* fragment;
  } cases[] = {
      {"<plist><string>a\x01"
       "b</string></plist>",
       "control character 0x01"},
      {std::string_view("<plist><string>a\0b</string></plist>", 36), "control character 0x00"},
      {"<plist><dict><key>\x1F</key><string/></dict></plist>", "control character 0x1F"},
      {"<plist><!-- \x0B --><string/></plist>", "control character 0x0B"},
      {"<plist><string>\xEF\xBF\xBF</string></plist>", "a noncharacter"},
      {"<plist><string>a&#0;b</string></plist>", "&#0; stands for a character"},
      {"<plist><string>&#x1;</string></plist>", "&#x1; stands for a character"},
      {"<plist><string>&#xD800;</string></plist>", "&#xD800; stands for a character"},
      {"<plist><dict><key>&#xFFFE;</key><string/></dict></plist>", "&#xFFFE; stands for a"},
      {"<?xml version=\"1.0\" encoding=\"\x90TF-8\"?><plist/>", "\"0x90tf-8\" is not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragment);
    expectParseError(c.xml, c.fragment);
    try {
      PropertyList::read(c.xml);
    } catch (const Exception& e) {
      EXPECT_TRUE(isValidUtf8(e.reason()));
      EXPECT_EQ(e.reason().find_first_of(std::string_view("\0\x01\x0B\x1F", 4)), std::string::npos);
    }
  }
}

// A document cut anywhere after its root element begins says that it ends
// early, wherever the parser stopped.
TEST(PropertyListXml, ATruncatedDocumentEndsEarly) {
  const std::string whole = PropertyList::write(
      PropertyList::read("{ a = (1, \"two\", <0001ff>); b = { c = \"3\"; }; }").get(),
      PropertyListFormat::Xml);
  const std::size_t root = whole.find("<plist"), end = whole.rfind("</plist>") + 8;
  ASSERT_NE(root, std::string::npos);
  for (std::size_t cut = root + 1; cut < end; ++cut) {
    SCOPED_TRACE(cut);
    expectParseError(std::string_view(whole).substr(0, cut), "the XML text ends early");
  }
}

TEST(PropertyListXml, ReadsThePlatformsOwnDocument) {
  const char* info = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key>
	<string>Tonvel</string>
	<!-- a comment -->
	<key>OmbretteDriverClasses</key>
	<array>
		<string>TonvelDriver</string>
		<string><![CDATA[a<b]]></string>
	</array>
	<key>Count</key>
	<integer>-42</integer>
	<key>Ratio</key>
	<real>2.5e3</real>
	<key>Bytes</key>
	<data>
	AAH/
	</data>
</dict>
</plist>
)";
  Ref<Object> back = PropertyList::read(info);
  auto* d = as<Dictionary>(back.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(as<String>(d->objectForKey("CFBundleExecutable"))->str(), "Tonvel");
  EXPECT_EQ(as<Array>(d->objectForKey("OmbretteDriverClasses"))->objectAtIndex(1)->description(),
            "a<b");
  EXPECT_EQ(as<Number>(d->objectForKey("Count"))->longLongValue(), -42);
  EXPECT_EQ(as<Number>(d->objectForKey("Ratio"))->doubleValue(), 2500.0);
  EXPECT_EQ(as<Data>(d->objectForKey("Bytes"))->description(), "<0001ff>");
}

TEST(PropertyListXml, MalformedInputNamesTheLine) {
  const struct {
    const char* input;
    const char* fragment;
  } cases[] = {
      {"<plist>\n<dict>\n<key>a</key>\n</plist>", "line 4"},               // mismatched tags
      {"<plist>\n<array>\n<strin>x</strin>\n</array></plist>", "line 3"},  // unknown element
      {"<plist>\n<dict>\n<string>x</string>\n</dict></plist>", "<key> expected"},
      {"<plist>\n<dict>\n<key>k</key></dict></plist>", "without a value"},
      {"<plist><integer>12x</integer></plist>", "malformed <integer>"},
      {"<plist><integer>99999999999999999999</integer></plist>", "malformed <integer>"},
      {"<plist><integer>+-1</integer></plist>", "malformed <integer>"},
      {"<plist><real></real></plist>", "malformed <real>"},
      {"<plist><data>@@@@</data></plist>", "base64"},
      {"<plist><date>yesterday</date></plist>", "malformed <date>"},
      {"<plist><true>x</true></plist>", "holds text"},
      {"<plist><array>text<string/></array></plist>", "unexpected text"},
      {"<plist></plist>", "holds no object"},
      {"<plist><string/><string/></plist>", "more than one object"},
      {"<plist><string>a<b/></string></plist>", "unexpected element"},
      {"<?xml version=\"1.0\"?>", "No document element"},
  };
  for (const auto& c : cases) expectParseError(c.input, c.fragment);
}

TEST(PropertyListText, RoundTripAndEscapes) {
  auto d = Dictionary::mutableDictionary();
  d->setObjectForKey(str("plain"), "bare/key:1.0");
  d->setObjectForKey(str("with \"quotes\" and \\ and\nbreak\x02"), "needs quotes");
  d->setObjectForKey(Array::with({str("x"), Array::with({}), Dictionary::mutableDictionary()}),
                     "list");
  d->setObjectForKey(Data::with(std::string_view("\x01\x02\x03\x04\x05", 5)), "data");
  d->setObjectForKey(str("\xC3\xA9"), "");
  d->setObjectForKey(str("a/*b"), "//bare");
  const std::string text = PropertyList::write(d.get(), PropertyListFormat::OpenStep);
  PropertyListFormat format{};
  Ref<Object> back = PropertyList::read(text, PropertyListMutability::Immutable, &format);
  EXPECT_EQ(format, PropertyListFormat::OpenStep);
  EXPECT_TRUE(back->isEqual(d.get())) << text;
}

TEST(PropertyListText, ReadsHandWrittenText) {
  Ref<Object> back = PropertyList::read(
      "// settings\n{ a = (1, \"two\", <0a0b 0c>,); /* note */ b = { c = \"\\U00e9\\101\\t\"; }; "
      "}");
  auto* d = as<Dictionary>(back.get());
  ASSERT_TRUE(d);
  auto* a = as<Array>(d->objectForKey("a"));
  ASSERT_EQ(a->count(), 3u);                               // a trailing comma is allowed
  EXPECT_EQ(as<String>(a->objectAtIndex(0))->str(), "1");  // leaves are texts
  EXPECT_EQ(as<Data>(a->objectAtIndex(2))->description(), "<0a0b0c>");
  EXPECT_EQ(as<String>(as<Dictionary>(d->objectForKey("b"))->objectForKey("c"))->str(),
            "\xC3\xA9"
            "A\t");
}

// "\U" takes up to four hexadecimal digits, as many as stand there; a
// UTF-16 pair written as two escapes is one character.
TEST(PropertyListText, UnicodeEscapesReadAsThePlatformReadsThem) {
  const struct {
    const char* escaped;
    std::string_view text;
  } cases[] = {
      {"\\U12", "\x12"},
      {"\\U41g", "Ag"},
      {"\\U00e9", "\xC3\xA9"},
      {"\\U12345",
       "\xE1\x88\xB4"
       "5"},
      {"\\Ud83d\\Ude00", "\xF0\x9F\x98\x80"},
      {"\\Ud83dx", "\xEF\xBF\xBDx"},  // a lone surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(as<String>(PropertyList::read(std::string("\"") + c.escaped + "\""))->str(), c.text);
  }
}

// Files are decoded by their byte-order mark or their declared encoding;
// bytes that are not text in it, and forms that are not read, say so.
TEST(PropertyList, EncodingsAreReadAsDeclaredOrDetected) {
  auto utf16 = [](std::string_view ascii, bool big, bool mark) {
    std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : ascii) {
      if (big) out += '\0';
      out += c;
      if (!big) out += '\0';
    }
    return out;
  };
  const std::string xmlUtf8 =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist><string>\xC3\xA9</string></plist>";
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>";
  const std::string xml16 =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>e</string></plist>";
  std::string le = utf16(xml16, false, true);
  le.replace(le.find(std::string("e\0<", 3)), 2, std::string("\xE9\0", 2));  // U+00E9 as the text
  const struct {
    std::string bytes;
    std::string_view text;
  } readable[] = {
      {xmlUtf8, "\xC3\xA9"},
      {"\xEF\xBB\xBF" + xmlUtf8, "\xC3\xA9"},
      {latin1, "\xC3\xA9"},
      {le, "\xC3\xA9"},
      {utf16(xml16, true, true), "e"},
      {utf16(xml16, false, false), "e"},         // the declaration shows the byte order
      {"\xEF\xBB\xBF\"\xC3\xA9\"", "\xC3\xA9"},  // old-style with a byte-order mark
      {utf16("\"e\"", false, true), "e"},        // a UTF-16 strings file
      {"bplist", "bplist"},                      // a word, not a binary list
  };
  for (const auto& c : readable) {
    SCOPED_TRACE(c.bytes);
    Ref<Object> back = PropertyList::read(c.bytes);
    ASSERT_TRUE(as<String>(back.get()));
    EXPECT_EQ(as<String>(back.get())->str(), c.text);
  }
  const struct {
    std::string bytes;
    const char* fragment;
    std::size_t offset;
  } refused[] = {
      {"<?xml version=\"1.0\"?><plist><string>\xE9t\xE9</string></plist>", "0xE9 is not UTF-8", 36},
      {"\"caf\xE9\"", "0xE9 is not UTF-8", 4},
      {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><plist><string>\xC3</string></plist>",
       "not US-ASCII", 56},
      {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?><plist/>", "encoding \"koi8-r\" is not read", 0},
      {std::string("bplist00\xD1\x01\x02\0\0", 13), "binary property list", 0},
      {std::string("\xFF\xFE\0\0<\0\0\0", 8), "UTF-32", 0},
      {std::string("\xFF\xFE<\0\0\xD8", 6), "surrogate", 4},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.bytes);
    try {
      PropertyList::read(c.bytes);
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.name(), ParseErrorException);
      EXPECT_NE(e.reason().find(c.fragment), std::string::npos) << e.reason();
      EXPECT_EQ(e.offset(), c.offset) << e.reason();
    }
  }
}

TEST(PropertyListText, MalformedInputNamesTheLine) {
  const struct {
    const char* input;
    const char* fragment;
  } cases[] = {
      {"", "no property list"},
      {"{\n a = b\n}", "line 3"},  // missing ';'
      {"(a b)", "',' or ')' expected"},
      {"(a,\n\n \"open", "line 3"},
      {"{ (a) = b; }", "keys must be texts"},
      {"<0a1>", "odd number"},
      {"<0g>", "hexadecimal digit"},
      {"a b", "after the property list"},
      {"/* open", "unterminated comment"},
      {"{ a = b;", "unterminated dictionary"},
      {"\"\\Uxy\"", "hexadecimal digits expected"},
      {"(a, ;)", "unexpected character ';'"},
  };
  for (const auto& c : cases) expectParseError(c.input, c.fragment);
}

TEST(PropertyList, DeepNestingIsRefusedNotFollowed) {
  expectParseError(std::string(100000, '('), "nested too deeply");
  std::string xml = "<plist>";
  for (int i = 0; i < 2000; ++i) xml += "<array>";
  expectParseError(xml, "");  // unterminated, but must not crash either way
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "<array>";
  for (int i = 0; i < 2000; ++i) deep += "</array>";
  expectParseError("<plist>" + deep + "</plist>", "nested too deeply");

  auto cyclic = Array::mutableArray();
  cyclic->addObject(cyclic.get());
  EXPECT_THROW(PropertyList::write(cyclic.get(), PropertyListFormat::Xml), Exception);
  EXPECT_THROW(PropertyList::write(cyclic.get(), PropertyListFormat::OpenStep), Exception);
  cyclic->removeAllObjects();
}

TEST(PropertyList, WritersRefuseWhatIsNoPropertyList) {
  auto d = Dictionary::mutableDictionary();
  d->setObjectForKey(str("v"), Number::withInt(1).get());
  for (auto format : {PropertyListFormat::Xml, PropertyListFormat::OpenStep}) {
    EXPECT_THROW(PropertyList::write(d.get(), format), Exception);
    EXPECT_THROW(PropertyList::write(Value::of("i", 3).get(), format), Exception);
    EXPECT_THROW(PropertyList::write(nullptr, format), Exception);
  }
}

TEST(PropertyList, MutabilityOptions) {
  const char* inputs[] = {
      "<plist><dict><key>a</key><array><string>s</string></array></dict></plist>", "{ a = (s); }"};
  for (const char* input : inputs) {
    for (auto m : {PropertyListMutability::Immutable, PropertyListMutability::MutableContainers,
                   PropertyListMutability::MutableContainersAndLeaves}) {
      Ref<Object> o = PropertyList::read(input, m);
      auto* d = as<Dictionary>(o.get());
      auto* a = as<Array>(d->objectForKey("a"));
      auto* s = as<String>(a->objectAtIndex(0));
      EXPECT_EQ(d->isMutable(), m != PropertyListMutability::Immutable) << input;
      EXPECT_EQ(a->isMutable(), m != PropertyListMutability::Immutable) << input;
      EXPECT_EQ(s->isMutable(), m == PropertyListMutability::MutableContainersAndLeaves) << input;
    }
  }
}

TEST(PropertyList, FormatIsToldByTheBeginning) {
  EXPECT_EQ(PropertyList::detectFormat("\xEF\xBB\xBF  <?xml"), PropertyListFormat::Xml);
  EXPECT_EQ(PropertyList::detectFormat("<!DOCTYPE plist>"), PropertyListFormat::Xml);
  EXPECT_EQ(PropertyList::detectFormat("\n<plist>"), PropertyListFormat::Xml);
  EXPECT_EQ(PropertyList::detectFormat("<0fbd>"), PropertyListFormat::OpenStep);
  EXPECT_EQ(PropertyList::detectFormat("{}"), PropertyListFormat::OpenStep);
}

TEST(PropertyListFiles, WrittenAtomicallyAndReadBack) {
  TemporaryFolder folder;
  const std::string path = folder / "Info.plist";
  EXPECT_EQ(PropertyList::readFile(path), nullptr);  // absent
  PropertyList::writeFile(path, everyKind().get());
  ::chmod(path.c_str(), 0600);
  PropertyList::writeFile(path, str("second").get(), PropertyListFormat::OpenStep);
  EXPECT_TRUE(PropertyList::readFile(path)->isEqual(str("second").get()));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // a replaced file keeps its mode
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(PropertyListFiles, AFailedWriteLeavesTheOldFile) {
  TemporaryFolder folder;
  const std::string path = folder / "prefs";
  AtomicFile::write(path, "old");
  // A directory in the way makes the rename fail after the temporary is written.
  std::filesystem::create_directory(folder / "blocked");
  EXPECT_THROW(AtomicFile::write(folder / "blocked", "new"), Exception);
  EXPECT_THROW(AtomicFile::write(folder / "missing/prefs", "new"), Exception);
  EXPECT_THROW(PropertyList::writeFile(path, Value::of("i", 1).get()), Exception);
  EXPECT_EQ(*AtomicFile::read(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
  EXPECT_FALSE(AtomicFile::read(folder / "blocked"));  // a directory is not a file
}

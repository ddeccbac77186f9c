// Generated inputs for the ad document reader: thousands of deterministic
// mutations of real ad documents in several encodings, and a table of hostile
// ones. Every input gives either a whole tree or an empty document with a
// reason; a tree written out again reads back as the same tree.

#include "ads/ZelkAdResponse.h"

#include "support/FuzzMutations.h"

#include <QStringEncoder>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

// A sample that reads to a tree with a titled ad: attributes with entity and character references,
// a "#13" in a hint, an empty attribute, a comment, a CDATA section and an element that is not an
// ad.
const char kUtf8Document[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<adinfo interval=\"8000\">\n"
    "  <ad title=\"文件搜索\" link=\"http://127.0.0.1/a?x=1&amp;y=2\" hint=\"line one#13line &#x4E8C;\" icon=\"\"/>\n"
    "  <!-- a comment --><ad title='second' link=\"http://127.0.0.1/b\"><![CDATA[text <kept> out]]></ad>\n"
    "  <note>text &lt;&gt;&quot;&apos;</note>\n</adinfo>\n";

// Answers an empty array when this Qt has no codec of that name; callers take empty to mean the
// encoding is unavailable and skip it.
QByteArray Encoded(const char* Encoding, const QString& Text) {
  QStringEncoder Encoder(Encoding);
  return Encoder.isValid() ? QByteArray(Encoder.encode(Text)) : QByteArray();
}

// The sources for mutation: the UTF-8 sample, a short BOM-prefixed document, and GB18030 and
// UTF-16 copies whose declarations are rewritten, so that the declared encoding always matches the
// bytes.
std::vector<std::string> Samples() {
  const QString Text = QString::fromUtf8(kUtf8Document);
  std::vector<std::string> List{kUtf8Document, "\xEF\xBB\xBF<adinfo><ad title=\"x\"/></adinfo>"};
  QString Gb = Text;
  // "UTF-8" occurs in the sample only in its declaration, so this changes nothing else.
  Gb.replace(QStringLiteral("UTF-8"), QStringLiteral("GB18030"));
  if (const QByteArray Bytes = Encoded("GB18030", Gb); !Bytes.isEmpty()) List.push_back(Bytes.toStdString());
  QString Utf16 = Text;
  Utf16.replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
  List.push_back(QByteArray("\xFF\xFE").append(Encoded("UTF-16LE", Utf16)).toStdString());
  return List;
}

// Fragments handed to the mutator: markup pieces, good and broken entity references, declarations
// of other or unknown encodings, a DOCTYPE with an internal entity, a NUL byte and a few raw
// bytes.
const std::vector<std::string> kTokens = {"<",      ">",        "/>",       "</ad>",       "<ad ",   "=\"",
                                          "\"",     "&amp;",    "&#x0;",    "&#xD800;",    "&bogus;", "<!--",
                                          "-->",    "<![CDATA[", "]]>",     "<?xml ",      "?>",      "encoding=\"GBK\"",
                                          "encoding=\"no-such-code\"", "<!DOCTYPE adinfo [<!ENTITY e \"x\">]>",
                                          "\xE6\x96\x87", "\xFF\xFE", std::string("\0", 1), "\x80"};

// Writes only names, attributes and children, which are exactly the three things SameTree
// compares.
void WriteElement(QXmlStreamWriter& Writer, const TZelkXmlElement& Element) {
  Writer.writeStartElement(Element.Name);
  for (const auto& [Name, Value] : Element.Attributes) Writer.writeAttribute(Name, Value);
  for (const TZelkXmlElement& Child : Element.Children) WriteElement(Writer, Child);
  Writer.writeEndElement();
}

bool SameTree(const TZelkXmlElement& A, const TZelkXmlElement& B) {
  if (A.Name != B.Name || A.Attributes != B.Attributes || A.Children.size() != B.Children.size()) return false;
  for (size_t I = 0; I < A.Children.size(); ++I)
    if (!SameTree(A.Children[I], B.Children[I])) return false;
  return true;
}

// The clear result every input must give.
void ExpectClearResult(const TZelkAdDocument& Doc) {
  // Exactly one of two outcomes passes: an empty document with a reason, or a named root with no
  // error.
  if (Doc.IsEmpty()) {
    EXPECT_FALSE(Doc.Error().isEmpty());
  } else {
    ASSERT_NE(Doc.Root(), nullptr);
    EXPECT_TRUE(Doc.Error().isEmpty());
    EXPECT_FALSE(Doc.Root()->Name.isEmpty());
  }
}

// The unmutated sources must all read to trees first, so the refusals counted below come from the
// mutations alone.
TEST(AdDocumentFuzzTest, MutatedDocumentsGiveATreeOrAReason) {
  const std::vector<std::string> Sources = Samples();
  for (const std::string& Sample : Sources) {
    const auto Doc = ParseAdDocument(QByteArray::fromStdString(Sample));
    ASSERT_FALSE(Doc->IsEmpty()) << Doc->Error().toStdString();
    ASSERT_NE(Doc->Root()->Child(u"ad"), nullptr);
    EXPECT_FALSE(Doc->Root()->Child(u"ad")->Attribute(u"title").isEmpty());
  }
  // A fixed seed gives the same 4000 inputs on every run, so a failure can be replayed from the
  // input number in the trace.
  zelk::fuzz::TMutator Mutator(20240502, kTokens);
  int Trees = 0, Refused = 0;
  for (int Input = 0; Input < 4000; ++Input) {
    const QByteArray Body = QByteArray::fromStdString(Mutator.Mutate(Sources[Mutator.Below(Sources.size())]));
    SCOPED_TRACE("input " + std::to_string(Input));
    (void)DecodeAdResponseText(Body, "text/xml; charset=gbk");
    const auto Doc = ParseAdDocument(Body);
    ASSERT_NE(Doc, nullptr);
    ExpectClearResult(*Doc);
    (void)Doc->Select(u"adinfo/ad");
    if (Doc->IsEmpty()) {
      ++Refused;
      continue;
    }
    ++Trees;
    // Round trip: the tree written as UTF-8 XML reads back the same.
    QByteArray Written;
    QXmlStreamWriter Writer(&Written);
    Writer.writeStartDocument();
    WriteElement(Writer, *Doc->Root());
    Writer.writeEndDocument();
    const auto Again = ParseAdDocument(Written);
    ASSERT_FALSE(Again->IsEmpty()) << Again->Error().toStdString() << "\n" << Written.toStdString();
    EXPECT_TRUE(SameTree(*Again->Root(), *Doc->Root())) << Written.toStdString();
  }
  // Both lower bounds must hold, so the mutations neither leave nearly every input readable nor
  // break nearly all of them.
  EXPECT_GT(Trees, 200);
  EXPECT_GT(Refused, 1000);
}

TEST(AdDocumentFuzzTest, HostileDocumentsAreRefusedWithAReason) {
  // Entities b through k are ten levels, each made of ten references to the level below, so &k;
  // stands for 10^10 copies of a's text.
  QByteArray Laughs = "<?xml version=\"1.0\"?><!DOCTYPE adinfo [<!ENTITY a \"hahahahahahahahahahaha\">";
  for (char C = 'b'; C <= 'k'; ++C) {
    Laughs += "<!ENTITY " + QByteArray(1, C) + " \"";
    for (int I = 0; I < 10; ++I) Laughs += "&" + QByteArray(1, static_cast<char>(C - 1)) + ";";
    Laughs += "\">";
  }
  Laughs += "]><adinfo><ad title=\"&k;\"/></adinfo>";
  // 100000 nested elements; the last part of this test reads MaxDepth levels and expects a tree,
  // while this row must be refused.
  const QByteArray Deep = QByteArray("<adinfo>").repeated(100000) + QByteArray("</adinfo>").repeated(100000);
  // 4 MiB in one attribute, which must be read whole, so size alone is not a reason to refuse.
  const QByteArray HugeAttribute = "<adinfo><ad title=\"" + QByteArray(4 * 1024 * 1024, 'x') + "\"/></adinfo>";
  const std::pair<const char*, QByteArray> Cases[] = {
      {"entity expansion", Laughs},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE adinfo [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><adinfo a=\"&x;\"/>"},
      {"undeclared entity", "<adinfo><ad title=\"&nbsp;\"/></adinfo>"},
      {"nested too deep", Deep},
      {"truncated", QByteArray(kUtf8Document).left(120)},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><adinfo/>"},
      {"two roots", "<adinfo/><adinfo/>"},
      {"text only", "ads: none today"},
      {"empty", ""},
  };
  for (const auto& [What, Body] : Cases) {
    const auto Doc = ParseAdDocument(Body);
    EXPECT_TRUE(Doc->IsEmpty()) << What;
    EXPECT_FALSE(Doc->Error().isEmpty()) << What;
  }
  // Large but harmless: read whole.
  const auto Big = ParseAdDocument(HugeAttribute);
  ASSERT_FALSE(Big->IsEmpty()) << Big->Error().toStdString();
  EXPECT_EQ(Big->Root()->Child(u"ad")->Attribute(u"title").size(), 4 * 1024 * 1024);
  // Nesting up to the limit is read.
  const int Depth = TZelkAdDocument::MaxDepth;
  // Exactly MaxDepth levels are accepted; together with the Deep case, the refusal point lies
  // between MaxDepth and 100000.
  const auto Limit = ParseAdDocument(QByteArray("<a>").repeated(Depth) + QByteArray("</a>").repeated(Depth));
  EXPECT_FALSE(Limit->IsEmpty()) << Limit->Error().toStdString();
}

TEST(AdDocumentFuzzTest, EncodingComesFromTheDeclaration) {
  // The declaration names the encoding the bytes are written in, so only a reader that follows the
  // declaration gets the title back.
  const QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><adinfo><ad title=\"文件搜索 ÿ\"/></adinfo>");
  for (const char* Encoding : {"GB18030", "GBK", "Big5", "UTF-8", "UTF-16"}) {
    const QByteArray Body = Encoded(Encoding, Text.arg(QLatin1String(Encoding)));
    if (Body.isEmpty()) continue;  // a codec this Qt lacks
    const auto Doc = ParseAdDocument(Body);
    ASSERT_FALSE(Doc->IsEmpty()) << Encoding << ": " << Doc->Error().toStdString();
    const QString Title = Doc->Root()->Child(u"ad")->Attribute(u"title");
    // For these two only the leading characters are compared; what the encoder writes for ÿ is not
    // checked.
    if (QByteArrayView(Encoding) == "Big5" || QByteArrayView(Encoding) == "GBK")
      EXPECT_TRUE(Title.startsWith(QStringLiteral("文件"))) << Encoding;  // ÿ has no code there
    else
      EXPECT_EQ(Title, QStringLiteral("文件搜索 ÿ")) << Encoding;
  }
  // GB18030 must exist, since the loop's silent skip would otherwise hide its absence.
  EXPECT_FALSE(Encoded("GB18030", Text).isEmpty()) << "this Qt reads no GB18030";
}

TEST(AdDocumentFuzzTest, PathsSelectByElementNames) {
  const auto Doc = ParseAdDocument("<adinfo><ad t=\"1\"/><x><ad t=\"3\"/></x><ad t=\"2\"/></adinfo>");
  // Select answers null for a malformed path and an empty list for a path that matches nothing;
  // the helper maps null to "invalid" so the two cases stay distinct.
  const auto Titles = [&](QStringView Path) {
    QStringList Found;
    const auto Nodes = Doc->Select(Path);
    if (!Nodes) return QStringList{QStringLiteral("invalid")};
    for (const TZelkXmlElement* Node : *Nodes) Found.append(Node->Attribute(u"t"));
    return Found;
  };
  // Only direct children named ad, in document order; the ad nested inside x is not matched.
  EXPECT_EQ(Titles(u"adinfo/ad"), (QStringList{"1", "2"}));
  EXPECT_EQ(Titles(u"/adinfo/x/ad"), QStringList{"3"});
  EXPECT_EQ(Titles(u"adinfo").size(), 1);
  EXPECT_TRUE(Titles(u"adlist").isEmpty());
  for (const char16_t* Bad : {u"", u"/", u"adinfo//ad", u"adinfo/", u"ad info", u"adinfo[1]", u"*"})
    EXPECT_EQ(Titles(Bad), QStringList{"invalid"}) << QString::fromUtf16(Bad).toStdString();
}

}  // namespace

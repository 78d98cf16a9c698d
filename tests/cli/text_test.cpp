// Text in UTF-8 shows one glyph per character, the same glyphs Latin-1 text shows for
// the Latin-1 characters; widths (the key box) count characters.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace {

// A chart whose main title, column titles (the key) and a floating title hold `text`.
std::string chart(const std::string& text) {
  return "PARMS:V\nTITLE:" + text + "\nTITLEG:" + text + "\nTITLEG:" + text +
         " North\nTITLEG:South\n10,12:Q1\n11,5:" + text + "\nTITLEF:0.5,0.3,90," + text + "\n";
}

std::string picture(const std::string& text) {
  RunOptions o;
  o.cwd = make_temp_dir();
  write_file(o.cwd + "/chart.txt", chart(text));
  RunResult r = run_zembra({"chart.txt", "out.msp"}, o);
  EXPECT_EQ(r.status, 0) << r.output << r.errors;
  return read_file(o.cwd + "/out.msp");
}

}  // namespace

TEST(Utf8Text, OneGlyphPerCharacter) {
  // Latin-1 characters: UTF-8 draws exactly what the Latin-1 bytes draw.
  EXPECT_EQ(picture("Z\xc3\xbcrich \xc2\xb0"
                    "C \xc3\xa9t\xc3\xa9"),
            picture("Z\xfcrich \xb0"
                    "C \xe9t\xe9"));
  // A character beyond Latin-1 that the font has is its own glyph; one it lacks shows
  // the replacement glyph; both take one cell, as a plain letter does.
  const std::string euro = picture("Price \xe2\x82\xac");
  const std::string replacement = picture("Price \xef\xbf\xbd");
  EXPECT_NE(euro, replacement);
  EXPECT_EQ(picture("Price \xe4\xb8\xad"), replacement);      // U+4E2D
  EXPECT_EQ(picture("Price \xf0\x9f\x98\x80"), replacement);  // U+1F600
  EXPECT_NE(picture("Price X"), euro);
  // Bytes that are no UTF-8 show one glyph each, as before: a lone lead byte, a
  // sequence cut short, an overlong form, a surrogate.
  for (const char* broken : {"a\xc3", "a\xe2\x82", "a\xc0\xaf", "a\xed\xa0\x80"}) {
    const std::string text = broken;
    EXPECT_NE(picture(text), picture("a"));
  }
}

// The chart file keeps its bytes: a save from the files menu writes the titles'
// bytes unchanged.
TEST(Utf8Text, SavedTitlesKeepTheirBytes) {
  RunOptions o;
  o.cwd = make_temp_dir();
  const std::string title = "Z\xc3\xbcrich \xe2\x82\xac and Z\xfcrich";
  write_file(o.cwd + "/chart.txt", chart(title));
  write_file(o.cwd + "/keys.txt", "F2\nsaved.txt\n\nQ\n");
  RunResult r = run_zembra({"chart.txt", "keys.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string saved = read_file(o.cwd + "/saved.txt");
  EXPECT_NE(saved.find("TITLE:" + title + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("TITLEF:0.500000,0.300000,90," + title + "\n"), std::string::npos);
}

namespace {

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

// Title lengths count characters: the reader keeps 80 of them, cut between two
// characters, so a save writes whole characters.
TEST(Utf8Text, TitlesAreCutAtEightyCharacters) {
  const std::string e = "\xc3\xa9";  // é, two bytes
  RunOptions o;
  o.cwd = make_temp_dir();
  write_file(o.cwd + "/chart.txt", "TITLE:" + repeated(e, 81) +
                                       "\nTITLEG:" + repeated("\xe2\x82\xac", 90) +
                                       "\nTITLEG:a\n1:" + repeated(e, 85) + "\nTITLEF:0.5,0.3,0," +
                                       repeated(e, 79) + "x" + e + "\n");
  write_file(o.cwd + "/keys.txt", "F2\nsaved.txt\n\nQ\n");
  RunResult r = run_zembra({"chart.txt", "keys.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string saved = read_file(o.cwd + "/saved.txt");
  EXPECT_NE(saved.find("TITLE:" + repeated(e, 80) + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("TITLEG:" + repeated("\xe2\x82\xac", 80) + "\n"), std::string::npos);
  EXPECT_NE(saved.find("\n1.000000:" + repeated(e, 80) + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("TITLEF:0.500000,0.300000,0," + repeated(e, 79) + "x\n"), std::string::npos)
      << saved;
}

// The line editor's limit counts characters: with 40 accented letters in TITLEC a
// typed "a" is taken (it beeped, as at the limit, while "é" was taken); at the limit
// of 68 nothing more is.
TEST(Utf8Text, TheLineEditorCountsCharacters) {
  const std::string e = "\xc3\xa9";
  struct Case {
    int letters;
    std::string saved;
  } cases[] = {{40, repeated(e, 40) + "ab"}, {67, repeated(e, 67) + "a"}, {68, repeated(e, 68)}};
  for (const Case& c : cases) {
    RunOptions o;
    o.cwd = make_temp_dir();
    write_file(o.cwd + "/chart.txt",
               "TITLEC:" + repeated(e, c.letters) + "\nTITLEG:g\nTITLEG:a\n1\n");
    // The script opens the TITLEC prompt and ends; the rest is typed.
    write_file(o.cwd + "/keys.txt", "T62\n");
    o.stdin_text = "ab\n\n\nF2" + std::string(9, '\b') + "out.txt\n\nQ";
    RunResult r = run_zembra({"chart.txt", "keys.txt"}, o);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string saved = read_file(o.cwd + "/out.txt");
    EXPECT_NE(saved.find("TITLEC:" + c.saved + "\n"), std::string::npos) << c.letters << saved;
  }
}

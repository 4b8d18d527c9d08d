// The data-entry program run in PC-BASIC, key for key against qoredit's field editor run in
// process on the console model: after each field the same text, the same ending key, the same
// cursor place and the same 4,000 bytes of screen; the data file as the model's records say.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <random>
#include <sstream>

#include "basic.h"
#include "codes.h"
#include "colour_layer_text.h"
#include "colour_rows.h"
#include "console.h"
#include "entry_program.h"
#include "face.h"
#include "fields.h"
#include "pc_code.h"
#include "programs.h"
#include "qoredit.h"
#include "run_program.h"
#include "temp_dir.h"
#include "test_hook.h"
#include "utf8_text.h"

namespace {

using qorscreen::Field;

const std::string kLeft = ExtendedKey(scan::kLeft), kRight = ExtendedKey(scan::kRight),
                  kIns = ExtendedKey(scan::kIns), kDel = ExtendedKey(scan::kDel),
                  kHome = ExtendedKey(scan::kHome), kEnd = ExtendedKey(scan::kEnd),
                  kUp = ExtendedKey(scan::kUp), kDown = ExtendedKey(scan::kDown),
                  kPgUp = ExtendedKey(scan::kPgUp), kF1 = ExtendedKey(scan::kF1),
                  kF10 = ExtendedKey(scan::kF10), kShiftTab = ExtendedKey(15),
                  kCtrlRight = ExtendedKey(116);
const std::string kEnter(1, key::kEnter), kEsc(1, key::kEsc), kTab(1, key::kTab),
    kBs(1, key::kBackspace);

// The form of the edges: a text and a numeric field side by side, a field ending in column 80,
// and on row 25 a field and a numeric one ending in column 80.
std::vector<std::string> EdgeForm() {
  std::vector<std::string> rows(25);
  rows[0] = "Edge form";
  rows[2] = "Name: __________  Qty: ####";
  rows[11] = std::string(60, ' ') + "Far right:     _____";
  rows[24] = "Last: ________" + std::string(61, ' ') + "#####";
  return rows;
}

// A form of single-cell-apart fields on one row and a wide one.
std::vector<std::string> WideForm() {
  std::vector<std::string> rows(25);
  rows[1] = "Code ##/__ :";
  rows[23] = "Note: " + std::string(74, '_');
  return rows;
}

// The fields exactly as the drawing has them, with no warning.
class NoFindings : public qorscreen::Findings {
 public:
  void Warn(const qorscreen::Warning&) override { ADD_FAILURE() << "a warning"; }
  void Fault(const qorscreen::CharacterFault&, std::string_view, int) override {
    ADD_FAILURE() << "a fault";
  }
  void Error(const Failure&) override { ADD_FAILURE() << "an error"; }
};

qorscreen::Image ImageOf(const std::vector<std::string>& rows) {
  std::vector<std::string> trimmed = rows;
  while (!trimmed.empty() && trimmed.back().empty()) trimmed.pop_back();
  return {.name = "form.txt", .rows = trimmed, .lastRowEnded = true};
}

// Keys for PC-BASIC's --keys: a backslash doubled, NUL as \0, other control bytes as \xHH.
std::string KeysArgument(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    for (const char ch : k) {
      const auto code = static_cast<unsigned char>(ch);
      if (ch == '\\') {
        out += "\\\\";
      } else if (code == 0) {
        out += "\\0";
      } else if (code < 32 || code >= 127) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", code);
        out += hex;
      } else {
        out += ch;
      }
    }
  }
  return out;
}

// What one field's edit ended with: the field's number (from 1), the key, the text, the cursor
// and the whole screen, a character and an attribute for each cell.
struct FieldEnd {
  int field = 0;
  int key = 0;
  std::string text;
  int row = 0, col = 0;
  int bells = 0;  // rung since the program started
  std::string screen;
  bool operator==(const FieldEnd&) const = default;
};

void PrintTo(const FieldEnd& e, std::ostream* os) {
  *os << "field " << e.field << " key " << e.key << " text '" << e.text << "' cursor " << e.row
      << "," << e.col << " bells " << e.bells;
}

struct EntryRun {
  std::vector<FieldEnd> ends;
  std::string data;  // the data file
};

// The keys of a script, handed out to the field editor one field's worth at a time.
class QueueFace : public console::Face {
 public:
  void Start(const console::Screen&) override {}
  console::ScreenSink* Sink() override { return nullptr; }
  void Bell() override { ++bells; }
  std::optional<console::Key> TakeKey() override {
    if (keys.empty()) return std::nullopt;
    const console::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  void WaitForKey() override {
    if (keys.empty()) throw std::runtime_error("the field ran out of keys");
  }
  void WithoutScreenText() override {}
  std::optional<console::EndFailure> Finish() override { return std::nullopt; }
  std::deque<console::Key> keys;
  int bells = 0;
};

std::string ModelScreen() {
  std::string bytes;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const console::Cell& cell = console::Model().At(r, c);
      bytes += static_cast<char>(cell.ch);
      bytes += static_cast<char>(cell.attr);
    }
  return bytes;
}

// Whether the PC code ends a field's edit with the exit keys on, Shift-Tab included.
bool EndsAField(const std::string& code) {
  if (code.size() == 1)
    return code[0] == key::kEnter || code[0] == key::kEsc || code[0] == key::kTab;
  const int s = static_cast<unsigned char>(code[1]);
  return s == 15 || (s >= scan::kF1 && s <= scan::kF10) || s == scan::kHome || s == scan::kUp ||
         s == scan::kPgUp || s == scan::kEnd || s == scan::kDown || s == scan::kPgDn;
}

// The model: the drawing painted on a cleared screen, every field cleared, then each field edited
// by qoredit's FieldEditor with the exit keys on. Shift-Tab, which it refuses, is the program's
// way back as Up is, so the model hands it Up and records 15. The keys of the script must end in
// Esc.
EntryRun Model(const std::vector<std::string>& rows, const std::vector<std::string>& script) {
  auto owned = std::make_unique<QueueFace>();
  QueueFace& face = *owned;
  console::UseFace(std::move(owned));
  console::SetColors(7, 0);
  console::ClearScreen();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].empty()) continue;
    console::PlaceCursor(static_cast<int>(r) + 1, 1);
    console::WriteText(rows[r]);
  }
  NoFindings none;
  const std::vector<Field> fields =
      qorscreen::FindFields(ImageOf(rows), qorscreen::Options{}, none);
  const auto editor = [&](std::size_t i, const std::string& text) {
    const Field& f = fields[i];
    const qorscreen::Colours c = qorscreen::kFieldColours;
    return qoredit::FieldEditor({f.row, f.column, f.width}, {c.foreground, c.background}, f.numeric,
                                true, text);
  };
  std::vector<std::string> texts(fields.size());
  const auto clear = [&] {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      texts[i].clear();
      editor(i, "").Draw();
    }
  };
  clear();
  EntryRun run;
  bool saved = false;
  std::size_t i = 0, next = 0;
  while (next < script.size()) {
    bool shiftTab = false;
    for (; next < script.size(); ++next) {
      shiftTab = script[next] == kShiftTab;
      face.keys.push_back(*console::PcKey(shiftTab ? kUp : script[next]));
      if (EndsAField(script[next])) break;
    }
    ++next;
    qoredit::FieldEditor e = editor(i, texts[i]);
    e.Draw();
    e.Run();
    e.End();
    texts[i] = e.Text();
    const int key = shiftTab ? 15 : e.ExitKey();
    const Field& f = fields[i];
    run.ends.push_back({.field = static_cast<int>(i) + 1,
                        .key = key,
                        .text = texts[i],
                        .row = f.row,
                        .col = std::min(f.column + e.Position() - 1, kCols),
                        .bells = face.bells,
                        .screen = ModelScreen()});
    const std::size_t last = fields.size() - 1;
    if (key == key::kEsc) break;
    if (key == scan::kF10 || (key == key::kEnter && i == last)) {
      for (std::size_t k = 0; k < texts.size(); ++k)
        run.data += (k ? ",\"" : "\"") + texts[k] + "\"";
      run.data += "\r\n";
      saved = true;
      clear();
      i = 0;
    } else if ((key == key::kEnter || key == key::kTab || key == scan::kDown) && i < last) {
      ++i;
    } else if ((key == scan::kUp || key == 15) && i > 0) {
      --i;
    }
  }
  // The BASIC ends a sequential file in a Ctrl-Z byte when it closes it, and writes the next
  // record over it.
  if (saved) run.data += '\x1a';
  return run;
}

// The generated program, with a line after its call of the field editor that records the field,
// the key, the text, the cursor, the bells and the screen at every field's end. The bell is
// counted instead of sounded: PC-BASIC takes a quarter of a second for each.
std::string InstrumentedProgram(const std::vector<std::string>& rows) {
  NoFindings none;
  qorscreen::Options options;
  options.fields = true;
  options.shape = qorscreen::Shape::kProgram;
  const qorscreen::Conversion program =
      qorscreen::ConvertToShape(ImageOf(rows), "FORM.BAS", options, none);
  EXPECT_FALSE(program.failure);
  std::string whole = "1 OPEN \"LOG.TXT\" FOR OUTPUT AS #3: DEF SEG=&HB800\r\n";
  int calls = 0, beeps = 0;
  for (const std::string& line : program.lines) {
    if (const std::size_t beep = line.find(" BEEP: "); beep != std::string::npos) {
      whole += line.substr(0, beep) + " ZB=ZB+1: " + line.substr(beep + 7) + "\r\n";
      ++beeps;
      continue;
    }
    whole += line + "\r\n";
    // The call of the editor is the one line that is a GOSUB alone.
    const std::size_t blank = line.find(' ');
    if (line.compare(blank + 1, 6, "GOSUB ") == 0 &&
        line.find_first_not_of("0123456789", blank + 7) == std::string::npos) {
      whole += std::to_string(std::stol(line) + 1) + " GOSUB 60000\r\n";
      ++calls;
    }
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(beeps, 1);
  whole +=
      "60000 ZZ=ZZ+1: PRINT #3, I; K; CSRLIN; POS(0); ZB: PRINT #3, F$(I)\r\n"
      "60010 BSAVE \"S\"+MID$(STR$(ZZ),2)+\".BIN\",0,4000: RETURN\r\n";
  return whole;
}

EntryRun InBasic(const std::vector<std::string>& rows, const std::vector<std::string>& script) {
  TempDir dir, home;
  dir.Write("FORM.BAS", InstrumentedProgram(rows));
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec timeout 120 pcbasic -q --interface=none "
                                  "--load=FORM.BAS --exec=RUN --keys=\"$2\"",
                                  "sh", home.path().string(), KeysArgument(script)},
                                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EntryRun run;
  std::istringstream log(dir.Read("LOG.TXT"));
  FieldEnd end;
  while (log >> end.field >> end.key >> end.row >> end.col >> end.bells) {
    log.ignore(8, '\n');
    std::getline(log, end.text);
    if (!end.text.empty() && end.text.back() == '\r') end.text.pop_back();
    std::string name = std::to_string(run.ends.size() + 1);
    name.insert(0, 1, 'S');
    name += ".BIN";
    const std::string saved = dir.Read(name);
    end.screen = saved.size() >= 4007 ? saved.substr(7, 4000) : std::string();
    run.ends.push_back(end);
  }
  run.data = dir.Read("DATA.DAT");
  return run;
}

// Every cell outside the fields shows the drawing, in the screen's colours.
void ExpectFormKept(const std::vector<std::string>& rows, const std::string& screen) {
  NoFindings none;
  const std::vector<Field> fields =
      qorscreen::FindFields(ImageOf(rows), qorscreen::Options{}, none);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const bool inField = std::any_of(fields.begin(), fields.end(), [&](const Field& f) {
        return f.row == r && c >= f.column && c < f.column + f.width;
      });
      if (inField) continue;
      const std::string& row = rows[static_cast<std::size_t>(r - 1)];
      const char drawn =
          c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : ' ';
      const std::size_t cell = static_cast<std::size_t>(((r - 1) * kCols + c - 1) * 2);
      ASSERT_EQ(screen[cell], drawn) << r << "," << c;
      ASSERT_EQ(screen[cell + 1], 0x07) << r << "," << c;
    }
  }
}

// Where two screens first differ: the cell, then the character and attribute of each.
std::string FirstDifference(const std::string& basic, const std::string& model) {
  for (std::size_t i = 0; i + 1 < std::min(basic.size(), model.size()); i += 2) {
    if (basic.compare(i, 2, model, i, 2) == 0) continue;
    char text[96];
    std::snprintf(text, sizeof text, ": cell %zu,%zu is %02x/%02x in BASIC, %02x/%02x in the model",
                  i / 160 + 1, i % 160 / 2 + 1, basic[i] & 0xFF, basic[i + 1] & 0xFF,
                  model[i] & 0xFF, model[i + 1] & 0xFF);
    return text;
  }
  return basic.size() == model.size() ? "" : ": screens of different sizes";
}

void ExpectSameRuns(const std::vector<std::string>& rows, const std::vector<std::string>& script) {
  const EntryRun model = Model(rows, script);
  const EntryRun basic = InBasic(rows, script);
  ASSERT_EQ(basic.ends.size(), model.ends.size());
  for (std::size_t k = 0; k < model.ends.size(); ++k) {
    EXPECT_EQ(basic.ends[k], model.ends[k])
        << "field end " << k + 1 << FirstDifference(basic.ends[k].screen, model.ends[k].screen);
    ExpectFormKept(rows, basic.ends[k].screen);
  }
  EXPECT_EQ(basic.data, model.data);
}

struct Script {
  const char* name;
  std::vector<std::string> (*form)();
  std::vector<std::string> keys;
};

void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

std::vector<std::string> Repeat(int n, const std::string& k) {
  return std::vector<std::string>(static_cast<std::size_t>(n), k);
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> keys;
  for (const char ch : text) keys.emplace_back(1, ch);
  return keys;
}

class EntryEdges : public ::testing::TestWithParam<Script> {};

TEST_P(EntryEdges, BasicProgramEditsAsTheFieldEditor) {
  if (std::system("command -v pcbasic >/dev/null 2>&1") != 0) GTEST_SKIP() << "no PC-BASIC";
  ExpectSameRuns(GetParam().form(), GetParam().keys);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, EntryEdges, ::testing::Values(
    Script{"TypingPastTheWidth", EdgeForm, Join({Chars("abcdefghijklmn"), {kLeft, kEnter, kEsc}})},
    Script{"InsertIntoAFullField", EdgeForm, Join({Chars("abcdefghij"), Repeat(4, kLeft), {kIns}, Chars("XY"), {kIns}, Chars("Z"), {kEnter, kEsc}})},
    Script{"InsertInTheMiddleShifts", EdgeForm, Join({Chars("abcd"), {kLeft, kLeft, kIns}, Chars("123"), {kRight, kRight}, Chars("e"), {kTab, kEsc}})},
    Script{"BackspaceAtTheFirstCell", EdgeForm, Join({{kBs}, Chars("ab"), {kBs, kBs, kBs}, Chars("c"), {kLeft, kBs, kEsc}})},
    Script{"BackspaceInTheMiddle", EdgeForm, Join({Chars("abcdef"), {kLeft, kLeft, kBs, kBs}, {kEnter, kEsc}})},
    Script{"DelAtTheEnd", EdgeForm, Join({Chars("abc"), {kDel, kLeft, kDel, kDel, kLeft, kLeft, kDel, kEnter, kEsc}})},
    Script{"LetterInANumericField", EdgeForm, Join({{kTab}, Chars("1a2-"), {kLeft, kLeft, kLeft}, Chars("-.x"), {kBs}, Chars(" 7"), {kEnter, kEsc}})},
    Script{"MinusInTheFirstCell", EdgeForm, Join({{kTab}, Chars("-12"), {kLeft, kLeft, kLeft, kIns}, Chars("-9"), {kEnter, kEsc}})},
    Script{"FieldEndingAtColumn80", EdgeForm, Join({{kDown, kDown}, Chars("abcdefg"), {kRight, kLeft, kRight}, Chars("z"), {kBs, kBs}, Chars("yz"), {kLeft, kDel, kEsc}})},
    Script{"FieldsOnRow25", EdgeForm, Join({{kDown, kDown, kDown}, Chars("bottom row"), {kTab}, Chars("123456"), {kBs}, Chars("9"), {kLeft, kIns}, Chars("0"), {kEnter, kEsc}})},
    Script{"BackingUpFromTheFirstField", EdgeForm, Join({Chars("ab"), {kUp}, Chars("c"), {kShiftTab}, Chars("d"), {kTab}, Chars("5"), {kShiftTab}, Chars("e"), {kEsc}})},
    Script{"EscInTheMiddleSavesNothing", EdgeForm, Join({Chars("Ann"), {kTab}, Chars("3"), {kEsc}})},
    Script{"TwoRecords", EdgeForm, Join({Chars("Ann"), {kEnter}, Chars("3"), {kEnter}, Chars("x"), {kEnter}, Chars("y"), {kEnter}, Chars("4"), {kEnter}, Chars("Bob"), {kF10}, Chars("Cy"), {kEsc}})},
    Script{"OtherExitKeysStayInTheField", EdgeForm, Join({Chars("abc"), {kF1}, Chars("x"), {kHome, kEnd, kPgUp}, Chars("y"), {kEsc}})},
    Script{"RefusedKeys", EdgeForm, Join({{"~", "\x7f", "\x01", kCtrlRight, ExtendedKey(scan::kShiftF1)}, Chars("ok"), {kEsc}})},
    Script{"OvertypeAndTheCellAfterTheField", EdgeForm, Join({Chars("abcdefghij"), {"k", kLeft}, Chars("K"), {"L", kEnter, kEsc}})},
    Script{"FieldsOneCellApart", WideForm, Join({Chars("12"), {kTab}, Chars("ab"), {kTab}, Chars(std::string(80, 'w')), {kLeft, kIns, "q", kShiftTab, kBs, kEsc}})}
));
// clang-format on

// Random scripts: many keys each, over both forms, mostly editing keys, Esc only at the end.
std::vector<std::string> RandomScript(unsigned seed, int length) {
  std::mt19937 random(seed);
  const std::vector<std::string> moves = {kLeft, kRight, kIns, kDel, kBs, kLeft, kRight, kBs};
  const std::vector<std::string> ends = {kEnter, kTab, kDown, kUp, kShiftTab, kF10, kHome, kF1};
  const std::string typed = "abcXYZ 019.-_#\"\\~\x7f\x01,";
  std::vector<std::string> keys;
  for (int k = 0; k < length; ++k) {
    const unsigned pick = random() % 100;
    if (pick < 50) {
      keys.emplace_back(1, typed[random() % typed.size()]);
    } else if (pick < 90) {
      keys.push_back(moves[random() % moves.size()]);
    } else {
      keys.push_back(ends[random() % ends.size()]);
    }
  }
  keys.push_back(kEsc);
  return keys;
}

class EntryRandom : public ::testing::TestWithParam<unsigned> {};

TEST_P(EntryRandom, BasicProgramEditsAsTheFieldEditor) {
  if (std::system("command -v pcbasic >/dev/null 2>&1") != 0) GTEST_SKIP() << "no PC-BASIC";
  const unsigned seed = GetParam();
  ExpectSameRuns(seed % 2 ? WideForm() : EdgeForm(), RandomScript(seed, 300));
}

INSTANTIATE_TEST_SUITE_P(Seeds, EntryRandom, ::testing::Range(1u, 7u));

std::vector<std::string> ExampleForm() {
  std::istringstream text(ReadFile(kSourceDir + "/examples/customer-entry.txt"));
  std::vector<std::string> rows;
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  rows.resize(kRows);
  return rows;
}

// The shipped example is what the generator makes of its drawing, and the README's two customers
// typed into it give the model's records.
TEST(EntryExample, ShippedProgramIsTheGeneratorsAndTakesTwoCustomers) {
  if (!HaveBasic()) GTEST_SKIP() << "no PC-BASIC";
  const RunResult made = RunProgram({kQorscreen, "--fields", "--data=CUSTOMER.DAT",
                                     kSourceDir + "/examples/customer-entry.txt", "-"},
                                    ".");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.out, ReadFile(kSourceDir + "/examples/customer-entry.bas"));
  const std::vector<std::string> first = {"1001",        "Acme Tools", "12 Main St",
                                          "Springfield", "IL",         "62701",
                                          "Jo Smith",    "555-0100",   "R"};
  std::vector<std::string> keys;
  for (const std::string& text : first) {
    for (const char ch : text) keys.emplace_back(1, ch);
    keys.push_back(kEnter);
  }
  keys.push_back(kF10);  // the first customer, the rest of its fields empty
  for (const char ch : std::string("1002")) keys.emplace_back(1, ch);
  keys.push_back(kEnter);
  for (const char ch : std::string("Bolt and Nut")) keys.emplace_back(1, ch);
  keys.push_back(kF10);
  keys.push_back(kEsc);
  const EntryRun model = Model(ExampleForm(), keys);
  EXPECT_EQ(
      model.data,
      "\"1001\",\"Acme Tools\",\"12 Main St\",\"Springfield\",\"IL\",\"62701\",\"Jo "
      "Smith\",\"555-0100\",\"R\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
      "\"1002\",\"Bolt and Nut\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\"\r\n\x1a");
  ExpectSameRuns(ExampleForm(), keys);
}

std::vector<std::string> Shaped(const std::vector<std::string>& rows, qorscreen::Shape shape,
                                int first) {
  NoFindings none;
  qorscreen::Options options;
  options.shape = shape;
  options.firstLineNumber = first;
  return qorscreen::ConvertToShape(ImageOf(rows), "FORM.BAS", options, none).lines;
}

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Trimmed(std::vector<std::string> rows) {
  rows.resize(kRows);
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// The subroutine merged into a program that calls it paints the form, and the program returns.
TEST(EntryShapes, SubroutineMergedAndCalledPaintsTheForm) {
  if (!HaveBasic()) GTEST_SKIP() << "no PC-BASIC";
  TempDir dir;
  dir.Write("SUB.BAS", Text(Shaped(EdgeForm(), qorscreen::Shape::kSubroutine, 1000)));
  dir.Write("MAIN.BAS", "10 CLS: GOSUB 1000: GOTO 60000\r\n");
  EXPECT_EQ(LoadAndRunInBasic(dir.path().string(), "MAIN.BAS", {"SUB.BAS"}), Trimmed(EdgeForm()));
}

// The whole program clears, paints the form, waits for a key and leaves the cursor below the form.
TEST(EntryShapes, ProgramPaintsTheWholeFormAndWaitsForAKey) {
  if (!HaveBasic()) GTEST_SKIP() << "no PC-BASIC";
  std::vector<std::string> rows = EdgeForm();
  rows.resize(20);
  std::vector<std::string> lines = Shaped(rows, qorscreen::Shape::kProgram, 10);
  ASSERT_TRUE(lines.back().ends_with(": END"));
  lines.back().replace(lines.back().size() - 3, 3,
                       "OPEN \"LOG.TXT\" FOR OUTPUT AS #3: PRINT #3, CSRLIN; POS(0): DEF "
                       "SEG=&HB800: BSAVE \"S.BIN\",0,4000: SYSTEM");
  TempDir dir, home;
  // A screen full of text first, which the program clears.
  dir.Write("FORM.BAS", "5 FOR I=1 TO 30: PRINT STRING$(79,\"x\"): NEXT I\r\n" + Text(lines));
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec timeout 60 pcbasic -q --interface=none "
                                  "--load=FORM.BAS --exec=RUN --keys=k",
                                  "sh", home.path().string()},
                                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string saved = dir.Read("S.BIN");
  ASSERT_EQ(saved.size(), 4008u);
  std::vector<std::string> shown(kRows);
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    shown[cell / kCols] += saved[7 + 2 * cell];
    EXPECT_EQ(saved[8 + 2 * cell], 0x07) << cell;
  }
  EXPECT_EQ(Trimmed(shown), Trimmed(rows));
  EXPECT_EQ(dir.Read("LOG.TXT"), " 13  1 \r\n\x1a");  // the Ctrl-Z that CLOSE writes
}

// The shipped colour form, converted with its layer into a data-entry program, run in PC-BASIC:
// two fields typed into and Esc. The screen it leaves is the drawing in its layer's colours
// outside the fields, and each field its typed text in the colours of its first cell.
TEST(EntryExample, ColourFormEditsItsFieldsInTheirColours) {
  if (!HaveBasic()) GTEST_SKIP() << "no PC-BASIC";
  TempDir dir, home;
  const RunResult made = RunProgram(
      {kQorscreen, "--utf8", "--fields", "--colours=" + kSourceDir + "/examples/colour-form.col",
       kSourceDir + "/examples/colour-form.txt", "-"},
      ".");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  // Esc's end of the program saves the screen and leaves PC-BASIC.
  std::string program;
  int quits = 0;
  std::istringstream lines(made.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(",1,1: END\r")) {
      line = line.substr(0, line.size() - 4) + "DEF SEG=&HB800: BSAVE \"S.BIN\",0,4000: SYSTEM\r";
      ++quits;
    }
    program += line + "\n";
  }
  ASSERT_EQ(quits, 1);
  dir.Write("FORM.BAS", program);
  const std::vector<std::string> typed = {"1001", "Acme Tools"};
  std::vector<std::string> keys = Chars(typed[0]);
  keys.push_back(kEnter);
  keys = Join({keys, Chars(typed[1]), {kEsc}});
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec timeout 60 pcbasic -q --interface=none "
                                  "--load=FORM.BAS --exec=RUN --keys=\"$2\"",
                                  "sh", home.path().string(), KeysArgument(keys)},
                                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string saved = dir.Read("S.BIN");
  ASSERT_EQ(saved.size(), 4008u);

  // What the screen must hold, from the drawing and its layer as the core reads them.
  std::vector<std::string> rows;
  std::istringstream text(ReadFile(kSourceDir + "/examples/colour-form.txt"));
  for (std::string row; std::getline(text, row);) {
    const qorscreen::Cp437Line cells = qorscreen::Cp437FromUtf8(row);
    ASSERT_TRUE(cells.faults.empty());
    rows.push_back(cells.text);
  }
  const qorscreen::ColourLayerRead read = qorscreen::ParseColourLayer(
      ReadFile(kSourceDir + "/examples/colour-form.col"), "colour-form.col");
  ASSERT_TRUE(read.faults.empty());
  const qorscreen::ColourLayer& layer = read.colours.layer;
  std::string want(4000, '\0');
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const std::size_t at = static_cast<std::size_t>(2 * ((r - 1) * kCols + c - 1));
      const std::string& row = rows.size() >= static_cast<std::size_t>(r) ? rows[r - 1] : "";
      want[at] = c <= static_cast<int>(row.size()) ? row[c - 1] : ' ';
      want[at + 1] = static_cast<char>(qorscreen::PaintedAttr(layer.cells[r - 1][c - 1]));
    }
  NoFindings none;
  const std::vector<Field> fields = qorscreen::FindFields(ImageOf(rows), {}, none);
  ASSERT_GT(fields.size(), typed.size());
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const Field& field = fields[f];
    const std::string value = f < typed.size() ? typed[f] : "";
    // The layer's colours of the field's first cell.
    const auto attr = static_cast<char>(qorscreen::PaintedAttr(layer.cells[static_cast<std::size_t>(
        field.row - 1)][static_cast<std::size_t>(field.column - 1)]));
    for (int i = 0; i < field.width; ++i) {
      const std::size_t at =
          static_cast<std::size_t>(2 * ((field.row - 1) * kCols + field.column - 1 + i));
      want[at] = i < static_cast<int>(value.size()) ? value[static_cast<std::size_t>(i)] : ' ';
      want[at + 1] = attr;
    }
  }
  const std::string got = saved.substr(7, 4000);
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    EXPECT_EQ(static_cast<unsigned char>(got[2 * cell]), static_cast<unsigned char>(want[2 * cell]))
        << "character at " << cell / kCols + 1 << ":" << cell % kCols + 1;
    EXPECT_EQ(static_cast<unsigned char>(got[2 * cell + 1]),
              static_cast<unsigned char>(want[2 * cell + 1]))
        << "attribute at " << cell / kCols + 1 << ":" << cell % kCols + 1;
  }
}

}  // namespace

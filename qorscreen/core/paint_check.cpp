#include "paint_check.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "byte_scan.h"

namespace qorscreen {

namespace {

// Why the byte drawn at row, column (shown by the editor in cell `cell`) lands at landRow,
// landCol instead.
Warning Displaced(int row, int column, int cell, int landRow, int landCol, bool scrolled) {
  Warning w{.row = row, .column = column, .landRow = landRow, .landCol = landCol};
  if (scrolled) {
    w.kind = cell > kCols ? WarningKind::kWrapsAndScrolls : WarningKind::kMovesAndScrolls;
  } else if (cell > kCols && landRow != row) {
    w.kind = WarningKind::kWrapsOnto;
  } else if (cell > kCols && row == kRows && landCol == kCols) {
    w.kind = WarningKind::kOverColumn80;
  } else if (cell > kCols) {
    w.kind = WarningKind::kAtColumn;
  } else if (landRow != row && landCol == 1) {
    w.kind = WarningKind::kMovesWhole;
  } else {
    w.kind = WarningKind::kPaintedAt;
  }
  return w;
}

// The cell after a tab drawn in cell `cell`: the next multiple of kEditorTabStop, plus one.
int AfterTab(int cell) {
  return (cell - 1) / kEditorTabStop * kEditorTabStop + kEditorTabStop + 1;
}

// Walks a row's bytes from its first non-blank, saying for each whether it is a tab as the editor
// shows it (blanks to the next stop) rather than a glyph of one cell.
class TabsOfRow {
 public:
  explicit TabsOfRow(RowView source) : source_(source) {}
  // at only grows from call to call.
  bool IsTab(std::size_t at) {
    if (source_.text[at] != '\t') return false;
    const std::span<const std::size_t> glyphs = source_.tabGlyphs;
    while (next_ < glyphs.size() && glyphs[next_] < at) ++next_;
    return next_ == glyphs.size() || glyphs[next_] != at;
  }

 private:
  RowView source_;
  std::size_t next_ = 0;
};

}  // namespace

PaintCheck::PaintCheck(std::string_view file) : file_(file) {}

void PaintCheck::Row(RowView source, Findings& findings) {
  const int row = source.row;
  const auto warn = [&](Warning w) {
    w.file = file_;
    findings.Warn(w);
    said_ = true;
  };
  const std::string_view text = source.text;
  const std::size_t first = source.tab > 0 ? static_cast<std::size_t>(source.tab) - 1 : 0;

  // The row as the editor shows it: its first 80 cells, and whether it ends within them. PRINT
  // acts only on bytes that a CHR$ item stands for; a tab acts as the editor shows it, as far as
  // the row goes.
  DrawnRow& drawn = drawn_[static_cast<std::size_t>(row - 1)];
  bool acts = false;
  int width = static_cast<int>(first);
  {
    std::fill_n(drawn.cells.begin(), std::min<std::size_t>(first, kCols), ' ');
    TabsOfRow tabs(source);
    for (std::size_t at = first; at < text.size() && width <= kCols; ++at) {
      const auto byte = static_cast<std::uint8_t>(text[at]);
      if (tabs.IsTab(at)) {
        const int after = AfterTab(width + 1);
        for (; width + 1 < after && width < kCols; ++width) drawn.cells[width] = ' ';
        width = after - 1;
        continue;
      }
      acts = acts || console::PrintActsOn(byte);
      if (width < kCols) drawn.cells[static_cast<std::size_t>(width)] = text[at];
      ++width;
    }
    drawn.width = std::min(width, kCols);
  }
  // A row within the 80 columns, without a byte that PRINT acts on but tabs, lands cell for cell
  // as drawn and scrolls nothing.
  if (!acts && width <= kCols && !screen_) return;
  if (!screen_) {
    // The rows before this one were all simple: painted now, they show just as drawn.
    screen_ = std::make_unique<console::Screen>();
    screen_->Clear();
    for (int r = 1; r < row; ++r) {
      screen_->Place(r, 1, {}, {}, {});
      screen_->Print(drawn_[static_cast<std::size_t>(r - 1)].View());
    }
    screen_->SetSink(&recorder_);
  }
  console::Screen& screen = *screen_;
  screen.Place(row, 1, {}, {}, {});
  if (source.tab > 0) screen.TabTo(source.tab);
  bool explained = false;  // a control byte has moved what follows it in the row
  bool displaced = false;  // the first byte out of its cell is said
  bool scrollSaid = false;
  std::bitset<kRows + 1> reached;  // the rows said as reached by the row's text, its own
  reached.set(static_cast<std::size_t>(row));
  // Once the row's text has moved and its scroll is said, nothing the rest of it paints can be
  // said any more but its control bytes: what is painted after a scroll lands on row 24 or on
  // rows that a control byte explains. It is not painted further (the screen's cells matter only
  // while nothing is said, and each row starts from its own LOCATE).
  const auto settled = [&] { return (displaced || explained) && scrollSaid; };
  // Each cell painted, against where the editor shows it (cell, in row), for the bytes drawn from
  // column on (for one byte's cells, all of them, when not bytewise). With `eachPiece` each byte
  // is a string of its own, which is not painted once the row has settled: the cells after that
  // are not looked at.
  const auto look = [&](int column, int cell, bool bytewise, bool eachPiece) {
    bool scrolled = false;
    for (const Event& e : recorder_.events) {
      if (e.kind != Event::kPut) {
        scrolled = scrolled || e.kind == Event::kScroll;
        continue;
      }
      if (eachPiece && settled()) return;
      const bool inPlace = e.row == row && e.col == cell && cell <= kCols;
      const bool newRow = !reached.test(static_cast<std::size_t>(e.row));
      if (!inPlace && !explained && (!displaced || newRow)) {
        displaced = true;
        reached.set(static_cast<std::size_t>(e.row));
        const bool scrolls = scrolled && !scrollSaid;
        scrollSaid = scrollSaid || scrolled;
        warn(Displaced(row, column, cell, e.row, e.col, scrolls));
      } else if (scrolled && !scrollSaid) {
        scrollSaid = true;
        warn({.row = row, .column = column, .kind = WarningKind::kScrolls});
      }
      scrolled = false;
      // The run's other cells. After a first cell out of its place they say nothing: they land on
      // its row, which is reached, and no scroll comes between them. After one in its place they
      // land in theirs (a run stays within its row), unless they go one over the other on row
      // 25's last column: then the second is the first out of its place.
      if (e.n > 1 && inPlace && e.over && !explained && !displaced) {
        displaced = true;
        warn(Displaced(row, column + (bytewise ? 1 : 0), cell + 1, e.row, e.col, false));
      }
      if (bytewise) column += e.n;
      cell += e.n;
    }
  };
  int cell = static_cast<int>(first) + 1;  // where the editor shows the next byte
  int idle = 0;                            // how many times in a row idleByte changed nothing
  std::uint8_t idleByte = 0;
  TabsOfRow tabs(source);
  const bool allTabs = source.tabGlyphs.empty();  // every byte 9 a tab, which says nothing
  // Each control byte that acts in [from, to), said as one that scrolls nothing: looked for byte
  // by byte.
  const auto sayActing = [&](std::size_t from, std::size_t to) {
    const std::string_view part = std::string_view(text).substr(0, to);
    Warning acting{.file = file_, .row = row, .kind = WarningKind::kActs};
    for (std::size_t at = FindControl(part, from); at < part.size();
         at = FindControl(part, at + 1)) {
      if (allTabs && part[at] == '\t') at = std::min(FindOther(part, at, '\t'), part.size() - 1);
      const auto byte = static_cast<std::uint8_t>(part[at]);
      if (!console::PrintActsOn(byte) || (byte == '\t' && tabs.IsTab(at))) continue;
      acting.column = static_cast<int>(at) + 1;
      acting.byte = byte;
      findings.Warn(acting);
      said_ = true;
    }
  };
  // The last form feed painted while a control byte had moved the row's text and nothing had
  // scrolled: from the state that every form feed leaves (rows 1 to 24 blank, the cursor home),
  // what follows it to the next one is painted the same way again each time it comes again, and
  // then says nothing but its control bytes.
  std::size_t lastFeed = std::string::npos;
  for (std::size_t at = first; at < text.size();) {
    if (settled()) {
      // Only the control bytes that act are said from here on.
      sayActing(at, text.size());
      break;
    }
    const auto byte = static_cast<std::uint8_t>(text[at]);
    const int column = static_cast<int>(at) + 1;
    if (!NeedsChr(text[at])) {
      // A string, from here to the next byte that needs a CHR$ item. One longer than the row
      // never fits it, so it paints as its parts of 80 characters do, one after the other. Text
      // that has moved onto column 80 of row 25, which PRINT does not leave, stays there: only
      // its last part is painted, which leaves the cell and the cursor as the whole does. Its
      // end is looked for a part at a time, as far as it is painted.
      idle = 0;
      std::size_t end = std::string::npos;  // the string's end, once looked for
      std::size_t part = at;
      while (!settled()) {
        const console::CursorState& cursor = screen.Cursor();
        if (displaced && !explained && cursor.row == kRows && cursor.col > kCols) {
          if (end == std::string::npos) end = FindNeedsChr(text, part);
          part = std::max(part, at + (end - at - 1) / kCols * kCols);
        }
        const std::size_t partEnd =
            end != std::string::npos
                ? std::min(end, part + kCols)
                : FindNeedsChr(text.substr(0, std::min(text.size(), part + kCols)), part);
        recorder_.events.clear();
        screen.Print(text.substr(part, partEnd - part));
        look(column + static_cast<int>(part - at), cell + static_cast<int>(part - at), true, false);
        part = partEnd;
        if (part == text.size() || NeedsChr(text[part])) {
          end = part;
          break;
        }
      }
      if (end == std::string::npos) {
        at = part;  // settled within the string: what is left of it holds no control byte
        continue;
      }
      cell += static_cast<int>(end - at);
      at = end;
      continue;
    }
    if (tabs.IsTab(at)) {
      idle = 0;
      const console::CursorState& cursor = screen.Cursor();
      if (allTabs && displaced && !explained && cursor.row == kRows && cursor.col > kCols) {
        // Text stuck on row 25's last column: each tab of the run puts its blank there, which
        // says nothing more (the row is reached, its text displaced), and PRINT does not leave
        // the row. Painted at once.
        const std::size_t end = FindOther(text, at, '\t');
        recorder_.events.clear();
        screen.PrintEach(text.substr(at, end - at));
        cell = ((cell - 1) / kEditorTabStop + static_cast<int>(end - at)) * kEditorTabStop + 1;
        at = end;
        continue;
      }
      // Its blanks, each against the cell where the editor shows one.
      recorder_.events.clear();
      screen.PrintEach(text.substr(at, 1));
      look(column, cell, false, false);
      cell = AfterTab(cell);
      ++at;
      continue;
    }
    if (!console::PrintActsOn(byte)) {
      // CHR$ items of bytes that show their symbols, each a string of one character: a row's
      // worth at a time.
      idle = 0;
      std::size_t end = at + 1;
      while (end < text.size() && end - at < kCols && NeedsChr(text[end]) &&
             !console::PrintActsOn(static_cast<std::uint8_t>(text[end])))
        ++end;
      recorder_.events.clear();
      screen.PrintEach(text.substr(at, end - at));
      look(column, cell, true, true);
      cell += static_cast<int>(end - at);
      at = end;
      continue;
    }
    if (byte == 28) {
      // A run of moves to the right, which never scroll: painted at once, each said.
      const std::size_t end = FindOther(text, at, '\x1c');
      recorder_.events.clear();
      screen.PrintEach(text.substr(at, end - at));
      warn({.row = row, .column = column, .kind = WarningKind::kActs, .byte = byte});
      if (end - at > 1)
        findings.WarnRun({.file = file_,
                          .row = row,
                          .column = column + 1,
                          .kind = WarningKind::kActs,
                          .byte = byte},
                         static_cast<int>(end - at - 1));
      explained = true;
      cell += static_cast<int>(end - at);
      at = end;
      idle = 0;
      idleByte = byte;
      continue;
    }
    bool scrolled = false;
    // A byte that changed nothing twice in a row (a move right at the end of row 24, up on
    // row 1, a bell) changes nothing when it comes again: it is not painted.
    if (!(idle == 2 && byte == idleByte)) {
      const console::CursorState was = screen.Cursor();
      recorder_.events.clear();
      screen.PrintEach(text.substr(at, 1));
      for (const Event& e : recorder_.events) scrolled = scrolled || e.kind == Event::kScroll;
      const console::CursorState& now = screen.Cursor();
      const bool same = recorder_.events.empty() && now.row == was.row && now.col == was.col;
      idle = !same ? 0 : byte == idleByte ? std::min(idle + 1, 2) : 1;
      idleByte = byte;
    }
    warn({.row = row,
          .column = column,
          .kind = WarningKind::kActs,
          .byte = byte,
          .scrolls = scrolled});
    explained = true;
    scrollSaid = scrollSaid || scrolled;
    ++cell;
    ++at;
    if (byte == '\f' && !scrollSaid && allTabs) {
      // The cells no longer matter (a warning is said) and the cell where the editor shows a
      // byte no longer does (a control byte has moved the text): only the scrolls would.
      std::size_t feed = at - 1;
      if (lastFeed != std::string::npos) {
        const std::size_t length = feed - lastFeed;
        while (feed + length < text.size() &&
               text.compare(feed + 1, length, text, lastFeed + 1, length) == 0) {
          sayActing(feed + 1, feed + length + 1);
          feed += length;
        }
        at = feed + 1;
      }
      lastFeed = feed;
      continue;
    }
    if ((idle == 2 || settled()) && byte != '\t') {  // a tab's glyph: tabs may follow
      // The same byte again changes nothing more: each is said, one after the other, as a run.
      const std::size_t after = FindOther(text, at, static_cast<char>(byte));
      const int run = static_cast<int>(after - at);
      if (run > 0)
        findings.WarnRun({.file = file_,
                          .row = row,
                          .column = static_cast<int>(at) + 1,
                          .kind = WarningKind::kActs,
                          .byte = byte},
                         run);
      cell += run;
      at = after;
    }
  }
}

void PaintCheck::End(Findings& findings) {
  if (said_ || !screen_) return;
  for (int r = 1; r <= kRows; ++r) {
    const std::string_view drawn = drawn_[static_cast<std::size_t>(r - 1)].View();
    for (int c = 1; c <= kCols; ++c) {
      const auto at = static_cast<std::size_t>(c - 1);
      const char expected = at < drawn.size() ? drawn[at] : ' ';
      if (screen_->At(r, c).ch == static_cast<std::uint8_t>(expected)) continue;
      findings.Warn({.file = file_, .row = r, .column = c, .kind = WarningKind::kCellOtherwise});
      said_ = true;
      return;
    }
  }
}

}  // namespace qorscreen

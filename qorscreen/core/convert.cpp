#include "convert.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "codes.h"
#include "colour_paint.h"
#include "paint_check.h"
#include "statements.h"
#include "utf8_text.h"

namespace qorscreen {

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The row loop and what it keeps between rows.
class Converter {
 public:
  Converter(const Image& image, std::string_view output, const Options& options, Findings& findings,
            Make make, SourceSink* sink = nullptr, RowSupply* supply = nullptr)
      : image_(image),
        output_(output),
        options_(options),
        findings_(findings),
        make_(make),
        sink_(sink),
        supply_(supply),
        check_(image.name),
        lines_(options) {
    if (image.colours) colours_ = std::make_unique<ColourPaint>(*image.colours, image.name);
  }

  Conversion Run() {
    // The lines made go to the sink however the rows end, running out of memory included.
    try {
      Rows();
    } catch (...) {
      HandOnTheRest();
      throw;
    }
    HandOnTheRest();
    return std::move(result_);
  }

 private:
  void Rows() {
    // Each row looked up where the image holds it as it comes: a supply adds them one by one.
    std::size_t rows = 0;
    while (!Ended() && (supply_ ? supply_->Next() : rows < image_.rows.size()) && rows < kRows) {
      Row(static_cast<int>(rows) + 1, image_.rows[rows]);
      ++rows;
    }
    // A layer colours the rows that the image leaves out as well.
    for (int r = static_cast<int>(rows) + 1; colours_ && !image_.failure && r <= kRows && !Ended();
         ++r)
      ColouredRow(r, {});
    if (image_.failure && !Ended()) Fail(*image_.failure);
    if (!result_.failure) Finish();
  }

  // The lines made and not yet handed on, to the sink.
  void HandOnTheRest() {
    if (sink_ && bytes_.Size() > 0) sink_->Put(bytes_.View());
    bytes_.CutTo(0);
  }

  // A failure other than a character fault ends the loop; after a character fault the rows are
  // still looked at, for more of them.
  bool Ended() const { return ended_; }

  // The first failure is the conversion's; each later one is said along with it.
  void Fail(Failure failure) {
    ended_ = true;
    if (!result_.failure) {
      result_.failure = std::move(failure);
    } else {
      findings_.Error(failure);
    }
  }

  void Row(int row, std::string_view line) {
    Cp437Line& converted = converted_;
    if (options_.utf8Image) {
      if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
      Cp437FromUtf8(line, converted);
      for (const CharacterFault& fault : converted.faults) {
        if (!result_.failure) {
          result_.failure = FailureOf(fault, image_.name, row);
        } else {
          findings_.Fault(fault, image_.name, row);
        }
      }
      line = converted.text;
    } else {
      sniffer_.Row(row, line);
    }
    lastRowEnd_ = static_cast<int>(line.size()) + 1;
    if (colours_) return ColouredRow(row, line);
    const std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    if (trimmed.empty()) return;
    // The row referred to where it is held; its tab glyphs are those within its text.
    const std::vector<std::size_t>& glyphs = converted.tabGlyphs;
    const RowView source{
        .row = row,
        .tab = TabOfRow(trimmed),
        .text = trimmed,
        .tabGlyphs = {glyphs.begin(),
                      std::lower_bound(glyphs.begin(), glyphs.end(), trimmed.size())}};
    check_.Row(source, findings_);
    if (result_.failure) return;  // no source once a character could not be converted
    if (make_ == Make::kPaint) {
      result_.rows.push_back({.row = source.row,
                              .tab = source.tab,
                              .text = std::string(trimmed),
                              .tabGlyphs = {source.tabGlyphs.begin(), source.tabGlyphs.end()}});
      return;
    }
    std::optional<ErrorCode> error;
    if (sink_) {
      // A row's lines take at most 11 bytes for each of its bytes (CHR$(127); and a numbered
      // line's head).
      bytes_.Expect(bytes_.Size() + 11 * trimmed.size() + LineList::kLineRoom + 2);
      error = lines_.Append(source, bytes_);
      if (!error) HandOnAPiece();
    } else {
      error = lines_.Append(source, result_.lines);
    }
    if (error) {
      // The line numbers run out for the output as a whole, not for this row.
      if (*error == kOverflow)
        return Fail(Failure(kOverflow, std::string(output_))
                        .WithDetail("row " + std::to_string(row) + " needs line number " +
                                    std::to_string(lines_.NextLineNumber()) + ", past " +
                                    std::to_string(kLastLineNumber)));
      Fail(Failure(*error, image_.name).AtRow(row));
    }
  }

  // The row painted in the colours of its layer: its characters held against the drawing as
  // without one, its colours by the layer's own check.
  void ColouredRow(int row, std::string_view line) {
    const std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    if (!trimmed.empty())
      check_.Row({.row = row, .tab = TabOfRow(trimmed), .text = trimmed}, findings_);
    ColourPaint::RowPaint paint = colours_->Row(row, line, findings_);
    if (paint.fault) {
      if (!result_.failure) {
        result_.failure = std::move(paint.fault);
      } else {
        findings_.Error(*paint.fault);
      }
    }
    Steps(std::move(paint.steps), row);
  }

  // The steps' statements, or the steps themselves for the preview.
  void Steps(std::vector<PaintStep> steps, int row) {
    if (result_.failure) return;
    result_.colourStatements = colours_->ColourStatements();
    if (make_ == Make::kPaint) {
      result_.steps.insert(result_.steps.end(), steps.begin(), steps.end());
      return;
    }
    std::vector<std::string> made;
    const std::optional<ErrorCode> error = AppendSteps(steps, lines_, sink_ ? made : result_.lines);
    if (sink_ && !error) {
      for (const std::string& line : made) {
        bytes_.Append(line);
        bytes_.Append("\r\n");
      }
      HandOnAPiece();
    }
    if (error) {
      if (*error == kOverflow) return Fail(Failure(kOverflow, std::string(output_)));
      Fail(Failure(*error, image_.name).AtRow(row));
    }
  }

  // The lines made so far to the sink once they fill a piece; the room kept for the rows after.
  void HandOnAPiece() {
    if (bytes_.Size() >= SourceSink::kPiece) HandOnTheRest();
  }

  // The image has ended without failure: what needs the whole of it.
  void Finish() {
    check_.End(findings_);
    if (colours_) Steps(colours_->End(check_.Said(), findings_), kRows);
    if (sniffer_.LooksUtf8())
      findings_.Warn({.file = image_.name,
                      .row = sniffer_.FirstRow(),
                      .column = sniffer_.FirstColumn(),
                      .kind = WarningKind::kUtf8Image});
    LookPastTheRows();
  }

  // What the image holds that the conversion leaves out: text after a Ctrl-Z byte within the 25
  // rows, or a non-blank row after the 25th (said once, at the first).
  void LookPastTheRows() {
    const int rowsRead = static_cast<int>(image_.rows.size());
    if (image_.endedAtCtrlZ) {
      // The Ctrl-Z either cut the last line short or begins a line of its own.
      const bool cut = rowsRead > 0 && !image_.lastRowEnded;
      const int row = cut ? rowsRead : rowsRead + 1;
      if (row <= kRows && image_.textAfterCtrlZ)
        findings_.Warn({.file = image_.name,
                        .row = row,
                        .column = cut ? lastRowEnd_ : 1,
                        .kind = WarningKind::kTextAfterCtrlZ});
      return;
    }
    if (image_.rowWithTextAfter > 0)
      findings_.Warn(
          {.file = image_.name, .row = image_.rowWithTextAfter, .kind = WarningKind::kRowsAfter25});
  }

  const Image& image_;
  std::string_view output_;
  Options options_;
  Findings& findings_;
  Make make_;
  // Where the lines go as they are made, or none: into result_.lines.
  SourceSink* sink_;
  // Where the rows come from as they are converted, or none: the image's rows as they stand.
  RowSupply* supply_;
  // The lines for the sink not yet handed on, each followed by CR LF; its room kept from row to
  // row.
  SourceBytes bytes_;
  // With --utf8, a row in code page 437; its room kept from row to row.
  Cp437Line converted_;
  PaintCheck check_;
  // With a colour layer, its paint; held apart, since it has room for every cell of the screen,
  // so that a conversion without one has a small frame.
  std::unique_ptr<ColourPaint> colours_;
  SourceLines lines_;
  Utf8Sniffer sniffer_;
  Conversion result_;
  bool ended_ = false;
  // The column after the last row's last character, in screen cells.
  int lastRowEnd_ = 1;
};

// Nothing here raises but the allocator: a conversion that runs out of memory fails with 7.
template <class Run>
Conversion Guarded(const Image& image, Run run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return {.failure = Failure(kOutOfMemory, image.name)};
  } catch (const std::length_error&) {
    return {.failure = Failure(kOutOfStringSpace, image.name)};
  }
}

}  // namespace

Conversion Convert(const Image& image, std::string_view output, const Options& options,
                   Findings& findings, Make make) {
  return Guarded(image, [&] { return Converter(image, output, options, findings, make).Run(); });
}

Conversion Convert(const Image& image, std::string_view output, const Options& options,
                   Findings& findings, SourceSink& sink) {
  return Guarded(image, [&] {
    return Converter(image, output, options, findings, Make::kSource, &sink).Run();
  });
}

Conversion Convert(const Image& image, RowSupply& supply, std::string_view output,
                   const Options& options, Findings& findings, SourceSink& sink) {
  return Guarded(image, [&] {
    return Converter(image, output, options, findings, Make::kSource, &sink, &supply).Run();
  });
}

}  // namespace qorscreen

/*
 * Sorts a file's bytes into a kind by the first test that accepts them, and hands them to that
 * kind's reader.
 */
#include "import_screen.h"

#include "ansi_art.h"
#include "basic_painter.h"
#include "screen_dump.h"

namespace qorscreen {

ImageKind KindByContent(std::string_view head, std::string_view tail, std::size_t size) {
  if (LooksLikeScreenDump(head, size)) return ImageKind::kScreen;
  if (LooksLikeAnsiArt(head, tail)) return ImageKind::kAnsi;
  if (LooksLikeBasic(head)) return ImageKind::kBasic;
  return ImageKind::kText;
}

Imported ImportScreen(ImageKind kind, std::string_view bytes, std::string_view name) {
  switch (kind) {
    case ImageKind::kScreen:
      return ReadScreenDump(bytes, name);
    case ImageKind::kAnsi:
      return ReadAnsiArt(bytes);
    // A drawing (kText) would land here too and be read as BASIC.
    default:
      return PaintBasic(bytes, name);
  }
}

}  // namespace qorscreen

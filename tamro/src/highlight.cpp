// Colour during a read and the highlighter: the spans asked for once the
// keys that are there have been handled, and the cells whose style changed
// drawn again in place, with backspaces and the cells themselves.
#include "highlight.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "editor.h"
#include "tamro/readline.h"
#include "utf.h"
#include "view.h"

namespace tamro::detail {

void takeColour(Read& read) {
  ColourMode mode = read.settings.colour;
  read.highlight = {};
  read.highlight.asked = true;  // the empty line it starts with is plain
  read.highlight.on = mode == ColourMode::On || (mode == ColourMode::Auto && read.editor.console->colourWanted());
  read.editor.out.setColour(read.highlight.on);
}

std::vector<Style> stylesOf(std::string_view line, std::size_t count, std::span<const StyledSpan> spans) {
  // Where each character starts in the UTF-8.
  std::vector<std::size_t> starts;
  starts.reserve(count);
  for (std::size_t i = 0; i < line.size() && starts.size() < count; ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  std::vector<Style> styles(count);
  for (const StyledSpan& s : spans) {
    auto from = std::lower_bound(starts.begin(), starts.end(), s.begin);
    auto to = std::lower_bound(from, starts.end(), std::max(s.begin, s.end));
    std::fill(styles.begin() + (from - starts.begin()), styles.begin() + (to - starts.begin()), s.style);
  }
  return styles;
}

namespace {
// The cells the view shows, as drawLine draws them: [viewstart, end).
std::ptrdiff_t shownCellsEnd(EditBuffer& b) {
  std::ptrdiff_t shown = 0;
  std::ptrdiff_t i = b.viewstart;
  while (i < b.length) {
    if (b.plainAsciiAt(i) && shown + 1 < b.viewwidth) {  // the common case, one column
      ++shown;
      ++i;
      continue;
    }
    ClusterSpan c = b.clusterAt(i);
    if (shown + c.width >= b.viewwidth && i >= b.cursor) break;
    shown += c.width;
    i = c.end;
  }
  return i;
}

void drawCells(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to) {
  for (std::ptrdiff_t i = from; i < to; ++i) b.putCell(i);
}

// Takes `styles` as the cells', and draws again those in view whose style
// they change, from the first to the last of them, the cursor back in place.
void restyle(EditBuffer& b, std::vector<Style> styles) {
  HighlightState& h = b.read().highlight;
  std::ptrdiff_t end = shownCellsEnd(b);
  std::ptrdiff_t first = -1;
  std::ptrdiff_t last = -1;
  for (std::ptrdiff_t i = b.viewstart; i < end; ++i) {
    if (h.styleAt(i) == (i < std::ssize(styles) ? styles[static_cast<std::size_t>(i)] : Style{})) continue;
    if (first < 0) first = i;
    last = i;
  }
  h.styles = std::move(styles);
  if (first < 0) return;
  // Whole clusters, as they are drawn.
  first = std::max(b.viewstart, b.stopAtOrBefore(first));
  std::ptrdiff_t to = std::min(end, b.stopAtOrAfter(last + 1));
  if (first == b.viewstart && drawsMarkOnPrompt(b)) {
    // The line's first mark joins the prompt's last cell: that is drawn
    // again first, which takes the mark off it.
    b.put(BS, b.widthBetween(b.viewstart, b.cursor));
    redrawPromptEnd(b);
    drawCells(b, b.viewstart, to);
  } else if (first < b.cursor) {
    b.put(BS, b.widthBetween(first, b.cursor));
    drawCells(b, first, to);
  } else {
    drawCells(b, b.cursor, to);
  }
  if (to > b.cursor) {
    b.put(BS, b.widthBetween(b.cursor, to));
  } else {
    drawCells(b, to, b.cursor);
  }
}
}  // namespace

void refreshHighlight(Read& read) {
  HighlightState& h = read.highlight;
  if (!h.on || read.search) return;
  EditBuffer& b = read.edit;
  std::span<const Char> text = b.text();
  if (h.asked && std::equal(text.begin(), text.end(), h.highlighted.begin(), h.highlighted.end())) return;
  h.asked = true;
  h.highlighted.assign(text.begin(), text.end());
  EditorCore& e = read.editor;
  std::shared_ptr<const Highlighter> highlighter = e.highlighter;
  std::vector<StyledSpan> spans;
  std::string line = utf8Of(text);
  if (highlighter && *highlighter && !text.empty()) {  // an empty line has nothing to style
    // What the keys drew stays held, and goes out with the cells drawn
    // again: one write for the keys and their colour. Whoever draws
    // meanwhile (PrintAbove) draws after it, in the same buffer.
    DrawLock::Released released(e.lock);
    spans = (*highlighter)(line);
  }
  // Only the reading thread edits the line, so it is as it was; PrintAbove
  // may have drawn it again meanwhile, in the styles kept.
  if (e.current() != &read) return;
  restyle(b, stylesOf(line, text.size(), spans));
}

}  // namespace tamro::detail

namespace tamro {

void Editor::SetHighlighter(Highlighter highlight) {
  detail::EditorCore& core = *core_;
  auto made = highlight ? std::make_shared<const Highlighter>(std::move(highlight)) : nullptr;
  std::lock_guard hold(core.lock);
  core.highlighter = std::move(made);
}

}  // namespace tamro

#include "diffreader/writing/rendered_diff.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "diffreader/writing/section_layout.h"

namespace diffscrub {

namespace {

constexpr size_t copiedBlockSize = 64 * 1024;
// Lines shorter than this are copied rather than pointed to when they cannot be one stretch
// of the input: copies next to each other make one piece, where pointing to them takes two
// pieces a line, which cost more to keep and to write than the copy.
constexpr size_t shortLine = 256;
// Pieces shorter than this are copied together for writers that gather stretches on threads;
// longer ones go out from where they are.
constexpr size_t copiedBelow = 64 * 1024;
// The separator and the marker with each line end they are written with: the input holds
// them so most often, and a line that is one stretch of the input joins the piece before.
constexpr std::string_view separatorLines[] = {
    "===================================================================\n",
    "===================================================================\r\n",
    "===================================================================\r"};
constexpr std::string_view markerLines[] = {"\\ No newline at end of file\n",
                                            "\\ No newline at end of file\r"};
static_assert(separatorLines[0].substr(0, indexSeparatorLine.size()) == indexSeparatorLine);
static_assert(markerLines[0].substr(0, missingNewLineMarker.size()) == missingNewLineMarker);

}  // namespace

void TRenderedDiff::appendStaying(std::string_view bytes) {
  while (!bytes.empty()) {
    // Bytes that go on where the last piece ends join it.
    if (last_ != nullptr && last_->data + last_->size == bytes.data() && last_->when == when_ &&
        last_->size < UINT32_MAX) {
      size_t joined = std::min<size_t>(bytes.size(), UINT32_MAX - last_->size);
      last_->size += static_cast<uint32_t>(joined);
      bytes.remove_prefix(joined);
      continue;
    }
    size_t size = std::min<size_t>(bytes.size(), UINT32_MAX);
    Piece* slot = newPiece();
    *slot = {bytes.data(), static_cast<uint32_t>(size), when_, 0};
    bytes.remove_prefix(size);
  }
}

void TRenderedDiff::appendPrefixed(char prefix, std::string_view bytes) {
  if (prefix == 0 || bytes.size() > UINT32_MAX) {
    appendCopy(std::string_view(&prefix, 1));
    appendStaying(bytes);
    return;
  }
  Piece* slot = newPiece();
  *slot = {bytes.data(), static_cast<uint32_t>(bytes.size()), when_, static_cast<uint8_t>(prefix)};
}

TRenderedDiff::Piece* TRenderedDiff::newPiece() {
  Piece* slot;
  if (freePieces_ == 0) {
    blocks_.reserve(blocks_.size() + 1);
    slot = static_cast<Piece*>(store_.allocate(piecesPerBlock * sizeof(Piece), alignof(Piece)));
    blocks_.push_back({slot, 0});
    freePieces_ = piecesPerBlock;
  } else {
    slot = last_ + 1;
  }
  --freePieces_;
  ++blocks_.back().used;
  ++pieceCount_;
  last_ = slot;
  return slot;
}

void TRenderedDiff::appendExpected(std::string_view bytes, bool copy) {
  // (An empty text, such as a copied entry's empty name, may have no bytes to point to.)
  if (bytes.empty()) return;
  if (last_ != nullptr && last_->when == when_ && UINT32_MAX - last_->size >= bytes.size()) {
    const char* at = last_->data + last_->size;
    if (input_ != nullptr && input_->holds(at, bytes.size()) &&
        std::memcmp(at, bytes.data(), bytes.size()) == 0) {
      last_->size += static_cast<uint32_t>(bytes.size());
      return;
    }
  }
  copy ? appendCopy(bytes) : appendStaying(bytes);
}

void TRenderedDiff::appendCopiedLine(std::string_view prefix, std::string_view text) {
  size_t size = prefix.size() + text.size() + 1;
  if (size > freeBytes_) {
    copied_ = static_cast<char*>(store_.allocate(copiedBlockSize, 1));
    freeBytes_ = copiedBlockSize;
  }
  char* at = copied_;
  if (!prefix.empty()) std::memcpy(at, prefix.data(), prefix.size());
  if (!text.empty()) std::memcpy(at + prefix.size(), text.data(), text.size());
  at[size - 1] = lineEnd();
  copied_ += size;
  freeBytes_ -= size;
  appendStaying({at, size});
}

void TRenderedDiff::appendCopy(std::string_view bytes) {
  if (bytes.size() > freeBytes_) {
    size_t size = std::max(copiedBlockSize, bytes.size());
    copied_ = static_cast<char*>(store_.allocate(size, 1));
    freeBytes_ = size;
  }
  if (!bytes.empty()) std::memcpy(copied_, bytes.data(), bytes.size());
  appendStaying({copied_, bytes.size()});
  copied_ += bytes.size();
  freeBytes_ -= bytes.size();
}

void TRenderedDiff::appendNewLine(std::string_view prefix, const TLineText& text) {
  if (input_ == nullptr) {
    // A model that outlives this: its texts stay where they are.
    appendStaying(prefix);
    appendStaying(text);
    appendStaying(lineEndText());
    return;
  }
  if (!text.borrowed()) {
    // An owned text lives no longer than its section.
    appendStaying(prefix);
    appendCopy(text);
    appendStaying(lineEndText());
    return;
  }
  // A borrowed text was cut from its input line right after the prefix the line had there.
  const char* start = text.data() - prefix.size();
  const bool samePrefix = prefix.empty() || std::memcmp(start, prefix.data(), prefix.size()) == 0;
  const char* end = text.data() + text.size();
  const bool endsInLf = input_->mayReadByteAfter(text) && *end == lineEnd();
  if (!endsInLf && prefix.size() + text.size() < shortLine) {
    // A short line that the input holds otherwise (its last one, or a line written anew) is
    // copied whole.
    appendCopiedLine(prefix, text);
    return;
  }
  if (!samePrefix && prefix.size() == 1) {
    if (endsInLf) {
      appendPrefixed(prefix[0], {text.data(), text.size() + 1});
    } else {
      appendPrefixed(prefix[0], text.view());
      appendExpected(lineEndText());
    }
    return;
  }
  if (!samePrefix) appendStaying(prefix);
  const char* from = samePrefix ? start : text.data();
  if (endsInLf) {
    appendStaying({from, static_cast<size_t>(end + 1 - from)});
  } else {
    appendStaying({from, static_cast<size_t>(end - from)});
    appendExpected(lineEndText());
  }
}

void TRenderedDiff::appendChunkHeader(const TChunk& chunk, bool bothCounts) {
  // At most 55 bytes; the numbers are given a bound that leaves room for what follows them.
  char header[128];
  char* at = header;
  auto put = [&](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  auto number = [&](int32_t value) { at = std::to_chars(at, header + 96, value).ptr; };
  auto range = [&](int32_t start, int32_t count) {
    number(start);
    if (bothCounts || count != 1) {
      put(",");
      number(count);
    }
  };
  put("@@ -");
  range(chunk.oldStart, chunk.oldCount);
  put(" +");
  range(chunk.newStart, chunk.newCount);
  put(" @@");
  // Where the header is written as it was read, it is part of the stretch of input before.
  if (chunk.heading.empty()) put(lineEndText());
  appendExpected({header, static_cast<size_t>(at - header)}, true);
}

void TRenderedDiff::appendChunk(const TChunk& chunk, Counts counts) {
  if (counts == Counts::bothWhileLone || counts == Counts::bothWhileSeveralOrLone) {
    const bool lone = counts == Counts::bothWhileLone;
    when_ = lone ? ifLone : ifSeveralOrLone;
    appendChunkHeader(chunk, true);
    when_ = lone ? unlessLone : unlessSeveralOrLone;
    appendChunkHeader(chunk, false);
    when_ = always;
  } else {
    appendChunkHeader(chunk, counts == Counts::both);
  }
  if (!chunk.heading.empty()) appendLine({}, chunk.heading);
  if (chunk.keptAsRead) {
    // The body's lines are written as they stand, so their bytes are one stretch.
    appendStaying(chunk.keptBody);
    return;
  }
  const std::string_view markerLine = markerLines[lineEnd() == '\n' ? 0 : 1];
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltMissingNewLine) {
      // A marker's text is what followed it on its line: nothing, or the CR of a CR LF end.
      if (line.text.empty()) {
        appendExpected(markerLine);
      } else {
        appendLine(missingNewLineMarker, line.text);
      }
    } else {
      appendBodyLine(line.lineType, line.text);
    }
  }
}

void TRenderedDiff::append(const TDiffFileEntry& entry) {
  if (entry.form == sfText && diffstat_) {
    // Text again with no section since the mail's: every section of the mail went.
    dropDiffstat();
  } else if (isSection(entry)) {
    diffstat_.reset();
  }
  if (isKeptAsBytes(entry)) {
    std::string_view separator;
    std::optional<TTextTail> tailWithoutDiffstat;
    if (entry.form == sfText) {
      separator = lastWasText_ ? separatorBetweenTexts(textTail_, entry.header, lineEnd())
                               : separatorBeforeText(tail_, entry.header, lineEnd());
      if (!lastWasText_) textTail_ = textTailAfter(tail_);
      const bool startsInput = pieceCount_ == 0 && !sectionBefore_;
      if (entry.diffstatAt != 0) {
        tailWithoutDiffstat = textTail_;
        noteTextLines(*tailWithoutDiffstat, textBefore(entry.header, entry.diffstatAt), lineEnd(),
                      startsInput);
      }
      noteTextLines(textTail_, entry.header, lineEnd(), startsInput);
      if (!holdsOnlyEmptyLines(entry.header)) textWorthWriting_ = true;
    }
    if (!separator.empty()) appendStaying(separator);
    size_t offset = 0;
    for (const TLineText& stretch : entry.header) {
      std::string_view bytes = stretch.view();
      auto appendBytes = [&](std::string_view part) {
        stretch.borrowed() || input_ == nullptr ? appendStaying(part) : appendCopy(part);
      };
      if (tailWithoutDiffstat && offset <= entry.diffstatAt &&
          entry.diffstatAt < offset + bytes.size()) {
        // The diffstat goes on in pieces of its own, to be left out if no section follows.
        const size_t before = entry.diffstatAt - offset;
        appendBytes(bytes.substr(0, before));
        when_ = diffstat;
        diffstat_ = PendingDiffstat{pieceCount_, *tailWithoutDiffstat};
        bytes.remove_prefix(before);
      }
      offset += stretch.size();
      appendBytes(bytes);
    }
    when_ = always;
    tail_ = {};
    lastWasText_ = entry.form == sfText;
    if (isSection(entry)) ++sectionsAppended_;
    return;
  }
  const bool afterText = std::exchange(lastWasText_, false);
  if (afterText) appendStaying(separatorBeforeSection(textTail_, entry, lineEnd()));
  ++sectionsAppended_;
  if (countsAsIndexSection(entry)) ++sections_;
  const bool headerIfSeveral =
      writesIndexHeader(entry, true) && !writesIndexHeader(entry, false, afterText);
  if (writesIndexHeader(entry, true)) {
    // Whether there will be several sections is known only at the end.
    when_ = headerIfSeveral ? ifSeveral : always;
    // The name need not follow "Index: " in the input ("Index:name", "INDEX: name"): the
    // line is put together from its parts, each joining the input where it stands so.
    appendExpected("Index: ");
    appendExpected(entry.indexName, !entry.indexName.borrowed());
    appendExpected(entry.indexLineCr && lineEnd() == '\n' ? "\r\n" : lineEndText());
    appendExpected(entry.separatorCr ? separatorLines[1]
                                     : separatorLines[lineEnd() == '\n' ? 0 : 2]);
    when_ = always;
  }
  for (const TLineText& line : entry.header) appendLine({}, line);
  if (writesFileLines(entry)) {
    // Whether there are several Index sections, and whether the first section is the only
    // one, is known only at the end.
    const bool mayBeLone = sectionsAppended_ == 1 && !sectionBefore_;
    const Counts counts = headerIfSeveral                        ? Counts::bothWhileSeveralOrLone
                          : writesBothCounts(entry, true, false) ? Counts::both
                          : mayBeLone && writesBothCounts(entry, false, true)
                              ? Counts::bothWhileLone
                              : Counts::short_;
    appendFile(entry.diff, counts);
  }
  if (!entry.propertyBlock.empty()) {
    appendExpected(propertyGapLine(entry, lineEnd()));
    for (const TLineText& line : entry.propertyBlock) appendLine({}, line);
  }
  tail_ = tailOf(entry);
}

void TRenderedDiff::dropDiffstat() {
  size_t left = pieceCount_ - diffstat_->from;
  for (auto block = blocks_.rbegin(); left > 0; ++block) {
    const size_t taken = std::min(left, block->used);
    for (size_t k = block->used - taken; k < block->used; ++k) block->pieces[k].when = never;
    left -= taken;
  }
  textTail_ = diffstat_->tailWithout;
  diffstat_.reset();
}

void TRenderedDiff::continueAfter(const TDiffFileEntry& section) {
  sectionBefore_ = true;
  lastWasText_ = false;
  tail_ = tailOf(section);
}

void TRenderedDiff::takeOver(TRenderedDiff& part,
                             std::unique_ptr<std::pmr::memory_resource> partStore) {
  if (part.pieceCount_ == 0) return;
  partStores_.reserve(partStores_.size() + 1);
  partStores_.push_back(std::move(partStore));
  blocks_.insert(blocks_.end(), part.blocks_.begin(), part.blocks_.end());
  last_ = part.last_;
  freePieces_ = part.freePieces_;
  if (part.diffstat_) {
    diffstat_ = PendingDiffstat{pieceCount_ + part.diffstat_->from, part.diffstat_->tailWithout};
  } else {
    diffstat_.reset();
  }
  pieceCount_ += part.pieceCount_;
  sections_ += part.sections_;
  sectionsAppended_ += part.sectionsAppended_;
  textWorthWriting_ = textWorthWriting_ || part.textWorthWriting_;
  lastWasText_ = part.lastWasText_;
  tail_ = part.tail_;
  textTail_ = part.textTail_;
  part.blocks_.clear();
  part.last_ = nullptr;
  part.freePieces_ = 0;
  part.pieceCount_ = 0;
}

void TRenderedDiff::appendFile(const TDiffFile& file, Counts counts) {
  appendLine("--- ", file.oldFile);
  appendLine("+++ ", file.newFile);
  for (const TChunk& chunk : file.chunks) appendChunk(chunk, counts);
}

void TRenderedDiff::appendFileLinesAndChunks(const TDiffFile& file, bool bothCounts) {
  partsAppended_ = true;
  appendFile(file, bothCounts ? Counts::both : Counts::short_);
}

void TRenderedDiff::appendChunkAlone(const TChunk& chunk, bool bothCounts) {
  partsAppended_ = true;
  appendChunk(chunk, bothCounts ? Counts::both : Counts::short_);
}

namespace {

// Every byte value, for the prefixes of pieces.
constexpr auto byteValues = [] {
  std::array<char, 256> all{};
  for (size_t value = 0; value < all.size(); ++value) all[value] = static_cast<char>(value);
  return all;
}();

}  // namespace

std::array<bool, 8> TRenderedDiff::writtenKinds() {
  if (sectionsAppended_ == 0 && !textWorthWriting_ && !partsAppended_) return {};
  if (diffstat_) dropDiffstat();
  const bool lone = sectionsAppended_ == 1;
  const bool several = sections_ > 1;
  return {true, several, lone, !lone, several || lone, !(several || lone), true, false};
}

std::vector<TRenderedDiff::TStretch> TRenderedDiff::writtenStretches(size_t bytes) {
  const std::array<bool, 8> written = writtenKinds();
  std::vector<TStretch> stretches;
  TStretch stretch;
  for (size_t block = 0; block < blocks_.size(); ++block) {
    for (size_t piece = 0; piece < blocks_[block].used; ++piece) {
      const Piece& at = blocks_[block].pieces[piece];
      if (!written[at.when]) continue;
      if (stretch.size >= bytes) {
        stretch.endBlock = block;
        stretch.endPiece = piece;
        stretches.push_back(stretch);
        stretch = {block, piece, 0, 0, 0};
      }
      const size_t prefix = at.prefix != 0 ? 1 : 0;
      stretch.size += at.size + prefix;
      stretch.copied += at.size < copiedBelow ? at.size + prefix : prefix;
    }
  }
  if (stretch.size > 0) {
    stretch.endBlock = blocks_.size();
    stretch.endPiece = 0;
    stretches.push_back(stretch);
  }
  writtenKinds_ = written;
  return stretches;
}

void TRenderedDiff::gatherStretch(const TStretch& stretch, char* copies,
                                  std::vector<std::string_view>& pieces) const {
  char* run = copies;  // where the copies not yet gathered begin
  char* to = copies;
  for (size_t block = stretch.block, piece = stretch.piece;
       block < stretch.endBlock || (block == stretch.endBlock && piece < stretch.endPiece);) {
    if (piece == blocks_[block].used) {
      ++block;
      piece = 0;
      continue;
    }
    const Piece& at = blocks_[block].pieces[piece++];
    if (!writtenKinds_[at.when]) continue;
    if (at.prefix != 0) *to++ = static_cast<char>(at.prefix);
    if (at.size < copiedBelow) {
      if (at.size != 0) std::memcpy(to, at.data, at.size);
      to += at.size;
      continue;
    }
    if (to != run) pieces.emplace_back(run, static_cast<size_t>(to - run));
    run = to;
    pieces.emplace_back(at.data, at.size);
  }
  if (to != run) pieces.emplace_back(run, static_cast<size_t>(to - run));
}

void TRenderedDiff::write(TTextOutput& out) {
  const std::array<bool, 8> written = writtenKinds();
  if (!written[always]) return;
  // The pieces go out many to a call, straight from where they are.
  const auto& bytes = byteValues;
  std::string_view batch[1024];
  size_t used = 0;
  for (const PieceBlock& block : blocks_) {
    for (const Piece* piece = block.pieces; piece != block.pieces + block.used; ++piece) {
      if (!written[piece->when]) continue;
      if (used + 2 > std::size(batch)) {
        out.writeGathered(batch, used);
        used = 0;
      }
      if (piece->prefix != 0) batch[used++] = {&bytes[piece->prefix], 1};
      batch[used++] = {piece->data, piece->size};
    }
  }
  out.writeGathered(batch, used);
}

}  // namespace diffscrub

#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

#include "diffreader/diff_model.h"
#include "diffreader/writing/section_layout.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// The written form of a diff, made section by section as soon as each is cleaned, so that
// a section's model need not outlive it. It is kept as pieces of bytes: nearly all of a
// cleaned diff stands in its input as it will be written, so most pieces point into the
// input, and neighbouring lines make one piece. Only what differs from the input (chunk
// headers, a changed line prefix) is made anew.
//
// Writing it gives exactly what writeMultipleDiffFiles gives for the sections appended.
class TRenderedDiff {
 public:
  // Pieces and the bytes made for them come from `store`. Texts may point into `input`,
  // whose lines must stay for as long as this lives.
  TRenderedDiff(std::pmr::memory_resource& store, const TTextInput& input)
      : store_(store), input_(&input) {}
  // The same for a whole model that outlives this, whose lines end in `lineEnd`: its texts
  // are pointed to as they are.
  TRenderedDiff(std::pmr::memory_resource& store, char lineEnd)
      : store_(store), lineEnd_(lineEnd) {}

  // Appends the written form of one section. Nothing of it is needed afterwards, except
  // the input its texts point into.
  void append(const TDiffFileEntry& entry);

  // For the written form of a part of the diff that another one writes up to `section`, the
  // last section it holds: the entries appended next are written as they would be after it.
  void continueAfter(const TDiffFileEntry& section);
  // Takes over what `part` holds, which continueAfter() began after the last section that
  // this one holds, and `partStore`, the store that it was made with: it is written after
  // what this one holds, as if its entries had been appended here. `part` must not be
  // appended to afterwards.
  void takeOver(TRenderedDiff& part, std::unique_ptr<std::pmr::memory_resource> partStore);

  // Appends a file's "--- " and "+++ " lines and its chunks, or a chunk alone, as the forms of
  // the writer that take one file or one chunk write them.
  void appendFileLinesAndChunks(const TDiffFile& file, bool bothCounts);
  void appendChunkAlone(const TChunk& chunk, bool bothCounts);

  // Writes what was appended: the sections and the text around them, a mail's diffstat left
  // out where no section follows it; nothing where no section was appended and the text
  // holds only empty lines.
  void write(TTextOutput& out);

  // For writers that copy the written form on several threads: what write() writes, as
  // stretches of about `bytes` bytes each (in input order; none where nothing is written),
  // and their bytes, gathered: the short pieces copied together into `copies` (room for
  // `copied` bytes), the long ones as they stand. Nothing may be appended afterwards.
  struct TStretch {
    size_t block = 0, piece = 0;        // where it begins
    size_t endBlock = 0, endPiece = 0;  // where the next begins
    size_t size = 0;                    // in bytes
    size_t copied = 0;                  // of them in short pieces
  };
  std::vector<TStretch> writtenStretches(size_t bytes);
  void gatherStretch(const TStretch& stretch, char* copies,
                     std::vector<std::string_view>& pieces) const;

 private:
  // When a piece is written: always, or as the end of the run decides.
  enum When : uint8_t {
    always,
    ifSeveral,            // part of an index header: when there is more than one Index section
    ifLone,               // a chunk header of the first section, when it is the only one
    unlessLone,           // the same chunk header, when more sections follow
    ifSeveralOrLone,      // a chunk header of an Index section whose header is ifSeveral:
    unlessSeveralOrLone,  // both counts where the header is written or it is alone
    diffstat,             // a mail's diffstat, while a section follows it
    never,                // a mail's diffstat once every section after it went
  };
  // Bytes to write, after a one-byte prefix where `prefix` is not 0: a line whose prefix
  // changed (a removed or added line turned unchanged) is one piece, not two.
  struct Piece {
    const char* data;
    uint32_t size;
    When when;
    uint8_t prefix;
  };

  // The one line end of the input, which every line written takes.
  // (The input's is chosen as reading starts, after this is made.)
  char lineEnd() const noexcept { return input_ != nullptr ? input_->lineEnd() : lineEnd_; }
  std::string_view lineEndText() const noexcept { return lineEnd() == '\n' ? "\n" : "\r"; }

  // How a chunk's header gives its counts.
  enum class Counts { both, short_, bothWhileLone, bothWhileSeveralOrLone };
  void appendChunk(const TChunk& chunk, Counts counts);
  // A file's "--- " and "+++ " lines and its chunks.
  void appendFile(const TDiffFile& file, Counts counts);
  void appendChunkHeader(const TChunk& chunk, bool bothCounts);
  // A line of `prefix`, `text` and the line end: one stretch of the input where the input
  // holds it so.
  void appendLine(std::string_view prefix, const TLineText& text) {
    if (!joinsLastPiece(prefix.size(), text) ||
        (!prefix.empty() &&
         std::memcmp(text.data() - prefix.size(), prefix.data(), prefix.size()) != 0)) {
      appendNewLine(prefix, text);
      return;
    }
    lengthenLastPiece(prefix.size(), text);
  }
  void appendNewLine(std::string_view prefix, const TLineText& text);
  // The same for a chunk line of a kind other than the marker, whose prefix is one byte.
  void appendBodyLine(TLineType type, const TLineText& text) {
    static constexpr char prefixes[] = {' ', '-', '+'};
    if (!joinsLastPiece(1, text) || text.data()[-1] != prefixes[type]) {
      appendNewLine(std::string_view(&prefixes[type], 1), text);
      return;
    }
    lengthenLastPiece(1, text);
  }
  // Most lines follow the one before them in the input, as they will be written, and only
  // lengthen the last piece: whether the input holds the line, from the `prefixSize` bytes
  // before its text through the line end after it, right where the last piece ends.
  bool joinsLastPiece(size_t prefixSize, const TLineText& text) const {
    if (!text.borrowed() || last_ == nullptr || last_->when != when_) return false;
    const char* start = text.data() - prefixSize;
    const char* end = text.data() + text.size();
    return input_ != nullptr && last_->data + last_->size == start &&
           input_->mayReadByteAfter(text) && *end == lineEnd() &&
           UINT32_MAX - last_->size > end - start;
  }
  void lengthenLastPiece(size_t prefixSize, const TLineText& text) {
    last_->size += static_cast<uint32_t>(prefixSize + text.size() + 1);
  }
  // Bytes that stay where they are for the run: of the input, or of the program.
  void appendStaying(std::string_view bytes);
  // The same after a prefix byte, as a new piece.
  void appendPrefixed(char prefix, std::string_view bytes);
  Piece* newPiece();
  // Bytes that the input may hold right where the last piece ends, which then lengthen it;
  // otherwise `bytes` themselves, which stay or, with `copy`, are copied.
  void appendExpected(std::string_view bytes, bool copy = false);
  // Bytes that must be copied, as they live no longer than the section.
  void appendCopy(std::string_view bytes);
  // A copy of `prefix`, `text` and the line end, shorter than a block of copied bytes.
  void appendCopiedLine(std::string_view prefix, std::string_view text);

  std::pmr::memory_resource& store_;
  const TTextInput* input_ = nullptr;  // none where the model outlives this
  char lineEnd_ = '\n';
  bool partsAppended_ = false;  // a file or a chunk was appended alone
  struct PieceBlock {
    Piece* pieces;
    size_t used;
  };
  std::vector<PieceBlock> blocks_;  // pieces, in blocks of the store or of the parts' stores
  std::vector<std::unique_ptr<std::pmr::memory_resource>> partStores_;
  Piece* last_ = nullptr;   // the last piece, or null
  size_t freePieces_ = 0;   // room left in the last block
  char* copied_ = nullptr;  // room for copied bytes
  size_t freeBytes_ = 0;
  size_t sections_ = 0;  // of the Index form
  size_t pieceCount_ = 0;
  When when_ = always;  // for the pieces appended now
  size_t sectionsAppended_ = 0;
  bool sectionBefore_ = false;  // continueAfter() began this after a section held elsewhere
  bool lastWasText_ = false;
  bool textWorthWriting_ = false;  // some text appended holds more than empty lines
  // Where the last entry appended left the written form, for text that follows it.
  TSectionTail tail_{};
  // The last lines of text appended, while the last entry appended is text.
  TTextTail textTail_{};
  // The pieces of the last mail's diffstat while no section has been appended after it: from
  // the one at `from` on, the last ones appended, as nothing follows them but sections that
  // went; and the last lines of its text without them.
  struct PendingDiffstat {
    size_t from;
    TTextTail tailWithout;
  };
  std::optional<PendingDiffstat> diffstat_;
  std::array<bool, 8> writtenKinds_{};  // as writtenStretches() found them
  // Takes the pending diffstat out of what is written.
  void dropDiffstat();
  // Which kinds of piece are written, once nothing more is appended; none where nothing is.
  std::array<bool, 8> writtenKinds();
  static constexpr size_t piecesPerBlock = 4096;
};

}  // namespace diffscrub

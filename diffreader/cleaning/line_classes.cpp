// The classes of equal lines of a chunk's two sides.

#include "diffreader/cleaning/line_classes.h"

#include <string_view>

namespace diffscrub {

namespace {

constexpr uint32_t noClass = UINT32_MAX;

// Chunks of more lines find their classes in groups of about this many lines (see
// classesByGroups).
constexpr size_t linesPerGroup = 4096;

// Asks for both ends of a text, which a comparison reads first.
inline void prefetchText(const char* data, uint32_t size) {
  __builtin_prefetch(data);
  __builtin_prefetch(data + size);
}

// Numbers the classes of the lines noted, for one chunk.
template <typename Lines>
class ClassNumbering {
 public:
  ClassNumbering(const Lines& noted, TWhiteSpaceIgnore ignore, TLineClassArrays& arrays,
                 TChunkSides& sides)
      : ignore_(ignore),
        noted_(noted),
        notedKeys_(arrays.keys),
        slots_(arrays.slots),
        classes_(arrays.classes),
        classAt_(arrays.classAt),
        groupedLines_(arrays.groupedLines),
        groupStarts_(arrays.groupStarts),
        groupNext_(arrays.groupNext),
        groupSlots_(arrays.groupSlots),
        grownSlots_(arrays.grownSlots),
        oldLines_(sides.oldLines),
        newLines_(sides.newLines),
        oldClasses_(sides.oldClasses),
        newClasses_(sides.newClasses) {}

  // The two sides of the lines noted, as their positions there, and the class of equal lines
  // of each: lines of one class have equal keys and equal compared texts.
  size_t takeSides(size_t oldSideSize, size_t newSideSize) {
    oldLines_.clear();
    newLines_.clear();
    oldClasses_.clear();
    newClasses_.clear();
    classes_.clear();
    // Taken at their largest at once, as growing would copy them and fault in fresh pages
    // for each copy; a mapped array's pages that are never written cost nothing.
    classes_.reserve(noted_.size());
    const bool grouped = noted_.size() > linesPerGroup;
    if (grouped) {
      classesByGroups();
      releaseLarge(notedKeys_);  // lines are compared by their classes from here on
    }
    if (!grouped) {
      size_t slots = 16;
      while (slots < 2 * noted_.size()) slots *= 2;
      slots_.assign(slots, noClass);
    }
    oldLines_.resize(oldSideSize);
    oldClasses_.resize(oldSideSize);
    newLines_.resize(newSideSize);
    newClasses_.resize(newSideSize);
    size_t x = 0;
    size_t y = 0;
    for (size_t k = 0; k < noted_.size(); ++k) {
      // A marker is on neither side.
      const TLineType type = typeOf(noted_[k]);
      if (type == ltMissingNewLine) continue;
      const uint32_t cls = grouped ? classAt_[k] : classOf(static_cast<uint32_t>(k));
      if (isOldSide(type)) oldLines_[x] = static_cast<uint32_t>(k), oldClasses_[x++] = cls;
      if (isNewSide(type)) newLines_[y] = static_cast<uint32_t>(k), newClasses_[y++] = cls;
    }
    if (grouped) releaseLarge(classAt_);
    // Lines are compared by their classes from here on.
    const size_t classCount = classes_.size();
    releaseLarge(classes_);
    return classCount;
  }

 private:
  // The class of the line at `position`, found by its key and then by its text.
  uint32_t classOf(uint32_t position) {
    const uint64_t key = notedKeys_[position];
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(key ^ (key >> 29)) & mask;
    while (slots_[at] != noClass && notedKeys_[classes_[slots_[at]].position] != key)
      at = (at + 1) & mask;
    if (slots_[at] == noClass) {
      slots_[at] = newClass(position);
      return slots_[at];
    }
    return classWithText(slots_[at], position);
  }

  // The class of the line at `position` among those of its key, the first being `cls`.
  uint32_t classWithText(uint32_t cls, uint32_t position) {
    for (;; cls = classes_[cls].next) {
      if (linesEqual(textOf(noted_[classes_[cls].position]), textOf(noted_[position]), ignore_))
        return cls;
      if (classes_[cls].next == noClass) {
        const uint32_t added = newClass(position);
        classes_[cls].next = added;
        return added;
      }
    }
  }

  // The classes of a large chunk's lines, into classAt_ by their positions. One table of all
  // keys would be far larger than the cache and cost a chain of misses for every line, so the
  // lines are first put into groups by the top bits of their keys, as their positions alone
  // (a chunk of millions of lines holds nothing more of each); each group then gets a table
  // small enough to stay in the cache, which holds the part of the text that a key's first
  // line compares, and each line's key, its noted line and its text are fetched ahead.
  void classesByGroups() {
    unsigned bits = 1;
    while ((noted_.size() >> bits) > linesPerGroup) ++bits;
    const size_t groups = size_t{1} << bits;
    auto groupOf = [bits](uint64_t key) { return static_cast<size_t>(key >> (64 - bits)); };
    groupStarts_.assign(groups + 1, 0);
    for (size_t k = 0; k < noted_.size(); ++k) {
      if (typeOf(noted_[k]) != ltMissingNewLine) ++groupStarts_[groupOf(notedKeys_[k]) + 1];
    }
    for (size_t g = 0; g < groups; ++g) groupStarts_[g + 1] += groupStarts_[g];
    groupNext_.assign(groupStarts_.begin(), groupStarts_.end() - 1);
    groupedLines_.resize(groupStarts_[groups]);
    for (size_t k = 0; k < noted_.size(); ++k) {
      if (typeOf(noted_[k]) == ltMissingNewLine) continue;
      groupedLines_[groupNext_[groupOf(notedKeys_[k])]++] = static_cast<uint32_t>(k);
    }
    classAt_.resize(noted_.size());
    constexpr size_t ahead = 8;
    for (size_t g = 0; g < groups; ++g) {
      const uint32_t* positions = groupedLines_.data() + groupStarts_[g];
      const size_t count = groupStarts_[g + 1] - groupStarts_[g];
      // The table grows with the keys met, which a group of many equal lines has few of.
      constexpr TKeySlot empty{0, nullptr, 0, noClass};
      size_t mask = 15;
      size_t used = 0;
      groupSlots_.assign(mask + 1, empty);
      auto slotOf = [&](uint64_t key) {
        size_t at = static_cast<size_t>(key >> 1) & mask;
        while (groupSlots_[at].cls != noClass && groupSlots_[at].key != key) at = (at + 1) & mask;
        return at;
      };
      auto grow = [&] {
        grownSlots_.assign(groupSlots_.begin(), groupSlots_.end());
        mask = 2 * mask + 1;
        groupSlots_.assign(mask + 1, empty);
        for (const TKeySlot& slot : grownSlots_) {
          if (slot.cls != noClass) groupSlots_[slotOf(slot.key)] = slot;
        }
      };
      for (size_t k = 0; k < count; ++k) {
        if (k + 2 * ahead < count) {
          const uint32_t later = positions[k + 2 * ahead];
          __builtin_prefetch(&notedKeys_[later]);
          __builtin_prefetch(&noted_[later]);
        }
        if (k + ahead < count) {
          const uint32_t later = positions[k + ahead];
          const std::string_view text = textOf(noted_[later]);
          prefetchText(text.data(), static_cast<uint32_t>(text.size()));
          const TKeySlot& first = groupSlots_[static_cast<size_t>(notedKeys_[later] >> 1) & mask];
          if (first.cls != noClass) prefetchText(first.data, first.size);
        }
        const uint32_t position = positions[k];
        const uint64_t key = notedKeys_[position];
        const std::string_view part = comparedPart(textOf(noted_[position]), ignore_);
        size_t at = slotOf(key);
        if (groupSlots_[at].cls == noClass && 2 * ++used > mask + 1) {
          grow();
          at = slotOf(key);
        }
        TKeySlot& slot = groupSlots_[at];
        uint32_t cls;
        if (slot.cls == noClass) {
          cls = newClass(position);
          slot = {key, part.data(), static_cast<uint32_t>(part.size()), cls};
        } else if (comparedPartsEqual({slot.data, slot.size}, part, ignore_)) {
          cls = slot.cls;
        } else {
          cls = classWithText(slot.cls, position);
        }
        classAt_[position] = cls;
      }
    }
    releaseLarge(groupedLines_);
  }

  uint32_t newClass(uint32_t position) {
    classes_.push_back({position, noClass});
    return static_cast<uint32_t>(classes_.size() - 1);
  }

  const TWhiteSpaceIgnore ignore_;
  const Lines& noted_;
  TWorkingArray<uint64_t>& notedKeys_;
  TWorkingArray<uint32_t>& slots_;
  TWorkingArray<TLineClass>& classes_;
  TWorkingArray<uint32_t>& classAt_;
  TWorkingArray<uint32_t>& groupedLines_;
  TWorkingArray<size_t>& groupStarts_;
  TWorkingArray<size_t>& groupNext_;
  TWorkingArray<TKeySlot>& groupSlots_;
  TWorkingArray<TKeySlot>& grownSlots_;
  TWorkingArray<uint32_t>& oldLines_;
  TWorkingArray<uint32_t>& newLines_;
  TWorkingArray<uint32_t>& oldClasses_;
  TWorkingArray<uint32_t>& newClasses_;
};

}  // namespace

bool noteChunk(const TDiffLines& lines, TWorkingArray<TNotedLine>& notedLines) {
  // Nearly every chunk is noted and then left to the plain pass, so the walk that notes the
  // lines does nothing else (sidesOfNoted counts them where a search may follow).
  const size_t count = lines.size();
  notedLines.resize(count);
  TNotedLine* noted = notedLines.data();
  bool allBorrowed = true;
  for (size_t k = 0; k < count; ++k) {
    const TLineText& text = lines[k].text;
    const bool borrowed = text.borrowed() || text.data() == nullptr;
    noted[k] = {text.data(), static_cast<uint32_t>(text.size()), lines[k].lineType, borrowed};
    allBorrowed = allBorrowed && borrowed;
  }
  return !allBorrowed;
}

template <typename Lines>
TNotedChunk sidesOfNoted(const TDiffLines& lines, const Lines& noted, bool textsOwned) {
  size_t kinds[4] = {0, 0, 0, 0};
  bool strayMarker = false;
  bool afterMarker = true;  // a marker in front follows no line
  for (const auto& line : noted) {
    const TLineType type = typeOf(line);
    ++kinds[type & 3];
    const bool marker = type == ltMissingNewLine;
    strayMarker = strayMarker || (marker && afterMarker);
    afterMarker = marker;
  }
  // Only an owned text can be too long to note; the chunk's lines are as noted then.
  bool tooLong = false;
  if (textsOwned) {
    for (const TDiffLine& line : lines) tooLong = tooLong || line.text.size() > UINT32_MAX;
  }
  const size_t oldLines = kinds[ltBoth] + kinds[ltOld];
  const size_t newLines = kinds[ltBoth] + kinds[ltNew];
  return {!strayMarker && !tooLong, oldLines, newLines,
          oldLines > newLines ? oldLines - newLines : newLines - oldLines};
}

template <typename Lines>
size_t takeSides(const Lines& noted, const TNotedChunk& chunk, TWhiteSpaceIgnore ignore,
                 TLineClassArrays& arrays, TChunkSides& sides) {
  return ClassNumbering<Lines>(noted, ignore, arrays, sides)
      .takeSides(chunk.oldSide, chunk.newSide);
}

template TNotedChunk sidesOfNoted(const TDiffLines&, const TWorkingArray<TNotedLine>&, bool);
template TNotedChunk sidesOfNoted(const TDiffLines&, const TDiffLines&, bool);
template size_t takeSides(const TWorkingArray<TNotedLine>&, const TNotedChunk&, TWhiteSpaceIgnore,
                          TLineClassArrays&, TChunkSides&);
template size_t takeSides(const TDiffLines&, const TNotedChunk&, TWhiteSpaceIgnore,
                          TLineClassArrays&, TChunkSides&);

void TLineClassArrays::releaseLarge() {
  diffscrub::releaseLarge(noted);
  diffscrub::releaseLarge(keys);
  diffscrub::releaseLarge(slots);
  diffscrub::releaseLarge(classes);
  diffscrub::releaseLarge(classAt);
  diffscrub::releaseLarge(groupedLines);
  diffscrub::releaseLarge(groupStarts);
  diffscrub::releaseLarge(groupNext);
  diffscrub::releaseLarge(groupSlots);
  diffscrub::releaseLarge(grownSlots);
  keyMeeting.releaseLarge();
}

void TChunkSides::releaseLarge() {
  for (TWorkingArray<uint32_t>* array : {&oldLines, &newLines, &oldClasses, &newClasses})
    diffscrub::releaseLarge(*array);
}

}  // namespace diffscrub

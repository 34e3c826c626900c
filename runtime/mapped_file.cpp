/*
 * Maps the unread rest of a regular file in the constructor, which returns early at any step that
 * rules a mapping out. The members are set only after mmap has succeeded, so a null start_ tells
 * callers and the destructor alike that there is nothing mapped.
 */
#include "runtime/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace diffscrub {

TMappedFile::TMappedFile(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  off_t offset = lseek(fd, 0, SEEK_CUR);
  if (offset < 0 || status.st_size <= offset) return;
  if (static_cast<uintmax_t>(status.st_size - offset) > SIZE_MAX / 2) return;
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  // mmap accepts only page-aligned offsets: with 4096-byte pages, offset 5000 maps from 4096 and
  // skips 904 bytes.
  off_t pageStart = offset / pageSize * pageSize;
  size_t skipped = static_cast<size_t>(offset - pageStart);
  size_t size = static_cast<size_t>(status.st_size - offset);
  void* start = mmap(nullptr, skipped + size, PROT_READ, MAP_PRIVATE, fd, pageStart);
  if (start == MAP_FAILED) return;
  // The reader goes through the file once from front to back.
  madvise(start, skipped + size, MADV_SEQUENTIAL);
  start_ = static_cast<char*>(start);
  skipped_ = skipped;
  size_ = size;
  offset_ = offset;
}

TMappedFile::~TMappedFile() {
  if (start_ != nullptr) munmap(start_, skipped_ + size_);
}

}  // namespace diffscrub

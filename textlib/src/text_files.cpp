/*
 * Loads whole files into new arrays, converts text between UTF-8 and 16-bit units, handles the
 * three-byte mark EF BB BF and lists the files of a folder. StoreUtf8Text looks for the mark
 * first: with it, the remaining bytes go through Utf8ToUnicode; without it, StoreAsciiText opens
 * the file again. Stream closes the files opened here on every exit. Arrays handed back through
 * reference parameters come from new[] and belong to the caller, who frees them with delete[].
 */
#include "text_files.h"

#include <climits>
#include <cstring>
#include <memory>

#include "text_calls.h"
#include "text_services.h"

namespace {

const unsigned char Mark[3] = {0xEF, 0xBB, 0xBF};

// Stops at the first difference. The mark holds no zero byte, so a zero-terminated text shorter
// than three bytes is not read past its terminator.
bool IsMark(const unsigned char* bytes) {
  for (int i = 0; i < 3; ++i)
    if (bytes[i] != Mark[i]) return false;
  return true;
}

// Closes the stream however the function leaves.
struct Stream {
  explicit Stream(FILE* opened) : file(opened) {}
  ~Stream() {
    if (file) std::fclose(file);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  FILE* file;
};

// The size of an open stream: seek to the end and back to where it was; -1 when unknown.
long long StreamSize(FILE* stream) {
  const long long here = textlib::StreamTellCall(stream);
  if (here < 0 || !textlib::StreamSeekCall(stream, 0, SEEK_END)) return -1;
  const long long end = textlib::StreamTellCall(stream);
  // Going back matters to LoadAfterMark, which measures when three bytes are already read and then
  // goes on from there.
  textlib::StreamSeekCall(stream, here, SEEK_SET);
  return end;
}

// Bytes the stream cannot give (a file that shrank meanwhile) are zero, never left undefined.
void ReadAll(FILE* stream, unsigned char* bytes, size_t size) {
  const size_t got = std::fread(bytes, 1, size, stream);
  if (got < size) std::memset(bytes + got, 0, size - got);
}

} // namespace

// Returns the byte count. An empty file gives 0 and a null buffer, just as one that cannot be
// opened or is larger than an int can count.
int StoreFile(const GChar* path, unsigned char*& buffer) {
  buffer = nullptr;
  Stream stream(path ? textlib::OpenStreamCall(path, "rb") : nullptr);
  if (!stream.file) return 0;
  const long long size = StreamSize(stream.file);
  if (size <= 0 || size > INT_MAX) return 0;
  buffer = new unsigned char[static_cast<size_t>(size)];
  ReadAll(stream.file, buffer, static_cast<size_t>(size));
  return static_cast<int>(size);
}

void FlushFile(const GChar* path, unsigned char* data, int size) {
  if (!path || size < 0 || (size > 0 && !data)) return;
  // Opening with "wb" already empties an existing file, so a size of 0 leaves an empty file
  // behind.
  Stream stream(textlib::OpenStreamCall(path, "wb"));
  if (stream.file && size > 0) std::fwrite(data, static_cast<size_t>(size), 1, stream.file);
}

int FileExists(const GChar* path) { return path && textlib::PathExistsCall(path) ? 1 : 0; }

int StoreAsciiText(const GChar* path, GChar*& text) {
  std::unique_ptr<unsigned char[]> bytes;
  long long size = 0;
  {
    // "rb+" so that a file that may not be written is refused.
    Stream stream(path ? textlib::OpenStreamCall(path, "rb+") : nullptr);
    if (!stream.file) return 0;
    size = StreamSize(stream.file);
    // INT_MAX itself is refused because the arrays need one more element for the terminator. On
    // this path text keeps its old value.
    if (size < 0 || size >= INT_MAX) return 0;
    bytes.reset(new unsigned char[static_cast<size_t>(size) + 1]);
    ReadAll(stream.file, bytes.get(), static_cast<size_t>(size));
  }
  GChar* units = new GChar[static_cast<size_t>(size) + 1];
  // Each byte becomes the unit of the same value, with no code page involved: 0xE9 becomes U+00E9.
  // An empty file still gives an array, holding just the terminator, and the result 1.
  for (long long i = 0; i < size; ++i) units[i] = bytes[static_cast<size_t>(i)];
  units[size] = 0;
  text = units;
  return 1;
}

namespace {

enum class MarkedText { Unopened, NoMark, Loaded };

// The bytes after the mark, zero-terminated; the file is closed before the text is decoded.
MarkedText LoadAfterMark(const GChar* path, std::unique_ptr<char[]>& bytes) {
  Stream stream(path ? textlib::OpenStreamCall(path, "rb+") : nullptr);
  if (!stream.file) return MarkedText::Unopened;
  unsigned char head[3];
  // Files shorter than three bytes also count as unmarked, so they reach StoreAsciiText.
  if (std::fread(head, 1, 3, stream.file) != 3 || !IsMark(head)) return MarkedText::NoMark;
  const long long size = StreamSize(stream.file);
  // The size includes the mark. A file of exactly three bytes leaves rest at 0 and loads as an
  // empty text.
  if (size < 3 || size - 3 >= INT_MAX) return MarkedText::Unopened;
  const size_t rest = static_cast<size_t>(size - 3);
  bytes.reset(new char[rest + 1]);
  ReadAll(stream.file, reinterpret_cast<unsigned char*>(bytes.get()), rest);
  bytes[rest] = 0;
  return MarkedText::Loaded;
}

} // namespace

int StoreUtf8Text(const GChar* path, GChar*& text) {
  std::unique_ptr<char[]> bytes;
  switch (LoadAfterMark(path, bytes)) {
  case MarkedText::Unopened: return 0;
  case MarkedText::NoMark: return StoreAsciiText(path, text); // reads the file again from its start
  case MarkedText::Loaded: break;
  }
  Utf8ToUnicode(text, bytes.get());
  return 1;
}

namespace {

// Measures with the system's conversion, then converts into an array of exactly that size; the
// length without the terminator. Null input or a failed conversion gives a null array and 0.
template <typename From, typename To>
int ConvertInto(const From* input, To*& output, int (*convert)(const From*, To*, int)) {
  output = nullptr;
  if (!input) return 0;
  // The count includes the terminator, so 0 can only mean failure. An empty text counts 1 and gets
  // an array although the function returns 0; callers tell it from a failure by the non-null
  // output.
  const int size = convert(input, nullptr, 0);
  if (size <= 0) return 0;
  std::unique_ptr<To[]> converted(new To[static_cast<size_t>(size)]);
  // The output is set only after the second pass agrees with the first; otherwise the array is
  // freed here and the output stays null.
  if (convert(input, converted.get(), size) != size) return 0;
  output = converted.release();
  return size - 1;
}

} // namespace

int UnicodeToUtf8(const GChar* text, char*& bytes) {
  return ConvertInto(text, bytes, &textlib::UnitsToUtf8);
}

int Utf8ToUnicode(GChar*& text, char* bytes) {
  return ConvertInto<char, GChar>(bytes, text, &textlib::Utf8ToUnits);
}

// Appends to line, which is not cleared first, and returns how many units to skip to reach the
// next line. For "ab", CR, LF, "cd" it appends "ab" and returns 4; called again from there, it
// appends "cd" and returns -1, so the last line arrives together with -1. A line feed without a
// carriage return before it stays in the line.
int ReadLine(GChar* text, GString& line) {
  if (!text || text[0] == 0) return -1;
  for (int i = 0; text[i] != 0; ++i) {
    if (text[i] == 0x000D) return text[i + 1] == 0x000A ? i + 2 : i + 1;
    line << text[i];
  }
  return -1;
}

int ReadBOM(GFile& file) {
  unsigned char head[3];
  return file.Read(head, 3) == 3 && IsMark(head) ? 1 : 0;
}

int ReadBOM(FILE* stream) {
  unsigned char head[3];
  // One item of three bytes, so a short read gives 0. The bytes are not put back: without a mark,
  // the caller must reposition the stream to see them again.
  return stream && std::fread(head, 3, 1, stream) == 1 && IsMark(head) ? 1 : 0;
}

int ReadBOM(unsigned char* data) { return data && IsMark(data) ? 1 : 0; }

void WriteBOM(GFile& file) { file.Write(Mark, 3); }

void WriteBOM(FILE* stream) {
  if (stream) std::fwrite(Mark, 3, 1, stream);
}

void WriteBOM(unsigned char* data) {
  if (data) std::memcpy(data, Mark, 3);
}

void WriteUtf8(GString text, GFile& file) {
  char* bytes = nullptr;
  const int size = UnicodeToUtf8(text, bytes);
  const std::unique_ptr<char[]> owned(bytes);
  // The size leaves out the terminator, so no zero byte reaches the file. The mark is not written
  // either; that is WriteBOM's part.
  if (size > 0) file.Write(bytes, static_cast<unsigned int>(size));
}

void WriteUtf8(GString text, FILE* stream) {
  char* bytes = nullptr;
  const int size = UnicodeToUtf8(text, bytes);
  const std::unique_ptr<char[]> owned(bytes);
  if (stream && size > 0) std::fwrite(bytes, static_cast<size_t>(size), 1, stream);
}

void CreateFileList(const GChar* folder, const GChar* pattern, GStringArray& list) {
  GString search;
  search.Format(GTEXT("%s\\%s"), folder, pattern);
  textlib::FoundEntry entry;
  void* found = textlib::FindFirstCall(search, entry);
  if (!found) return;
  // Closes the search even if adding to the list throws.
  struct Search {
    void* handle;
    ~Search() { textlib::FindCloseCall(handle); }
  } closer{found};
  // FindFirstCall has already filled the entry, so it is used before the next one is fetched.
  // Names are added without their folder.
  do {
    if (!entry.folder) list.Add(entry.name);
  } while (textlib::FindNextCall(found, entry));
}

// Rounds up to a multiple of a positive alignment: with 4, both 5 and 8 give 8, and 0 gives 4. The
// 64-bit arithmetic keeps value - 1 from overflowing at INT_MIN.
int align(int value, int alignment) {
  if (alignment == 0) return value;
  const long long rounded = ((static_cast<long long>(value) - 1) / alignment + 1) * alignment;
  return static_cast<int>(static_cast<unsigned int>(rounded));
}

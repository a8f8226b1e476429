/*
 * Turns a dat's XML into entries of expected track digests and compares an image's digests with
 * them. ReadDat goes from one '<' to the next, has ReadTag cut out each tag and RomOf turn the
 * roms inside an entry into sizes and hashes; text between tags is ignored. DatVerdict then
 * compares by position, the first rom with the first track, so the order ReadDat keeps matters. It
 * reports either a full match or the differences from the closest entry.
 */
#include "tools/ripcd/dat_match.h"

#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>

namespace vellisk::ripcd {

namespace {

// A closing tag keeps its slash in the name, which is how ReadDat tells the end of an entry from
// its beginning.
struct Tag {
  std::string name; // "game", "/game", "rom"
  std::map<std::string, std::string> attributes;
  bool closed = false; // <rom .../>
};

// Counts the newlines before `at`, from 1. This walks the text from its start, so it is called
// only when an error message is built.
int LineAt(const std::string& text, size_t at) {
  return 1 + int(std::count(text.begin(), text.begin() + long(std::min(at, text.size())), '\n'));
}

// Appends one code point as one to four bytes of UTF-8: 0xE9 becomes C3 A9. Four bytes are enough
// because Unescape passes nothing above 0x10FFFF.
void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | code >> 6);
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | code >> 12);
    out += char(0x80 | (code >> 6 & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | code >> 18);
    out += char(0x80 | (code >> 12 & 0x3F));
    out += char(0x80 | (code >> 6 & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// An attribute's value with its references replaced; one that is no reference stays as written.
std::string Unescape(const std::string& value) {
  static const struct {
    const char* name;
    char c;
  } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A reference ends within 10 bytes: only those are searched, however long the value.
    const size_t near =
        value[i] == '&' ? std::string_view(value).substr(i, 11).find(';') : std::string::npos;
    const size_t end = near == std::string::npos ? near : i + near;
    if (end == std::string::npos) {
      out += value[i];
      continue;
    }
    const std::string name = value.substr(i + 1, end - i - 1);
    bool done = false;
    for (const auto& entity : kEntities)
      if (name == entity.name) {
        out += entity.c;
        done = true;
      }
    // The name must have something after '#', as name[1] decides between hexadecimal and decimal.
    if (!done && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      char* stop = nullptr;
      const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // The whole of the digits must have been used: "&#12a;" stops at the 'a' and stays as
      // written. Code 0 and codes beyond Unicode's last are left alone too.
      if (!digits.empty() && *stop == 0 && code > 0 && code <= 0x10FFFF) {
        AppendUtf8(out, code);
        done = true;
      }
    }
    // Only the '&' is copied and the scan goes on right behind it, so a reference further on is
    // still found: "&foo&lt;" becomes "&foo<".
    if (!done) {
      out += value[i];
      continue;
    }
    // The loop's ++i then steps past the ';'. The replacement is not scanned again, so "&amp;lt;"
    // gives "&lt;" and not '<'.
    i = end;
  }
  return out;
}

// The tag that begins at text[at] == '<'; `next` is set past it. Markup other than an element
// (a comment, a declaration, a processing instruction) gives an empty name.
Tag ReadTag(const std::string& text, size_t at, size_t& next, const std::string& shown) {
  Tag tag;
  const auto fail = [&](const std::string& what) {
    return RipError(shown + ":" + std::to_string(LineAt(text, at)) + ": " + what);
  };
  // Tested before the general "<!" case, because a comment may contain '>' and ends only at "-->".
  if (text.compare(at, 4, "<!--") == 0) {
    const size_t end = text.find("-->", at + 4);
    if (end == std::string::npos) throw fail("a comment without its end");
    next = end + 3;
    return tag;
  }
  if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos) throw fail("markup without its end");
    next = end + 1;
    return tag;
  }
  size_t i = at + 1;
  while (i < text.size() && !std::isspace((unsigned char)text[i]) && text[i] != '>' &&
         text[i] != '/')
    ++i;
  // Steps over the slash of a closing tag so that the next loop can read the name behind it.
  if (text.compare(at + 1, 1, "/") == 0 && i == at + 1) ++i; // "</" then the name
  while (i < text.size() && !std::isspace((unsigned char)text[i]) && text[i] != '>') ++i;
  tag.name = text.substr(at + 1, i - at - 1);
  // "<rom/>" has no space before its slash, so the loop above took the slash into the name; it is
  // removed here. "<rom />" is caught by the "/>" test below.
  if (tag.name.size() > 1 && tag.name.back() == '/') {
    tag.name.pop_back();
    tag.closed = true;
  }
  // Each pass reads one key="value" pair and leaves `i` behind its closing quote, until '>' or
  // "/>" sets `next` and returns.
  for (;;) {
    while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
    if (i >= text.size()) throw fail("the element <" + tag.name + " has no end");
    if (text[i] == '>') {
      next = i + 1;
      return tag;
    }
    if (text.compare(i, 2, "/>") == 0) {
      tag.closed = true;
      next = i + 2;
      return tag;
    }
    const size_t equals = text.find('=', i);
    if (equals == std::string::npos)
      throw fail("an attribute of <" + tag.name + " without a value");
    std::string key = text.substr(i, equals - i);
    while (!key.empty() && std::isspace((unsigned char)key.back())) key.pop_back();
    size_t quote = equals + 1;
    while (quote < text.size() && std::isspace((unsigned char)text[quote])) ++quote;
    if (quote >= text.size() || (text[quote] != '"' && text[quote] != '\''))
      throw fail("the attribute " + key + " of <" + tag.name + " is not quoted");
    // The value ends at the same kind of quote that began it, so it may hold the other kind, and a
    // '>' as well.
    const size_t end = text.find(text[quote], quote + 1);
    if (end == std::string::npos)
      throw fail("the attribute " + key + " of <" + tag.name + " has no end");
    // References are replaced only after the value is cut out, so a &quot; cannot end it early. A
    // repeated attribute keeps its last value.
    tag.attributes[key] = Unescape(text.substr(quote + 1, end - quote - 1));
    i = end + 1;
  }
}

// Missing or unreadable attributes are no error: their `has` flag stays false, and Matches then
// leaves that hash out of the comparison.
DatRom RomOf(const Tag& tag) {
  DatRom rom;
  const auto get = [&](const char* key) {
    const auto it = tag.attributes.find(key);
    return it == tag.attributes.end() ? std::string() : it->second;
  };
  rom.name = get("name");
  const std::string size = get("size");
  // At most 15 digits and nothing else, so std::stoull can neither overflow nor throw.
  if (!size.empty() && size.size() < 16 &&
      size.find_first_not_of("0123456789") == std::string::npos) {
    rom.digest.size = std::stoull(size);
    rom.hasSize = true;
  }
  uint8_t crc[4];
  if (cdxa::HexBytes(get("crc"), crc, 4)) {
    // The first byte becomes the highest: 1a 2b 3c 4d gives 0x1a2b3c4d.
    rom.digest.crc32 =
        uint32_t(crc[0]) << 24 | uint32_t(crc[1]) << 16 | uint32_t(crc[2]) << 8 | crc[3];
    rom.hasCrc = true;
  }
  rom.hasMd5 = cdxa::HexBytes(get("md5"), rom.digest.md5, 16);
  rom.hasSha1 = cdxa::HexBytes(get("sha1"), rom.digest.sha1, 20);
  return rom;
}

// A rom matches a track when its size and every hash it gives are the track's; a rom that gives
// no hash matches nothing.
bool Matches(const DatRom& rom, const toolsystem::ContentDigest& track) {
  // A size alone proves too little, since different tracks are often equally long; without a size
  // the rom cannot match either.
  if (!rom.hasSize || !(rom.hasCrc || rom.hasMd5 || rom.hasSha1)) return false;
  return rom.digest.size == track.size && (!rom.hasCrc || rom.digest.crc32 == track.crc32) &&
         (!rom.hasMd5 || std::memcmp(rom.digest.md5, track.md5, 16) == 0) &&
         (!rom.hasSha1 || std::memcmp(rom.digest.sha1, track.sha1, 20) == 0);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

} // namespace

std::vector<DatEntry> ReadDat(const std::string& text, const std::string& shown) {
  std::vector<DatEntry> entries;
  bool inEntry = false;
  // `next` always lies past the '<' just read, so the search moves forward with every tag.
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
    size_t next = at;
    const Tag tag = ReadTag(text, at, next, shown);
    at = next;
    if (tag.name == "game" || tag.name == "machine") {
      const auto name = tag.attributes.find("name");
      entries.push_back({name == tag.attributes.end() ? std::string() : name->second, {}});
      // A self-closed entry has no closing tag to wait for; roms after it must not be added to it.
      inEntry = !tag.closed;
    } else if (tag.name == "/game" || tag.name == "/machine") {
      inEntry = false;
    } else if (tag.name == "rom" && inEntry) {
      DatRom rom = RomOf(tag);
      // The image's digests are of tracks only, so counting the cue sheet's rom would shift the
      // positions that DatVerdict compares.
      if (!HasExtension(rom.name, ".cue")) entries.back().tracks.push_back(rom);
    }
  }
  // Entries left without a track could never match, and dropping them makes the test for an empty
  // result mean that no track was found at all.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const DatEntry& entry) { return entry.tracks.empty(); }),
                entries.end());
  if (entries.empty())
    throw RipError(shown + " is no dat file of dumps: it holds no <game> with a <rom>");
  return entries;
}

// Returns as soon as one entry matches in full; otherwise it has to see every entry to know which
// came closest.
std::vector<std::string> DatVerdict(const std::vector<DatEntry>& entries,
                                    const cdxa::DumpDigests& image, const std::string& shown) {
  const size_t tracks = image.tracks.size();
  const DatEntry* best = nullptr;
  size_t bestCount = 0;
  for (const DatEntry& entry : entries) {
    size_t count = 0;
    for (size_t t = 0; t < tracks && t < entry.tracks.size(); ++t)
      count += Matches(entry.tracks[t], image.tracks[t].digest);
    // Both counts must agree: if the image's 2 tracks match the first 2 of an entry of 3, this is
    // no full match, though the entry may still become the best one.
    if (count == tracks && entry.tracks.size() == tracks)
      return {shown + ": every track matches " + Quoted(entry.name) + " (" +
              std::to_string(tracks) + (tracks == 1 ? " track)" : " tracks)")};
    // Strictly greater, so the first of equally good entries is kept, and `best` stays null when
    // no track matched anywhere.
    if (count > bestCount) {
      best = &entry;
      bestCount = count;
    }
  }
  if (!best)
    return {shown + ": no entry holds any track of this image: it is not a dump that " + shown +
            " lists, or not as it was dumped"};
  std::vector<std::string> lines;
  lines.push_back(shown + ": no entry matches every track; " + Quoted(best->name) + " matches " +
                  std::to_string(bestCount) + " of " + std::to_string(tracks));
  // Tracks that match get no line; those beyond the entry's list are told apart from those whose
  // digest differs.
  for (size_t t = 0; t < tracks; ++t) {
    const std::string number = "track " + std::to_string(image.tracks[t].number);
    if (t >= best->tracks.size())
      lines.push_back(number + " is not in " + Quoted(best->name) + ", which lists " +
                      std::to_string(best->tracks.size()));
    else if (!Matches(best->tracks[t], image.tracks[t].digest))
      lines.push_back(number + " does not match " + Quoted(best->tracks[t].name) + ": " +
                      cdxa::DigestText(image.tracks[t].digest) + ", where the dat lists " +
                      std::to_string(best->tracks[t].digest.size) + " bytes");
  }
  // The opposite case: the loop above runs over the image's tracks and cannot show roms that the
  // image lacks.
  if (best->tracks.size() > tracks)
    lines.push_back(Quoted(best->name) + " lists " + std::to_string(best->tracks.size()) +
                    " tracks, the image holds " + std::to_string(tracks));
  return lines;
}

} // namespace vellisk::ripcd

// What stripiso says of the disc it wrote: each track's hashes, how they stand to the record that
// ripcd kept of the disc it ripped (original-hashes.txt beside the output), and the sub-channel
// file beside the cue sheet (disc.sbi or disc.lsd) with the protected sectors that now hold other
// data than the original's.
#pragma once
#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/image_file.h"

#include <ostream>
#include <string>

namespace vellisk::stripiso {

struct WrittenDisc {
  std::string imagePath; // disc.img, as given
  cdxa::ImageFacts facts;
  std::string outputPath, cuePath;
};

// A record or sub-channel file that cannot be read is a warning on `err`: the disc is written.
void ReportOnDisc(const cdxa::DumpDigests& digests, const WrittenDisc& disc, std::ostream& out,
                  std::ostream& err);

} // namespace vellisk::stripiso

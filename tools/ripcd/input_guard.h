// What a rip reads must outlive its rebuild. The printed command builds in FOLDER, where buildcd
// writes disc.img (which the build script then deletes) and stripiso replaces disc.bin and
// disc.cue; ripcd itself writes its list, keep.txt and LICENSE file there and, with --replace,
// replaces the folders disc, audio and keep. An image ripped in its own folder under one of those
// names would be destroyed by the first build, so such a FOLDER is refused before anything is
// written.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// The files a rip reads: `image` as given, every file that its cue sheet names (`trackFiles`, in
// the system's form), and a .sbi of the image's name beside it when there is one.
std::vector<std::filesystem::path> RipInputs(const std::string& image,
                                             const std::vector<std::string>& trackFiles);

// Throws RipError when the rip into `folder` or its rebuild would write over or delete one of
// `inputs`, compared by file identity (a link, another spelling or another case of the same file
// counts), naming the input, what would happen to it, and a folder where it would not. `shown`
// names FOLDER in the message and ends with its separator (".\", "out/"); `systemAreaFile` is
// the LICENSE file the rip writes.
void RefuseFolderOverInputs(const std::vector<std::filesystem::path>& inputs,
                            const std::filesystem::path& folder, const std::string& shown,
                            const std::string& systemAreaFile);

} // namespace vellisk::ripcd

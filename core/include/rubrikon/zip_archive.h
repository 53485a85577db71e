#pragma once
// Zip archives in memory, through libzip: the container of office documents
// (an ODF text is a zip whose first member, "mimetype", is stored
// uncompressed; a Word document is a zip too). Writing builds the archive's
// bytes, which the caller saves as it saves any file; reading takes an
// archive's bytes and gives its members.

#include <string>
#include <string_view>
#include <vector>

namespace rubrikon::zip {

struct Member {
  std::string name;  // path inside the archive, '/' between folders
  std::string data;
  bool stored = false;  // kept uncompressed (ODF's "mimetype"); else deflated
};

// The bytes of an archive holding `members` in this order. Throws Error when
// libzip fails or two members share a name.
std::string write_archive(const std::vector<Member>& members);

// Every member of the archive in `bytes`, in the archive's order (`stored`
// tells whether it was kept uncompressed). Throws Error naming `name` (the
// file's path, normally) when the bytes are no zip archive or a member is
// damaged; an archive whose members unpack to more than `limit` bytes in
// all is refused before they are unpacked, so a crafted archive cannot take
// all memory.
std::vector<Member> read_archive(std::string_view bytes, const std::string& name,
                                 std::size_t limit = std::size_t{1} << 28);

}  // namespace rubrikon::zip

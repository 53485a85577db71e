#include "rubrikon/office_document.h"

#include "office/office_document_parts.h"
#include "office/office_runs.h"
#include "rubrikon/error.h"
#include "rubrikon/file_io.h"
#include "rubrikon/zip_archive.h"

namespace rubrikon {

bool looks_like_zip(std::string_view data) { return data.starts_with("PK\x03\x04"); }

bool looks_like_compound_file(std::string_view data) { return data.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }

namespace office {

// No part of a real text document comes near this: a larger one is a zip
// bomb or no document, refused before it is unpacked whole.
constexpr std::size_t kPartLimit = std::size_t{256} << 20;

Parts::Parts(std::string_view zip_bytes, const std::string& file) {
  for (zip::Member& m : zip::read_archive(zip_bytes, file, kPartLimit)) members_[m.name] = std::move(m.data);
}

std::vector<std::string> Parts::names() const {
  std::vector<std::string> out;
  for (const auto& [name, data] : members_) out.push_back(name);
  return out;
}

}  // namespace office

WorkingText read_office_document(std::string_view data, const std::string& file, PlainReading reading,
                                 LoadReport* report) {
  const office::Parts parts(data, file);
  const std::string* mimetype = parts.find("mimetype");
  if (mimetype && *mimetype == "application/vnd.oasis.opendocument.text")
    return office::to_working_text(office::read_odt_runs(parts, file), reading, report);
  if (parts.find("word/document.xml"))
    return office::to_working_text(office::read_docx_runs(parts, file), reading, report);
  throw Error("not a text or RTF document", file, 0,
              "a zip archive that holds neither a Word document nor an OpenDocument text");
}

void save_docx(const std::string& path, const WorkingText& text) { write_file_atomically(path, write_docx(text)); }

}  // namespace rubrikon

#pragma once
// The XML parts of a zipped office document, parsed by libxml2 into a tree
// that the readers walk. Parsing never reaches the network, never loads an
// external DTD and never expands an entity the document declares itself, so a
// crafted part can neither read other files nor grow without bound.

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>

namespace rubrikon::office {

// The namespaces the readers look for.
inline constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kOdfText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr const char* kOdfTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr const char* kOdfOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr const char* kOdfStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr const char* kOdfFo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
inline constexpr const char* kOdfSvg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
inline constexpr const char* kOdfDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr const char* kOdfManifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
inline constexpr const char* kXmlNs = "http://www.w3.org/XML/1998/namespace";

class XmlTree {
 public:
  // Throws Error naming `file` (and `member` in its detail) when `data` is not
  // well-formed XML.
  XmlTree(std::string_view data, const std::string& file, const std::string& member);
  ~XmlTree();
  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;

  const xmlNode* root() const;

 private:
  xmlDoc* doc_ = nullptr;
};

// Whether `node` is the element `local` of namespace `ns`.
bool is(const xmlNode* node, const char* ns, const char* local);
// The element's attribute `local` of namespace `ns` (nullptr: no namespace).
std::optional<std::string> attribute(const xmlNode* node, const char* ns, const char* local);
// The first child element `local` of `ns`, or nullptr.
const xmlNode* child(const xmlNode* node, const char* ns, const char* local);
// The text a text or CDATA node holds, as UTF-8.
std::string_view node_text(const xmlNode* node);

// Calls f(element) for each child element of `node`, in document order.
template <class F>
void for_each_element(const xmlNode* node, F&& f) {
  for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) f(c);
}

}  // namespace rubrikon::office

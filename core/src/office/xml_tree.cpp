#include "office/xml_tree.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <mutex>

#include "rubrikon/error.h"

namespace rubrikon::office {
namespace {

// libxml2 wants one initialisation before threads parse side by side.
void init_parser() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// Keeps libxml2 from printing to stderr: the error is taken from the context.
void quiet(void*, const char*, ...) {}

}  // namespace

XmlTree::XmlTree(std::string_view data, const std::string& file, const std::string& member) {
  init_parser();
  if (data.size() > static_cast<std::size_t>(INT_MAX))
    throw Error("damaged document", file, 0, member + " is too large");
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw Error("not enough memory", file);
  xmlSetGenericErrorFunc(nullptr, quiet);
  doc_ = xmlCtxtReadMemory(ctxt, data.data(), static_cast<int>(data.size()), member.c_str(), "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::string why;
  int line = 0;
  if (!doc_ || !ctxt->wellFormed) {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    if (e && e->message) {
      why = e->message;
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      line = e->line;
    }
  }
  xmlFreeParserCtxt(ctxt);
  if (!doc_ || !xmlDocGetRootElement(doc_) || !why.empty()) {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = nullptr;
    std::string detail = member + " is not well-formed XML";
    if (line > 0) detail += " (line " + std::to_string(line) + (why.empty() ? ")" : ": " + why + ")");
    throw Error("damaged document", file, 0, detail);
  }
}

XmlTree::~XmlTree() {
  if (doc_) xmlFreeDoc(doc_);
}

const xmlNode* XmlTree::root() const { return xmlDocGetRootElement(doc_); }

bool is(const xmlNode* node, const char* ns, const char* local) {
  if (!node || node->type != XML_ELEMENT_NODE || !node->name) return false;
  if (std::string_view(reinterpret_cast<const char*>(node->name)) != local) return false;
  if (!ns) return node->ns == nullptr;
  return node->ns && node->ns->href && std::string_view(reinterpret_cast<const char*>(node->ns->href)) == ns;
}

std::optional<std::string> attribute(const xmlNode* node, const char* ns, const char* local) {
  if (!node) return std::nullopt;
  xmlChar* v = ns ? xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(local), reinterpret_cast<const xmlChar*>(ns))
                  : xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(local));
  if (!v) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

const xmlNode* child(const xmlNode* node, const char* ns, const char* local) {
  for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
    if (is(c, ns, local)) return c;
  return nullptr;
}

std::string_view node_text(const xmlNode* node) {
  if (!node || !node->content) return {};
  return reinterpret_cast<const char*>(node->content);
}

}  // namespace rubrikon::office

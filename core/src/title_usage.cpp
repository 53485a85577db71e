/*
 * Turns a title usage into its lower-case name and back; an unknown name gives no value, not a
 * default.
 */
#include "rubrikon/title_usage.h"

namespace rubrikon {

std::string_view usage_name(TitleUsage usage) { return usage == TitleUsage::Bible ? "bible" : "service"; }

std::optional<TitleUsage> usage_from_name(std::string_view name) {
  if (name == "service") return TitleUsage::Service;
  if (name == "bible") return TitleUsage::Bible;
  return std::nullopt;
}

}  // namespace rubrikon

#pragma once
// Which edition's usage of the titla abbreviations a conversion follows.
//
// The service books (the Psalter, Horologion, Octoechos, Triodion, Typikon,
// Trebnik) title most of the words the title table abbreviates; the Bible,
// the Apostol and the monthly Menaia spell many of them out (давидъ where the
// Psalter has дв҃дъ, сы́нъ for сн҃ъ) and title a few words of their own
// (зачало, апостол). Each usage has its own pair of title bases in the
// database directory; every other base serves both.

#include <optional>
#include <string_view>

namespace rubrikon {

enum class TitleUsage { Service, Bible };

// The name the command line and the settings file use: "service", "bible".
std::string_view usage_name(TitleUsage usage);
// The usage a name stands for, or nothing for any other text.
std::optional<TitleUsage> usage_from_name(std::string_view name);

}  // namespace rubrikon

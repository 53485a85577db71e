// The single-word look-ups (in_base, in_iat_base, in_bukva_base) on a fuzzed
// base, held against a scan of the file from its first line.
//
// Input: one selector byte, a word, NUL, the base's bytes. The selector's low
// two bits pick the accent base, the iat base or a letter base (the next two
// bits pick which). Besides the word, the keys of the base's first lines are
// looked up too, in other letter cases and inside longer words, so that most
// inputs reach matching lines and not only misses, and as the modern letters
// its written letters stand for, which the accent look-up must find as well.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reference.h"
#include "rubrikon/bases/base_file.h"
#include "rubrikon/bases/lookups.h"
#include "rubrikon/cp1251.h"

using namespace rubrikon;
namespace ref = rubrikon::fuzz::reference;

namespace {

constexpr std::size_t kKeysTried = 12;
constexpr std::array<std::uint8_t, 4> kLetters = {0xF4, 0xE2, 0xEE, 0xF1};  // ф в о с

enum class Base { Accent, Iat, Letter };

std::string value_text(const ref::AccentAnswer& a) { return std::to_string(a.position) + " " + fuzz::show(a.type); }
std::string value_text(std::int32_t v) { return std::to_string(v); }
std::string value_text(const ref::LetterAnswer& a) {
  return "fragment at " + std::to_string(a.fragment_pos) + ", letter " + std::to_string(a.letter_pos);
}

template <class T>
std::string describe(const ref::Outcome<T>& o) {
  if (!o.value) return "error '" + o.message + "' at " + o.path + ":" + std::to_string(o.line);
  return value_text(*o.value);
}

template <class T>
void compare(const ref::Outcome<T>& got, const ref::Outcome<T>& want, std::string_view word, const char* what) {
  fuzz::check(got == want, std::string(what) + " of " + fuzz::show(word) + ": got " + describe(got) +
                               ", a scan gives " + describe(want));
}

void look_up(Base base, std::uint8_t letter, const std::string& path, std::string_view data, std::string_view word) {
  const Database& dir = *fuzz::ScratchDir::get().database();
  switch (base) {
    case Base::Accent: {
      auto got = ref::outcome_of<ref::AccentAnswer>([&] {
        const auto hit = bases::in_base(dir, word);
        return ref::AccentAnswer{hit.position, hit.type};
      });
      compare(got, ref::in_base(path, data, word), word, "in_base");
      break;
    }
    case Base::Iat:
      compare(ref::outcome_of<std::int32_t>([&] { return bases::in_iat_base(dir, word); }),
              ref::in_iat_base(path, data, word), word, "in_iat_base");
      break;
    case Base::Letter: {
      auto got = ref::outcome_of<ref::LetterAnswer>([&] {
        const auto hit = bases::in_bukva_base(dir, word, letter);
        return ref::LetterAnswer{hit.fragment_pos, hit.letter_pos};
      });
      compare(got, ref::in_bukva_base(path, bases::letter_base_name(letter), data, word), word, "in_bukva_base");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::uint8_t selector = bytes[0];
  const auto parts = fuzz::split_parts(input.substr(1), 2);
  const std::string_view word = parts[0], data = parts[1];

  const Base base = (selector & 3) == 0 ? Base::Accent : (selector & 3) == 1 ? Base::Iat : Base::Letter;
  const std::uint8_t letter = kLetters[(selector >> 2) & 3];
  const std::string_view name = base == Base::Accent ? bases::kAccentBase
                                : base == Base::Iat  ? bases::kIatBase
                                                     : bases::letter_base_name(letter);
  const auto& scratch = fuzz::ScratchDir::get();
  scratch.write(name, data);
  const std::string path = scratch.file(name);

  std::vector<std::string> words = {std::string(word)};
  const auto lines = ref::lines_of(data);
  for (std::size_t i = 0; i < lines.size() && i < kKeysTried; ++i) {
    const std::string key = ref::split(lines[i]).head;
    words.push_back(key);
    words.push_back(cp1251::lc(key));
    words.push_back(ref::as_modern(cp1251::uc(key)));  // a key spelt with written letters, typed as modern
    words.push_back(std::string(word) + key + std::string(word));
  }
  for (const auto& w : words) look_up(base, letter, path, data, w);
  return 0;
}

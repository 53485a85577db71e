#include "rubrikon/passes/initial_forms.h"

#include "passes/face_match.h"
#include "rubrikon/char_classes.h"

namespace rubrikon {

using namespace passes_detail;

namespace {

constexpr std::uint8_t kCR = 0x0D, kBlank = 0x20;

enum class Choice { Fixed, OmikronOrOmega };
enum class Mark { KeepFace, Breathing };

struct Form {
  std::uint8_t from;
  std::uint8_t to;     // the omikron form for Choice::OmikronOrOmega
  std::uint8_t omega;  // used only for Choice::OmikronOrOmega
  Choice choice;
  Mark mark;
};

// No replacement yields a letter that a later row replaces, so one look-up
// gives what trying the rows in order gives.
constexpr Form kForms[] = {
    {0xEE, 0x6F, 0x77, Choice::OmikronOrOmega, Mark::KeepFace},  // о -> o / w
    {0xCE, 0x4F, 0x57, Choice::OmikronOrOmega, Mark::KeepFace},  // О -> O / W
    {0xE5, 0x65, 0, Choice::Fixed, Mark::KeepFace},              // е -> e
    {0xF3, 0x75, 0, Choice::Fixed, Mark::Breathing},             // у -> u
    {0xD3, 0x55, 0, Choice::Fixed, Mark::Breathing},             // У -> U
    {0xFF, 0x7A, 0, Choice::Fixed, Mark::Breathing},             // я -> z
    {0xDF, 0x5A, 0, Choice::Fixed, Mark::Breathing},             // Я -> Z
};

const Form* form_for(std::uint8_t c) {
  for (const Form& f : kForms)
    if (f.from == c) return &f;
  return nullptr;
}

bool omikron_placing(const PassContext& ctx) { return ctx.settings == nullptr || ctx.settings->omikron_placing.load(); }

}  // namespace

void special_symbols(WorkingText& text, const PassContext& ctx) {
  const int text_len = text.length();
  const ByteSet& vowel = vowels();
  const ByteSet& delimiter = delimiters();
  std::uint8_t prev = kBlank;
  for (int pos = 1; pos <= text_len; ++pos) {
    ctx.report(pos);
    std::uint8_t c = text.at(pos);
    if (c == kCR) {
      c = kBlank;
      ++pos;  // step over the LF of the pair
    }
    if (vowel.contains(c) && delimiter.contains(prev)) {
      if (const Form* f = form_for(c)) {
        const std::uint8_t to = f->choice == Choice::OmikronOrOmega && !omikron_placing(ctx) ? f->omega : f->to;
        // The face goes on first so that the new letter carries it.
        if (f->mark == Mark::Breathing) text.set_face(pos, 1, kFaceBreathing);
        const char b = static_cast<char>(to);
        text.replace(pos, 1, std::string_view(&b, 1));
      }
    }
    prev = c;
    if (ctx.should_stop()) break;
  }
}

}  // namespace rubrikon

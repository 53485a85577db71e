#include "rubrikon/review/review.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "rubrikon/cp1251.h"
#include "rubrikon/grabber/grab_words.h"
#include "rubrikon/modern_letters.h"

namespace rubrikon::review {

namespace {

enum F : int {
  kBias,
  kUnplaced,
  kIat,
  kMark,
  kRule,
  kContext,
  kContextMargin,
  kContextBelow1,  // the context margins in bands: the share of wrong words falls steeply up to 3
  kContext1to2,
  kContext2to3,
  kContext3to4,
  kContextRare,     // the context base saw the word fewer than 20 times
  kContextChanged,  // the context stage changed the form the other stages wrote
  kHomograph,
  kHomographMinority,
  kHomographEven,
  kHomographRare,
  kGuessed,
  kGuessDoubt,
  kTitla,       // the usage's books write the word both ways
  kTitlaSpelt,  // ... and the titles stage left it spelt out
  kTitlaDoubt,  // the share of its occurrences they write the other way
  kTitlaEven,   // that share is 30 % or more
  kTitlaLines,  // not listed, but a title line titled the word and a later one spelt it out again
  kCommon,      // the context base's count of the word, log10 (0 to 5) over 5
  kPlainE,
  kLetters,
  kCapital,
  kOneLetter,
  kTitledFace,
  kNoAccent,
  // What the error base (error_base.h) knows of the word: how often the
  // held-out conversions of the corpus got it wrong.
  kErrKnown,    // the base has the word
  kErrFormNew,  // ... but never saw it written as now
  // The share of the times it was written so that were wrong, in bands (under
  // 2 % being none of them): the score does not fall evenly with it.
  kErrRate2,   // 2 to 5 %
  kErrRate5,   // 5 to 10 %
  kErrRate10,  // 10 to 20 %
  kErrRate20,  // 20 to 35 %
  kErrRate35,  // 35 to 50 %
  kErrRate50,  // 50 to 70 %
  kErrRate70,  // 70 % or more
  // How often it was written so, in bands (once being none of them).
  kErrSeen2,      // 2 to 4 times
  kErrSeen5,      // 5 to 19
  kErrSeen20,     // 20 to 99
  kErrSeen100,    // 100 or more
  kErrFormLogit,  // the share's log-odds (drawn towards the corpus's 4 % by one occurrence), over 5
  kErrLogitSeen,  // the same times how often, log10 over 4: a share of many occurrences says more
  kErrWordRate,   // the share of the word's occurrences, in any form, that were wrong (smoothed)
  kErrForms,      // the conversions wrote the word in more than one form
  kErrFormShare,  // the share of the word's occurrences they wrote as now
};
static_assert(kErrFormShare + 1 == kFeatureCount);

constexpr std::string_view kFeatureNames[kFeatureCount] = {"bias",
                                                           "unplaced",
                                                           "iat",
                                                           "mark",
                                                           "rule",
                                                           "context",
                                                           "context_margin",
                                                           "context_below_1",
                                                           "context_1_to_2",
                                                           "context_2_to_3",
                                                           "context_3_to_4",
                                                           "context_rare",
                                                           "context_changed",
                                                           "homograph",
                                                           "homograph_minority",
                                                           "homograph_even",
                                                           "homograph_rare",
                                                           "guessed",
                                                           "guess_doubt",
                                                           "titla",
                                                           "titla_spelt",
                                                           "titla_doubt",
                                                           "titla_even",
                                                           "titla_lines",
                                                           "common",
                                                           "plain_e",
                                                           "letters",
                                                           "capital",
                                                           "one_letter",
                                                           "titled_face",
                                                           "no_accent",
                                                           "err_known",
                                                           "err_form_new",
                                                           "err_rate_2",
                                                           "err_rate_5",
                                                           "err_rate_10",
                                                           "err_rate_20",
                                                           "err_rate_35",
                                                           "err_rate_50",
                                                           "err_rate_70",
                                                           "err_seen_2",
                                                           "err_seen_5",
                                                           "err_seen_20",
                                                           "err_seen_100",
                                                           "err_form_logit",
                                                           "err_logit_seen",
                                                           "err_word_rate",
                                                           "err_forms",
                                                           "err_form_share"};

constexpr std::string_view kReasonNames[kReasonCount] = {"base",      "mark",     "rule",    "context",
                                                         "homograph", "guessed",  "titla",   "unplaced",
                                                         "iat",       "answered", "numeral", "often_wrong"};

// The features that speak for a reason: its share of the score.
std::optional<Reason> reason_of_feature(int f) {
  switch (f) {
    case kUnplaced:
      return Reason::unplaced;
    case kIat:
      return Reason::iat;
    case kMark:
      return Reason::mark;
    case kRule:
      return Reason::rule;
    case kContext:
    case kContextMargin:
    case kContextBelow1:
    case kContext1to2:
    case kContext2to3:
    case kContext3to4:
    case kContextRare:
    case kContextChanged:
      return Reason::context;
    case kHomograph:
    case kHomographMinority:
    case kHomographEven:
    case kHomographRare:
      return Reason::homograph;
    case kGuessed:
    case kGuessDoubt:
      return Reason::guessed;
    case kTitla:
    case kTitlaSpelt:
    case kTitlaDoubt:
    case kTitlaEven:
    case kTitlaLines:
    case kTitledFace:
      return Reason::titla;
    case kErrFormNew:
    case kErrRate2:
    case kErrRate5:
    case kErrRate10:
    case kErrRate20:
    case kErrRate35:
    case kErrRate50:
    case kErrRate70:
    case kErrFormLogit:
    case kErrLogitSeen:
    case kErrWordRate:
      return Reason::often_wrong;
    default:
      return std::nullopt;
  }
}

bool accent_face(std::string_view face) {
  return face.find("Acute") != std::string_view::npos || face.find("Grave") != std::string_view::npos ||
         face.find("Circumflex") != std::string_view::npos;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

std::string_view reason_name(Reason r) { return kReasonNames[static_cast<int>(r)]; }

std::optional<Reason> reason_from_name(std::string_view name) {
  for (int i = 0; i < kReasonCount; ++i)
    if (kReasonNames[i] == name) return static_cast<Reason>(i);
  return std::nullopt;
}

std::span<const std::string_view> feature_names() { return kFeatureNames; }

std::vector<std::pair<int, int>> word_spans(const WorkingText& text) {
  std::vector<std::pair<int, int>> out;
  const int n = text.length();
  for (int p = 1; p <= n;) {
    if (!grabber::is_word_char(text.at(p))) {
      ++p;
      continue;
    }
    const int s = p;
    while (p <= n && grabber::is_word_char(text.at(p))) ++p;
    out.emplace_back(s, p - s);
  }
  return out;
}

namespace {

// The error base's word among the features.
void error_features(const ErrorBase& errors, const WorkingText& text, int s, int len, Features& f) {
  const ErrorRecord r = errors.find(word_key(text, s, len), form_key(text, s, len));
  if (r.word.seen == 0) return;
  // The share wrong, drawn towards the corpus's own (4 %) by one occurrence.
  constexpr double kPrior = 0.04, kWeight = 1;
  const auto smoothed = [&](ErrorCount n) {
    return (static_cast<double>(n.wrong) + kPrior * kWeight) / (static_cast<double>(n.seen) + kWeight);
  };
  f[kErrKnown] = 1;
  f[kErrWordRate] = smoothed(r.word);
  f[kErrForms] = r.forms > 1 ? 1 : 0;
  f[kErrFormShare] = static_cast<double>(r.form.seen) / static_cast<double>(r.word.seen);
  if (r.form.seen == 0) {
    f[kErrFormNew] = 1;
    return;
  }
  const double share = static_cast<double>(r.form.wrong) / static_cast<double>(r.form.seen);
  constexpr double kBands[] = {0.02, 0.05, 0.10, 0.20, 0.35, 0.50, 0.70};
  for (int b = 6; b >= 0; --b)
    if (share >= kBands[b]) {
      f[kErrRate2 + b] = 1;
      break;
    }
  const long long seen = r.form.seen;
  if (seen >= 100)
    f[kErrSeen100] = 1;
  else if (seen >= 20)
    f[kErrSeen20] = 1;
  else if (seen >= 5)
    f[kErrSeen5] = 1;
  else if (seen >= 2)
    f[kErrSeen2] = 1;
  const double rate = smoothed(r.form);
  f[kErrFormLogit] = std::log(rate / (1 - rate)) / 5;
  f[kErrLogitSeen] = f[kErrFormLogit] * std::min(std::log10(1.0 + static_cast<double>(seen)), 4.0) / 4;
}

}  // namespace

std::vector<WordFeatures> word_features(const WorkingText& text, const ErrorBase* errors) {
  const auto spans = word_spans(text);
  const auto& notes = text.notes();
  std::vector<WordFeatures> out;
  out.reserve(spans.size());
  std::size_t k = 0;  // the first note that may belong to this word or a later one
  for (const auto& [s, len] : spans) {
    WordFeatures w;
    w.start = s;
    w.length = len;
    Features& f = w.f;
    f[kBias] = 1;
    while (k < notes.size() && notes[k].start < s) ++k;
    bool accent_answered = false, iat_answered = false;
    // The notes of this word: those starting within it (the accent and iat
    // stages' words leave out ъ and digits, so they may start later).
    for (std::size_t j = k; j < notes.size() && notes[j].start < s + len; ++j) {
      const Note& n = notes[j];
      w.reasons.push_back(n.reason);
      switch (n.reason) {
        case Reason::base:
        case Reason::numeral:
        case Reason::often_wrong:  // the score's own reason: no stage notes it
          break;
        case Reason::unplaced:
          f[kUnplaced] = 1;
          break;
        case Reason::iat:
          f[kIat] = 1;
          break;
        case Reason::mark:
          f[kMark] = 1;
          break;
        case Reason::rule:
          f[kRule] = 1;
          break;
        case Reason::context: {
          const double m = n.value;
          f[kContext] = 1;
          f[kContextMargin] = std::clamp(m, 0.0, 8.0) / 8.0;
          f[kContextBelow1] = m < 1 ? 1 : 0;
          f[kContext1to2] = m >= 1 && m < 2 ? 1 : 0;
          f[kContext2to3] = m >= 2 && m < 3 ? 1 : 0;
          f[kContext3to4] = m >= 3 && m < 4 ? 1 : 0;
          f[kContextRare] = n.count > 0 && n.count < 20 ? 1 : 0;
          f[kContextChanged] = n.changed ? 1 : 0;
          f[kCommon] = std::log10(1 + std::clamp(n.count, 0.0f, 99999.0f)) / 5;
          break;
        }
        case Reason::homograph:
          f[kHomograph] = 1;
          f[kHomographMinority] = 1 - clamp01(n.value);
          f[kHomographEven] = n.value < 0.7 ? 1 : 0;
          f[kHomographRare] = n.count > 0 && n.count < 20 ? 1 : 0;
          f[kCommon] = std::log10(1 + std::clamp(n.count, 0.0f, 99999.0f)) / 5;
          break;
        case Reason::guessed:
          f[kGuessed] = 1;
          f[kGuessDoubt] = 1 - clamp01(n.value);
          break;
        case Reason::titla: {
          if (!n.changed && n.value <= 0) {
            f[kTitlaLines] = 1;
            break;
          }
          const double doubt = n.changed ? 1 - clamp01(n.value) : clamp01(n.value);
          f[kTitla] = 1;
          f[kTitlaSpelt] = n.changed ? 0 : 1;
          f[kTitlaDoubt] = doubt;
          f[kTitlaEven] = doubt >= 0.3 ? 1 : 0;
          break;
        }
        case Reason::answered:
          if (n.stage == StageId::accents_manual) accent_answered = true;
          if (n.stage == StageId::iat_manual) iat_answered = true;
          break;
      }
    }
    if (accent_answered) f[kUnplaced] = 0;
    if (iat_answered) f[kIat] = 0;
    // The stage's words are in order: notes of a later stage come after those
    // of an earlier one at the same start; show them in stage order.
    int letters = 0;
    bool plain_e = false, titled = false, accent = false;
    for (int p = s; p < s + len; ++p) {
      const std::uint8_t b = text.at(p);
      if (b == 0xE5 || b == 0xC5) plain_e = true;  // е Е
      if (b != 0xFA && !(b >= '0' && b <= '9')) ++letters;
      const std::string& face = text.face_at(p);
      if (face.find("Titled") != std::string::npos || face.find("TITLE") != std::string::npos) titled = true;
      if (accent_face(face)) accent = true;
    }
    f[kPlainE] = plain_e && f[kIat] == 0 ? 1 : 0;
    f[kLetters] = std::min(letters, 20) / 10.0;
    f[kCapital] = cp1251::lower(text.at(s)) != text.at(s) ? 1 : 0;
    f[kOneLetter] = letters <= 1 ? 1 : 0;
    f[kTitledFace] = titled ? 1 : 0;
    f[kNoAccent] = accent || f[kUnplaced] != 0 ? 0 : 1;
    if (errors) error_features(*errors, text, s, len, f);
    out.push_back(std::move(w));
  }
  return out;
}

double score_of(const Features& f, const Model& m) {
  double z = 0;
  for (int i = 0; i < kFeatureCount; ++i) z += m.weights[i] * f[i];
  return 1 / (1 + std::exp(-z));
}

std::vector<WordScore> score_words(const WorkingText& text, const Model& m, const ErrorBase* errors) {
  const auto words = word_features(text, errors);
  std::vector<WordScore> out;
  out.reserve(words.size());
  for (const WordFeatures& w : words) {
    WordScore s;
    s.start = w.start;
    s.length = w.length;
    s.score = score_of(w.f, m);
    // The reason whose features weigh most against the word.
    double against[kReasonCount] = {};
    for (int i = 0; i < kFeatureCount; ++i)
      if (const auto r = reason_of_feature(i)) against[static_cast<int>(*r)] += m.weights[i] * w.f[i];
    // Among the reasons noted for the word and those its letters show (a
    // titla), the one weighing most against it; else the last stage's note.
    double worst = 0;
    std::optional<Reason> why;
    for (int r = 0; r < kReasonCount; ++r)
      if (against[r] < worst) {
        worst = against[r];
        why = static_cast<Reason>(r);
      }
    if (!why && !w.reasons.empty()) why = w.reasons.back();
    s.reason = why.value_or(w.f[kTitledFace] != 0 ? Reason::titla : Reason::rule);
    out.push_back(s);
  }
  return out;
}

std::vector<WordScore> flagged(const std::vector<WordScore>& words, const Model& m, std::optional<double> share) {
  std::vector<WordScore> out;
  if (!share) {
    for (const WordScore& w : words)
      if (w.score < m.threshold) out.push_back(w);
    return out;
  }
  const double p = std::clamp(*share, 0.0, 1.0);
  const auto n = static_cast<std::size_t>(std::llround(p * static_cast<double>(words.size())));
  std::vector<std::size_t> order(words.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return words[a].score < words[b].score; });
  order.resize(std::min(n, order.size()));
  std::sort(order.begin(), order.end());
  for (std::size_t i : order) out.push_back(words[i]);
  return out;
}

Features fit_weights(const std::vector<Features>& rows, const std::vector<int>& right, double ridge) {
  if (rows.size() != right.size()) throw std::invalid_argument("fit_weights: rows and answers differ in number");
  constexpr int K = kFeatureCount;
  Features w{};
  for (int iter = 0; iter < 50; ++iter) {
    // Newton step: (X' W X + R) d = X' (y - p) - R w
    std::array<std::array<double, K + 1>, K> a{};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Features& x = rows[r];
      double z = 0;
      for (int i = 0; i < K; ++i) z += w[i] * x[i];
      const double p = 1 / (1 + std::exp(-z));
      const double g = right[r] - p, h = std::max(p * (1 - p), 1e-9);
      for (int i = 0; i < K; ++i) {
        if (x[i] == 0) continue;
        a[i][K] += g * x[i];
        for (int j = 0; j < K; ++j) a[i][j] += h * x[i] * x[j];
      }
    }
    const double n = static_cast<double>(std::max<std::size_t>(rows.size(), 1));
    for (int i = 1; i < K; ++i) {
      a[i][i] += ridge * n;
      a[i][K] -= ridge * n * w[i];
    }
    for (int i = 0; i < K; ++i) a[i][i] += 1e-9 * n;  // a feature never seen keeps its weight
    // Gaussian elimination with partial pivoting.
    for (int c = 0; c < K; ++c) {
      int piv = c;
      for (int r = c + 1; r < K; ++r)
        if (std::abs(a[r][c]) > std::abs(a[piv][c])) piv = r;
      std::swap(a[c], a[piv]);
      for (int r = 0; r < K; ++r) {
        if (r == c || a[c][c] == 0) continue;
        const double q = a[r][c] / a[c][c];
        for (int j = c; j <= K; ++j) a[r][j] -= q * a[c][j];
      }
    }
    double step = 0;
    for (int i = 0; i < K; ++i) {
      const double d = a[i][i] != 0 ? a[i][K] / a[i][i] : 0;
      w[i] += d;
      step = std::max(step, std::abs(d));
    }
    if (step < 1e-7) break;
  }
  return w;
}

std::vector<std::string> typed_words(const WorkingText& typed, const WorkingText& converted,
                                     const std::vector<WordScore>& words) {
  std::vector<std::string> out(words.size());
  const auto from = word_spans(typed), to = word_spans(converted);
  if (from.size() != to.size()) return out;
  std::size_t i = 0;
  for (std::size_t k = 0; k < words.size(); ++k) {
    while (i < to.size() && to[i].first < words[k].start) ++i;
    if (i == to.size() || to[i].first != words[k].start) continue;
    std::string w;
    for (int p = from[i].first; p < from[i].first + from[i].second; ++p) w.push_back(static_cast<char>(typed.at(p)));
    out[k] = std::move(w);
  }
  return out;
}

std::string review_list(const WorkingText& text, const std::vector<WordScore>& words,
                        const std::vector<std::string>& typed) {
  std::string out = "position\tlength\tword\treason\tscore\r\n";
  char score[32];
  for (std::size_t k = 0; k < words.size(); ++k) {
    const WordScore& w = words[k];
    std::string word = k < typed.size() ? typed[k] : std::string();
    if (word.empty()) {
      std::string bytes;
      for (int p = w.start; p < w.start + w.length; ++p) bytes.push_back(static_cast<char>(text.at(p)));
      word = modern_letters(bytes);
    }
    std::snprintf(score, sizeof score, "%.3f", w.score);
    out += std::to_string(w.start) + '\t' + std::to_string(w.length) + '\t' + cp1251::to_utf8(word) + '\t' +
           std::string(reason_name(w.reason)) + '\t' + score + "\r\n";
  }
  return out;
}

// Fitted by bench/review-heldout: the database learnt from every book but
// four, its error base by four folds of those books; the weights fitted on
// AugmentedPsalter1978 and Trebnik1906 (their first 1.5 MB each, titled words
// typed spelt out), the threshold the score under which 10 % of their words
// lie. The second is the model shipped before the error base was, fitted on
// the same words without it (bench/review-heldout refits it too): a database
// without the base scores as it did.
const Model& shipped_model(const ErrorBase* errors) {
  static const Model with_errors{
      {1.2290,  -0.5068, -0.0333, 0.0000,  0.0000,  -0.0190, 0.8563,  -0.8849, -0.4267, -0.2037,
       0.2551,  -0.0624, -0.2553, -0.3059, -0.1394, -0.1947, -0.0022, -0.0103, -0.3915, -0.1400,
       -0.2153, -0.2122, -0.4801, -0.7464, -0.0635, 0.0515,  0.1959,  0.0446,  -0.2727, -0.0001,
       -0.1020, -0.0112, 0.1566,  0.0762,  -0.0850, -0.2245, -0.4128, -0.0320, -0.5317, -0.2386,
       -0.1123, 0.1718,  0.0602,  0.0277,  -1.6900, -1.1830, -0.2195, -0.1428, 0.4844},
      0.8512};
  static const Model without{
      {4.0257,  -1.5376, -0.3268, 0.0000,  0.0000,  -0.7872, 1.1812,  -1.4708, -0.8474, -0.4257, 0.1537,
       -0.1961, -1.2913, -0.9910, -0.6170, -0.9207, -0.4747, -1.1809, -0.2734, -0.8821, -0.4611, -0.5339,
       -1.0291, -0.9208, -0.0500, 0.1197,  -0.4308, 0.1320,  -0.0107, -0.8304, 0.2710},
      0.8935};
  return errors && !errors->empty() ? with_errors : without;
}

}  // namespace rubrikon::review

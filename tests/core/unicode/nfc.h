#pragma once
// Canonical forms (NFC, NFD) for the Unicode export's tests, through ICU. Only with
// RUBRIKON_HAVE_ICU; the tests that need it skip without.

#include <stdexcept>
#include <string>
#include <string_view>

#ifdef RUBRIKON_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace rubrikon::test {

inline const icu::Normalizer2& nfc_normalizer() {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(err);
  if (U_FAILURE(err) || !n) throw std::runtime_error("ICU has no NFC normaliser");
  return *n;
}

inline std::string nfc(std::string_view utf8) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::UnicodeString in =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  const icu::UnicodeString out = nfc_normalizer().normalize(in, err);
  if (U_FAILURE(err)) throw std::runtime_error("NFC failed");
  std::string s;
  out.toUTF8String(s);
  return s;
}

inline bool is_nfc(std::string_view utf8) { return nfc(utf8) == utf8; }

// The text fully decomposed (NFD), as some editors save Church Slavonic.
inline std::string nfd(std::string_view utf8) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(err);
  if (U_FAILURE(err) || !n) throw std::runtime_error("ICU has no NFD normaliser");
  const icu::UnicodeString out =
      n->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))), err);
  if (U_FAILURE(err)) throw std::runtime_error("NFD failed");
  std::string s;
  out.toUTF8String(s);
  return s;
}

}  // namespace rubrikon::test

#endif

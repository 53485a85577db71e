// xz-compressed documents: what is compressed here with liblzma's own
// encoder must come back byte for byte, through load_document too, and a
// damaged file must fail with its name rather than give part of its text.

#include <gtest/gtest.h>
#include <lzma.h>

#include "core/support/fixtures.h"
#include "rubrikon/document.h"
#include "rubrikon/error.h"
#include "rubrikon/xz.h"

using namespace rubrikon;

namespace {

std::string compress(std::string_view text) {
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  std::size_t used = 0;
  const lzma_ret r =
      lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                              text.size(), reinterpret_cast<std::uint8_t*>(out.data()), &used, out.size());
  EXPECT_EQ(r, LZMA_OK);
  out.resize(used);
  return out;
}

// Text that does not compress to nothing, so that the output buffer grows.
std::string long_text() {
  std::string s;
  for (int i = 0; i < 40000; ++i)
    s += "\xD0\x91\xD0\xBB\xD2\x83\xD0\xB6\xD0\xB5\xCC\x81 " + std::to_string(i * 7919 % 100003) + "\r\n";
  return s;
}

}  // namespace

TEST(Xz, DecompressesWhatWasCompressed) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line", "\xD0\x91\xD0\xBB\xD2\x83\xD0\xB6\xD0\xB5\xCC\x81\xD0\xBD\xD1\x8A\r\n"},
      {"much larger than its compressed form", long_text()},
  };
  for (const auto& c : cases) {
    const std::string packed = compress(c.text);
    EXPECT_TRUE(looks_like_xz(packed)) << c.name;
    EXPECT_EQ(xz_decompress(packed, "f.xz"), c.text) << c.name;
  }
}

TEST(Xz, JoinedStreamsGiveBothTexts) {
  EXPECT_EQ(xz_decompress(compress("one\r\n") + compress("two\r\n"), "f.xz"), "one\r\ntwo\r\n");
}

TEST(Xz, DamagedDataFailsNamingTheFile) {
  const std::string packed = compress(long_text());
  std::string flipped = packed;
  flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"truncated", packed.substr(0, packed.size() / 2)},
      {"a byte changed", flipped},
      {"header only", packed.substr(0, 12)},
  };
  for (const auto& c : cases) {
    try {
      xz_decompress(c.data, "/books/damaged.txt.xz");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.path(), "/books/damaged.txt.xz") << c.name;
      EXPECT_NE(e.message().find("xz"), std::string::npos) << c.name << ": " << e.message();
    }
  }
}

TEST(Xz, OutputBeyondTheLimitFails) { EXPECT_THROW(xz_decompress(compress(long_text()), "big.xz", 4096), Error); }

TEST(Xz, LoadDocumentTakesCompressedPlainText) {
  const test::TempDir dir;
  const std::string text = "\xD0\x91\xD0\xBB\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\r\n\xD0\xBC\xD1\x83\xD0\xB6\r\n";
  dir.write_raw("book.txt.xz", compress(text));
  dir.write_raw("book.txt", text);
  const WorkingText packed = load_document(dir.path() + "book.txt.xz");
  const WorkingText plain = load_document(dir.path() + "book.txt");
  EXPECT_EQ(packed.text(), plain.text());
  EXPECT_GT(packed.length(), 0);
}

// What a compressed file unpacks is looked at as it comes: 2.3 GiB of zeros
// (300 streams of 8 MiB, one after another) is refused as no document at its
// first bytes, not once 2 GiB of them are unpacked; a word of 8 MiB by its
// line. Each names the file.
TEST(Xz, WhatCannotBeADocumentIsRefusedWhileUnpacking) {
  test::TempDir dir;
  const std::string zeros = compress(std::string(std::size_t{8} << 20, '\0'));
  std::string many;
  for (int i = 0; i < 300; ++i) many += zeros;
  const struct {
    const char* label;
    std::string xz;
    int line;
    const char* message;
  } files[] = {
      {"zeros", many, 0, "not a text or RTF document"},
      {"one word of 8 MiB", compress("\xD0\x91\xD0\xBB\r\n\xD0\xB0 " + std::string(std::size_t{8} << 20, 'a')), 2,
       "a word longer than 200 letters: no document holds one"},
  };
  for (const auto& f : files) {
    dir.write_raw("doc.txt.xz", f.xz);
    const Error e = test::error_from([&] { load_document(dir.file("doc.txt.xz")); }, f.label);
    EXPECT_EQ(e.message(), f.message) << f.label;
    EXPECT_EQ(e.path(), dir.file("doc.txt.xz")) << f.label;
    EXPECT_EQ(e.line(), f.line) << f.label;
  }
}

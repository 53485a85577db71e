#pragma once
// The table every rule pass is tested with: a text and its faces before the
// pass, and the text and faces it must leave. Each row runs twice, because a
// pass may meet its own output (the chain can be started again on a text).

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/fixtures.h"

namespace rubrikon::test {

struct PassCase {
  const char* name;
  const char* text;    // UTF-8
  const char* before;  // face letters (core/support/fixtures.h); empty: all plain
  const char* after;   // UTF-8
  const char* faces;   // face letters after the pass; empty: all plain
};

using Pass = std::function<void(WorkingText&, const PassContext&)>;

// The first run must give the row's text and faces; the second must change
// neither.
inline void expect_pass_case(const Pass& pass, const PassCase& c, const PassContext& ctx = {}) {
  SCOPED_TRACE(c.name);
  WorkingText t = make_text(c.text, c.before);
  pass(t, ctx);
  const std::string faces = *c.faces ? std::string(c.faces) : std::string(t.length(), '.');
  EXPECT_EQ(utf8_of(t), c.after);
  EXPECT_EQ(face_map(t), faces);
  pass(t, ctx);
  EXPECT_EQ(utf8_of(t), c.after) << "a second run changes nothing";
  EXPECT_EQ(face_map(t), faces) << "a second run changes nothing";
}

inline void expect_pass_table(const Pass& pass, std::span<const PassCase> cases, const PassContext& ctx = {}) {
  for (const PassCase& c : cases) expect_pass_case(pass, c, ctx);
}

// The positions `pass` reports over `utf8`.
inline std::vector<int> progress_of(const Pass& pass, std::string_view utf8) {
  WorkingText t = make_text(utf8);
  ProgressLog log;
  pass(t, log.context());
  return log.positions;
}

// `utf8` as `pass` leaves it when asked to stop from its `at`th question on;
// `asked`, when given, gets how many questions the pass asked.
inline WorkingText stopped_at(const Pass& pass, std::string_view utf8, int at, int* asked = nullptr) {
  WorkingText t = make_text(utf8);
  StopRequest stop(at);
  PassContext ctx;
  ctx.stop_requested = stop.callback();
  pass(t, ctx);
  if (asked) *asked = stop.asked;
  return t;
}

}  // namespace rubrikon::test

// The answer channel between the panel (this thread) and a waiting manual
// stage (a second thread).

#include <QtTest>
#include <atomic>
#include <future>
#include <thread>

#include "answer_channel.h"

using namespace rubrikon::app;

namespace {

const auto never = [] { return false; };

// Runs one poll of a stage in another thread.
std::future<AnswerChannel::Poll> poll_async(AnswerChannel& c, int word_length, std::function<bool()> stop = never) {
  return std::async(std::launch::async, [&c, word_length, stop] { return c.wait(word_length, stop); });
}

// True once the stage sleeps in the channel; false if its poll returned.
bool asleep(AnswerChannel& c, std::future<AnswerChannel::Poll>& f) {
  while (!c.stage_waiting())
    if (f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) return false;
  return true;
}

}  // namespace

class AnswerChannelTest : public QObject {
  Q_OBJECT

 private slots:
  void none_is_never_taken_as_a_position() {
    // Each poll of the iat stage empties the type; a "none" arriving while the
    // stage waits must still be taken as "none".
    AnswerChannel c;
    c.begin_stage(StageMode::Iat);
    c.position(2, std::nullopt);
    QVERIFY(c.wait(5, never).taken);
    for (int i = 0; i < 300; ++i) {
      auto f = poll_async(c, 5);
      // Half the time the answer comes while the stage sleeps, half the time
      // while it is still on its way into the poll.
      if (i % 2) QVERIFY(asleep(c, f));
      c.none();
      const AnswerChannel::Poll p = f.get();
      QVERIFY(p.taken);
      QCOMPARE(p.type, std::string("none"));
      QCOMPARE(p.position, 0);
      QVERIFY(p.word_done);
    }
  }

  void an_answer_beyond_the_word_waits_for_a_position_inside_it() {
    AnswerChannel c;
    c.begin_stage(StageMode::Accents);
    auto f = poll_async(c, 3);
    QVERIFY(asleep(c, f));
    c.position(9, std::string("Grave"));
    // The write wakes the stage, which takes nothing.
    const AnswerChannel::Poll first = f.get();
    QVERIFY(!first.taken);
    QVERIFY(c.state().answer_ready);
    auto g = poll_async(c, 3);
    QVERIFY(asleep(c, g));
    c.position(3, std::string("Acute"));
    const AnswerChannel::Poll p = g.get();
    QVERIFY(p.taken);
    QCOMPARE(p.position, 3);
    QCOMPARE(p.type, std::string("Acute"));
    QVERIFY(!c.state().answer_ready);
  }

  void iat_none_left_waiting_becomes_a_position_answer() {
    AnswerChannel c;
    c.begin_stage(StageMode::Iat);
    c.position(9, std::nullopt);  // left over from a longer word
    QVERIFY(c.wait(9, never).taken);
    auto seen = poll_async(c, 4);
    QVERIFY(asleep(c, seen));
    c.none();  // not takeable on a word of 4: position 9 still stands
    QVERIFY(!seen.get().taken);
    // The next poll empties the type; a position button without a selected
    // type then answers with a position.
    auto f = poll_async(c, 4);
    QVERIFY(asleep(c, f));
    c.position(2, std::nullopt);
    const AnswerChannel::Poll p = f.get();
    QVERIFY(p.taken);
    QCOMPARE(p.position, 2);
    QCOMPARE(p.type, std::string());
  }

  void a_new_stage_forgets_the_position_answered_before() {
    // The accent stage's last answer was on the fifth letter; the iat stage's
    // first word has four, and its "none" must be taken.
    AnswerChannel c;
    c.begin_stage(StageMode::Accents);
    c.position(5, std::string("Acute"));
    QVERIFY(c.wait(6, never).taken);
    c.begin_stage(StageMode::Iat);
    auto f = poll_async(c, 4);
    QVERIFY(asleep(c, f));
    c.none();
    const AnswerChannel::Poll p = f.get();
    QVERIFY(p.taken);
    QCOMPARE(p.type, std::string("none"));
    QVERIFY(p.word_done);
  }

  void next_is_taken_unrecorded_and_puts_the_box_back() {
    AnswerChannel c;
    c.begin_stage(StageMode::Accents);
    c.set_add_to_base(true);
    c.next(true);
    const AnswerChannel::Poll p = c.wait(4, never);
    QVERIFY(p.taken);
    QCOMPARE(p.type, std::string("none"));
    QCOMPARE(p.position, 1);  // no position chosen yet: the accent stage takes 1
    QVERIFY(!p.add_to_base);
    QVERIFY(p.restore_add_to_base.has_value() && *p.restore_add_to_base);
    QVERIFY(c.state().add_to_base);
    QCOMPARE(c.state().answer_position, 1);
  }

  void stage_start_drops_what_was_given_before() {
    AnswerChannel c;
    c.none();
    c.miss_step();
    c.manual_abort();
    c.begin_stage(StageMode::Accents);
    auto f = poll_async(c, 4);
    QVERIFY(asleep(c, f));
    c.miss_step();
    const AnswerChannel::Poll p = f.get();
    QVERIFY(!p.taken);
    QVERIFY(p.miss_step);
    QVERIFY(!p.manual_abort);
  }

  void a_stop_request_wakes_the_waiting_stage() {
    AnswerChannel c;
    c.begin_stage(StageMode::Iat);
    std::atomic<bool> stop{false};
    auto f = poll_async(c, 4, [&stop] { return stop.load(); });
    QVERIFY(asleep(c, f));
    stop = true;
    c.wake();
    QVERIFY(f.get().stopped);
  }
};

QTEST_MAIN(AnswerChannelTest)
#include "test_answer_channel.moc"

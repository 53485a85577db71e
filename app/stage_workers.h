#pragma once
// The workers of the ten stages, one class per stage.
//
// A worker runs one stage on the working text in a thread of its own. The
// automatic workers share one frame (AutomaticWorker) around their core
// pass; the two manual workers wait for the user's answers on the answer
// channel. No worker touches a widget: everything it has to show goes out
// through the chain's signals, which Qt queues to the GUI thread.

#include <QString>
#include <QThread>
#include <atomic>
#include <optional>

#include "rubrikon/bases/title_list.h"
#include "rubrikon/conversion.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"
#include "stage_table.h"

namespace rubrikon::app {

class AnswerChannel;
class StageChain;

// What a worker gets at its launch.
struct WorkerEnv {
  StageChain* chain = nullptr;
  WorkingText* text = nullptr;
  PassContext context;  // settings and database; progress and stop are the worker's
  const bases::TitleList* title_list = nullptr;
  AnswerChannel* channel = nullptr;
  int text_len = 0;  // as the launcher captured it
};

class StageWorker : public QThread {
  Q_OBJECT
 public:
  StageWorker(Stage stage, WorkerEnv env);
  Stage stage() const { return stage_; }
  // Set by the worker itself when its work is over.
  bool terminated_mark() const { return terminated_; }
  // After the thread has ended: the error that stopped the work, put into words.
  const std::optional<QString>& failure() const { return failure_; }
  // Asks the work to end at its next check (a waiting manual stage wakes up).
  void request_stop();
  // Waits for the thread to end. What its work wrote is then seen here through
  // the flag the thread sets last, a hand-over ThreadSanitizer follows;
  // QThread::wait's own goes through Qt's futexes, which it cannot see.
  void join() {
    wait();
    (void)terminated_.load(std::memory_order_acquire);
  }

 protected:
  void run() final;
  virtual void work() = 0;
  bool stop_requested() const { return isInterruptionRequested(); }
  WorkerEnv env_;

 private:
  Stage stage_;
  std::atomic<bool> terminated_{false};
  std::optional<QString> failure_;
};

// The frame of the automatic stages: the pass, its progress reports thinned
// out to a few hundred a stage so that the event loop is never flooded, and
// the stop request.
class AutomaticWorker : public StageWorker {
 public:
  using StageWorker::StageWorker;

 protected:
  void work() final;
  virtual void pass(WorkingText& text, const PassContext& ctx) = 0;

 public:
  // After the thread has ended: the figures of the stage's pass.
  const ConversionStats& stats() const { return stats_; }

 protected:
  ConversionStats stats_;
};

// The automatic workers differ only in the pass they run.
template <Stage S>
class PassWorker final : public AutomaticWorker {
 public:
  explicit PassWorker(WorkerEnv env) : AutomaticWorker(S, std::move(env)) {}

 protected:
  void pass(WorkingText& text, const PassContext& ctx) override {
    run_automatic_stage(S, text, ctx, *env_.title_list, &stats_);
  }
};

using Breathing = PassWorker<Stage::breathing>;
using tv_znak = PassWorker<Stage::hard_sign>;
using titlastav = PassWorker<Stage::titles>;
using scsc = PassWorker<Stage::c_to_s>;
using iiii = PassWorker<Stage::n_to_i>;
using Spec_symbols = PassWorker<Stage::special>;
using udaren = PassWorker<Stage::accents_auto>;
using iat = PassWorker<Stage::iat_auto>;
using kontekst = PassWorker<Stage::context>;

// The manual accent stage: the words of "prom.txt", one at a time.
class udaren2 final : public StageWorker {
 public:
  explicit udaren2(WorkerEnv env);

 protected:
  void work() override;
};

// The manual iat stage: the words of "prom2.txt", one answer per iat and a
// closing "none".
class iat2 final : public StageWorker {
 public:
  explicit iat2(WorkerEnv env);

 protected:
  void work() override;
};

}  // namespace rubrikon::app

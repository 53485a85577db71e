#include "stage_table.h"

#include "stage_workers.h"

namespace rubrikon::app {

namespace {

using S = Stage;
using F = PendingFlags;

template <class Worker>
StageWorker* make(WorkerEnv&& env) {
  return new Worker(std::move(env));
}

constexpr std::array<StageRow, kStageCount> kStages{{
    {S::breathing, "stage_breathing", 128, 49, "Breathing", 1, &F::pend_breathing, CurrentBar::FromOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, make<Breathing>},
    {S::hard_sign, "stage_hard_sign", 112, 17, "tv_znak", 2, &F::pend_hard_sign, CurrentBar::FromOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, make<tv_znak>},
    {S::titles, "stage_titles", 0, 33, "titlastav", 3, &F::pend_titles, CurrentBar::FromOne, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, make<titlastav>},
    {S::c_to_s, "stage_c_to_s", 208, 33, "scsc", 4, &F::pend_c_to_s, CurrentBar::Untouched, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, make<scsc>},
    {S::n_to_i, "stage_n_to_i", 176, 33, "iiii", 5, &F::pend_n_to_i, CurrentBar::FromOne, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, make<iiii>},
    {S::special, "stage_special", 32, 81, "Spec_symbols", 6, &F::pend_special, CurrentBar::FromOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, make<Spec_symbols>},
    {S::accents_auto, "stage_accents_auto", 280, 49, "udaren", 7, &F::pend_accents_auto, CurrentBar::FromZeroAtOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, make<udaren>},
    {S::iat_auto, "stage_iat_auto", 240, 17, "iat", 9, &F::pend_iat_auto, CurrentBar::FromZeroAtOne,
     LaunchOrder::StartThenShow, HandOver::FirstPending, make<iat>},
    {S::context, "stage_context", 376, 49, "kontekst", 10, &F::pend_context, CurrentBar::FromZeroAtOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, make<kontekst>},
    {S::accents_manual, "stage_accents_manual", 328, 49, "udaren2", 8, &F::pend_accents_manual, CurrentBar::Untouched,
     LaunchOrder::ShowThenStart, HandOver::ManualAccentsEnd, make<udaren2>},
    {S::iat_manual, "stage_iat_manual", 256, 25, "iat2", 11, &F::pend_iat_manual, CurrentBar::Untouched,
     LaunchOrder::StartThenShow, HandOver::RunEnd, make<iat2>},
}};

// stage_row() indexes the table by the enum, as the core's table is; a stage
// the core's table gains and this one lacks fails here.
static_assert([] {
  for (std::size_t i = 0; i < kStages.size(); ++i)
    if (static_cast<std::size_t>(kStages[i].stage) != i) return false;
  return true;
}());

}  // namespace

const std::array<StageRow, kStageCount>& stage_table() { return kStages; }

const StageRow& stage_row(Stage s) { return kStages[static_cast<std::size_t>(s)]; }

std::atomic<bool>& PendingFlags::operator[](Stage s) { return this->*stage_row(s).pending; }

const std::atomic<bool>& PendingFlags::operator[](Stage s) const { return this->*stage_row(s).pending; }

bool PendingFlags::any() const {
  for (const StageRow& r : kStages)
    if ((this->*r.pending).load()) return true;
  return false;
}

void PendingFlags::set_all(bool value) {
  for (const StageRow& r : kStages) (this->*r.pending).store(value);
}

}  // namespace rubrikon::app

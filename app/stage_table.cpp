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
    {S::breathing, "Button4", "breathing", 128, 49, "Breathing", 1, "Placing Breathings",
     &F::pend_breathing, StageKind::Automatic, CurrentBar::FromOne, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, {S::hard_sign, std::nullopt}, make<Breathing>},
    {S::hard_sign, "Button3", "\u042A", 112, 17, "tv_znak", 2, "Placing \u042A at the end of words",
     &F::pend_hard_sign, StageKind::Automatic, CurrentBar::FromOne, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, {S::titles, std::nullopt}, make<tv_znak>},
    {S::titles, "Button11", "Titles", 0, 33, "titlastav", 3, "Processing Titles...",
     &F::pend_titles, StageKind::Automatic, CurrentBar::FromOne, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, {S::c_to_s, std::nullopt}, make<titlastav>},
    {S::c_to_s, "Button10", "C--->S", 208, 33, "scsc", 4, nullptr, &F::pend_c_to_s,
     StageKind::Automatic, CurrentBar::Untouched, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, {S::n_to_i, std::nullopt}, make<scsc>},
    {S::n_to_i, "Button5", "N--->i", 176, 33, "iiii", 5, "Replacing i-symbol", &F::pend_n_to_i,
     StageKind::Automatic, CurrentBar::FromOne, LaunchOrder::ShowThenStart,
     HandOver::FirstPending, {S::special, std::nullopt}, make<iiii>},
    {S::special, "Button7", "Special symbols", 32, 81, "Spec_symbols", 6,
     "Processing special symbols", &F::pend_special, StageKind::Automatic, CurrentBar::FromOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, {S::accents_auto, std::nullopt}, make<Spec_symbols>},
    {S::accents_auto, "Button13", "Accents", 280, 49, "udaren", 7, "Placing accents automatic",
     &F::pend_accents_auto, StageKind::Automatic, CurrentBar::FromZeroAtOne,
     LaunchOrder::ShowThenStart, HandOver::FirstPending, {S::iat_auto, S::accents_manual}, make<udaren>},
    {S::iat_auto, "Button32", "iat", 240, 17, "iat", 9, "Placing iat automatic",
     &F::pend_iat_auto, StageKind::Automatic, CurrentBar::FromZeroAtOne,
     LaunchOrder::StartThenShow, HandOver::FirstPending, {S::accents_manual, S::iat_manual}, make<iat>},
    {S::accents_manual, "Button28", "Accents2", 328, 49, "udaren2", 8, "Placing accents manual",
     &F::pend_accents_manual, StageKind::ManualAccents, CurrentBar::Untouched,
     LaunchOrder::ShowThenStart, HandOver::ManualAccentsEnd, {S::iat_manual, std::nullopt}, make<udaren2>},
    {S::iat_manual, "Button33", "iat2", 256, 25, "iat2", 10, "Placing iat manual",
     &F::pend_iat_manual, StageKind::ManualIat, CurrentBar::Untouched,
     LaunchOrder::StartThenShow, HandOver::RunEnd, {std::nullopt, std::nullopt}, make<iat2>},
}};

// stage_row() indexes the table by the enum.
static_assert([] {
  for (std::size_t i = 0; i < kStages.size(); ++i)
    if (static_cast<std::size_t>(kStages[i].stage) != i) return false;
  return true;
}());

}  // namespace

const std::array<StageRow, kStageCount>& stage_table() { return kStages; }

const StageRow& stage_row(Stage s) { return kStages[static_cast<std::size_t>(s)]; }

std::atomic<bool>& PendingFlags::operator[](Stage s) { return this->*stage_row(s).pending; }

const std::atomic<bool>& PendingFlags::operator[](Stage s) const {
  return this->*stage_row(s).pending;
}

bool PendingFlags::any() const {
  for (const StageRow& r : kStages)
    if ((this->*r.pending).load()) return true;
  return false;
}

void PendingFlags::set_all(bool value) {
  for (const StageRow& r : kStages) (this->*r.pending).store(value);
}

}  // namespace rubrikon::app

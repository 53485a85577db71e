#pragma once
// "Sort bases": removing the duplicate lines of a base. The first occurrence
// of every line stays where it is, every later line equal to an earlier one
// (case ignored) goes, and nothing is reordered.
//
// Two variants give the same lines:
//   - Plain: the base is copied to NAME.bak, the kept lines are written to
//     NAME.new, which is then copied over the base, and both copies are
//     deleted. Every kept line keeps its own letter case.
//   - Cached: the base is read into a BaseCache, which answers the
//     comparisons, and the kept lines are written back once, each as the
//     base spells it.
// A base without lines comes back as one empty line.
//
// Every failure throws rubrikon::Error naming the file; the base being sorted
// is then whole (it is only ever replaced by a rename), bases earlier in the
// order stay sorted and later ones untouched. A plain sort removes its .bak
// and .new copies however it ends. A base that cannot be read whole (an
// end-of-file byte inside it, UTF-8) fails the sort before anything is
// written, so no line is ever dropped unreported.
//
// Nothing here is program-wide state, so the GUI may run these routines on a
// worker thread.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "rubrikon/maintenance/status.h"
#include "rubrikon/pass_context.h"

namespace rubrikon {
class Database;
}

namespace rubrikon::maintenance {

enum class CompareCase { IgnoreCase, Exact };

// The bases "Sort bases" sorts, in this order, named without ".txt".
inline constexpr std::array<std::string_view, 8> kSortOrder = {"udbasen",  "iatbasen", "sbasen", "titbasen",
                                                               "titbase2", "wbasen",   "vbasen", "fbasen"};
// The bases sorted after the base grabber window has closed.
inline constexpr std::array<std::string_view, 2> kGrabberSortOrder = {"udbasen", "iatbasen"};

inline constexpr std::string_view kSortReportTitle = "UPDATING BASES COPMLETE:";

// Copies the bytes of `source` to `target`, replacing `target` whole or not at
// all. Fails with "Cannot open file SOURCE" or "Cannot create file TARGET"
// (the OS's reason in the error's detail).
void Filecopy(const std::string& source, const std::string& target);

// Sorts the one base `path` + ".txt" (`path` names it without ".txt") and
// returns the number of lines deleted. A missing base fails with "Cannot open
// file PATH.txt" in the plain variant and "File not found" in the cached one.
std::size_t opt_base(const std::string& path, CompareCase compare, Variant variant);

// The report line of one base: "PATH.txt N records deleted" and CR.
std::string sort_report_line(const std::string& path, std::size_t deleted);

// What merging the context base did: the lines deleted, whose counts were
// added to the `grown` records' first lines.
struct ContextMerge {
  std::size_t deleted = 0, grown = 0;
};
// The context base's report line: "PATH.txt N records deleted" and CR when
// nothing was merged, else "PATH.txt N records deleted, their counts added to
// M records" and CR.
inline constexpr const char* kMergedRecords = " records deleted, their counts added to ";
inline constexpr const char* kMergedRecordsEnd = " records\r";
std::string context_report_line(const std::string& path, const ContextMerge& merge);

// "Sort bases": sorts the bases of kSortOrder of `db`,
// then, when the directory has one, merges the records of the context base
// "ctxbasen.txt": the first line of each record (its word, form and
// neighbours, case ignored) stays where it stands and as it is written, with
// the counts of the record's later lines added to its own, and the later
// lines go; a base with no record on two lines is not written at all, and a
// bad line fails with the file and line and leaves the base whole. Then
// the guess base loses its duplicate lines as the others do,
// each by the variant that settings.internal_cache gives when its turn
// comes, and returns the report: kSortReportTitle and CR, then one line per
// base. Reports kSortingStatus at the start and kReadyStatus at the end, on
// failure too.
std::string sort_bases(const Database& db, const Settings& settings, const StatusFn& status = {});

// The same for the accent and iat bases (kGrabberSortOrder), as run once the
// base grabber window has closed; the GUI shows no message for it.
std::string sort_grabbed_bases(const Database& db, const Settings& settings, const StatusFn& status = {});

}  // namespace rubrikon::maintenance

#pragma once
// "Link bases": adds to each base of the database directory the lines of the
// same-named base in another directory that it lacks. New lines go to the end
// in the order of the source; a line standing twice in the source is added
// once; existing lines keep their order.
//
//   - Plain: a line is present when a line of the base equals it byte for
//     byte (letter case counts); the base keeps its bytes and gains the new
//     lines, as appending would leave it.
//   - Cached: a line is present when it equals a line of the base without
//     regard to case; otherwise as Plain: the base keeps its bytes (letter
//     case too) and gains the new lines as the source spells them.
//
// The base in the database directory must exist ("File not found"). A base is
// only ever replaced by a rename, so a failure leaves it whole; bases linked
// earlier keep their new lines. Every failure throws rubrikon::Error naming
// the file. Nothing here is program-wide state.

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

// The bases "Link bases" links, in this order.
inline constexpr std::array<std::string_view, 8> kLinkOrder = {"iatbasen.txt", "fbasen.txt",   "sbasen.txt",
                                                               "titbasen.txt", "titbase2.txt", "udbasen.txt",
                                                               "vbasen.txt",   "wbasen.txt"};

// Linked after them, and after the context base, where the directory linked
// from has them (made empty first when the database lacks them): the title
// bases of the Bible's usage.
inline constexpr std::array<std::string_view, 2> kLinkedWhenPresent = {"titbible.txt", "titbible2.txt"};

inline constexpr std::string_view kLinkReportTitle = "LINK STATISTICS: ";
inline constexpr std::string_view kNothingLinked = "Nothing linked";
// The title of the dialog that asks for the directory to link from.
inline constexpr std::string_view kLinkDialogTitle = "Select location of bases to link";

// `link_dir` for a file chosen in the dialog: its directory, ending in '/'.
// Which file of the directory was chosen does not matter.
std::string link_dir_of(const std::string& chosen_file);

// Links the base `name` (with ".txt") of `link_dir` (ending in '/') into the
// same-named base of `db` and returns the number of lines added.
std::size_t link_base(const std::string& link_dir, const Database& db, std::string_view name, Variant variant);

// The report line of one base: "NAME  linked N records" and CR.
std::string link_report_line(std::string_view name, std::size_t added);

// "Link bases" once `link_dir` is known: links every base of kLinkOrder that
// exists in `link_dir` (the others are passed over silently), then the
// context base "ctxbasen.txt" likewise (made empty first when the database
// directory lacks it), each by the
// variant that settings.internal_cache gives when its turn comes, then the
// bases of kLinkedWhenPresent as the context base, and
// returns the report: kLinkReportTitle and CR, then one line per base, or
// kNothingLinked when no base was linked. Reports kLinkingStatus at the start
// and kReadyStatus at the end, on failure too. (The GUI shows kLinkingStatus
// already while its dialog is open, and kReadyStatus when it is cancelled.)
std::string link_bases(const std::string& link_dir, const Database& db, const Settings& settings,
                       const StatusFn& status = {});

}  // namespace rubrikon::maintenance

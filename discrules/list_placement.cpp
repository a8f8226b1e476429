/*
 * Turns one line of a file list at a time into a sector placement, moving the caller's walk state
 * along. PlaceLine gathers the facts and chooses by keyword; a doubtful line is looked up in the
 * policy, whose answer either lets the arithmetic go on or cuts the line short with a message
 * built from those facts. The walk is written only after the checks have passed, apart from a SADR
 * line's return to the start sector, so a refused line changes nothing. Lines must be given in
 * list order, since each starts where the previous one left the running sector.
 */
#include "discrules/list_placement.h"

#include "discrules/decimal.h"
#include "discrules/list_arithmetic.h"

namespace vellisk::discrules {

namespace {

std::string Text(std::string_view text) { return std::string(text); }

// The program's own texts, shown in a box under its caption.
std::string TolerantPast32Bits(const CaseFacts& facts) {
  // The rule for numbers past 32 bits is asked only by SADR and DIR lines, so whatever is not SADR
  // gets the DIR wording.
  if (facts.keyword == "SADR")
    return "SADR " + Text(facts.argument) +
           " is no sector number of 32 bits: the start sector stays " +
           std::to_string(facts.startSector);
  return "DIR " + Text(facts.argument) + " is no count of 32 bits: nothing is reserved";
}

// buildcd's texts follow "LIST:LINE: ".
std::string NoStartMessage(const CaseFacts&) {
  return "SADR needs the number of the sector where the list begins";
}

std::string BeforeStartMessage(const CaseFacts& facts) {
  return Text(facts.keyword) + " before SADR: the list says first where it begins";
}

std::string StrictPast32Bits(const CaseFacts& facts) {
  if (facts.keyword == "SADR")
    return "SADR " + Text(facts.argument) + " is no sector a disc can address";
  return "DIR " + Text(facts.argument) + " reserves more sectors than a disc can address";
}

std::string InPathTablesMessage(const CaseFacts& facts) {
  return "SADR " + Text(facts.argument) + " lies in the path tables, which end before sector " +
         std::to_string(facts.firstFreeSector) +
         ": the list's directories and files would overwrite them";
}

std::string NegativeDirMessage(const CaseFacts& facts) {
  return "DIR " + Text(facts.argument) +
         " reserves a negative count of entries, which would move the list back onto what it "
         "placed";
}

std::string PastTheDiscMessage(const CaseFacts& facts) {
  return "the list reaches sector " + std::to_string(facts.reached) +
         ", more than a disc can address";
}

// Cut short by a Skip or a Refuse: the line places nothing.
bool Stops(const CaseRule& rule, const CaseFacts& facts, LinePlacement& out) {
  // Take leaves `out` untouched, so callers can chain a test and this call with && and simply go
  // on when the policy accepts the case.
  if (rule.response == Response::Take) return false;
  out.response = rule.response;
  out.message = rule.message ? rule.message(facts) : std::string();
  return true;
}

// A number that 32 bits cannot hold gives no sector to take: unless refused, the line is skipped.
CaseRule Past32BitsRule(const PlacementPolicy& policy) {
  CaseRule rule = policy[ListCase::NumberPast32Bits];
  // A Take cannot be honoured here because the value has no 32-bit form to store; a rule changed
  // this way without a message function yields an empty message.
  if (rule.response == Response::Take) rule.response = Response::Skip;
  return rule;
}

LinePlacement PlaceStart(ListWalk& walk, const PlacementPolicy& policy, const ListBounds& bounds,
                         const CaseFacts& facts) {
  LinePlacement out;
  out.placed = Placed::Start;
  const std::optional<int64_t> value = ReadDecimal(facts.argument);
  // Taken and skipped lines alike rewind the running sector; only a refusal keeps the walk as it
  // was.
  const auto backToStart = [&] {
    if (out.response != Response::Refuse) walk.runningSector = walk.startSector;
    return out;
  };
  if (!value) {
    // Once a start is known, a SADR without a number is no doubtful case under either policy: it
    // rewinds without a message.
    if (!walk.started) Stops(policy[ListCase::NoStart], facts, out);
    return backToStart();
  }
  // Must come before the narrowing to int32_t below, which would otherwise store a different
  // sector.
  if (!FitsInt32(*value)) {
    Stops(Past32BitsRule(policy), facts, out);
    return backToStart();
  }
  CaseFacts reached = facts;
  reached.reached = *value;
  if (*value < bounds.firstFreeSector && Stops(policy[ListCase::StartInPathTables], reached, out))
    return backToStart();
  // The limit itself is allowed: with a limit of 1000, SADR 1000 is taken and SADR 1001 is a case
  // for the policy.
  if (*value > bounds.sectorLimit && Stops(policy[ListCase::PastTheDisc], reached, out))
    return backToStart();
  walk.startSector = walk.runningSector = int32_t(*value);
  walk.started = true;
  return out;
}

// The sectors of a DIR or FILE line from the running sector on.
LinePlacement PlaceSectors(ListWalk& walk, const PlacementPolicy& policy, const ListBounds& bounds,
                           CaseFacts facts, int32_t sectors) {
  LinePlacement out;
  if (!walk.started && Stops(policy[ListCase::LineBeforeStart], facts, out)) return out;
  // Summed in 64 bits so that a line running past the 32-bit range is seen as too large here,
  // before AddSectors works in 32 bits.
  facts.reached = int64_t(walk.runningSector) + sectors;
  if (facts.reached > bounds.sectorLimit && Stops(policy[ListCase::PastTheDisc], facts, out))
    return out;
  out.placed = Placed::Sectors;
  // Recorded before the running sector moves, since it is where the line's own sectors begin.
  out.first = walk.runningSector;
  out.sectors = sectors;
  walk.runningSector = AddSectors(walk.runningSector, sectors);
  return out;
}

LinePlacement PlaceDir(ListWalk& walk, const PlacementPolicy& policy, const ListBounds& bounds,
                       const CaseFacts& facts) {
  LinePlacement out;
  // A DIR without a readable number counts as 0 entries, which reserves nothing: (0 * 64 + 2047) /
  // 2048 is 0.
  const int64_t count = ReadDecimal(facts.argument).value_or(0);
  if (!FitsInt32(count)) {
    Stops(Past32BitsRule(policy), facts, out);
    return out;
  }
  // Judged before PlaceSectors, so under the strict policy a negative DIR ahead of SADR is
  // reported for its count, not for its position.
  if (count < 0 && Stops(policy[ListCase::NegativeDir], facts, out)) return out;
  return PlaceSectors(walk, policy, bounds, facts, SectorsOfDirCount(count));
}

} // namespace

// The rows are found by the numeric value of ListCase, so they must stand in the order of its
// enumerators.
const PlacementPolicy kTolerantPolicy = {{
    {Response::Take, nullptr},            // NoStart: the start sector stays what it was
    {Response::Take, nullptr},            // LineBeforeStart: from the sector BASE or a list left
    {Response::Skip, TolerantPast32Bits}, // NumberPast32Bits
    {Response::Take, nullptr},            // StartInPathTables: the program knows no path tables
    {Response::Take, nullptr},            // NegativeDir: the running sector moves back
    {Response::Take, nullptr},            // PastTheDisc: the sector numbers wrap at 32 bits
}};

const PlacementPolicy kStrictPolicy = {{
    {Response::Refuse, NoStartMessage},
    {Response::Refuse, BeforeStartMessage},
    {Response::Refuse, StrictPast32Bits},
    {Response::Refuse, InPathTablesMessage},
    {Response::Refuse, NegativeDirMessage},
    {Response::Refuse, PastTheDiscMessage},
}};

LinePlacement PlaceLine(ListWalk& walk, const PlacementPolicy& policy, const ListBounds& bounds,
                        std::string_view keyword, std::string_view argument, int64_t fileBytes) {
  // The facts hold views of the caller's text, which need to live only for this call: the messages
  // copy what they use.
  CaseFacts facts;
  facts.keyword = keyword;
  facts.argument = argument;
  facts.startSector = walk.startSector;
  facts.firstFreeSector = bounds.firstFreeSector;
  if (keyword == "SADR") return PlaceStart(walk, policy, bounds, facts);
  if (keyword == "DIR") return PlaceDir(walk, policy, bounds, facts);
  if (keyword == "FILE" || keyword == kLayKeyword)
    return PlaceSectors(walk, policy, bounds, facts, SectorsFor(fileBytes));
  // An unknown keyword gives the default result, Take with Nothing placed, so the caller cannot
  // tell it from a line accepted without effect.
  return {};
}

} // namespace vellisk::discrules

/*
 * Builds one message from the description's name and the fixed texts of a RipInput, whose wording
 * must fit the sentence around it.
 */
#include "tools/cdxa/rip_inputs.h"

namespace vellisk::cdxa {

std::string UntakenRipInput(const std::string& description, const RipInput& input) {
  return description + " takes in no .\\" + input.file + ", which this folder holds: the rebuild " +
         "would lose " + input.holds + ". Add the line \"" + input.line + "\" " + input.where +
         ", as the shipped disc.cti has it, or remove " + input.file + " to build " + input.without;
}

} // namespace vellisk::cdxa

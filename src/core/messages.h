// The evaluator's messages (Czech, Windows-1250) with their meaning in
// English, for the people who read the feedback and the help.
#pragma once

#include <span>
#include <string_view>

namespace quorvane {

struct TMessageMeaning {
  const char* Czech;    // exactly as Evaluate gives it, Windows-1250
  const char* English;  // what it means, lower case, ASCII
};

// Every message Evaluate can give, the domain errors first, then the
// malformed text.
std::span<const TMessageMeaning> MessageMeanings();

// The English meaning of one of the evaluator's messages, or nullptr for any
// other text.
const char* EnglishMeaning(std::string_view czech);

}  // namespace quorvane

// The evaluator's messages: each written once, in Czech (Windows-1250) as the
// evaluator gives it, with its meaning in English for the people who read the
// feedback and the help.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane {

struct TMessageMeaning {
  const char* Czech;    // exactly as the evaluator gives it, Windows-1250
  const char* English;  // what it means, lower case, ASCII
};

// The messages, in the order of the table: the domain errors, then the
// malformed text.
enum class TMessageId : uint8_t {
  NegativeLogarithm,
  UndefinedTangent,
  NegativeSquareRoot,
  ArcSinRange,
  ArcCosRange,
  FactorialArgument,
  DivisionByZero,
  MalformedFormula,
};

// Every message the evaluator can give, in the order of TMessageId.
std::span<const TMessageMeaning> MessageMeanings();

// The entry of one message in that table: an evaluation's message points here.
const TMessageMeaning* MessageOf(TMessageId id);

}  // namespace quorvane

// The evaluator inside: a formula text recorded once as a flat list of
// operations on value registers, then replayed for each set of variables.
// Which group is reduced, which pass runs, which operator takes which slots
// and where the text collapses depend only on the formula's bytes, never on a
// value, so the reduction is run once on register numbers instead of values
// and what it would compute is written down in order. A replay runs the same
// checked operations in the same order, so it gives the same value, the same
// message and the same fault at the same operation as reducing the text anew.
// An operation whose operands do not depend on R and S gives the same at every
// replay, so the recording works it out once: its value becomes a constant,
// and one that fails stays in the list as the failure at its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked.h"
#include "core/evaluator/calcul.h"

namespace quorvane::evaluator {

// Every slot starts at 1e-20; a character that is not a marker lends it when
// it stands where an operand is expected.
inline constexpr double kInitialSlot = 1e-20;

// The function codes written over the first character of a name.
enum Code : unsigned char {
  kUnaryMinus = 199,
  kSine = 200,
  kCosine = 201,
  kExp = 202,
  kLn = 203,
  kArcTan = 204,
  kTangent = 205,
  kSquare = 206,
  kSqrt = 207,
  kAbs = 208,
  kArcSin = 209,
  kArcCos = 210,
  kFactorial = 211,
};

// An operation of the recorded list: the operators, then the functions in
// the order of their codes, so that the kinds are dense.
enum OpKind : uint8_t {
  kOpPower,
  kOpMultiply,
  kOpDivide,
  kOpNegate,
  kOpAdd,
  kOpSubtract,
  kOpFunction,  // the function of code kSine; kOpFunction + 1 that of kCosine, ...
  // A part of the text without R and S that fails whatever R and S are: the
  // message of TMessageId a, or (b = 1) the fault of FaultKind a.
  kOpFail = kOpFunction + (kFactorial - kSine) + 1,
};
constexpr uint8_t FunctionOp(unsigned char code) {
  return static_cast<uint8_t>(kOpFunction + (code - kSine));
}
// A recorded kind's top bit marks an operation whose operands depend on R
// and not on S: at the R of the replay before, it gives what it gave there.
// The bit below it marks one whose operands depend on S and not on R: at an
// S met before, it gives what it gave there.
inline constexpr uint8_t kOnlyR = 0x80;
inline constexpr uint8_t kOnlyS = 0x40;
inline constexpr uint8_t kKindBits = 0x3F;
static_assert(kOpFail < kOnlyS);

// The operands of an operation: result = kind(reg[a], reg[b]); an operation
// of one operand ignores b. The result goes to the register after the
// previous operation's. The kinds are kept apart, a byte each.
struct Op {
  uint32_t a;
  uint32_t b;
};

// One operation on the values x and y, as a replay runs it: the message of a
// failed check, or nullptr with the result in v; faults are raised. The
// recording works out the operations on constants with it.
const TMessageMeaning* Operate(uint8_t kind, double x, double y, double& v);

// The fixed registers: the initial slot value, the variables in the order
// X Y Z T J R S C N, and pi. Constants of the text, the values of its parts
// without R and S, and the results follow. Only R and S are written by a
// replay: the other letters stand for 0.
inline constexpr uint32_t kRegInitial = 0;
inline constexpr uint32_t kRegVariables = 1;
inline constexpr uint32_t kVariableCount = 9;
inline constexpr uint32_t kRegR = kRegVariables + 5;
inline constexpr uint32_t kRegS = kRegVariables + 6;
inline constexpr uint32_t kRegPi = kRegVariables + kVariableCount;
inline constexpr uint32_t kFixedRegisters = kRegPi + 1;

// How a recorded evaluation ends once its operations have run.
enum class End : uint8_t {
  kValue,      // the value is the result register
  kMalformed,  // the text could not be brought down to one marker
  kFault,      // the preparation itself faulted (a numeral beyond the range)
};

class TFormulaProgram {
 public:
  // Records the evaluation of formula; replaces what was recorded before.
  // When an allocation fails (std::bad_alloc) the program holds no recording
  // that can be replayed, whatever Text() says: it must be recorded again.
  void Record(std::string_view formula);

  // Evaluates the recorded formula for the variables of form, with the
  // contract of TCalculForm::Evaluate.
  TEvaluation Replay(const TCalculForm& form);

  // The text the program was recorded from.
  const std::string& Text() const { return text_; }

 private:
  friend class TRecorder;
  std::string text_;
  std::vector<Op> ops_;
  std::vector<uint8_t> kinds_;  // for each of ops_, an OpKind or FunctionOp of a code
  // The registers: the fixed ones, the constants (written when recording),
  // then one per operation (written when replaying).
  std::vector<double> registers_;
  uint32_t first_result_ = kFixedRegisters;
  uint32_t result_ = kRegInitial;
  End end_ = End::kValue;
  FaultKind fault_ = FaultKind::Overflow;
  // Whether the registers of the operations marked kOnlyR hold what they
  // give at R = kept_r_: a replay at that R ran each of them without a
  // message or a fault. A mesh evaluates many corners at one R in a row.
  bool r_kept_ = false;
  double kept_r_ = 0.0;
  // The operations marked kOnlyS, in their order.
  std::vector<uint32_t> s_only_;
  // Whether the program keeps what the operations marked kOnlyS gave at the
  // S's of recent replays that ran each of them without a message or a
  // fault, as a mesh's workers ask: the strips of a mesh all run s through
  // the same values, in the same order. Then the S's kept in the order met,
  // each as the bits of S and the registers of s_only_ there, and an index
  // from a hash of S to one of them; the S after the one found last is tried
  // first. Their room is made when the text is recorded (on the thread that
  // records it, not on a mesh's workers, whose first allocation would give
  // each thread a heap of its own), or when they are asked for.
  bool keeps_s_ = false;
  std::vector<uint64_t> s_kept_;       // 1 + s_only_.size() words an S, at most s_room_ S's
  std::vector<uint16_t> s_index_;      // for each hash, 1 + the S kept there, 0 for none
  uint32_t s_room_ = 0, s_count_ = 0;  // S's there is room for, and S's kept
  uint32_t s_next_ = 0;                // the S kept after the one found or kept last
  bool s_table_failed_ = false;        // none is kept: too large, or no memory
  // The S kept as s_bits, or -1.
  int32_t FindS(uint64_t s_bits) const;
  // The room for the S's kept, when they are kept; without the memory for
  // it, none is kept.
  void MakeSRoom();
  // Keeps the registers of s_only_ as those at s_bits, if there is room.
  void KeepS(uint64_t s_bits);

 public:
  // From now on, and for the texts recorded later, keeps what the parts on S
  // alone gave at recent S's (at most 128 KB).
  void KeepPartsOnS() {
    keeps_s_ = true;
    if (end_ != End::kFault) MakeSRoom();
  }
};

// The function pass on a text already wrapped and upper-cased, in place.
void CodeNames(std::string& text);

// A to z in capitals; every other byte unchanged. Branch-free, so that the
// copy of a formula vectorises.
inline char Upper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return static_cast<char>(u ^ (static_cast<unsigned char>(u - 'a') < 26u ? 0x20 : 0));
}

}  // namespace quorvane::evaluator

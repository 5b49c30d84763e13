// Evaluate: the recorded program of the formula's text, found among the
// form's last few or recorded now, replayed on the registers: its operations
// in order, with the checks of the domain errors and the checked arithmetic.
// The lookup and the replay sit in one place so that an evaluation is one
// call.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <string_view>

#include "core/checked.h"
#include "core/evaluator/calcul.h"
#include "core/evaluator/evaluator_program.h"
#include "core/messages.h"
#include "core/portable.h"

namespace quorvane::evaluator {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;  // halving is exact

// The thresholds act as the exact decimals 10^-10 and 10^-12. The Double
// nearest to 1e-10 lies above 10^-10 and its predecessor below, so
// "x <= 10^-10" is "x < 1e-10" on Doubles. The Double nearest to 1e-12 lies
// below 10^-12 and its successor above, so "|y| <= 10^-12" is "|y| <= 1e-12".
constexpr double kLogLimit = 1e-10;
constexpr double kDivisionLimit = 1e-12;

// arcsin x for -1 <= x <= 1, as arctan(x / sqrt(1 - x^2)) inside the interval.
double ArcSine(double x) {
  if (x == 1.0) return kHalfPi;
  if (x == -1.0) return -kHalfPi;
  return std::atan(FDiv(x, FSqrt(FSub(1.0, FMul(x, x)))));
}

// The checked functions: the message of a failed check, or nullptr with the
// value in v.
const TMessageMeaning* CheckedFunction(unsigned char code, double x, double& v) {
  switch (code) {
    case kLn:
      if (x < kLogLimit) return MessageOf(TMessageId::NegativeLogarithm);
      v = std::log(x);
      return nullptr;
    case kTangent: {
      const double cosine = std::cos(x);
      if (!(std::fabs(cosine) > 0.0)) return MessageOf(TMessageId::UndefinedTangent);
      v = FDiv(std::sin(x), cosine);
      return nullptr;
    }
    case kSqrt:
      if (x < 0.0) return MessageOf(TMessageId::NegativeSquareRoot);
      v = FSqrt(x);
      return nullptr;
    case kArcSin:
      if (std::fabs(x) > 1.0) return MessageOf(TMessageId::ArcSinRange);
      v = ArcSine(x);
      return nullptr;
    case kArcCos:
      if (std::fabs(x) > 1.0) return MessageOf(TMessageId::ArcCosRange);
      v = x == -1.0 ? kPi : x == 1.0 ? 0.0 : FSub(kHalfPi, ArcSine(x));
      return nullptr;
    default:  // kFactorial
      // A positive operand is truncated before the test of wholeness, so one
      // from 2^31 upward is the invalid-operation fault.
      if (x <= 0.0 || TruncToInt32(x) != x) return MessageOf(TMessageId::FactorialArgument);
      v = TCalculForm::Factorial(x);
      return nullptr;
  }
}

// The operation that a part without R and S left in its place fails with.
[[gnu::noinline]] const TMessageMeaning* Fail(Op op) {
  if (op.b != 0) RaiseFault(static_cast<FaultKind>(op.a));
  return MessageOf(static_cast<TMessageId>(op.a));
}

// One operation; a failed check returns its message. The operators and the
// functions without a check are cases of one switch, so an operation costs
// one dispatch; the checked functions share the last case.
[[gnu::always_inline]] inline const TMessageMeaning* Run(uint8_t kind, Op op, const double* reg,
                                                         double& v) {
  const double x = reg[op.a];
  switch (kind) {
    case kOpPower:
      v = TCalculForm::Power(x, reg[op.b]);
      return nullptr;
    case kOpMultiply:
      v = FMul(x, reg[op.b]);
      return nullptr;
    case kOpDivide:
      if (std::fabs(reg[op.b]) <= kDivisionLimit) return MessageOf(TMessageId::DivisionByZero);
      v = FDiv(x, reg[op.b]);
      return nullptr;
    case kOpNegate:
      v = -x;
      return nullptr;
    case kOpAdd:
      v = FAdd(x, reg[op.b]);
      return nullptr;
    case kOpSubtract:
      v = FSub(x, reg[op.b]);
      return nullptr;
    case FunctionOp(kSine):
      v = std::sin(x);
      return nullptr;
    case FunctionOp(kCosine):
      v = std::cos(x);
      return nullptr;
    case FunctionOp(kExp):
      v = FExp(x);
      return nullptr;
    case FunctionOp(kArcTan):
      v = std::atan(x);
      return nullptr;
    case FunctionOp(kSquare):
      v = FMul(x, x);
      return nullptr;
    case FunctionOp(kAbs):
      v = std::fabs(x);
      return nullptr;
    case kOpFail:
      return Fail(op);
    default:
      return CheckedFunction(static_cast<unsigned char>(kind - kOpFunction + kSine), x, v);
  }
}

}  // namespace

const TMessageMeaning* Operate(uint8_t kind, double x, double y, double& v) {
  const double reg[2] = {x, y};
  return Run(kind, Op{0, 1}, reg, v);
}

namespace {

// The index of the S's kept: a slot for each of the top bits of a hash.
constexpr uint32_t kSIndexBits = 11;
std::size_t SIndexSlot(uint64_t s_bits) {
  return static_cast<std::size_t>((s_bits * 0x9E3779B97F4A7C15ull) >> (64 - kSIndexBits));
}

}  // namespace

[[gnu::always_inline]] inline int32_t TFormulaProgram::FindS(uint64_t s_bits) const {
  const std::size_t width = s_only_.size() + 1;
  if (s_next_ < s_count_ && s_kept_[s_next_ * width] == s_bits)
    return static_cast<int32_t>(s_next_);
  const uint32_t at = s_index_[SIndexSlot(s_bits)];
  if (at != 0 && s_kept_[(at - 1) * width] == s_bits) return static_cast<int32_t>(at - 1);
  return -1;
}

void TFormulaProgram::MakeSRoom() {
  if (!keeps_s_ || s_room_ != 0 || s_table_failed_ || s_only_.empty()) return;
  // Room for up to 1024 S's in at most 128 KB; a text with more operations
  // on S alone than that holds keeps none.
  constexpr std::size_t kWords = 16384;
  const std::size_t width = s_only_.size() + 1;
  if (width > kWords) {
    s_table_failed_ = true;
    return;
  }
  const std::size_t room = std::min<std::size_t>(1024, kWords / width);
  try {
    s_kept_.reserve(room * width);  // filled as S's come, never moved
    s_index_.assign(std::size_t{1} << kSIndexBits, 0);
  } catch (const std::bad_alloc&) {
    s_table_failed_ = true;
    std::vector<uint64_t>().swap(s_kept_);
    std::vector<uint16_t>().swap(s_index_);
    return;
  }
  s_room_ = static_cast<uint32_t>(room);
}

void TFormulaProgram::KeepS(uint64_t s_bits) {
  const uint32_t kept = s_count_;
  if (kept == s_room_) return;  // full, or no room made
  s_kept_.push_back(s_bits);
  const double* const out = registers_.data() + first_result_;
  for (const uint32_t k : s_only_) s_kept_.push_back(BitCast<uint64_t>(out[k]));
  s_index_[SIndexSlot(s_bits)] = static_cast<uint16_t>(kept + 1);
  s_next_ = s_count_ = kept + 1;
}

[[gnu::always_inline]] inline TEvaluation TFormulaProgram::Replay(const TCalculForm& form) {
  if (end_ == End::kFault) RaiseFault(fault_);
  // R and S are read now, as the operand pass would read them; the other
  // letters stand for 0 in the registers.
  double* reg = registers_.data();
  reg[kRegR] = form.R, reg[kRegS] = form.S;
  double* out = reg + first_result_;
  const uint8_t* kind = kinds_.data();
  const Op *op = ops_.data(), *const end = op + ops_.size();
  // The operations skipped: at the R of the replay before, those on R alone
  // would give their registers' values again without a message or a fault;
  // at an S kept, those on S alone would give the values kept. The others
  // run, in their order, so the first message or fault is the same.
  const bool r_same = r_kept_ && BitCast<uint64_t>(form.R) == BitCast<uint64_t>(kept_r_);
  uint8_t skip = r_same ? kOnlyR : 0;
  const uint64_t s_bits = BitCast<uint64_t>(form.S);
  if (s_room_ != 0) {
    if (const int32_t found = FindS(s_bits); found >= 0) {
      const std::size_t count = s_only_.size();
      const uint64_t* const kept = s_kept_.data() + static_cast<std::size_t>(found) * (count + 1);
      for (std::size_t k = 0; k < count; ++k) out[s_only_[k]] = BitCast<double>(kept[k + 1]);
      skip |= kOnlyS;
      s_next_ = static_cast<uint32_t>(found) + 1;
    }
  }
  // Until every operation on R has run, the registers hold no R's values.
  if (!r_same) r_kept_ = false;
  if (skip == 0) {
    for (; op != end; ++op, ++kind, ++out)
      if (const TMessageMeaning* error = Run(*kind & kKindBits, *op, reg, *out))
        return {FailureValue, error};
  } else {
    for (; op != end; ++op, ++kind, ++out)
      if ((*kind & skip) == 0)
        if (const TMessageMeaning* error = Run(*kind & kKindBits, *op, reg, *out))
          return {FailureValue, error};
  }
  if (!r_same) {
    r_kept_ = true;
    kept_r_ = form.R;
  }
  if ((skip & kOnlyS) == 0 && s_room_ != 0) KeepS(s_bits);
  // A text whose parentheses do not balance, or that the passes cannot bring
  // down to one marker.
  if (end_ == End::kMalformed) return {FailureValue, MessageOf(TMessageId::MalformedFormula)};
  return {reg[result_], nullptr};
}

namespace {

// Whether a and b hold the same bytes; a formula of 8 to 16 bytes, as the
// defaults are, without a call.
bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
}

}  // namespace

// The recorded programs of the last few formula texts. A drawing evaluates
// its three formulas in turn at every corner, so each keeps its own; a text
// seen again is found by its bytes, and a new one takes the place of the one
// recorded longest ago.
class TFormulaPrograms {
 public:
  TFormulaProgram& Find(std::string_view formula) {
    for (std::size_t i = 0; i < recorded_; ++i)
      if (SameText(programs_[i].Text(), formula)) return programs_[i];
    TFormulaProgram& program = programs_[next_];
    next_ = (next_ + 1) % programs_.size();
    if (recorded_ < programs_.size()) ++recorded_;
    try {
      program.Record(formula);
    } catch (...) {
      // An allocation failed part-way: the program holds no recording, so
      // none is taken as recorded any more (the others are made again).
      recorded_ = 0, next_ = 0;
      throw;
    }
    return program;
  }

 private:
  std::array<TFormulaProgram, 4> programs_;
  std::size_t recorded_ = 0;  // programs_[0, recorded_) hold a recording
  std::size_t next_ = 0;      // the one to record the next new text
};

}  // namespace quorvane::evaluator

namespace quorvane {

TCalculForm::TCalculForm() : programs_(std::make_unique<evaluator::TFormulaPrograms>()) {}
TCalculForm::~TCalculForm() = default;

TCalculForm::TCalculForm(const TCalculForm& other)
    : R(other.R), S(other.S), programs_(std::make_unique<evaluator::TFormulaPrograms>()) {}

TCalculForm& TCalculForm::operator=(const TCalculForm& other) {
  R = other.R, S = other.S;
  return *this;
}

TEvaluation TCalculForm::Evaluate(std::string_view formula) {
  return programs_->Find(formula).Replay(*this);
}

TFormula::TFormula() : program_(std::make_unique<evaluator::TFormulaProgram>()) {}
TFormula::~TFormula() = default;

void TFormula::SetText(std::string_view text) {
  if (recorded_ && evaluator::SameText(program_->Text(), text)) return;
  recorded_ = false;  // until the recording is made: an allocation may fail
  program_->Record(text);
  recorded_ = true;
}

TEvaluation TFormula::Evaluate(const TCalculForm& form) { return program_->Replay(form); }

void TFormula::KeepPartsOnS() { program_->KeepPartsOnS(); }

}  // namespace quorvane

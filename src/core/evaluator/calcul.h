// The formula evaluator: the holder of the variables a formula can name and
// the evaluation of one formula text (Windows-1250 bytes) to one number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

struct TMessageMeaning;

namespace evaluator {
class TFormulaProgram;
class TFormulaPrograms;
}  // namespace evaluator

// The value Evaluate gives, with a message, when a domain error stops it.
inline constexpr double FailureValue = 1e20;

// What one evaluation gives: the value, and the message of a domain error or
// of a malformed text (an entry of MessageMeanings(), see core/messages.h),
// nullptr when there is none. With a message the value is FailureValue.
struct TEvaluation {
  double Value;
  const TMessageMeaning* Message;
};

// The evaluator's form: the variables of a formula and Evaluate.
class TCalculForm {
 public:
  // The variables X, Y, Z, T, J, R, S, C and N of a formula. Only R and S are
  // ever written (by the mesh); the others stand for 0, so a part of a text
  // that names neither R nor S is worked out once, when the text is recorded.
  double R = 0.0, S = 0.0;
  const double X = 0.0, Y = 0.0, Z = 0.0, T = 0.0, J = 0.0, C = 0.0;
  const int32_t N = 0;

  TCalculForm();
  ~TCalculForm();
  // A copy has the same variables; it records its formulas anew.
  TCalculForm(const TCalculForm& other);
  TCalculForm& operator=(const TCalculForm& other);

  // Evaluates the formula (Windows-1250) for the current variables.
  // Arithmetic faults are raised as FloatFault and not caught here. The form
  // keeps what it has worked out of the last few formula texts, so a text
  // evaluated again costs no preparation; nothing of a value is kept.
  TEvaluation Evaluate(std::string_view formula);

  // A copy of the text with a to z in capitals; every other byte unchanged.
  static std::string UpperText(std::string_view text);
  // The text upper-cased, with its function names and leading minus signs
  // replaced by the one-byte codes 199 to 211.
  static std::string EncodeFunctions(std::string_view text);
  // The power operator: base raised to exponent.
  static double Power(double base, double exponent);
  // The product 2 * 3 * ... * n for n the truncation of x (1 for x <= 1),
  // exact up to the Double range; beyond it, the overflow fault.
  static double Factorial(double x);

 private:
  std::unique_ptr<evaluator::TFormulaPrograms> programs_;
};

// One formula text and its recording, for an owner that evaluates the text
// many times and knows when it changes: a drawing keeps one for each of x, y
// and z, and so skips the form's search of its recordings at every corner.
class TFormula {
 public:
  TFormula();
  ~TFormula();
  TFormula(const TFormula&) = delete;
  TFormula& operator=(const TFormula&) = delete;

  // Takes the text, recording it when it is not the one held.
  void SetText(std::string_view text);
  // What form.Evaluate(text) gives for the text held, with the form's
  // variables.
  TEvaluation Evaluate(const TCalculForm& form);
  // From now on keeps (in at most 128 KB) what the parts of the text on S
  // alone gave at recent S's, so that an evaluation at such an S works out
  // only the rest: for a mesh, whose strips run s through the same values.
  // The values, messages and faults are those of an evaluation without.
  void KeepPartsOnS();

 private:
  std::unique_ptr<evaluator::TFormulaProgram> program_;
  bool recorded_ = false;
};

}  // namespace quorvane

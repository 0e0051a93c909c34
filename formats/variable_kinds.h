#pragma once
// The kinds of a survey variable, as every file of a data set stores them. They are bit values so
// that pickers can take a set of kinds as a mask.

namespace kolm {

enum VariableKind : int { QUANTITATIVE = 1, COUNT = 2, CATEGORIAL = 4, ID = 32 };
constexpr int ALL_KINDS = 255;

}  // namespace kolm

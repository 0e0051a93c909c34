#pragma once
// Bringing open data sets in line with changed default classes.

namespace kolm {

// For every open data set: variables that follow the default number of classes take the new
// one, those that follow the default threshold type take it, and the classes are formed again.
void apply_default_classes();

}  // namespace kolm
